// SPDX-License-Identifier: MIT
// C40 and Text encodation of ISO/IEC 16022.
#pragma once

#include <cstdint>

#include "core/constant_table.h"
#include "encodation/encodation_state.h"

namespace dmfont {

// C40 values of every byte: up to four per row, -1 behind the last.
extern const int32_t (&C40ValueTable)[256][4];

// Number of C40 values (1 to 4) of byte b.
int32_t C40ValueCount(int32_t b);

// Text encodation swaps capitals and small letters (in both halves) before the C40 table.
int32_t TextMapping(int32_t b);

// Writes three C40, Text or X12 values as their two codewords, 1600 C1 + 40 C2 + C3 + 1 split
// into high and low byte, at codewords[at]; returns the position behind them.
inline int32_t PutValueTriple(uint16_t* codewords, int32_t at, int32_t c1, int32_t c2, int32_t c3) {
  const int32_t t = 1600 * c1 + 40 * c2 + c3 + 1;
  codewords[at] = static_cast<uint16_t>(t / 256);
  codewords[at + 1] = static_cast<uint16_t>(t % 256);
  return at + 2;
}

// One complete segment (latch, triples, close) over `count` bytes from readPos;
// moves readPos behind the run, sets c40Leftover, returns codewords appended.
int32_t EncodeC40Text(EncodationState& state, int32_t count, bool textMode);

#if DMFONT_TABLES_AT_FIRST_USE
// Fills the table of C40 values (core/constant_table.h).
void BuildC40TextTables();
#endif

}  // namespace dmfont
