// SPDX-License-Identifier: MIT
// Base256 encodation of ISO/IEC 16022.
#pragma once

#include <cstdint>

#include "encodation/encodation_state.h"

namespace dmfont {

// One field over up to `count` bytes from readPos; with stopEarly the field ends
// after the byte behind which the look-ahead prefers another encodation.
// Moves readPos behind the field, returns codewords appended.
int32_t EncodeBase256(EncodationState& state, int32_t count, bool stopEarly);

// The 255-state randomising algorithm of ISO/IEC 16022; position is 1-based.
int32_t Randomise255(int32_t value, int32_t position);

}  // namespace dmfont
