// SPDX-License-Identifier: MIT
// Font output: each character stands for four vertically stacked modules of one
// column, 'A' + (8 * top + 4 * second + 2 * third + bottom); rows below the
// symbol's last row count as light.
//
// Assembly leaves the modules four rows of a column to a byte, in the grid's own
// layout (symbol/assembly.h), so a character is 'A' plus its byte: one pass that
// the compiler turns into vector adds.
//
// Invariants: no heap, no recursion; one pass over the groups of the symbol.
#include "font/font_grid.h"

#include <cstring>

#if defined(__SSE2__) && !defined(DMFONT_SCALAR)
#  define DMFONT_FONT_SSE2 1
#  include <emmintrin.h>
#else
#  define DMFONT_FONT_SSE2 0
#endif

namespace dmfont {

// The grid is written in whole blocks of 16 characters: the characters past its
// end are never read (the getter stops at the grid's bounds), and both buffers
// hold whole blocks.
static_assert(kFontGridCapacity % 16 == 0 && kModuleGroupCapacity >= kFontGridCapacity);

void BuildFontGrid(FontState& state) {
  const int32_t cols = state.symbol.cols;
  const int32_t fontRows = (state.symbol.rows + 3) / 4;
  state.fontCols = cols;
  state.fontRows = fontRows;
  const int32_t count = fontRows * cols;
  const uint8_t* groups = state.moduleGroups;
  char* out = state.fontGrid;
#if DMFONT_FONT_SSE2
  const __m128i a = _mm_set1_epi8('A');
  for (int32_t i = 0; i < count; i += 16) {
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(groups + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(g, a));
  }
#else
  // A group of the grid is at most 15, so the mask changes none of them and no
  // byte's sum carries into the next.
  for (int32_t i = 0; i < count; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, groups + i, sizeof word);
    word = (word & 0x0F0F0F0F0F0F0F0FULL) + 0x4141414141414141ULL;
    std::memcpy(out + i, &word, sizeof word);
  }
#endif
}

}  // namespace dmfont
