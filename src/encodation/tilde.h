// SPDX-License-Identifier: MIT
// Tilde escape preprocessing: rewrites ~dNNN, ~1, ~5 and ~6 in place.
#pragma once

#include "core/encoder_state.h"

namespace dmfont {

void PreprocessTilde(EncoderState& state);

}  // namespace dmfont
