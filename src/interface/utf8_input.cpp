// SPDX-License-Identifier: MIT
// UTF-8 messages: checked, then written behind the ECI escape "~7000026" (ECI 26 is UTF-8)
// so that ASCII encodation with tilde escapes on gives the ECI codewords 241 27 and then the
// bytes as data.
//
// A byte of the text must not be read as an escape or a function: a tilde is written "~~"
// and each of the bytes 232, 234, 236 and 237 (FNC1, reader programming and the macros)
// behind a tilde, which makes it data. Written as tilde preprocessing leaves a message, this
// is at most two bytes per byte of the text, and the pipeline skips preprocessing. With the
// caller's own escapes on, the text goes through preprocessing: its escapes are read there,
// and only its function bytes get their tilde.
#include "interface/utf8_input.h"

#include <cstring>

namespace dmfont {
namespace {

constexpr uint8_t kEciUtf8[] = {'~', '7', '0', '0', '0', '0', '2', '6'};

bool IsFunctionByte(uint8_t b) { return b == 232 || b == 234 || b == 236 || b == 237; }

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

bool IsUtf8(const uint8_t* data, size_t length, size_t* badOffset) {
  size_t i = 0;
  while (i < length) {
    const uint8_t b = data[i];
    size_t n = 0;
    uint8_t low = 0x80, high = 0xBF;  // range of the second byte
    if (b <= 0x7F) {
      n = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3;
      if (b == 0xE0) low = 0xA0;   // no overlong forms
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4;
      if (b == 0xF0) low = 0x90;   // no overlong forms
      if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    bool good = n != 0 && i + n <= length;
    if (good && n > 1) good = data[i + 1] >= low && data[i + 1] <= high;
    for (size_t k = 2; good && k < n; ++k) good = IsContinuation(data[i + k]);
    if (!good) {
      if (badOffset != nullptr) *badOffset = i;
      return false;
    }
    i += n;
  }
  return true;
}

int32_t PutEciUtf8Message(EncoderState& state, const uint8_t* data, int32_t length,
                          bool userEscapes) {
  uint8_t* out = state.message;
  int32_t d = 0;
  std::memcpy(out, kEciUtf8, sizeof kEciUtf8);
  d += static_cast<int32_t>(sizeof kEciUtf8);
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t b = data[i];
    if (IsFunctionByte(b) || (b == '~' && !userEscapes)) out[d++] = '~';
    out[d++] = b;
  }
  static_assert(kMessageBufferCapacity >= 2 * kMaxMessageLength + 8);
  state.tildePreprocessed = userEscapes ? 0 : 1;
  state.processTilde = 1;
  return d;
}

}  // namespace dmfont
