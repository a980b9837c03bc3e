// Font output: each character stands for four vertically stacked modules of one
// column, 'A' + (8 * top + 4 * second + 2 * third + bottom); rows below the
// symbol's last row count as light.
//
// Invariants: no heap, no recursion; one pass over the modules.
#include "font/font_grid.h"

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace dmfont {

void BuildFontGrid(EncoderState& state) {
  const int32_t rows = state.symbol.rows;
  const int32_t cols = state.symbol.cols;
  const int32_t fullGroups = rows / 4;
  const int32_t lastRows = rows % 4;  // 0 or 2: every symbol height is even
  const int32_t fontRows = fullGroups + (lastRows > 0 ? 1 : 0);
  state.fontCols = cols;
  state.fontRows = fontRows;
#if defined(__SSE2__)
  // Sixteen modules, four characters, at a time: the modules of each group of
  // four reversed in place, so that the mask of dark modules holds each
  // character's value (top module 8) in a nibble. The sixteen rows read stay
  // inside the column (144 rows); in the last, short chunk those below the
  // symbol count as light, and a last group of two rows keeps its top two
  // modules (bits 3 and 2 of its nibble).
  const int32_t fullChunks = rows / 16;
  const int32_t tailRows = rows % 16;  // even
  const int32_t tailGroups = (tailRows + 3) / 4;
  const uint32_t tailMask =
      ((1u << (4 * (tailRows / 4))) - 1) | (tailRows % 4 == 2 ? 0xCu << (4 * (tailGroups - 1)) : 0);
  const __m128i zero = _mm_setzero_si128();
  auto darkOf = [&](const int16_t* modules) {
    auto reversedDark = [&](const int16_t* eight) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(eight));
      v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3)),
                              _MM_SHUFFLE(0, 1, 2, 3));
      return _mm_cmpgt_epi16(v, zero);
    };
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_packs_epi16(reversedDark(modules), reversedDark(modules + 8))));
  };
#endif
  // Column by column, so the column-major module matrix is read in order.
  for (int32_t x = 0; x < cols; ++x) {
    const int16_t* column = state.moduleMatrix[x];
    char* out = state.fontGrid + x;
#if defined(__SSE2__)
    for (int32_t chunk = 0; chunk < fullChunks; ++chunk, column += 16, out += 4 * cols) {
      const uint32_t dark = darkOf(column);
      out[0] = static_cast<char>('A' + (dark & 15));
      out[cols] = static_cast<char>('A' + ((dark >> 4) & 15));
      out[2 * cols] = static_cast<char>('A' + ((dark >> 8) & 15));
      out[3 * cols] = static_cast<char>('A' + (dark >> 12));
    }
    if (tailRows > 0) {
      const uint32_t dark = darkOf(column) & tailMask;
      for (int32_t k = 0; k < tailGroups; ++k) {
        out[k * cols] = static_cast<char>('A' + ((dark >> (4 * k)) & 15));
      }
    }
#else
    for (int32_t g = 0; g < fullGroups; ++g, column += 4, out += cols) {
      const int32_t value = (column[0] > 0 ? 8 : 0) | (column[1] > 0 ? 4 : 0) |
                            (column[2] > 0 ? 2 : 0) | (column[3] > 0 ? 1 : 0);
      *out = static_cast<char>('A' + value);
    }
    if (lastRows > 0) {
      int32_t value = 0;
      for (int32_t k = 0; k < lastRows; ++k) value = value * 2 + (column[k] > 0 ? 1 : 0);
      *out = static_cast<char>('A' + (value << (4 - lastRows)));
    }
#endif
  }
}

}  // namespace dmfont
