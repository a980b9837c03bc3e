// SPDX-License-Identifier: MIT
// Symbol assembly: region borders (solid left and bottom edges, clock tracks on
// top and right) and the data modules where the placement walk puts each bit of
// the codeword stream.
#include "symbol/assembly.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "symbol/placement.h"
#include "symbol/size_table.h"
#include "test_state.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;  // what assembly must leave alone

int Module(const dmfont::EncoderState& state, int row, int col) {
  return dmfont::ModuleDark(state, row, col) ? 1 : 0;
}

TEST(AssembleSymbol, TenByTenSymbolFor123456) {
  const std::vector<std::string> rows = dmfont_test::ReadDataLines("symbol_10x10_123456.txt");
  ASSERT_EQ(rows.size(), 10u);
  auto state = dmfont_test::MakeState();
  dmfont_test::UseSize(*state, 0);
  const int stream[] = {142, 164, 186, 114, 25, 5, 88, 102};
  for (int i = 0; i < 8; ++i) state->codewords[i] = static_cast<uint16_t>(stream[i]);
  state->codewordCount = 8;
  dmfont::AssembleSymbol(*state);
  for (int r = 0; r < 10; ++r) {
    ASSERT_EQ(rows[r].size(), 10u);
    for (int c = 0; c < 10; ++c) {
      EXPECT_EQ(Module(*state, r, c), rows[r][c] == 'X' ? 1 : 0) << "row " << r << " column " << c;
    }
  }
  // Row 1, column 1 shows bit 1 of codeword 2 (164: set); row 1, column 4 bit 7
  // of codeword 3 (186: set); flipping those bits turns the modules light.
  state->codewords[1] = 164 ^ 128;
  state->codewords[2] = 186 ^ 2;
  dmfont::AssembleSymbol(*state);
  EXPECT_EQ(Module(*state, 1, 1), 0);
  EXPECT_EQ(Module(*state, 1, 4), 0);
}

// Expected border value of module (row, col), or -1 for a data module.
int BorderValue(const dmfont::SymbolSpec& s, int row, int col) {
  const int w = s.regionDataCols + 2;
  const int h = s.regionDataRows + 2;
  const int i = col % w;
  const int k = row % h;
  if (i == 0 || k == h - 1) return 1;         // solid left and bottom edges
  if (k == 0) return i % 2 == 0 ? 1 : 0;      // top clock track
  if (i == w - 1) return k % 2 == 1 ? 1 : 0;  // right clock track
  return -1;
}

// Every size, with random streams, against the mapping matrix of the placement
// walk copied module by module as ISO/IEC 16022 lays the regions out; sizes in
// a mixed order on one state, so that a smaller symbol follows a larger one.
TEST(AssembleSymbol, EverySizeBordersAndDataModules) {
  std::mt19937 rng(1);
  auto state = dmfont_test::MakeState();
  std::memset(state->moduleGroups, kUntouched, sizeof state->moduleGroups);
  const int order[] = {23, 0,  22, 1,  9,  24, 3,  29, 15, 2,  25, 4,  5,  26, 6,
                       7,  27, 8,  10, 28, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21};
  for (int round = 0; round < 2; ++round) {
    for (int index : order) {
      const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[index];
      SCOPED_TRACE(testing::Message() << s.rows << " x " << s.cols);
      dmfont_test::UseSize(*state, index);
      const int streamLength = s.dataCodewords + s.eccCodewords;
      std::vector<int> stream(streamLength);
      for (int& cw : stream) cw = static_cast<int>(rng() % 256);
      for (int i = 0; i < streamLength; ++i) state->codewords[i] = static_cast<uint16_t>(stream[i]);
      state->codewordCount = streamLength;
      const std::vector<uint8_t> before(std::begin(state->moduleGroups),
                                        std::end(state->moduleGroups));
      dmfont::AssembleSymbol(*state);

      // Data modules: mapping row r, column q sits one module in from its region's
      // top-left corner, two border modules further for each region passed.
      std::vector<int16_t> mapping(static_cast<size_t>(s.mapRows * s.mapCols));
      dmfont::placement::Placer(mapping.data(), s.mapRows, s.mapCols).Run();
      std::vector<int> dataModule(static_cast<size_t>(s.rows) * s.cols, -1);
      for (int r = 0; r < s.mapRows; ++r) {
        for (int q = 0; q < s.mapCols; ++q) {
          const int row = r + 1 + 2 * (r / s.regionDataRows);
          const int col = q + 1 + 2 * (q / s.regionDataCols);
          const int v = mapping[static_cast<size_t>(r * s.mapCols + q)];
          int expected = v;
          if (v >= 10) expected = (stream[v / 10 - 1] >> (8 - v % 10)) & 1;
          dataModule[row * s.cols + col] = expected;
        }
      }
      for (int row = 0; row < s.rows; ++row) {
        for (int col = 0; col < s.cols; ++col) {
          const int border = BorderValue(s, row, col);
          const int expected = border >= 0 ? border : dataModule[row * s.cols + col];
          ASSERT_NE(expected, -1) << "row " << row << " column " << col;
          ASSERT_EQ(Module(*state, row, col), expected) << "row " << row << " column " << col;
        }
      }
      // The rows below the symbol read light (the font grid's last characters rely
      // on it), and nothing behind the symbol's groups changes.
      const int groupRows = (s.rows + 3) / 4;
      for (int col = 0; col < s.cols; ++col) {
        for (int row = s.rows; row < 4 * groupRows; ++row) {
          ASSERT_EQ(Module(*state, row, col), 0) << "row " << row << " column " << col;
        }
      }
      for (size_t i = static_cast<size_t>(groupRows * s.cols); i < before.size(); ++i) {
        ASSERT_EQ(state->moduleGroups[i], before[i]) << "group " << i;
      }
      // The outer edges.
      for (int row = 0; row < s.rows; ++row) {
        EXPECT_EQ(Module(*state, row, 0), 1);
        EXPECT_EQ(Module(*state, row, s.cols - 1), row % 2 == 1 ? 1 : 0) << row;
      }
      for (int col = 0; col < s.cols; ++col) {
        EXPECT_EQ(Module(*state, s.rows - 1, col), 1);
        EXPECT_EQ(Module(*state, 0, col), col % 2 == 0 ? 1 : 0) << col;
      }
    }
  }
}

TEST(AssembleSymbol, InnerBorders) {
  auto state = dmfont_test::MakeState();
  // 8 x 32: two regions side by side; column 15 is a clock track, column 16 solid.
  dmfont_test::UseSize(*state, 25);
  dmfont::AssembleSymbol(*state);
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(Module(*state, row, 15), row % 2 == 1 ? 1 : 0) << row;
    EXPECT_EQ(Module(*state, row, 16), 1) << row;
  }
  // 32 x 32: four regions; row 15 solid, row 16 a clock track, column 15 a clock
  // track, column 16 solid.
  dmfont_test::UseSize(*state, 9);
  dmfont::AssembleSymbol(*state);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(Module(*state, 15, i), 1) << i;
    EXPECT_EQ(Module(*state, 16, i), i % 2 == 0 ? 1 : 0) << i;
    EXPECT_EQ(Module(*state, i, 15), i % 2 == 1 ? 1 : 0) << i;
    EXPECT_EQ(Module(*state, i, 16), 1) << i;
  }
}

// The border of one region away from the symbol's origin: the second region of
// the 16 x 48 symbol, columns 24 to 47.
TEST(AssembleSymbol, OneRegionPattern) {
  auto state = dmfont_test::MakeState();
  dmfont_test::UseSize(*state, 29);  // 16 x 48: two regions of 24 x 16
  dmfont::AssembleSymbol(*state);
  for (int k = 0; k < 16; ++k) {
    for (int i = 0; i < 24; ++i) {
      const int col = 24 + i;
      int expected = -1;
      if (k == 0) expected = i % 2 == 0 ? 1 : 0;
      if (i == 23) expected = k % 2 == 1 ? 1 : 0;
      if (k == 15 || i == 0) expected = 1;
      if (expected >= 0) {
        EXPECT_EQ(Module(*state, k, col), expected) << k << ", " << i;
      }
    }
  }
}

}  // namespace
