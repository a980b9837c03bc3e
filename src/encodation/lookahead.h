// The encodation look-ahead: a cost race over the bytes ahead of a position.
#pragma once

#include <cstdint>

#include "interface/encoder_state.h"

namespace dmfont {

// Names the encodation (Ascii, C40, Text or Base256) best suited to the message
// bytes from `pos` on, given the encodation `current` in force.
Encodation LookAhead(const EncoderState& state, Encodation current, int32_t pos);

}  // namespace dmfont
