// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "symbol/size_table.h"
#include "symbol/symbol_state.h"

namespace dmfont {

// The sizes automatic sizing chooses among (EncoderState::requestedShape).
constexpr int32_t kShapeSquare = 0;     // the 24 squares (ISO/IEC 16022's automatic choice)
constexpr int32_t kShapeRectangle = 1;  // the 6 rectangles of ISO/IEC 16022 and the 18 DMRE ones
constexpr int32_t kShapeAny = 2;        // all 48 sizes

// Room for every list SizeCandidates writes: the requested size, then a whole shape.
constexpr int32_t kMaxSizeCandidates = kSymbolSizeCount + 1;

// The sizes a symbol may take for `shape` and `requestedSize` (a row of SymbolSizeTable,
// or -1 for automatic sizing), in the order of preference, as rows of SymbolSizeTable
// (SymbolSizeTable[row].dataCodewords is a candidate's capacity): the requested size
// first when one is given, then every size of the shape from the smallest area up, ties
// to the size with fewer rows. The squares are thus in table order, and a shape outside
// 0 to 2 means square. The first candidate that holds the data is the symbol; the
// requested size only holds them as they stand, a size of the shape also with the
// C40/Text unlatch omission (see SelectSymbolSize), so the requested size, when it is of
// the shape, comes again in its place there. Returns the number of rows written.
int32_t SizeCandidates(int32_t shape, int32_t requestedSize, int32_t (&out)[kMaxSizeCandidates]);

// Picks the row of SymbolSizeTable for the data codewords, from state.requestedSize and
// state.requestedShape in the order of SizeCandidates (applying the C40/Text unlatch
// omission to the sizes of the shape); returns the row index or -1 when no size holds
// them.
int32_t SelectSymbolSize(SymbolState& state);

}  // namespace dmfont
