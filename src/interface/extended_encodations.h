// SPDX-License-Identifier: MIT
// The encodations that choose among the candidate sizes themselves: X12, EDIFACT and the
// minimal encodation. Only libdmfont-encoder (and the static libraries) carry them;
// libdmfont, whose classic exports map every encodation above Base 256 to automatic,
// links extended_encodations_absent.cpp instead.
#pragma once

#include <cstdint>

#include "interface/encoder_state.h"

namespace dmfont {

// Encodes the message in state.requestedEncodation for the first of the `count` candidate
// capacities that holds it; returns that candidate's index, or -1 when none does.
int32_t EncodeExtendedForSizes(EncoderState& state, const int32_t* capacities, int32_t count);

}  // namespace dmfont
