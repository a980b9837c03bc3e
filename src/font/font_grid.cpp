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
  state.fontCols = cols;
  state.fontRows = 0;
  int32_t write = 0;
  for (int32_t top = 0; top < rows; top += 4) {
    const int32_t taken = (rows - top < 4) ? rows - top : 4;
    for (int32_t x = 0; x < cols; ++x) {
      const int16_t* column = state.moduleMatrix[x];
      int32_t value = 0;
      for (int32_t k = 0; k < taken; ++k) value = value * 2 + (column[top + k] > 0 ? 1 : 0);
      value <<= 4 - taken;
      state.fontGrid[write++] = static_cast<char>('A' + value);
    }
    ++state.fontRows;
  }
}

}  // namespace dmfont
