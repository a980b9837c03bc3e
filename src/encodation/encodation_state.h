// SPDX-License-Identifier: MIT
// The encodation stage's part of the encoder state: the shared fields, the bytes of a
// Base256 field being collected, the look-ahead's storage and the minimal encodation's
// search.
#pragma once

#include <cstdint>

#include "core/encoder_state.h"
#include "core/minimal_work.h"
#include "encodation/lookahead_storage.h"

namespace dmfont {

struct EncodationState : CoreState {
  uint8_t base256Field[kMessageCapacity];  // bytes of the field being collected
  LookAheadIndex lookAhead;
  MinimalWork minimal;  // the minimal encodation's search
};

}  // namespace dmfont
