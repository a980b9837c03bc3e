// SPDX-License-Identifier: MIT
// The ECC200 symbol attribute tables: the 24 square sizes of ISO/IEC 16022 in rising
// order, its 6 rectangular ones, then the 18 rectangular DMRE sizes of ISO/IEC 21471
// (rows x columns 8x48 to 26x64). The row index + 1 is the size number (DMEncode's
// size argument for rows 0 to 29); automatic sizing takes the sizes of a shape in the
// order of symbol/size_selection.h.
#pragma once

#include <cstdint>

#include "core/capacities.h"
#include "core/types.h"

namespace dmfont {

constexpr int32_t kSymbolSizeCount = 48;
// The sizes of ISO/IEC 16022 (rows 0 to 29); the DMRE sizes of ISO/IEC 21471 follow.
constexpr int32_t kStandardSizeCount = 30;
constexpr int32_t kSquareSizeCount = 24;

// clang-format off
inline constexpr SymbolSpec SymbolSizeTable[kSymbolSizeCount] = {
    // rows  cols  regRows  regCols  regions  mapRows  mapCols  data   ecc  dataBlk  eccBlk  blocks
    {  10,   10,       8,       8,       1,       8,       8,     3,     5,       3,      5,      1},  //  0: 10x10
    {  12,   12,      10,      10,       1,      10,      10,     5,     7,       5,      7,      1},  //  1: 12x12
    {  14,   14,      12,      12,       1,      12,      12,     8,    10,       8,     10,      1},  //  2: 14x14
    {  16,   16,      14,      14,       1,      14,      14,    12,    12,      12,     12,      1},  //  3: 16x16
    {  18,   18,      16,      16,       1,      16,      16,    18,    14,      18,     14,      1},  //  4: 18x18
    {  20,   20,      18,      18,       1,      18,      18,    22,    18,      22,     18,      1},  //  5: 20x20
    {  22,   22,      20,      20,       1,      20,      20,    30,    20,      30,     20,      1},  //  6: 22x22
    {  24,   24,      22,      22,       1,      22,      22,    36,    24,      36,     24,      1},  //  7: 24x24
    {  26,   26,      24,      24,       1,      24,      24,    44,    28,      44,     28,      1},  //  8: 26x26
    {  32,   32,      14,      14,       4,      28,      28,    62,    36,      62,     36,      1},  //  9: 32x32
    {  36,   36,      16,      16,       4,      32,      32,    86,    42,      86,     42,      1},  // 10: 36x36
    {  40,   40,      18,      18,       4,      36,      36,   114,    48,     114,     48,      1},  // 11: 40x40
    {  44,   44,      20,      20,       4,      40,      40,   144,    56,     144,     56,      1},  // 12: 44x44
    {  48,   48,      22,      22,       4,      44,      44,   174,    68,     174,     68,      1},  // 13: 48x48
    {  52,   52,      24,      24,       4,      48,      48,   204,    84,     102,     42,      2},  // 14: 52x52
    {  64,   64,      14,      14,      16,      56,      56,   280,   112,     140,     56,      2},  // 15: 64x64
    {  72,   72,      16,      16,      16,      64,      64,   368,   144,      92,     36,      4},  // 16: 72x72
    {  80,   80,      18,      18,      16,      72,      72,   456,   192,     114,     48,      4},  // 17: 80x80
    {  88,   88,      20,      20,      16,      80,      80,   576,   224,     144,     56,      4},  // 18: 88x88
    {  96,   96,      22,      22,      16,      88,      88,   696,   272,     174,     68,      4},  // 19: 96x96
    { 104,  104,      24,      24,      16,      96,      96,   816,   336,     136,     56,      6},  // 20: 104x104
    { 120,  120,      18,      18,      36,     108,     108,  1050,   408,     175,     68,      6},  // 21: 120x120
    { 132,  132,      20,      20,      36,     120,     120,  1304,   496,     163,     62,      8},  // 22: 132x132
    { 144,  144,      22,      22,      36,     132,     132,  1558,   620,     156,     62,     10},  // 23: 144x144
    {   8,   18,       6,      16,       1,       6,      16,     5,     7,       5,      7,      1},  // 24: 8x18
    {   8,   32,       6,      14,       2,       6,      28,    10,    11,      10,     11,      1},  // 25: 8x32
    {  12,   26,      10,      24,       1,      10,      24,    16,    14,      16,     14,      1},  // 26: 12x26
    {  12,   36,      10,      16,       2,      10,      32,    22,    18,      22,     18,      1},  // 27: 12x36
    {  16,   36,      14,      16,       2,      14,      32,    32,    24,      32,     24,      1},  // 28: 16x36
    {  16,   48,      14,      22,       2,      14,      44,    49,    28,      49,     28,      1},  // 29: 16x48
    // ISO/IEC 21471 (DMRE): one row of 2, 4 or 6 regions side by side.
    {   8,   48,       6,      22,       2,       6,      44,    18,    15,      18,     15,      1},  // 30: 8x48
    {   8,   64,       6,      14,       4,       6,      56,    24,    18,      24,     18,      1},  // 31: 8x64
    {   8,   80,       6,      18,       4,       6,      72,    32,    22,      32,     22,      1},  // 32: 8x80
    {   8,   96,       6,      22,       4,       6,      88,    38,    28,      38,     28,      1},  // 33: 8x96
    {   8,  120,       6,      18,       6,       6,     108,    49,    32,      49,     32,      1},  // 34: 8x120
    {   8,  144,       6,      22,       6,       6,     132,    63,    36,      63,     36,      1},  // 35: 8x144
    {  12,   64,      10,      14,       4,      10,      56,    43,    27,      43,     27,      1},  // 36: 12x64
    {  12,   88,      10,      20,       4,      10,      80,    64,    36,      64,     36,      1},  // 37: 12x88
    {  16,   64,      14,      14,       4,      14,      56,    62,    36,      62,     36,      1},  // 38: 16x64
    {  20,   36,      18,      16,       2,      18,      32,    44,    28,      44,     28,      1},  // 39: 20x36
    {  20,   44,      18,      20,       2,      18,      40,    56,    34,      56,     34,      1},  // 40: 20x44
    {  20,   64,      18,      14,       4,      18,      56,    84,    42,      84,     42,      1},  // 41: 20x64
    {  22,   48,      20,      22,       2,      20,      44,    72,    38,      72,     38,      1},  // 42: 22x48
    {  24,   48,      22,      22,       2,      22,      44,    80,    41,      80,     41,      1},  // 43: 24x48
    {  24,   64,      22,      14,       4,      22,      56,   108,    46,     108,     46,      1},  // 44: 24x64
    {  26,   40,      24,      18,       2,      24,      36,    70,    38,      70,     38,      1},  // 45: 26x40
    {  26,   48,      24,      22,       2,      24,      44,    90,    42,      90,     42,      1},  // 46: 26x48
    {  26,   64,      24,      14,       4,      24,      56,   118,    50,     118,     50,      1},  // 47: 26x64
};
// clang-format on

// The sum over all sizes of height x width, for tables that hold every size.
constexpr int32_t TotalArea(int32_t SymbolSpec::*height, int32_t SymbolSpec::*width) {
  int32_t total = 0;
  for (const SymbolSpec& spec : SymbolSizeTable) total += spec.*height * spec.*width;
  return total;
}

// The largest value of one column of the table.
constexpr int32_t LargestOf(int32_t SymbolSpec::*field) {
  int32_t largest = 0;
  for (const SymbolSpec& spec : SymbolSizeTable)
    largest = spec.*field > largest ? spec.*field : largest;
  return largest;
}

// The regions of a size: a square grid of 1, 4, 16 or 36, or one row of 2, 4 or 6 side
// by side (the rectangles), each framed by a border one module wide.
constexpr int32_t RegionsDown(const SymbolSpec& spec) {
  return spec.rows / (spec.regionDataRows + 2);
}
constexpr int32_t RegionsAcross(const SymbolSpec& spec) {
  return spec.cols / (spec.regionDataCols + 2);
}

// Every row is a consistent layout: the regions tile the symbol, the mapping matrix is
// their data joined, and its modules hold the codewords (four modules more in the four
// sizes whose corner ISO/IEC 16022 fills with a fixed pattern).
constexpr bool LayoutsConsistent() {
  for (const SymbolSpec& spec : SymbolSizeTable) {
    const int32_t down = RegionsDown(spec);
    const int32_t across = RegionsAcross(spec);
    const int32_t spare =
        spec.mapRows * spec.mapCols - 8 * (spec.dataCodewords + spec.eccCodewords);
    if (down * across != spec.regionCount || down * (spec.regionDataRows + 2) != spec.rows ||
        across * (spec.regionDataCols + 2) != spec.cols ||
        spec.mapRows != down * spec.regionDataRows ||
        spec.mapCols != across * spec.regionDataCols || (spare != 0 && spare != 4) ||
        spec.eccCodewords != spec.eccPerBlock * spec.blockCount ||
        spec.dataPerBlock != (spec.dataCodewords + spec.blockCount - 1) / spec.blockCount) {
      return false;
    }
  }
  return true;
}
static_assert(LayoutsConsistent());

// The fixed storage holds the largest size of the table.
static_assert(kMaxSymbolSide == LargestOf(&SymbolSpec::rows) &&
              kMaxSymbolSide == LargestOf(&SymbolSpec::cols));
static_assert(kMaxMapSide == LargestOf(&SymbolSpec::mapRows) &&
              kMaxMapSide == LargestOf(&SymbolSpec::mapCols));
static_assert(kMaxBlocks == LargestOf(&SymbolSpec::blockCount));
static_assert(kBlockCapacity >=
              LargestOf(&SymbolSpec::dataPerBlock) + LargestOf(&SymbolSpec::eccPerBlock));
static_assert(kFontGridCapacity >= (kMaxSymbolSide + 3) / 4 * kMaxSymbolSide);
// Data encodation may run past the largest capacity (the data then fit no size), never past
// the stream's own storage.
static_assert(kCodewordCapacity >
              LargestOf(&SymbolSpec::dataCodewords) + LargestOf(&SymbolSpec::eccCodewords));

}  // namespace dmfont
