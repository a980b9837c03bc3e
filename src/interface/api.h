// The exported functions' behaviour over an explicit state, so that tests can
// own a fresh EncoderState; the exports apply them to the library-wide one.
#pragma once

#include <cstdint>

#include "interface/encoder_state.h"

namespace dmfont {

// DMEncode: normalises the choices, copies the message and runs EncodeSymbol.
// A null message or one of more than 1999 bytes changes nothing and gives 0.
int32_t EncodeMessage(EncoderState& state, const char* message, int16_t encodation, int16_t size,
                      int16_t tilde);
int32_t GetRows(const EncoderState& state);
int32_t GetCols(const EncoderState& state);
int16_t GetCharAt(const EncoderState& state, int16_t row, int16_t col);

}  // namespace dmfont
