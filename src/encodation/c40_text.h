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

// One complete segment (latch, triples, close) over `count` bytes from readPos;
// moves readPos behind the run, sets c40Leftover, returns codewords appended.
int32_t EncodeC40Text(EncodationState& state, int32_t count, bool textMode);

#if DMFONT_TABLES_AT_FIRST_USE
// Fills the table of C40 values (core/constant_table.h).
void BuildC40TextTables();
#endif

}  // namespace dmfont
