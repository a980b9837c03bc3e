// SPDX-License-Identifier: MIT
// The font stage's part of the encoder state: the font grid of the last symbol built.
#pragma once

#include <cstdint>

#include "symbol/symbol_state.h"

namespace dmfont {

struct FontState : SymbolState {
  char fontGrid[kFontGridCapacity];  // row-major, fontRows x fontCols characters 'A'..'P'
  int32_t fontRows;
  int32_t fontCols;
};

}  // namespace dmfont
