// SPDX-License-Identifier: MIT
// Base256 encodation of ISO/IEC 16022: latch 231, a one- or two-codeword field
// length, then the bytes themselves; every codeword behind the latch is scrambled
// by the 255-state randomising algorithm with its position in the stream.
//
// Invariants: no heap, no recursion; the field's bytes are collected first,
// because its length stands in front of them.
#include "encodation/base256.h"

#include "encodation/lookahead.h"

namespace dmfont {
namespace {

constexpr uint16_t kLatchBase256 = 231;

void PutRandomised(EncodationState& state, int32_t value) {
  const int32_t index = state.codewordCount;
  state.codewords[state.codewordCount++] = static_cast<uint16_t>(Randomise255(value, index + 1));
}

}  // namespace

int32_t Randomise255(int32_t value, int32_t position) {
  const int32_t pseudoRandom = ((149 * position) % 255) + 1;
  const int32_t t = value + pseudoRandom;
  return t <= 255 ? t : t - 256;
}

int32_t EncodeBase256(EncodationState& state, int32_t count, bool stopEarly) {
  // An empty field would have the length 0, which readers take as "to the end of
  // the symbol", pads included: write nothing instead.
  if (count <= 0) return 0;
  const int32_t start = state.codewordCount;
  const int32_t begin = state.readPos;
  const int32_t end = begin + count;

  int32_t length = 0;
  int32_t j = begin;
  while (j < end) {
    state.base256Field[length++] = state.message[j];
    if (stopEarly && LookAheadIndexed(state, Encodation::Base256, j + 1) != Encodation::Base256)
      break;
    ++j;
  }
  state.readPos = begin + length;

  state.codewords[state.codewordCount++] = kLatchBase256;
  if (length < 250) {
    PutRandomised(state, length);
  } else {
    // Fields of 1750 bytes and more fit no symbol; their first length codeword
    // is kept within 0..255 all the same.
    const int32_t high = length / 250 + 249;
    PutRandomised(state, high <= 255 ? high : 255);
    PutRandomised(state, length % 250);
  }
  for (int32_t k = 0; k < length; ++k) PutRandomised(state, state.base256Field[k]);
  return state.codewordCount - start;
}

}  // namespace dmfont
