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
#if defined(__SSE2__)
namespace {

// The character for four modules given as bits, the top module in bit 0: the
// glyph value counts the top module 8 and the bottom one 1.
struct GlyphTable {
  char glyph[16];
};

constexpr GlyphTable MakeGlyphTable() {
  GlyphTable table{};
  for (int32_t bits = 0; bits < 16; ++bits) {
    const int32_t value = ((bits & 1) << 3) | ((bits & 2) << 1) | ((bits & 4) >> 1) | (bits >> 3);
    table.glyph[bits] = static_cast<char>('A' + value);
  }
  return table;
}

constexpr GlyphTable kGlyphs = MakeGlyphTable();
constexpr const char* kGlyphOfBits = kGlyphs.glyph;

}  // namespace
#endif

void BuildFontGrid(EncoderState& state) {
  const int32_t rows = state.symbol.rows;
  const int32_t cols = state.symbol.cols;
  const int32_t fullGroups = rows / 4;
  const int32_t lastRows = rows % 4;  // 0 or 2: every symbol height is even
  state.fontCols = cols;
  state.fontRows = fullGroups + (lastRows > 0 ? 1 : 0);
  // Column by column, so the column-major module matrix is read in order.
  for (int32_t x = 0; x < cols; ++x) {
    const int16_t* column = state.moduleMatrix[x];
    char* out = state.fontGrid + x;
#if defined(__SSE2__)
    // Sixteen modules, four characters, at a time: one bit per module, the top
    // module of each group of four in the lowest bit. The sixteen rows read stay
    // inside the column (144 rows); those below the symbol count as light.
    for (int32_t g = 0; g < state.fontRows; g += 4, column += 16) {
      const __m128i zero = _mm_setzero_si128();
      const __m128i upper =
          _mm_cmpgt_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column)), zero);
      const __m128i lower =
          _mm_cmpgt_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 8)), zero);
      uint32_t dark = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(upper, lower)));
      const int32_t rowsLeft = rows - 4 * g;
      if (rowsLeft < 16) dark &= (1u << rowsLeft) - 1;
      const int32_t groups = state.fontRows - g < 4 ? state.fontRows - g : 4;
      for (int32_t k = 0; k < groups; ++k, out += cols) *out = kGlyphOfBits[(dark >> (4 * k)) & 15];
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
