// Font output: each character stands for four vertically stacked modules of one
// column, 'A' + (8 * top + 4 * second + 2 * third + bottom); rows below the
// symbol's last row count as light.
//
// Invariants: no heap, no recursion; one pass over the modules.
#include "font/font_grid.h"

namespace dmfont {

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
  }
}

}  // namespace dmfont
