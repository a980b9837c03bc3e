// SPDX-License-Identifier: MIT
// EDIFACT encodation of ISO/IEC 16022 over a whole message.
#pragma once

#include <cstdint>

namespace dmfont {

// The EDIFACT value of a byte (32..94 give their low six bits), or -1.
constexpr int32_t EdifactValue(uint32_t b) {
  return (b >= 32 && b <= 94) ? static_cast<int32_t>(b & 63) : -1;
}

// Encodes the `length` bytes of `message` in EDIFACT into `codewords` for the first of the
// `capacityCount` data capacities that holds them, with the end of the data shaped for that
// capacity. Returns the index of that capacity (and the codewords written in
// *codewordCount), or -1 when none holds them.
//
// An EDIFACT segment (latch 240) starts wherever four bytes of the EDIFACT set follow, so a
// message of such bytes is one segment from its start. A byte outside the set closes it with
// the unlatch value 31, and that byte goes in ASCII. At the end the last one to three values go
// with the unlatch in the bits of the last codewords. When one or two codewords of the symbol are
// left behind the last full group of four values, a reader continues in ASCII there without
// an unlatch, so the bytes behind that group are written in ASCII if they fit.
int32_t EncodeEdifact(const uint8_t* message, int32_t length, uint16_t* codewords,
                      const int32_t* capacities, int32_t capacityCount, int32_t* codewordCount);

// Packs EDIFACT values six bits each into codewords, most significant bit first.
struct EdifactPacker {
  uint16_t* codewords;
  int32_t count;     // codewords written
  uint32_t bits;     // values not yet written, in the low bitCount bits
  int32_t bitCount;  // 0, 6, 12 or 18

  void Add(int32_t value) {
    bits = (bits << 6) | static_cast<uint32_t>(value);
    bitCount += 6;
    if (bitCount == 24) {
      codewords[count++] = static_cast<uint16_t>(bits >> 16);
      codewords[count++] = static_cast<uint16_t>((bits >> 8) & 0xFF);
      codewords[count++] = static_cast<uint16_t>(bits & 0xFF);
      bits = 0;
      bitCount = 0;
    }
  }

  // Writes the unlatch 31 behind the pending values and fills the last codeword with 0 bits.
  void Unlatch() {
    if (bitCount == 18) {
      Add(31);
      return;
    }
    bits = (bits << 6) | 31u;
    bitCount += 6;
    const int32_t bytes = (bitCount + 7) / 8;
    bits <<= bytes * 8 - bitCount;
    for (int32_t k = bytes - 1; k >= 0; --k) {
      codewords[count++] = static_cast<uint16_t>((bits >> (8 * k)) & 0xFF);
    }
    bits = 0;
    bitCount = 0;
  }
};

// Codewords that the unlatch and `pendingValues` (0..3) values in front of it take.
constexpr int32_t EdifactUnlatchBytes(int32_t pendingValues) {
  return pendingValues == 0 ? 1 : pendingValues == 1 ? 2 : 3;
}

}  // namespace dmfont
