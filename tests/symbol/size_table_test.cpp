// SPDX-License-Identifier: MIT
// The ECC200 symbol attribute tables of ISO/IEC 16022 and ISO/IEC 21471 (DMRE), in the
// row order that the size numbers rely on.
#include "symbol/size_table.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Row = std::array<int32_t, 12>;

Row Fields(const dmfont::SymbolSpec& s) {
  return {s.rows,         s.cols,         s.regionDataRows, s.regionDataCols,
          s.regionCount,  s.mapRows,      s.mapCols,        s.dataCodewords,
          s.eccCodewords, s.dataPerBlock, s.eccPerBlock,    s.blockCount};
}

TEST(SymbolSizeTable, Rows) {
  // rows, cols, region rows, region cols, regions, map rows, map cols, data,
  // ecc, data per block, ecc per block, blocks.
  const std::array<Row, 48> expected = {{
      {10, 10, 8, 8, 1, 8, 8, 3, 5, 3, 5, 1},
      {12, 12, 10, 10, 1, 10, 10, 5, 7, 5, 7, 1},
      {14, 14, 12, 12, 1, 12, 12, 8, 10, 8, 10, 1},
      {16, 16, 14, 14, 1, 14, 14, 12, 12, 12, 12, 1},
      {18, 18, 16, 16, 1, 16, 16, 18, 14, 18, 14, 1},
      {20, 20, 18, 18, 1, 18, 18, 22, 18, 22, 18, 1},
      {22, 22, 20, 20, 1, 20, 20, 30, 20, 30, 20, 1},
      {24, 24, 22, 22, 1, 22, 22, 36, 24, 36, 24, 1},
      {26, 26, 24, 24, 1, 24, 24, 44, 28, 44, 28, 1},
      {32, 32, 14, 14, 4, 28, 28, 62, 36, 62, 36, 1},
      {36, 36, 16, 16, 4, 32, 32, 86, 42, 86, 42, 1},
      {40, 40, 18, 18, 4, 36, 36, 114, 48, 114, 48, 1},
      {44, 44, 20, 20, 4, 40, 40, 144, 56, 144, 56, 1},
      {48, 48, 22, 22, 4, 44, 44, 174, 68, 174, 68, 1},
      {52, 52, 24, 24, 4, 48, 48, 204, 84, 102, 42, 2},
      {64, 64, 14, 14, 16, 56, 56, 280, 112, 140, 56, 2},
      {72, 72, 16, 16, 16, 64, 64, 368, 144, 92, 36, 4},
      {80, 80, 18, 18, 16, 72, 72, 456, 192, 114, 48, 4},
      {88, 88, 20, 20, 16, 80, 80, 576, 224, 144, 56, 4},
      {96, 96, 22, 22, 16, 88, 88, 696, 272, 174, 68, 4},
      {104, 104, 24, 24, 16, 96, 96, 816, 336, 136, 56, 6},
      {120, 120, 18, 18, 36, 108, 108, 1050, 408, 175, 68, 6},
      {132, 132, 20, 20, 36, 120, 120, 1304, 496, 163, 62, 8},
      {144, 144, 22, 22, 36, 132, 132, 1558, 620, 156, 62, 10},
      {8, 18, 6, 16, 1, 6, 16, 5, 7, 5, 7, 1},
      {8, 32, 6, 14, 2, 6, 28, 10, 11, 10, 11, 1},
      {12, 26, 10, 24, 1, 10, 24, 16, 14, 16, 14, 1},
      {12, 36, 10, 16, 2, 10, 32, 22, 18, 22, 18, 1},
      {16, 36, 14, 16, 2, 14, 32, 32, 24, 32, 24, 1},
      {16, 48, 14, 22, 2, 14, 44, 49, 28, 49, 28, 1},
      // DMRE, ISO/IEC 21471: size numbers 31 to 48.
      {8, 48, 6, 22, 2, 6, 44, 18, 15, 18, 15, 1},
      {8, 64, 6, 14, 4, 6, 56, 24, 18, 24, 18, 1},
      {8, 80, 6, 18, 4, 6, 72, 32, 22, 32, 22, 1},
      {8, 96, 6, 22, 4, 6, 88, 38, 28, 38, 28, 1},
      {8, 120, 6, 18, 6, 6, 108, 49, 32, 49, 32, 1},
      {8, 144, 6, 22, 6, 6, 132, 63, 36, 63, 36, 1},
      {12, 64, 10, 14, 4, 10, 56, 43, 27, 43, 27, 1},
      {12, 88, 10, 20, 4, 10, 80, 64, 36, 64, 36, 1},
      {16, 64, 14, 14, 4, 14, 56, 62, 36, 62, 36, 1},
      {20, 36, 18, 16, 2, 18, 32, 44, 28, 44, 28, 1},
      {20, 44, 18, 20, 2, 18, 40, 56, 34, 56, 34, 1},
      {20, 64, 18, 14, 4, 18, 56, 84, 42, 84, 42, 1},
      {22, 48, 20, 22, 2, 20, 44, 72, 38, 72, 38, 1},
      {24, 48, 22, 22, 2, 22, 44, 80, 41, 80, 41, 1},
      {24, 64, 22, 14, 4, 22, 56, 108, 46, 108, 46, 1},
      {26, 40, 24, 18, 2, 24, 36, 70, 38, 70, 38, 1},
      {26, 48, 24, 22, 2, 24, 44, 90, 42, 90, 42, 1},
      {26, 64, 24, 14, 4, 24, 56, 118, 50, 118, 50, 1},
  }};
  ASSERT_EQ(dmfont::kSymbolSizeCount, 48);
  for (int i = 0; i < 48; ++i) {
    EXPECT_EQ(Fields(dmfont::SymbolSizeTable[i]), expected[i]) << "row " << i;
  }
}

TEST(SymbolSizeTable, GeometryAndBlockRelations) {
  for (int i = 0; i < dmfont::kSymbolSizeCount; ++i) {
    SCOPED_TRACE(i);
    const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[i];
    // Squares have a square grid of regions; every rectangle, of ISO/IEC 16022 or DMRE,
    // one row of them side by side.
    int down = 1;
    if (s.rows == s.cols) {
      while (down * down < s.regionCount) ++down;
      ASSERT_EQ(down * down, s.regionCount);
    }
    const int across = s.regionCount / down;
    EXPECT_EQ(dmfont::RegionsDown(s), down);
    EXPECT_EQ(dmfont::RegionsAcross(s), across);
    EXPECT_EQ(s.mapRows, s.regionDataRows * down);
    EXPECT_EQ(s.mapCols, s.regionDataCols * across);
    EXPECT_EQ(s.rows, s.mapRows + 2 * down);
    EXPECT_EQ(s.cols, s.mapCols + 2 * across);
    EXPECT_EQ(s.rows % 2, 0);
    EXPECT_EQ(s.cols % 2, 0);
    EXPECT_EQ((s.regionDataRows + 2) % 2, 0);
    EXPECT_EQ((s.regionDataCols + 2) % 2, 0);
    EXPECT_EQ(s.eccCodewords, s.eccPerBlock * s.blockCount);
    if (s.rows == 144) {
      EXPECT_EQ(s.dataCodewords, 8 * 156 + 2 * 155);
    } else {
      EXPECT_EQ(s.dataCodewords, s.dataPerBlock * s.blockCount);
    }
    const bool fourSpare =
        s.rows == s.cols && (s.rows == 12 || s.rows == 16 || s.rows == 20 || s.rows == 24);
    EXPECT_EQ(8 * (s.dataCodewords + s.eccCodewords) + (fourSpare ? 4 : 0), s.mapRows * s.mapCols);
  }
}

TEST(SymbolSizeTable, SquaresThenRectanglesThenDmre) {
  for (int i = 1; i < 24; ++i) {
    EXPECT_GT(dmfont::SymbolSizeTable[i].dataCodewords,
              dmfont::SymbolSizeTable[i - 1].dataCodewords);
    EXPECT_EQ(dmfont::SymbolSizeTable[i].rows, dmfont::SymbolSizeTable[i].cols);
  }
  EXPECT_EQ(dmfont::SymbolSizeTable[0].dataCodewords, 3);
  EXPECT_EQ(dmfont::SymbolSizeTable[23].dataCodewords, 1558);
  EXPECT_EQ(dmfont::SymbolSizeTable[23].dataCodewords + dmfont::SymbolSizeTable[23].eccCodewords,
            2178);
  for (int i = 24; i < 48; ++i) {
    EXPECT_LT(dmfont::SymbolSizeTable[i].rows, dmfont::SymbolSizeTable[i].cols);
    EXPECT_LE(dmfont::SymbolSizeTable[i].dataCodewords, 118);
    EXPECT_LE(dmfont::SymbolSizeTable[i].rows, 26);  // the DMRE sizes stay within 26 rows
  }
  // Every stream fits the codeword buffer.
  for (int i = 0; i < 48; ++i) {
    EXPECT_LE(dmfont::SymbolSizeTable[i].dataCodewords + dmfont::SymbolSizeTable[i].eccCodewords,
              dmfont::kCodewordCapacity);
  }
}

}  // namespace
