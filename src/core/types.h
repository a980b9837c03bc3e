// SPDX-License-Identifier: MIT
// The types every stage shares: the encodation modes and one row of the symbol size table.
#pragma once

#include <cstdint>

namespace dmfont {

// 0..4 are the encodations of DMEncode; X12, EDIFACT and the minimal stream exist only for
// the re-entrant encoder.
enum class Encodation : int32_t {
  Auto = 0,
  Ascii = 1,
  C40 = 2,
  Text = 3,
  Base256 = 4,
  X12 = 5,
  Edifact = 6,
  Minimal = 7
};

// One row of the ECC200 symbol attribute table (ISO/IEC 16022, ISO/IEC 21471 for DMRE).
struct SymbolSpec {
  int32_t rows;            // symbol height in modules
  int32_t cols;            // symbol width in modules
  int32_t regionDataRows;  // data rows of one region, border excluded
  int32_t regionDataCols;  // data columns of one region, border excluded
  int32_t regionCount;     // 1, 4, 16, 36 (square grid), or 2, 4, 6 side by side
  int32_t mapRows;         // mapping matrix rows
  int32_t mapCols;         // mapping matrix columns
  int32_t dataCodewords;   // data capacity
  int32_t eccCodewords;    // total error-correction codewords
  int32_t dataPerBlock;    // data codewords per block (larger one for 144 x 144)
  int32_t eccPerBlock;     // error-correction codewords per block
  int32_t blockCount;      // interleaved Reed-Solomon blocks
};

}  // namespace dmfont
