// SPDX-License-Identifier: MIT
// ECC200 codeword placement into the mapping matrix (ISO/IEC 16022 placement annex, with
// the wrap ISO/IEC 21471 adds for DMRE).
#pragma once

#include <cstdint>

namespace dmfont {
namespace placement {

// Where one codeword went: a corner shape (1 to 4), or the "utah" shape (0)
// around the reference position (row, col), bit 8 on it.
struct PlacedShape {
  int16_t row;
  int16_t col;
  int16_t corner;
};

// The placement walk. It depends only on the matrix size, so the encoder runs it
// at compile time to tabulate every symbol size (symbol/assembly.cpp); the tests
// run it to check the walk itself.
//
// Fills `matrix` (height x width, row-major) with codewordNumber * 10 + bitNumber
// entries (bit 1 = most significant), 1 for a fixed dark module and 0 for a fixed
// light one. When `shapes` is given, entry n - 1 tells where codeword n went.
//
// Invariants: no heap, no recursion; writes exactly height x width entries.
class Placer {
 public:
  constexpr Placer(int16_t* matrix, int32_t height, int32_t width, PlacedShape* shapes = nullptr)
      : matrix_(matrix), shapes_(shapes), h_(height), w_(width) {}

  constexpr void Run() {
    for (int32_t i = 0; i < h_ * w_; ++i) matrix_[i] = 0;
    int32_t n = 1;
    int32_t row = 4, col = 0;
    do {
      if (row == h_ && col == 0) PlaceCorner1(Record(n++, 0, 0, 1));
      if (row == h_ - 2 && col == 0 && w_ % 4 != 0) PlaceCorner2(Record(n++, 0, 0, 2));
      if (row == h_ - 2 && col == 0 && w_ % 8 == 4) PlaceCorner3(Record(n++, 0, 0, 3));
      if (row == h_ + 4 && col == 2 && w_ % 8 == 0) PlaceCorner4(Record(n++, 0, 0, 4));
      // Upward sweep to the top right.
      do {
        if (row < h_ && col >= 0 && Empty(row, col)) PlaceUtah(row, col, Record(n++, row, col, 0));
        row -= 2;
        col += 2;
      } while (row >= 0 && col < w_);
      row += 1;
      col += 3;
      // Downward sweep to the bottom left.
      do {
        if (row >= 0 && col < w_ && Empty(row, col)) PlaceUtah(row, col, Record(n++, row, col, 0));
        row += 2;
        col -= 2;
      } while (row < h_ && col >= 0);
      row += 3;
      col += 1;
    } while (row < h_ || col < w_);
    // Fixed pattern for a bottom-right corner that no codeword reached.
    if (Empty(h_ - 1, w_ - 1)) {
      matrix_[(h_ - 1) * w_ + (w_ - 1)] = 1;
      matrix_[(h_ - 2) * w_ + (w_ - 2)] = 1;
    }
  }

 private:
  constexpr int32_t Record(int32_t n, int32_t row, int32_t col, int32_t corner) {
    if (shapes_ != nullptr) {
      shapes_[n - 1] = {static_cast<int16_t>(row), static_cast<int16_t>(col),
                        static_cast<int16_t>(corner)};
    }
    return n;
  }

  constexpr bool Empty(int32_t row, int32_t col) const { return matrix_[row * w_ + col] == 0; }

  // Modules outside the matrix wrap around to the opposite edge.
  constexpr void PlaceModule(int32_t row, int32_t col, int32_t codewordNumber, int32_t bitNumber) {
    if (row < 0) {
      row += h_;
      col += 4 - ((h_ + 4) % 8);
    }
    if (col < 0) {
      col += w_;
      row += 4 - ((w_ + 4) % 8);
    }
    // ISO/IEC 21471 adds this wrap: in the DMRE mapping matrices 24 x 36 and 24 x 44 the
    // column wrap carries a module below the last row, and it goes on at the top.
    if (row >= h_) row -= h_;
    matrix_[row * w_ + col] = static_cast<int16_t>(codewordNumber * 10 + bitNumber);
  }

  // The "utah" shape: bits 1 to 8 around the reference position, bit 8 on it.
  constexpr void PlaceUtah(int32_t row, int32_t col, int32_t n) {
    PlaceModule(row - 2, col - 2, n, 1);
    PlaceModule(row - 2, col - 1, n, 2);
    PlaceModule(row - 1, col - 2, n, 3);
    PlaceModule(row - 1, col - 1, n, 4);
    PlaceModule(row - 1, col, n, 5);
    PlaceModule(row, col - 2, n, 6);
    PlaceModule(row, col - 1, n, 7);
    PlaceModule(row, col, n, 8);
  }

  // Corner shapes: bits 1 to 8 at fixed (row, column) positions.
  constexpr void PlaceShape(const int32_t (&rows)[8], const int32_t (&cols)[8], int32_t n) {
    for (int32_t bit = 0; bit < 8; ++bit) PlaceModule(rows[bit], cols[bit], n, bit + 1);
  }
  constexpr void PlaceCorner1(int32_t n) {
    PlaceShape({h_ - 1, h_ - 1, h_ - 1, 0, 0, 1, 2, 3},
               {0, 1, 2, w_ - 2, w_ - 1, w_ - 1, w_ - 1, w_ - 1}, n);
  }
  constexpr void PlaceCorner2(int32_t n) {
    PlaceShape({h_ - 3, h_ - 2, h_ - 1, 0, 0, 0, 0, 1},
               {0, 0, 0, w_ - 4, w_ - 3, w_ - 2, w_ - 1, w_ - 1}, n);
  }
  constexpr void PlaceCorner3(int32_t n) {
    PlaceShape({h_ - 3, h_ - 2, h_ - 1, 0, 0, 1, 2, 3},
               {0, 0, 0, w_ - 2, w_ - 1, w_ - 1, w_ - 1, w_ - 1}, n);
  }
  constexpr void PlaceCorner4(int32_t n) {
    PlaceShape({h_ - 1, h_ - 1, 0, 0, 0, 1, 1, 1},
               {0, w_ - 1, w_ - 3, w_ - 2, w_ - 1, w_ - 3, w_ - 2, w_ - 1}, n);
  }

  int16_t* matrix_;
  PlacedShape* shapes_;
  int32_t h_;
  int32_t w_;
};

}  // namespace placement
}  // namespace dmfont
