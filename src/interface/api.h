// SPDX-License-Identifier: MIT
// The exported functions' behaviour over an explicit state, so that tests can
// own a fresh EncoderState; the exports apply them to the library-wide one.
#pragma once

#include <cstdint>

#include "interface/encoder_state.h"

namespace dmfont {

// DMEncode: normalises the choices, copies the message and runs the pipeline.
// A null message or one of more than 1999 bytes changes nothing and gives 0.
int32_t EncodeMessage(EncoderState& state, const char* message, int16_t encodation, int16_t size,
                      int16_t tilde);

// The getters, inline: a host reads the grid one character per call.
inline int32_t GetRows(const EncoderState& state) { return state.fontRows & 4095; }

inline int32_t GetCols(const EncoderState& state) { return state.fontCols & 4095; }

// Both arguments are taken as unsigned 16-bit values. The position is inside the
// grid exactly when row - fontRows and col - fontCols are both negative, so one
// sign test of their AND checks both bounds.
inline int16_t GetCharAt(const EncoderState& state, int16_t row, int16_t col) {
  const int32_t r = static_cast<uint16_t>(row);
  const int32_t c = static_cast<uint16_t>(col);
  if (((r - state.fontRows) & (c - state.fontCols)) >= 0) return 0;
  const uint32_t index = static_cast<uint32_t>(r * state.fontCols + c);
#if defined(__GNUC__)
  // BuildFontGrid's counts keep every position inside the grid; saying so costs no test.
  if (index >= static_cast<uint32_t>(kFontGridCapacity)) __builtin_unreachable();
#endif
  return static_cast<int16_t>(static_cast<unsigned char>(state.fontGrid[index]));
}

}  // namespace dmfont
