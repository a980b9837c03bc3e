// SPDX-License-Identifier: MIT
// One encode, from the message in EncoderState to the font grid.
#pragma once

#include "core/encoder_state.h"

namespace dmfont {

// Runs every stage; returns the symbol width, or 0 when no size holds the data.
int32_t EncodeSymbol(EncoderState& state);

// The same, for a caller that has measured the message already: `length` is the
// length of the text in `message` (not read when tilde escapes are on, since the
// rewrite gives the count).
int32_t EncodeSymbolOfLength(EncoderState& state, int32_t length);

}  // namespace dmfont
