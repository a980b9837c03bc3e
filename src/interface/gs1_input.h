// SPDX-License-Identifier: MIT
// GS1 input (DM_FLAG_GS1): converted to the tilde-escaped message of ASCII encodation.
#pragma once

#include <cstdint>

#include "interface/encoder_handle.h"

namespace dmfont {

// Converts the GS1 input into handle.encoder.message and returns the message's length, or
// DM_ERROR_GS1 (the converter's reason in handle.errorMessage) or DM_ERROR_MESSAGE_TOO_LONG.
int32_t PutGs1Message(EncoderHandle& handle, const char* data, int32_t length, int32_t gs1Options);

}  // namespace dmfont
