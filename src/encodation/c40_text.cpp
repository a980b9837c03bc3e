// SPDX-License-Identifier: MIT
// C40 and Text encodation of ISO/IEC 16022: every byte becomes one to four values
// 0..39 (basic set, or a shift value and a value of its set, behind Upper Shift
// for bytes above 127), packed three at a time into two codewords.
//
// Invariants: no heap, no recursion; a call always writes one whole segment,
// latch to unlatch, so the stream is back in ASCII when it returns.
#include "encodation/c40_text.h"

#include "core/constant_table.h"
#include "encodation/ascii.h"

namespace dmfont {
namespace {

constexpr uint16_t kLatchC40 = 230;
constexpr uint16_t kLatchText = 239;
constexpr uint16_t kUnlatch = 254;
constexpr int32_t kShift1 = 0, kShift2 = 1, kShift3 = 2, kUpperShiftValue = 30;

// The C40 character set of ISO/IEC 16022, by byte range:
// first byte | last byte | shift value (-1: basic set) | value of the first byte
struct C40Range {
  int32_t first, last, shift, base;
};
constexpr C40Range kC40Ranges[] = {
    {0, 31, kShift1, 0},    // Shift 1: control characters
    {32, 32, -1, 3},        // basic set: space
    {33, 47, kShift2, 0},   // Shift 2: punctuation
    {48, 57, -1, 4},        // basic set: digits
    {58, 64, kShift2, 15},  // Shift 2: punctuation
    {65, 90, -1, 14},       // basic set: capitals
    {91, 95, kShift2, 22},  // Shift 2: punctuation
    {96, 127, kShift3, 0},  // Shift 3: small letters and the rest
};

struct ValueTable {
  int32_t values[256][4];
};

constexpr ValueTable MakeValueTable() {
  ValueTable table{};
  for (int32_t b = 0; b < 256; ++b) {
    int32_t* row = table.values[b];
    int32_t k = 0;
    int32_t low = b;
    if (b >= 128) {
      row[k++] = kShift2;
      row[k++] = kUpperShiftValue;
      low = b - 128;
    }
    for (const C40Range& range : kC40Ranges) {
      if (low < range.first || low > range.last) continue;
      if (range.shift >= 0) row[k++] = range.shift;
      row[k++] = range.base + (low - range.first);
    }
    for (; k < 4; ++k) row[k] = -1;
  }
  return table;
}

DMFONT_CONSTANT_TABLE(ValueTable, kValueTable, MakeValueTable());

// Collects values into triples and writes each full triple as two codewords.
struct TriplePacker {
  EncodationState& state;
  int32_t pending[2];
  int32_t pendingCount;

  void Add(int32_t value) {
    if (pendingCount < 2) {
      pending[pendingCount++] = value;
      return;
    }
    Write(pending[0], pending[1], value);
    pendingCount = 0;
  }

  void Write(int32_t c1, int32_t c2, int32_t c3) {
    state.codewordCount = PutValueTriple(state.codewords, state.codewordCount, c1, c2, c3);
  }
};

}  // namespace

const int32_t (&C40ValueTable)[256][4] = kValueTable.values;

#if DMFONT_TABLES_AT_FIRST_USE
void BuildC40TextTables() { kValueTableBuild(); }
#endif

int32_t C40ValueCount(int32_t b) {
  const int32_t* row = kValueTable.values[b & 0xFF];
  int32_t n = 0;
  while (n < 4 && row[n] >= 0) ++n;
  return n;
}

int32_t TextMapping(int32_t b) {
  if ((b >= 65 && b <= 90) || (b >= 193 && b <= 218)) return b + 32;
  if ((b >= 97 && b <= 122) || (b >= 225 && b <= 250)) return b - 32;
  return b;
}

int32_t EncodeC40Text(EncodationState& state, int32_t count, bool textMode) {
  const int32_t start = state.codewordCount;
  const int32_t begin = state.readPos;
  const int32_t end = begin + (count > 0 ? count : 0);
  auto valuesOf = [&](int32_t index) {
    const int32_t b = state.message[index];
    return kValueTable.values[textMode ? TextMapping(b) : b];
  };
  auto valueCount = [&](int32_t index) {
    const int32_t b = state.message[index];
    return C40ValueCount(textMode ? TextMapping(b) : b);
  };

  state.codewords[state.codewordCount++] = textMode ? kLatchText : kLatchC40;

  // A segment may not end with a single pending value. When it would, the bytes
  // at its end go to ASCII instead: back up whole bytes until the values kept
  // form whole triples (0 left) or a pair that the filler value completes (2).
  int32_t total = 0;
  for (int32_t j = begin; j < end; ++j) total += valueCount(j);
  int32_t keepEnd = end;
  while (total % 3 == 1) total -= valueCount(--keepEnd);

  TriplePacker packer{state, {0, 0}, 0};
  for (int32_t j = begin; j < keepEnd; ++j) {
    const int32_t* values = valuesOf(j);
    for (int32_t k = 0; k < 4 && values[k] >= 0; ++k) packer.Add(values[k]);
  }
  const int32_t pendingAtClose = packer.pendingCount;
  if (pendingAtClose == 2) packer.Write(packer.pending[0], packer.pending[1], kShift1);
  state.codewords[state.codewordCount++] = kUnlatch;

  for (int32_t j = keepEnd; j < end; ++j) {
    state.readPos = j;
    EncodeAscii(state, 1);
  }
  if (keepEnd < end) {
    state.c40Leftover = 1;
  } else {
    state.c40Leftover = pendingAtClose;
  }
  state.readPos = end;
  return state.codewordCount - start;
}

}  // namespace dmfont
