// SPDX-License-Identifier: MIT
// EDIFACT encodation of ISO/IEC 16022: the bytes 32..94 as six-bit values, four values in
// three codewords. The stream is written once in its full form; the capacity then decides how
// the bytes behind the last full group end the symbol.
//
// Invariants: no heap, no recursion; a reader that meets a group start with at most two
// codewords left reads them in ASCII, so no unlatch is ever written there.
#include "encodation/edifact.h"

#include "encodation/ascii_data.h"

namespace dmfont {
namespace {

constexpr uint16_t kLatchEdifact = 240;

bool StartsEdifactRun(const uint8_t* message, int32_t i, int32_t length, int32_t run) {
  if (i + run > length) return false;
  for (int32_t k = 0; k < run; ++k) {
    if (EdifactValue(message[i + k]) < 0) return false;
  }
  return true;
}

}  // namespace

int32_t EncodeEdifact(const uint8_t* message, int32_t length, uint16_t* codewords,
                      const int32_t* capacities, int32_t capacityCount, int32_t* codewordCount) {
  EdifactPacker packer{codewords, 0, 0, 0};
  // The last segment's last group boundary (codeword index, -1 while there is none) and the
  // first message byte behind it.
  int32_t groupEnd = -1;
  int32_t restStart = length;
  int32_t pendingValues = 0;
  bool inEdifact = false;
  int32_t i = 0;
  while (i < length) {
    if (!inEdifact) {
      if (StartsEdifactRun(message, i, length, 4)) {
        codewords[packer.count++] = kLatchEdifact;
        inEdifact = true;
        continue;
      }
      const int32_t step =
          (i + 1 < length && IsDigitByte(message[i]) && IsDigitByte(message[i + 1])) ? 2 : 1;
      packer.count = PutAsciiData(message, i, i + step, codewords, packer.count);
      i += step;
      continue;
    }
    const int32_t value = EdifactValue(message[i]);
    if (value < 0) {
      groupEnd = packer.count;
      restStart = i - pendingValues;
      packer.Unlatch();
      pendingValues = 0;
      inEdifact = false;
      continue;
    }
    packer.Add(value);
    pendingValues = (pendingValues + 1) % 4;
    ++i;
  }
  if (inEdifact) {
    groupEnd = packer.count;
    restStart = length - pendingValues;
    packer.Unlatch();
  }

  const int32_t n = packer.count;
  for (int32_t k = 0; k < capacityCount; ++k) {
    const int32_t capacity = capacities[k];
    const int32_t left = capacity - groupEnd;
    if (groupEnd < 0 || left >= 3) {
      if (n <= capacity) {
        *codewordCount = n;
        return k;
      }
      continue;
    }
    // One or two codewords behind the last group (or none): a reader is in ASCII there.
    if (left >= 0 && AsciiDataCost(message, restStart, length) <= left) {
      *codewordCount = PutAsciiData(message, restStart, length, codewords, groupEnd);
      return k;
    }
  }
  *codewordCount = n;
  return -1;
}

}  // namespace dmfont
