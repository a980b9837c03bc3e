// SPDX-License-Identifier: MIT
// X12 encodation of ISO/IEC 16022 over a whole message.
#pragma once

#include <cstdint>

namespace dmfont {

// The X12 value of a byte (CR 0, * 1, > 2, space 3, digits 4..13, capitals 14..39), or -1.
constexpr int32_t X12Value(uint32_t b) {
  if (b == 13) return 0;
  if (b == '*') return 1;
  if (b == '>') return 2;
  if (b == ' ') return 3;
  if (b >= '0' && b <= '9') return static_cast<int32_t>(b - '0') + 4;
  if (b >= 'A' && b <= 'Z') return static_cast<int32_t>(b - 'A') + 14;
  return -1;
}

// Encodes the `length` bytes of `message` in X12 into `codewords` for the first of the
// `capacityCount` data capacities that holds them, with the end of the data shaped for that
// capacity. Returns the index of that capacity (and the codewords written in
// *codewordCount), or -1 when none holds them.
//
// An X12 segment (latch 238) starts wherever three bytes of the X12 set follow, so a message
// of X12 bytes is one segment from its start. A byte outside the set closes it (unlatch 254);
// that byte and the bytes of an incomplete triple in front of it go in ASCII. At the end the last
// one or two bytes go in ASCII behind the unlatch; the unlatch is left out when the symbol is full
// without it (at most one ASCII codeword behind the last triple).
int32_t EncodeX12(const uint8_t* message, int32_t length, uint16_t* codewords,
                  const int32_t* capacities, int32_t capacityCount, int32_t* codewordCount);

}  // namespace dmfont
