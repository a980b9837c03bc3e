// SPDX-License-Identifier: MIT
// One encode, from the message in EncoderState to the font grid.
#pragma once

#include "interface/encoder_state.h"

namespace dmfont {

// Runs every stage over the first `length` bytes of `message` (a byte 0 among them is
// data; with tilde escapes on they are rewritten first). Returns the symbol width, or 0
// when no size holds the data.
int32_t EncodeSymbolOfLength(EncoderState& state, int32_t length);

}  // namespace dmfont
