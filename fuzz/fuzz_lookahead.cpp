// SPDX-License-Identifier: MIT
// Fuzzes the indexed look-ahead against the plain double-precision race: for
// every question asked, both must name the same encodation. The indexed race
// keeps what earlier questions found, so the harness also chooses the order of
// the questions.
//
// Input: one byte of flags (bits 0-1: the order; bit 2: repeat the message),
// two bytes of a length (for a repeated message: the length it is repeated
// to, 1 to 1999), then the message bytes (any values, 0 included).
// Orders: 0 as the automatic encodation asks (rising positions, ASCII or
// inside Base256 fields), 1 runs of four rising positions from pseudo-random
// starts, 2 every position with each of the four encodations in force (of the
// first 400 bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "encodation/lookahead.h"
#include "interface/encoder_state.h"

namespace {

using dmfont::Encodation;
using dmfont::EncoderState;

EncoderState& State() {
  static std::unique_ptr<EncoderState> state = std::make_unique<EncoderState>();
  return *state;
}

Encodation Check(EncoderState& state, Encodation current, int32_t pos) {
  const Encodation indexed = dmfont::LookAheadIndexed(state, current, pos);
  const Encodation plain = dmfont::LookAhead(state, current, pos);
  if (indexed != plain) {
    std::fprintf(stderr, "length %d, position %d, in force %d: indexed %d, plain %d\n",
                 state.messageLength, pos, static_cast<int>(current), static_cast<int>(indexed),
                 static_cast<int>(plain));
    std::abort();
  }
  return indexed;
}

void AutomaticOrder(EncoderState& state) {
  const int32_t length = state.messageLength;
  Encodation mode = Encodation::Ascii;
  for (int32_t n = 0; n < length;) {
    if (mode == Encodation::Base256) {
      while (n < length && Check(state, Encodation::Base256, n + 1) == Encodation::Base256) ++n;
      if (n < length) ++n;
      mode = Check(state, Encodation::Base256, n);
      continue;
    }
    // C40 and Text would end the encodation; ask on in ASCII instead.
    mode = Check(state, Encodation::Ascii, n);
    if (mode != Encodation::Base256) mode = Encodation::Ascii;
    ++n;
  }
}

void RandomRuns(EncoderState& state, uint32_t seed) {
  const int32_t length = state.messageLength;
  uint32_t x = seed | 1;
  for (int32_t k = 0; k < 64; ++k) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const auto current = static_cast<Encodation>(1 + x % 4);
    const int32_t pos = static_cast<int32_t>((x >> 2) % static_cast<uint32_t>(length + 1));
    for (int32_t next = pos; next <= pos + 3 && next <= length; ++next) Check(state, current, next);
  }
}

void EveryPosition(EncoderState& state) {
  for (int32_t pos = 0; pos <= state.messageLength; ++pos) {
    for (int32_t current = 1; current <= 4; ++current) {
      Check(state, static_cast<Encodation>(current), pos);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t flags = data[0];
  const int32_t repeatTo = 1 + (data[1] | (data[2] << 8)) % dmfont::kMaxMessageLength;
  const uint8_t* text = data + 3;
  const int32_t available = static_cast<int32_t>(
      size - 3 < static_cast<size_t>(dmfont::kMaxMessageLength) ? size - 3
                                                                : dmfont::kMaxMessageLength);
  EncoderState& state = State();
  const int32_t length = (flags & 4) != 0 ? repeatTo : available;
  for (int32_t i = 0; i < length; ++i) state.message[i] = text[i % available];
  state.messageLength = length;
  dmfont::BeginIndexedLookAhead(state);
  switch (flags & 3) {
    case 0:
      AutomaticOrder(state);
      break;
    case 1:
      RandomRuns(state, static_cast<uint32_t>(size) * 2654435761u ^ data[1]);
      break;
    default:
      // Every question of a long message would take too long for a fuzzer.
      if (state.messageLength > 400) state.messageLength = 400;
      EveryPosition(state);
      break;
  }
  dmfont::EndIndexedLookAhead(state);
  return 0;
}
