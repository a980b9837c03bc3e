// SPDX-License-Identifier: MIT
// UTF-8 text behind the ECI 26 header (DM_FLAG_UTF8).
#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/encoder_state.h"

namespace dmfont {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF); otherwise `*badOffset` is where the first bad sequence starts.
bool IsUtf8(const uint8_t* data, size_t length, size_t* badOffset);

// Puts the message for ASCII encodation with tilde escapes on that encodes "~7000026" (ECI
// 26, UTF-8) and then the bytes as data, into state.message; returns its length. Without
// `userEscapes` the message is written in its preprocessed form (every byte is data: a tilde
// is "~~", a function byte follows a tilde) and state.tildePreprocessed is set; with it the
// text's own escapes stay escapes and only its function bytes are made data.
int32_t PutEciUtf8Message(EncoderState& state, const uint8_t* data, int32_t length,
                          bool userEscapes);

}  // namespace dmfont
