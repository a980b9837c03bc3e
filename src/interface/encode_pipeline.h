// SPDX-License-Identifier: MIT
// One encode, from the message in EncoderState to the font grid.
#pragma once

#include "core/encoder_state.h"

namespace dmfont {

// Runs every stage; returns the symbol width, or 0 when no size holds the data.
int32_t EncodeSymbol(EncoderState& state);

}  // namespace dmfont
