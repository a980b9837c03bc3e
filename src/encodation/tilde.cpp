// SPDX-License-Identifier: MIT
// Tilde preprocessing: the first pass over the message when tilde escapes are on.
// "~dNNN" becomes the byte NNN, "~1" the function byte 232 (FNC1), and "~5" and
// "~6" at the very start the function bytes 236 and 237 (05 and 06 macros); the
// rest is left for ASCII encodation to read in-stream. An escape is rewritten
// only where at least four bytes follow its tilde.
//
// Invariants: no heap, no recursion; the output never runs ahead of the input,
// and the codeword buffer serves as scratch before data encodation starts. The
// length is given, so a byte 0 inside the message is data.
#include "encodation/tilde.h"

namespace dmfont {

// The rewrite is collected in the codeword buffer, which holds any message.
static_assert(kCodewordCapacity >= kMessageBufferCapacity);

namespace {

// A byte read as a signed 8-bit number, as the decimal escape does.
int32_t SignedByte(uint8_t b) { return static_cast<int8_t>(b); }

}  // namespace

void PreprocessTilde(EncodationState& state, int32_t length) {
  state.tildeFunctionsSeen = 0;
  const uint8_t* text = state.message;
  const int32_t n = length;
  uint16_t* scratch = state.codewords;
  int32_t d = 0;
  int32_t i = 0;
  while (i < n) {
    const bool escape = text[i] == '~' && state.processTilde && i < n - 4;
    const uint8_t letter = escape ? text[i + 1] : 0;
    if (escape && letter == 'd') {
      int32_t v = ((SignedByte(text[i + 2]) - 48) * 10 + (SignedByte(text[i + 3]) - 48)) * 10 +
                  (SignedByte(text[i + 4]) - 48);
      if (v < 0 || v > 255) v = 255;
      scratch[d++] = static_cast<uint16_t>(v);
      i += 5;
    } else if (escape && letter == '1') {
      scratch[d++] = 232;
      state.tildeFunctionsSeen = 1;
      i += 2;
    } else if (escape && (letter == '5' || letter == '6')) {
      // The macro headers only mean something as the first byte of the message.
      if (d == 0) scratch[d++] = letter == '5' ? 236 : 237;
      state.tildeFunctionsSeen = 1;
      i += 2;
    } else {
      scratch[d++] = text[i];
      i += 1;
    }
  }
  for (int32_t k = 0; k < d; ++k) state.message[k] = static_cast<uint8_t>(scratch[k]);
  state.messageLength = d;
}

}  // namespace dmfont
