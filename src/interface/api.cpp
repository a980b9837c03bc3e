// SPDX-License-Identifier: MIT
// Argument normalisation over an explicit encoder state.
#include "interface/api.h"

#include <cstring>

#include "interface/encode_pipeline.h"

namespace dmfont {

int32_t EncodeMessage(EncoderState& state, const char* message, int16_t encodation, int16_t size,
                      int16_t tilde) {
  // Refuse what does not fit `message` instead of truncating it; strnlen never
  // reads past the terminator or past the capacity.
  if (message == nullptr) return 0;
  const size_t length = strnlen(message, kMessageCapacity);
  if (length > static_cast<size_t>(kMaxMessageLength)) return 0;
  std::memcpy(state.message, message, length + 1);

  const uint16_t encodationValue = static_cast<uint16_t>(encodation);
  state.requestedEncodation =
      encodationValue <= 4 ? static_cast<Encodation>(encodationValue) : Encodation::Auto;
  const uint16_t sizeValue = static_cast<uint16_t>(size);
  state.requestedSize = (sizeValue >= 1 && sizeValue <= 30) ? sizeValue - 1 : -1;
  state.requestedShape = 0;  // square, as automatic sizing always was
  state.processTilde = (tilde == -1) ? 1 : 0;
  state.tildePreprocessed = 0;
  return EncodeSymbolOfLength(state, static_cast<int32_t>(length));
}

}  // namespace dmfont
