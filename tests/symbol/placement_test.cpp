// SPDX-License-Identifier: MIT
// ECC200 codeword placement (ISO/IEC 16022 placement annex, and the wrap ISO/IEC 21471
// adds for DMRE): the mapping matrix of every size, its corner shapes and the fixed
// bottom-right pattern.
#include "symbol/placement.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <vector>

#include "symbol/size_table.h"
#include "test_state.h"

namespace {

// The mapping matrix of one size, as the placement walk leaves it.
struct Mapping {
  dmfont::SymbolSpec symbol{};
  std::vector<int16_t> entries;
};

int Entry(const Mapping& state, int row, int col) {
  return state.entries[static_cast<size_t>(row * state.symbol.mapCols + col)];
}

// Runs the walk on the matrix of size `index`, over whatever `state` held before.
void Place(Mapping& state, int index) {
  state.symbol = dmfont::SymbolSizeTable[index];
  const size_t area = static_cast<size_t>(state.symbol.mapRows * state.symbol.mapCols);
  if (state.entries.size() < area) state.entries.resize(area, 77);
  dmfont::placement::Placer(state.entries.data(), state.symbol.mapRows, state.symbol.mapCols).Run();
}

std::unique_ptr<Mapping> MakeMapping() {
  auto mapping = std::make_unique<Mapping>();
  mapping->entries.assign(static_cast<size_t>(dmfont::kMaxMapSide * dmfont::kMaxMapSide), 77);
  return mapping;
}

using Positions = std::array<std::pair<int, int>, 8>;

// The codeword whose bits 1 to 8 lie at `positions` in order, or 0.
int ShapeCodeword(const Mapping& state, const Positions& positions) {
  const int first = Entry(state, positions[0].first, positions[0].second);
  if (first < 10 || first % 10 != 1) return 0;
  const int codeword = first / 10;
  for (int bit = 1; bit <= 8; ++bit) {
    const auto& p = positions[bit - 1];
    if (Entry(state, p.first, p.second) != codeword * 10 + bit) return 0;
  }
  return codeword;
}

std::array<int, 4> CornerCodewords(const Mapping& state) {
  const int h = state.symbol.mapRows;
  const int w = state.symbol.mapCols;
  const Positions corner1 = {{{h - 1, 0},
                              {h - 1, 1},
                              {h - 1, 2},
                              {0, w - 2},
                              {0, w - 1},
                              {1, w - 1},
                              {2, w - 1},
                              {3, w - 1}}};
  const Positions corner2 = {{{h - 3, 0},
                              {h - 2, 0},
                              {h - 1, 0},
                              {0, w - 4},
                              {0, w - 3},
                              {0, w - 2},
                              {0, w - 1},
                              {1, w - 1}}};
  const Positions corner3 = {{{h - 3, 0},
                              {h - 2, 0},
                              {h - 1, 0},
                              {0, w - 2},
                              {0, w - 1},
                              {1, w - 1},
                              {2, w - 1},
                              {3, w - 1}}};
  const Positions corner4 = {{{h - 1, 0},
                              {h - 1, w - 1},
                              {0, w - 3},
                              {0, w - 2},
                              {0, w - 1},
                              {1, w - 3},
                              {1, w - 2},
                              {1, w - 1}}};
  return {ShapeCodeword(state, corner1), ShapeCodeword(state, corner2),
          ShapeCodeword(state, corner3), ShapeCodeword(state, corner4)};
}

TEST(PlaceCodewords, EightByEightMatrix) {
  const std::vector<std::string> lines = dmfont_test::ReadDataLines("mapping_8x8.txt");
  ASSERT_EQ(lines.size(), 8u);
  auto state = MakeMapping();
  Place(*state, 0);
  for (int r = 0; r < 8; ++r) {
    std::istringstream in(lines[r]);
    for (int c = 0; c < 8; ++c) {
      int expected = -1;
      in >> expected;
      EXPECT_EQ(Entry(*state, r, c), expected) << "row " << r << " column " << c;
    }
  }
}

TEST(PlaceCodewords, CornerShapesBySize) {
  struct Case {
    int mapRows;
    int mapCols;
    int shape;     // 1 to 4, or 0 for utah shapes alone
    int codeword;  // codeword in the shape, 0 where any codeword will do
  };
  const std::vector<Case> cases = {
      {12, 12, 1, 0},
      {20, 20, 1, 0},
      {28, 28, 1, 0},
      {36, 36, 1, 0},
      {44, 44, 1, 0},
      {108, 108, 1, 0},
      {132, 132, 1, 0},
      {14, 14, 2, 0},
      {22, 22, 2, 0},
      {6, 28, 3, 1},
      {14, 44, 3, 8},
      {6, 16, 4, 7},
      {14, 32, 4, 22},
      // DMRE
      {6, 44, 3, 1},
      {6, 108, 3, 1},
      {6, 132, 3, 1},
      {22, 44, 3, 23},
      {6, 56, 4, 7},
      {6, 72, 4, 7},
      {6, 88, 4, 7},
      {14, 56, 4, 22},
      {22, 56, 4, 45},
      {20, 44, 1, 23},
  };
  auto state = MakeMapping();
  for (int index = 0; index < dmfont::kSymbolSizeCount; ++index) {
    const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[index];
    SCOPED_TRACE(testing::Message() << "mapping matrix " << s.mapRows << " x " << s.mapCols);
    int shape = 0;
    int codeword = 0;
    for (const Case& c : cases) {
      if (c.mapRows == s.mapRows && c.mapCols == s.mapCols) {
        shape = c.shape;
        codeword = c.codeword;
      }
    }
    Place(*state, index);
    const std::array<int, 4> found = CornerCodewords(*state);
    for (int k = 0; k < 4; ++k) {
      if (k + 1 == shape) {
        EXPECT_GT(found[k], 0) << "corner shape " << k + 1 << " missing";
        if (codeword != 0) {
          EXPECT_EQ(found[k], codeword) << "corner shape " << k + 1;
        }
      } else {
        EXPECT_EQ(found[k], 0) << "unexpected corner shape " << k + 1;
      }
    }
  }
}

TEST(PlaceCodewords, EveryBitOnceAndTheFixedCorner) {
  // Sizes in a mixed order on one state, so that a smaller matrix follows a larger one.
  const int order[] = {23, 0,  22, 1,  9,  24, 3,  29, 15, 2,  25, 4,  5,  26, 6,  7,
                       27, 8,  10, 28, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 35, 30,
                       47, 31, 46, 32, 45, 33, 44, 34, 43, 36, 42, 37, 41, 38, 40, 39};
  static_assert(sizeof order / sizeof order[0] == dmfont::kSymbolSizeCount);
  auto state = MakeMapping();
  for (int index : order) {
    const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[index];
    SCOPED_TRACE(testing::Message() << "mapping matrix " << s.mapRows << " x " << s.mapCols);
    Place(*state, index);
    const int h = s.mapRows;
    const int w = s.mapCols;
    const int count = h * w / 8;
    EXPECT_EQ(count, s.dataCodewords + s.eccCodewords);
    const bool fixedCorner = h == w && (h == 10 || h == 14 || h == 18 || h == 22);

    std::vector<int> seen(static_cast<size_t>(count + 1) * 9, 0);
    int fixedEntries = 0;
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        const int v = Entry(*state, r, c);
        if (v < 10) {
          ++fixedEntries;
          ASSERT_TRUE(fixedCorner) << "entry " << v << " at " << r << ", " << c;
          ASSERT_TRUE(r >= h - 2 && c >= w - 2) << "entry " << v << " at " << r << ", " << c;
          continue;
        }
        const int codeword = v / 10;
        const int bit = v % 10;
        ASSERT_GE(codeword, 1) << r << ", " << c;
        ASSERT_LE(codeword, count) << r << ", " << c;
        ASSERT_GE(bit, 1) << r << ", " << c;
        ASSERT_LE(bit, 8) << r << ", " << c;
        ++seen[codeword * 9 + bit];
      }
    }
    for (int codeword = 1; codeword <= count; ++codeword) {
      for (int bit = 1; bit <= 8; ++bit) {
        ASSERT_EQ(seen[codeword * 9 + bit], 1) << "codeword " << codeword << " bit " << bit;
      }
    }
    if (fixedCorner) {
      EXPECT_EQ(fixedEntries, 4);
      EXPECT_EQ(Entry(*state, h - 2, w - 2), 1);
      EXPECT_EQ(Entry(*state, h - 2, w - 1), 0);
      EXPECT_EQ(Entry(*state, h - 1, w - 2), 0);
      EXPECT_EQ(Entry(*state, h - 1, w - 1), 1);
    } else {
      EXPECT_EQ(fixedEntries, 0);
    }
  }
}

// In the DMRE matrices 24 x 36 and 24 x 44 (symbols 26 x 40 and 26 x 48) the walk
// starts a utah shape four rows above the bottom at the left edge; the column wrap moves
// its left modules four rows down, past the last row, and ISO/IEC 21471 continues them
// at the top of the right edge. Without that wrap these five entries stay empty.
TEST(PlaceCodewords, DmreWrapBelowTheLastRow) {
  auto state = MakeMapping();
  for (const int index : {45, 46}) {
    Place(*state, index);
    const int w = state->symbol.mapCols;
    SCOPED_TRACE(testing::Message() << "mapping matrix 24 x " << w);
    ASSERT_EQ(state->symbol.mapRows, 24);
    EXPECT_EQ(Entry(*state, 20, 0), 238);  // the shape's reference: codeword 23, bit 8
    EXPECT_EQ(Entry(*state, 0, w - 2), 236);
    EXPECT_EQ(Entry(*state, 0, w - 1), 237);
    EXPECT_EQ(Entry(*state, 1, w - 1), 451);
    EXPECT_EQ(Entry(*state, 2, w - 1), 453);
    EXPECT_EQ(Entry(*state, 3, w - 1), 456);
  }
}

TEST(PlaceCodewords, Repeatable) {
  auto state = MakeMapping();
  Place(*state, 16);
  const std::vector<int16_t> first(state->entries.begin(), state->entries.begin() + 64 * 64);
  Place(*state, 16);
  EXPECT_EQ(std::vector<int16_t>(state->entries.begin(), state->entries.begin() + 64 * 64), first);
}

}  // namespace
