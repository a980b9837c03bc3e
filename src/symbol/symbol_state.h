// SPDX-License-Identifier: MIT
// The symbol stage's part of the encoder state: on top of the encodation's part, the
// Reed-Solomon work and the modules of the symbol.
#pragma once

#include <cstdint>

#include "encodation/encodation_state.h"
#include "symbol/reed_solomon_work.h"

namespace dmfont {

struct SymbolState : EncodationState {
  ReedSolomonWork reedSolomon;
  // The symbol's modules, four rows of one column to a byte, laid out as the font
  // grid: byte g * cols + x holds rows 4g to 4g + 3 of column x, the top one worth
  // 8, 1 for dark. Rows below the symbol read 0 (light).
  uint8_t moduleGroups[kModuleGroupCapacity];
};

}  // namespace dmfont
