// SPDX-License-Identifier: MIT
// The encodation stage's part of the encoder state: the shared fields, the bytes of a
// Base256 field being collected and the look-ahead's storage.
#pragma once

#include <cstdint>

#include "core/encoder_state.h"
#include "encodation/lookahead_storage.h"

namespace dmfont {

struct EncodationState : CoreState {
  uint8_t base256Field[kMessageCapacity];  // bytes of the field being collected
  LookAheadIndex lookAhead;
};

}  // namespace dmfont
