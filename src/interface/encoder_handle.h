// SPDX-License-Identifier: MIT
// What a DMEncoderState holds: a stamp that tells an initialised state from any other
// memory, the encoder's own state, and the refusal text and GS1 input of the last call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dmfont_encoder.h"
#include "interface/encoder_state.h"

namespace dmfont {

constexpr int32_t kErrorMessageCapacity = 256;

struct EncoderHandle {
  uint64_t stamp;  // kEncoderHandleStamp once DMEncoderInit ran
  EncoderState encoder;
  char errorMessage[kErrorMessageCapacity];
  // GS1 element strings, NUL-terminated for the converter.
  char gs1Input[kMessageCapacity];
};

constexpr uint64_t kEncoderHandleStamp = 0x646d656e636f6431ULL;  // "dmencod1"

static_assert(sizeof(EncoderHandle) <= DMFONT_ENCODER_STATE_SIZE,
              "the encoder state outgrew DMFONT_ENCODER_STATE_SIZE");
static_assert(alignof(EncoderHandle) <= alignof(DMEncoderState),
              "DMEncoderState is not aligned enough for the encoder state");

// The handle in `state` when it was initialised, else nullptr.
inline EncoderHandle* HandleOf(DMEncoderState* state) {
  if (state == nullptr) return nullptr;
  EncoderHandle* handle = reinterpret_cast<EncoderHandle*>(state);
  return handle->stamp == kEncoderHandleStamp ? handle : nullptr;
}

inline const EncoderHandle* HandleOf(const DMEncoderState* state) {
  return HandleOf(const_cast<DMEncoderState*>(state));
}

}  // namespace dmfont
