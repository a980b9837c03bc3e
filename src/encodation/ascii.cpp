// SPDX-License-Identifier: MIT
// ASCII encodation of ISO/IEC 16022: a codeword per character (value + 1), one
// per pair of digits (130 + pair), upper shift 235 before bytes above 127, the
// in-band function bytes, and the tilde escapes read in-stream.
//
// Invariants: no heap, no recursion; codewordCount is current after every
// codeword, because the escapes that are position-bound read it.
#include "encodation/ascii.h"

namespace dmfont {
namespace {

constexpr uint16_t kUpperShift = 235;
constexpr uint16_t kFnc1 = 232;
constexpr uint16_t kStructuredAppend = 233;
constexpr uint16_t kReaderProgramming = 234;
constexpr uint16_t kMacro05 = 236;
constexpr uint16_t kMacro06 = 237;
constexpr uint16_t kEci = 241;

void Put(EncodationState& state, int32_t codeword) {
  state.codewords[state.codewordCount++] = static_cast<uint16_t>(codeword);
}

void PutDataByte(EncodationState& state, uint32_t b) {
  if (b <= 127) {
    Put(state, static_cast<int32_t>(b) + 1);
  } else {
    Put(state, kUpperShift);
    Put(state, static_cast<int32_t>(b) - 127);
  }
}

// ECI number 0 to 999999 as one to three codewords behind 241.
void PutEciNumber(EncodationState& state, uint32_t n) {
  if (n <= 126) {
    Put(state, static_cast<int32_t>(n) + 1);
  } else if (n <= 16382) {
    Put(state, static_cast<int32_t>((n - 127) / 254 + 128));
    Put(state, static_cast<int32_t>((n - 127) % 254 + 1));
  } else {
    const uint32_t m = n - 16383;
    Put(state, static_cast<int32_t>(m / 64516 + 192));
    Put(state, static_cast<int32_t>((m / 254) % 254 + 1));
    Put(state, static_cast<int32_t>(m % 254 + 1));
  }
}

// Reads the escape at position i (a tilde that is not the last byte of its run);
// returns the number of bytes consumed.
int32_t EncodeEscape(EncodationState& state, int32_t i) {
  const uint8_t* msg = state.message;
  const int32_t length = state.messageLength;
  const uint8_t x = msg[i + 1];
  const int32_t count = state.codewordCount;
  if (x >= 64 && x <= 90) {
    Put(state, x - 63);  // control character x - 64
    return 2;
  }
  switch (x) {
    case '~':
      Put(state, '~' + 1);
      return 2;
    case '1':
      // FNC1 in the first or second codeword, also behind a structured-append header.
      Put(state, (count == 0 || count == 1 || count == 4 || count == 5) ? kFnc1 : 29 + 1);
      return 2;
    case '2':
      if (i + 4 <= length - 1) {
        Put(state, kStructuredAppend);
        Put(state, msg[i + 2]);
        Put(state, msg[i + 3]);
        Put(state, msg[i + 4]);
        return 5;
      }
      break;
    case '3':
      if (count == 0) {
        Put(state, kReaderProgramming);
        return 2;
      }
      break;
    case '5':
      if (count == 0) {
        Put(state, kMacro05);
        return 2;
      }
      break;
    case '6':
      if (count == 0) {
        Put(state, kMacro06);
        return 2;
      }
      break;
    case '7':
      if (count == 0 && i + 7 <= length - 1) {
        const uint32_t n = static_cast<uint32_t>(ParseDecimal(state, i + 2, 6));
        if (n <= 999999) {
          Put(state, kEci);
          PutEciNumber(state, n);
          return 8;
        }
      }
      break;
    case 'd':
      if (i + 4 <= length - 1) {
        uint32_t v = static_cast<uint32_t>(ParseDecimal(state, i + 2, 3));
        if (v > 255) v = 255;
        PutDataByte(state, v);
        return 5;
      }
      break;
    default:
      break;
  }
  // Fallback: the tilde vanishes and the escape letter is data.
  PutDataByte(state, x);
  return 2;
}

}  // namespace

int32_t ParseDecimal(const EncodationState& state, int32_t start, int32_t n) {
  int32_t value = 0;
  for (int32_t k = 0; k < n; ++k) {
    value = value * 10 + (static_cast<int8_t>(state.message[start + k]) - 48);
  }
  return value;
}

int32_t EncodeAscii(EncodationState& state, int32_t count) {
  if (count <= 0) return 0;
  const uint8_t* msg = state.message;
  if (count == 2) {
    // The automatic encodation's call for each pair of digits: one codeword.
    const uint32_t first = msg[state.readPos];
    const uint32_t second = msg[state.readPos + 1];
    if (IsDigit(static_cast<int32_t>(first)) && IsDigit(static_cast<int32_t>(second))) {
      Put(state, static_cast<int32_t>(130 + (first - '0') * 10 + (second - '0')));
      return 1;
    }
  }
  const int32_t start = state.codewordCount;
  const int32_t end = state.readPos + count;
  int32_t i = state.readPos;
  while (i < end) {
    const uint8_t b = msg[i];
    const bool hasNext = i < end - 1;
    if (hasNext && IsDigit(b) && IsDigit(msg[i + 1])) {
      Put(state, 130 + (b - '0') * 10 + (msg[i + 1] - '0'));
      i += 2;
    } else if (hasNext && b == kFnc1) {
      Put(state, kFnc1);
      i += 1;
    } else if (hasNext && state.codewordCount == 0 &&
               (b == kReaderProgramming || b == kMacro05 || b == kMacro06)) {
      // Reader programming and the macro headers are only defined as a symbol's
      // first codeword; elsewhere these bytes are plain data.
      Put(state, b);
      i += 1;
    } else if (b == '~' && state.processTilde) {
      if (hasNext) {
        i += EncodeEscape(state, i);
      } else {
        // No escape letter inside the run: the tilde itself is data.
        Put(state, '~' + 1);
        i += 1;
      }
    } else {
      PutDataByte(state, b);
      i += 1;
    }
  }
  return state.codewordCount - start;
}

}  // namespace dmfont
