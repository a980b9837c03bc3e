// SPDX-License-Identifier: MIT
// Automatic encodation: starts in ASCII and lets the look-ahead pick C40, Text or
// Base256 at each byte that does not begin a digit pair. A C40 or Text segment
// takes the rest of the message; a Base256 field runs until the look-ahead
// prefers something else behind one of its bytes.
//
// Invariants: no heap, no recursion; every step consumes at least one byte.
#include "encodation/auto.h"

#include "encodation/ascii.h"
#include "encodation/base256.h"
#include "encodation/c40_text.h"
#include "encodation/lookahead.h"

namespace dmfont {
namespace {

// What EncodeAscii writes for the automatic encodation's calls, without the
// call: a pair of digits is one codeword; a lone byte has no byte behind it
// in its run, so a function byte or a tilde is plain data too (EncodeAscii's
// last byte of a run), and a byte above 127 goes behind an upper shift.
inline void PutAsciiPair(EncodationState& state, uint32_t first, uint32_t second) {
  state.codewords[state.codewordCount++] =
      static_cast<uint16_t>(130 + (first - '0') * 10 + (second - '0'));
}

inline void PutAsciiByte(EncodationState& state, uint32_t b) {
  int32_t count = state.codewordCount;
  if (b > 127) {
    state.codewords[count++] = 235;  // upper shift
    b -= 128;
  }
  state.codewords[count++] = static_cast<uint16_t>(b + 1);
  state.codewordCount = count;
}

}  // namespace

int32_t EncodeAuto(EncodationState& state, int32_t count) {
  state.codewordCount = 0;
  state.currentEncodation = Encodation::Ascii;
  if (count < 1) return 0;
  // The look-ahead may index this message for the length of this call.
  BeginIndexedLookAhead(state);
  const uint8_t* msg = state.message;
  Encodation mode = Encodation::Ascii;
  int32_t n = 0;
  while (n < count) {
    switch (mode) {
      case Encodation::C40:
      case Encodation::Text:
        state.readPos = n;
        EncodeC40Text(state, count - n, mode == Encodation::Text);
        n = count;
        break;
      case Encodation::Base256:
        state.readPos = n;
        EncodeBase256(state, count - n, true);
        n = state.readPos;
        mode = LookAheadIndexed(state, Encodation::Base256, n);
        break;
      default:
        if (n + 1 < count && IsDigit(msg[n]) && IsDigit(msg[n + 1])) {
          PutAsciiPair(state, msg[n], msg[n + 1]);
          n += 2;
          break;
        }
        mode = LookAheadIndexed(state, Encodation::Ascii, n);
        if (mode == Encodation::Ascii) {
          PutAsciiByte(state, msg[n]);
          n += 1;
        }
        break;
    }
  }
  EndIndexedLookAhead(state);
  state.currentEncodation = mode;
  return state.codewordCount;
}

}  // namespace dmfont
