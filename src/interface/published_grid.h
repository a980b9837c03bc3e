// SPDX-License-Identifier: MIT
// The font grid the classic getters read, published by DMEncode after each symbol it builds.
//
// DMEncode encodes under the library lock and then copies the grid here; DMGetRows,
// DMGetCols and DMGetCharAt read it without the lock, so a host reading a large grid one
// character per call pays no lock per character. A sequence count makes the reads safe
// while another thread publishes (a reader that overlaps a copy reads again): the grid, its
// counts and the sequence are atomics, so no read ever races with a write.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "font/font_state.h"

namespace dmfont {

class PublishedGrid {
 public:
  // Called with the library lock held (one writer at a time).
  void Publish(const FontState& state) {
    const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);  // odd: being written
    // Each store releases, so a reader that sees it sees the odd count before it.
    rows_.store(state.fontRows, std::memory_order_release);
    cols_.store(state.fontCols, std::memory_order_release);
    const int32_t words = (state.fontRows * state.fontCols + 7) / 8;
    for (int32_t w = 0; w < words; ++w) {
      uint64_t word;
      std::memcpy(&word, state.fontGrid + 8 * w, sizeof word);
      words_[w].store(word, std::memory_order_release);
    }
    sequence_.store(sequence + 2, std::memory_order_release);
  }

  int32_t Rows() const { return rows_.load(std::memory_order_relaxed); }
  int32_t Cols() const { return cols_.load(std::memory_order_relaxed); }

  // The character at a row and column (both taken as unsigned 16-bit values), 0 outside.
  int16_t CharAt(int16_t row, int16_t col) const {
    const int32_t r = static_cast<uint16_t>(row);
    const int32_t c = static_cast<uint16_t>(col);
    for (;;) {
      const uint32_t before = sequence_.load(std::memory_order_acquire);
      // Each load acquires, so a value of a copy that began after `before` brings a later
      // count with it, and the read is made again.
      const int32_t rows = rows_.load(std::memory_order_acquire);
      const int32_t cols = cols_.load(std::memory_order_acquire);
      int16_t answer = 0;
      if (r < rows && c < cols) {
        const uint32_t index = static_cast<uint32_t>(r * cols + c);
        const uint64_t word = words_[index / 8].load(std::memory_order_acquire);
        unsigned char bytes[8];
        std::memcpy(bytes, &word, sizeof bytes);
        answer = static_cast<int16_t>(bytes[index % 8]);
      }
      if ((before & 1) == 0 && sequence_.load(std::memory_order_relaxed) == before) return answer;
    }
  }

 private:
  // The grid's capacity in whole words (it is a multiple of 16 characters).
  static_assert(kFontGridCapacity % 8 == 0);
  std::atomic<uint32_t> sequence_{0};
  std::atomic<int32_t> rows_{0};
  std::atomic<int32_t> cols_{0};
  std::atomic<uint64_t> words_[kFontGridCapacity / 8] = {};
};

}  // namespace dmfont
