// SPDX-License-Identifier: MIT
#pragma once

#include "symbol/symbol_state.h"

namespace dmfont {

// Picks the row of SymbolSizeTable for the data codewords (applying the C40/Text
// unlatch omission); returns the row index or -1 when no size holds them.
int32_t SelectSymbolSize(SymbolState& state);

}  // namespace dmfont
