// SPDX-License-Identifier: MIT
// The Reed-Solomon generators, one for each per-block check count of the size table, and
// the product rows an encode builds from them in its state (symbol/symbol_state.h).
//
// A generator's product rows hold v * coefficient(i) for v = 0..15 and (16 v) *
// coefficient(i), for every cell i, padded with zeros to whole 16-byte vectors (two 64-bit
// words each), so that a row XORs into the register vector by vector, or word by word.
#pragma once

#include <cstdint>

#include "symbol/size_table.h"

namespace dmfont {

// The distinct eccPerBlock values of SymbolSizeTable, rising: a size added to the table
// brings its generator with it.
struct GeneratorCounts {
  int32_t count;
  int32_t eccCount[kSymbolSizeCount];
};

constexpr GeneratorCounts MakeGeneratorCounts() {
  GeneratorCounts counts{};
  for (int32_t bound = 0;;) {
    int32_t next = 0;  // the least count above bound
    for (const SymbolSpec& spec : SymbolSizeTable) {
      if (spec.eccPerBlock > bound && (next == 0 || spec.eccPerBlock < next)) {
        next = spec.eccPerBlock;
      }
    }
    if (next == 0) return counts;
    counts.eccCount[counts.count++] = next;
    bound = next;
  }
}

inline constexpr GeneratorCounts kGeneratorCounts = MakeGeneratorCounts();
constexpr int32_t kGeneratorCount = kGeneratorCounts.count;
constexpr int32_t kMaxEccPerBlock = LargestOf(&SymbolSpec::eccPerBlock);

// The generator of a check count, -1 when the table has no such count.
constexpr int32_t GeneratorIndex(int32_t eccCount) {
  for (int32_t g = 0; g < kGeneratorCount; ++g) {
    if (kGeneratorCounts.eccCount[g] == eccCount) return g;
  }
  return -1;
}

constexpr int32_t VectorsFor(int32_t eccCount) { return (eccCount + 15) / 16; }
constexpr int32_t kRowsPerGenerator = 32;
constexpr int32_t kMaxRowWords = 2 * VectorsFor(kMaxEccPerBlock);
// The register kernels hold at most five 16-byte vectors (SSE2) or nine 64-bit words.
static_assert(kMaxEccPerBlock <= 72, "a check count beyond the Reed-Solomon kernels");

// Where each generator's rows start, in 64-bit words.
struct ProductLayout {
  int32_t offset[kGeneratorCount + 1];
};

constexpr ProductLayout MakeProductLayout() {
  ProductLayout layout{};
  int32_t total = 0;
  for (int32_t g = 0; g < kGeneratorCount; ++g) {
    layout.offset[g] = total;
    total += kRowsPerGenerator * 2 * VectorsFor(kGeneratorCounts.eccCount[g]);
  }
  layout.offset[kGeneratorCount] = total;
  return layout;
}

inline constexpr ProductLayout kProductLayout = MakeProductLayout();

// Built in the state at the first encode that needs a generator (a few hundred to two
// thousand field products each, kept out of the library file), and, for the large
// symbols, one row per feedback value of the last generator used (one load per vector
// instead of two; 256 row XORs when the generator changes). The kernels load them
// unaligned, so the state needs no more than 8-byte alignment.
struct ReedSolomonWork {
  uint64_t productWords[kProductLayout.offset[kGeneratorCount]];
  uint8_t productsBuilt[kGeneratorCount];
  int32_t fullRowsGeneratorPlusOne;  // the generator the full rows are for, 0 before the first
  uint64_t fullRowWords[256 * kMaxRowWords];
};

}  // namespace dmfont
