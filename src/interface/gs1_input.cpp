// SPDX-License-Identifier: MIT
// GS1 input: element strings in bracket syntax, checked and converted by the GS1 converter
// (gs1/) into the message that DMEncode(message, 1, size, -1) encodes: ASCII, FNC1 first.
#include "interface/gs1_input.h"

#include <cstdio>
#include <cstring>

#if DMFONT_ENCODER_GS1
#  include "dmfont_gs1.h"
#endif

namespace dmfont {

int32_t PutGs1Message(EncoderHandle& handle, const char* data, int32_t length, int32_t gs1Options) {
  char* error = handle.errorMessage;
  if (std::memchr(data, 0, static_cast<size_t>(length)) != nullptr) {
    std::snprintf(error, kErrorMessageCapacity, "GS1 input holds a byte 0 at offset %d",
                  static_cast<int>(static_cast<const char*>(std::memchr(data, 0, length)) - data));
    return DM_ERROR_GS1;
  }
#if DMFONT_ENCODER_GS1
  std::memcpy(handle.gs1Input, data, static_cast<size_t>(length));
  handle.gs1Input[length] = '\0';
  // Element strings in bracket syntax. A GS1 Digital Link URI belongs here: converted to
  // the same element strings first, it then takes this conversion.
  char* out = reinterpret_cast<char*>(handle.encoder.message);
  const int32_t n = DMGS1ToMessage(handle.gs1Input, gs1Options, out, kMessageCapacity, error,
                                   kErrorMessageCapacity);
  if (n == -2) {
    std::snprintf(error, kErrorMessageCapacity, "the GS1 message is longer than %d bytes",
                  static_cast<int>(kMaxMessageLength));
    return DM_ERROR_MESSAGE_TOO_LONG;
  }
  if (n < 0) return DM_ERROR_GS1;
  // A note of the converter on success (a check it did not make) is no refusal.
  error[0] = '\0';
  return n;
#else
  (void)gs1Options;
  std::snprintf(error, kErrorMessageCapacity, "this build has no GS1 converter");
  return DM_ERROR_GS1;
#endif
}

}  // namespace dmfont
