// Argument normalisation and the getters, over an explicit encoder state.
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
  state.processTilde = (tilde == -1) ? 1 : 0;
  return EncodeSymbol(state);
}

int32_t GetRows(const EncoderState& state) { return state.fontRows & 4095; }

int32_t GetCols(const EncoderState& state) { return state.fontCols & 4095; }

int16_t GetCharAt(const EncoderState& state, int16_t row, int16_t col) {
  const int32_t r = static_cast<uint16_t>(row);
  const int32_t c = static_cast<uint16_t>(col);
  if (r >= state.fontRows || c >= state.fontCols) return 0;
  return static_cast<int16_t>(static_cast<unsigned char>(state.fontGrid[r * state.fontCols + c]));
}

}  // namespace dmfont
