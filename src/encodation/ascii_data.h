// SPDX-License-Identifier: MIT
// ASCII encodation of plain data bytes (ISO/IEC 16022): a pair of digits in one codeword, a
// byte above 127 behind the upper shift 235, every other byte as its value + 1. No function
// bytes and no escapes: the stretches that X12 and EDIFACT encodation write in ASCII carry
// data only, as every encodation but whole-message ASCII does.
#pragma once

#include <cstdint>

namespace dmfont {

constexpr bool IsDigitByte(uint32_t b) { return b >= '0' && b <= '9'; }

// Codewords of bytes[begin, end) in ASCII, digits paired from the left.
inline int32_t AsciiDataCost(const uint8_t* bytes, int32_t begin, int32_t end) {
  int32_t cost = 0;
  for (int32_t i = begin; i < end; ++cost) {
    if (i + 1 < end && IsDigitByte(bytes[i]) && IsDigitByte(bytes[i + 1])) {
      i += 2;
    } else {
      cost += bytes[i] > 127 ? 1 : 0;
      i += 1;
    }
  }
  return cost;
}

// Writes bytes[begin, end) in ASCII at out[at]; returns the index behind the last codeword.
inline int32_t PutAsciiData(const uint8_t* bytes, int32_t begin, int32_t end, uint16_t* out,
                            int32_t at) {
  for (int32_t i = begin; i < end;) {
    const uint32_t b = bytes[i];
    if (i + 1 < end && IsDigitByte(b) && IsDigitByte(bytes[i + 1])) {
      out[at++] = static_cast<uint16_t>(130 + (b - '0') * 10 + (bytes[i + 1] - '0'));
      i += 2;
    } else if (b > 127) {
      out[at++] = 235;  // upper shift
      out[at++] = static_cast<uint16_t>(b - 127);
      i += 1;
    } else {
      out[at++] = static_cast<uint16_t>(b + 1);
      i += 1;
    }
  }
  return at;
}

}  // namespace dmfont
