// SPDX-License-Identifier: MIT
// Automatic encodation: ASCII, C40, Text and Base256 segments chosen by look-ahead.
#pragma once

#include <cstdint>

#include "encodation/encodation_state.h"

namespace dmfont {

// Encodes the whole message (count = messageLength) into an emptied codeword
// buffer; sets currentEncodation to the last segment's encodation.
int32_t EncodeAuto(EncodationState& state, int32_t count);

}  // namespace dmfont
