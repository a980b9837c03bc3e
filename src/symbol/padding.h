// SPDX-License-Identifier: MIT
#pragma once

#include "symbol/symbol_state.h"

namespace dmfont {

// Fills the data capacity of state.symbol with pad codewords.
void PadCodewords(SymbolState& state);

// The 253-state randomising algorithm of ISO/IEC 16022; position is 1-based.
int32_t Randomise253(int32_t value, int32_t position);

}  // namespace dmfont
