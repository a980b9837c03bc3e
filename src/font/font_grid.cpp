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
  // Column by column, so the column-major module matrix is read in order.
  for (int32_t x = 0; x < cols; ++x) {
    const int16_t* column = state.moduleMatrix[x];
    char* out = state.fontGrid + x;
#if defined(__SSE2__)
    // Sixteen modules, four characters, at a time: the modules of each group of
    // four reversed in place, so that the mask of dark modules holds each
    // character's value (top module 8) in a nibble. The sixteen rows read stay
    // inside the column (144 rows); those below the symbol count as light.
    for (int32_t g = 0; g < fontRows; g += 4, column += 16, out += 4 * cols) {
      const __m128i zero = _mm_setzero_si128();
      auto reversedDark = [&](const int16_t* modules) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(modules));
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3)),
                                _MM_SHUFFLE(0, 1, 2, 3));
        return _mm_cmpgt_epi16(v, zero);
      };
      const __m128i upper = reversedDark(column), lower = reversedDark(column + 8);
      uint32_t dark = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(upper, lower)));
      const int32_t rowsLeft = rows - 4 * g;
      if (rowsLeft < 16) {
        // A last group of two rows keeps its top two modules (bits 3 and 2).
        const int32_t groupsLeft = (rowsLeft + 3) / 4;
        const uint32_t keep = rowsLeft % 4 == 2 ? 0xCu << (4 * (groupsLeft - 1)) : 0;
        const uint32_t whole = (1u << (4 * (rowsLeft / 4))) - 1;
        dark &= whole | keep;
        for (int32_t k = 0; k < groupsLeft; ++k) {
          out[k * cols] = static_cast<char>('A' + ((dark >> (4 * k)) & 15));
        }
        continue;
      }
      out[0] = static_cast<char>('A' + (dark & 15));
      out[cols] = static_cast<char>('A' + ((dark >> 4) & 15));
      out[2 * cols] = static_cast<char>('A' + ((dark >> 8) & 15));
      out[3 * cols] = static_cast<char>('A' + (dark >> 12));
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
