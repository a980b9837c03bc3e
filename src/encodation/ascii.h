// SPDX-License-Identifier: MIT
// ASCII encodation of ISO/IEC 16022, with in-band function bytes and in-stream tilde escapes.
#pragma once

#include <cstdint>

#include "encodation/encodation_state.h"

namespace dmfont {

// Encodes the `count` message bytes from state.readPos; returns codewords appended.
// Leaves readPos unchanged.
int32_t EncodeAscii(EncodationState& state, int32_t count);

// The n message bytes from `start` read as a decimal number, bytes as signed 8-bit.
int32_t ParseDecimal(const EncodationState& state, int32_t start, int32_t n);

constexpr bool IsDigit(int32_t b) { return b >= '0' && b <= '9'; }

}  // namespace dmfont
