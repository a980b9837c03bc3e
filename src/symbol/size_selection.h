// SPDX-License-Identifier: MIT
#pragma once

#include "core/encoder_state.h"

namespace dmfont {

// Picks the row of SymbolSizeTable for the data codewords (applying the C40/Text
// unlatch omission); returns the row index or -1 when no size holds them.
int32_t SelectSymbolSize(EncoderState& state);

// The rows that an encodation choosing its own ending may take, in order of preference: the
// requested row (-1: none), then every row of `shape` (0 square, 1 rectangle, 2 any),
// smallest area first. Writes them to `rows` (room for kSymbolSizeCount + 1) and returns how
// many.
int32_t CandidateSizes(int32_t requestedSize, int32_t shape, int32_t* rows);

}  // namespace dmfont
