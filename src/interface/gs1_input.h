// SPDX-License-Identifier: MIT
// GS1 input (DM_FLAG_GS1): element strings converted to the tilde-escaped message of ASCII
// encodation; a GS1 Digital Link URI checked and kept as plain data.
#pragma once

#include <cstdint>

#include "interface/encoder_handle.h"

namespace dmfont {

// Converts the GS1 input into handle.encoder.message and returns the message's length, or
// DM_ERROR_GS1 (the converter's reason in handle.errorMessage) or DM_ERROR_MESSAGE_TOO_LONG.
// `digitalLink` tells a Digital Link URI: its message is the URI itself, to be encoded without
// tilde escapes or FNC1, in any encodation.
int32_t PutGs1Message(EncoderHandle& handle, const char* data, int32_t length, int32_t gs1Options,
                      bool* digitalLink);

}  // namespace dmfont
