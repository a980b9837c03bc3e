// SPDX-License-Identifier: MIT
// Tilde escape preprocessing: rewrites ~dNNN, ~1, ~5 and ~6 in place.
#pragma once

#include "encodation/encodation_state.h"

namespace dmfont {

// Rewrites the first `length` bytes of state.message; leaves state.messageLength.
void PreprocessTilde(EncodationState& state, int32_t length);

}  // namespace dmfont
