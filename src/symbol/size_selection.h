// SPDX-License-Identifier: MIT
#pragma once

#include "core/encoder_state.h"
#include "symbol/size_table.h"

namespace dmfont {

// Picks the row of SymbolSizeTable for the data codewords (applying the C40/Text
// unlatch omission); returns the row index or -1 when no size holds them.
int32_t SelectSymbolSize(EncoderState& state);

// Sizes in order of preference, with their data capacities.
struct CandidateList {
  int32_t rows[kSymbolSizeCount + 1];
  int32_t capacities[kSymbolSizeCount + 1];
  int32_t count;
};

// The rows that an encodation choosing its own ending may take, in order of preference: the
// requested row (-1: none), then every row of `shape` (0 square, 1 rectangle, 2 any),
// smallest area first. Without a requested row the list is a constant one; with it,
// `scratch` is filled and returned.
const CandidateList& CandidateSizes(int32_t requestedSize, int32_t shape, CandidateList& scratch);

}  // namespace dmfont
