// SPDX-License-Identifier: MIT
// Automatic encodation: ASCII, C40, Text and Base256 segments chosen by look-ahead.
#pragma once

#include <cstdint>

#include "core/encoder_state.h"

namespace dmfont {

// Encodes the whole message (count = messageLength) into an emptied codeword
// buffer; sets currentEncodation to the last segment's encodation.
int32_t EncodeAuto(EncoderState& state, int32_t count);

}  // namespace dmfont
