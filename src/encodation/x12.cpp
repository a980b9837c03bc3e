// SPDX-License-Identifier: MIT
// X12 encodation of ISO/IEC 16022: three values 0..39 packed into two codewords as in C40
// (1600 C1 + 40 C2 + C3 + 1), without shifts. The stream is written once in its full form;
// the capacity then decides only whether the last unlatch stays.
//
// Invariants: no heap, no recursion; every byte outside a full triple is written in ASCII,
// so the stream always reads back as the message.
#include "encodation/x12.h"

#include "encodation/ascii_data.h"
#include "encodation/c40_text.h"

namespace dmfont {
namespace {

constexpr uint16_t kLatchX12 = 238;
constexpr uint16_t kUnlatch = 254;

bool StartsX12Run(const uint8_t* message, int32_t i, int32_t length, int32_t run) {
  if (i + run > length) return false;
  for (int32_t k = 0; k < run; ++k) {
    if (X12Value(message[i + k]) < 0) return false;
  }
  return true;
}

}  // namespace

int32_t EncodeX12(const uint8_t* message, int32_t length, uint16_t* codewords,
                  const int32_t* capacities, int32_t capacityCount, int32_t* codewordCount) {
  int32_t n = 0;
  // The last segment's unlatch: its codeword index, -1 while there is none.
  int32_t unlatchAt = -1;
  bool inX12 = false;
  int32_t pending[2] = {0, 0};
  int32_t pendingCount = 0;
  int32_t i = 0;
  while (i < length) {
    if (!inX12) {
      if (StartsX12Run(message, i, length, 3)) {
        codewords[n++] = kLatchX12;
        inX12 = true;
        continue;
      }
      const int32_t step =
          (i + 1 < length && IsDigitByte(message[i]) && IsDigitByte(message[i + 1])) ? 2 : 1;
      n = PutAsciiData(message, i, i + step, codewords, n);
      i += step;
      continue;
    }
    const int32_t value = X12Value(message[i]);
    if (value < 0) {
      // The incomplete triple's bytes go back to ASCII with this one.
      unlatchAt = n;
      codewords[n++] = kUnlatch;
      inX12 = false;
      i -= pendingCount;
      pendingCount = 0;
      continue;
    }
    if (pendingCount < 2) {
      pending[pendingCount++] = value;
    } else {
      n = PutValueTriple(codewords, n, pending[0], pending[1], value);
      pendingCount = 0;
    }
    ++i;
  }
  if (inX12) {
    unlatchAt = n;
    codewords[n++] = kUnlatch;
    n = PutAsciiData(message, length - pendingCount, length, codewords, n);
  }

  const int32_t asciiBehind = unlatchAt < 0 ? 0 : n - unlatchAt - 1;
  for (int32_t k = 0; k < capacityCount; ++k) {
    const int32_t capacity = capacities[k];
    if (unlatchAt >= 0 && unlatchAt + asciiBehind == capacity && asciiBehind <= 1) {
      // The symbol ends one codeword behind the last triple or with it: a reader takes that
      // codeword in ASCII, so the unlatch goes.
      if (asciiBehind == 1) codewords[unlatchAt] = codewords[unlatchAt + 1];
      *codewordCount = n - 1;
      return k;
    }
    if (n <= capacity) {
      // An unlatch that would be the symbol's last codeword is left to the pad.
      *codewordCount = (unlatchAt == n - 1 && capacity - unlatchAt == 1) ? n - 1 : n;
      return k;
    }
  }
  *codewordCount = n;
  return -1;
}

}  // namespace dmfont
