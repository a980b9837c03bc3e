// The exported functions' behaviour over an explicit state, so that tests can
// own a fresh EncoderState; the exports apply them to the library-wide one.
#pragma once

#include <cstdint>

#include "core/encoder_state.h"

namespace dmfont {

// DMEncode: normalises the choices, copies the message and runs EncodeSymbol.
// A null message or one of more than 1999 bytes changes nothing and gives 0.
int32_t EncodeMessage(EncoderState& state, const char* message, int16_t encodation, int16_t size,
                      int16_t tilde);

// The getters, inline: a host reads the grid one character per call.
inline int32_t GetRows(const EncoderState& state) { return state.fontRows & 4095; }

inline int32_t GetCols(const EncoderState& state) { return state.fontCols & 4095; }

inline int16_t GetCharAt(const EncoderState& state, int16_t row, int16_t col) {
  const int32_t r = static_cast<uint16_t>(row);
  const int32_t c = static_cast<uint16_t>(col);
  if (r >= state.fontRows || c >= state.fontCols) return 0;
  const int32_t index = r * state.fontCols + c;
  if (index >= kFontGridCapacity) return 0;  // never, with a grid that BuildFontGrid left
  return static_cast<int16_t>(static_cast<unsigned char>(state.fontGrid[index]));
}

}  // namespace dmfont
