// The encodation look-ahead: a cost race over the bytes ahead of a position.
#pragma once

#include <cstdint>

#include "core/encoder_state.h"

namespace dmfont {

// Names the encodation (Ascii, C40, Text or Base256) best suited to the message
// bytes from `pos` on, given the encodation `current` in force.
Encodation LookAhead(const EncoderState& state, Encodation current, int32_t pos);

// The same answer as LookAhead for every position, in far fewer steps on long
// races: while an automatic encodation runs (state.lookAhead.active) it races in
// exact integer hundredths over an index of the message and skips blocks where
// no rule can fire; at an exact tie, where only the double-precision sums can
// decide, it recomputes those sums exactly as the plain race forms them. A race
// that tests every position up to where the last long race ended may take its
// answer from the extremes there. Outside an automatic encodation it is
// LookAhead.
Encodation LookAheadIndexed(EncoderState& state, Encodation current, int32_t pos);

}  // namespace dmfont
