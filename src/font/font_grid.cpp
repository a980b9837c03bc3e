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

namespace dmfont {

void BuildFontGrid(EncoderState& state) {
  const int32_t cols = state.symbol.cols;
  const int32_t fontRows = (state.symbol.rows + 3) / 4;
  state.fontCols = cols;
  state.fontRows = fontRows;
  const int32_t count = fontRows * cols;
  const uint8_t* groups = state.moduleGroups;
  char* out = state.fontGrid;
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<char>('A' + groups[i]);
}

}  // namespace dmfont
