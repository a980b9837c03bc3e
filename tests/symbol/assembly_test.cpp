// Symbol assembly: region borders (solid left and bottom edges, clock tracks on
// top and right) and the data modules taken from the mapping matrix.
#include "symbol/assembly.h"

#include <gtest/gtest.h>

#include <random>

#include "symbol/size_table.h"
#include "test_state.h"

namespace {

constexpr int16_t kUntouched = -7;

int Module(const dmfont::EncoderState& state, int row, int col) {
  return state.moduleMatrix[col][row];
}

void FillModules(dmfont::EncoderState& state, int16_t value) {
  for (auto& column : state.moduleMatrix) {
    for (int16_t& m : column) m = value;
  }
}

TEST(AssembleSymbol, TenByTenSymbolFor123456) {
  const std::vector<std::string> rows = dmfont_test::ReadDataLines("symbol_10x10_123456.txt");
  ASSERT_EQ(rows.size(), 10u);
  auto state = dmfont_test::MakeState();
  state->symbol = dmfont::SymbolSizeTable[0];
  const int stream[] = {142, 164, 186, 114, 25, 5, 88, 102};
  for (int i = 0; i < 8; ++i) state->codewords[i] = static_cast<uint16_t>(stream[i]);
  state->codewordCount = 8;
  dmfont::AssembleSymbol(*state);
  for (int r = 0; r < 10; ++r) {
    ASSERT_EQ(rows[r].size(), 10u);
    for (int c = 0; c < 10; ++c) {
      EXPECT_EQ(Module(*state, r, c) > 0, rows[r][c] == 'X') << "row " << r << " column " << c;
    }
  }
  // Row 1, column 1: bit 1 of codeword 2; row 1, column 4: bit 7 of codeword 3.
  EXPECT_EQ(Module(*state, 1, 1), 128);
  EXPECT_EQ(Module(*state, 1, 4), 2);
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

TEST(AssembleSymbol, EverySizeBordersAndDataModules) {
  std::mt19937 rng(1);
  auto state = dmfont_test::MakeState();
  for (int index = 0; index < dmfont::kSymbolSizeCount; ++index) {
    const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[index];
    SCOPED_TRACE(testing::Message() << s.rows << " x " << s.cols);
    FillModules(*state, kUntouched);
    state->symbol = s;
    const int streamLength = s.dataCodewords + s.eccCodewords;
    std::vector<int> stream(streamLength);
    for (int& cw : stream) cw = static_cast<int>(rng() % 256);
    for (int i = 0; i < streamLength; ++i) state->codewords[i] = static_cast<uint16_t>(stream[i]);
    state->codewordCount = streamLength;
    dmfont::AssembleSymbol(*state);

    // Data modules: mapping row r, column q sits one module in from its region's
    // top-left corner, two border modules further for each region passed.
    std::vector<int> dataModule(static_cast<size_t>(s.rows) * s.cols, -1);
    for (int r = 0; r < s.mapRows; ++r) {
      for (int q = 0; q < s.mapCols; ++q) {
        const int row = r + 1 + 2 * (r / s.regionDataRows);
        const int col = q + 1 + 2 * (q / s.regionDataCols);
        const int v = state->mappingMatrix[r * s.mapCols + q];
        int expected = v;
        if (v >= 10) expected = stream[v / 10 - 1] & (1 << (8 - v % 10));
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
    // Nothing outside the symbol is written.
    for (int col = 0; col < dmfont::kMaxSymbolSide; ++col) {
      for (int row = 0; row < dmfont::kMaxSymbolSide; ++row) {
        if (row < s.rows && col < s.cols) continue;
        ASSERT_EQ(Module(*state, row, col), kUntouched) << "row " << row << " column " << col;
      }
    }
    // The outer edges.
    for (int row = 0; row < s.rows; ++row) {
      EXPECT_GT(Module(*state, row, 0), 0);
      EXPECT_EQ(Module(*state, row, s.cols - 1) > 0, row % 2 == 1) << row;
    }
    for (int col = 0; col < s.cols; ++col) {
      EXPECT_GT(Module(*state, s.rows - 1, col), 0);
      EXPECT_EQ(Module(*state, 0, col) > 0, col % 2 == 0) << col;
    }
  }
}

TEST(AssembleSymbol, InnerBorders) {
  auto state = dmfont_test::MakeState();
  // 8 x 32: two regions side by side; column 15 is a clock track, column 16 solid.
  state->symbol = dmfont::SymbolSizeTable[25];
  dmfont::AssembleSymbol(*state);
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(Module(*state, row, 15) > 0, row % 2 == 1) << row;
    EXPECT_GT(Module(*state, row, 16), 0) << row;
  }
  // 32 x 32: four regions; row 15 solid, row 16 a clock track, column 15 a clock
  // track, column 16 solid.
  state->symbol = dmfont::SymbolSizeTable[9];
  dmfont::AssembleSymbol(*state);
  for (int i = 0; i < 32; ++i) {
    EXPECT_GT(Module(*state, 15, i), 0) << i;
    EXPECT_EQ(Module(*state, 16, i) > 0, i % 2 == 0) << i;
    EXPECT_EQ(Module(*state, i, 15) > 0, i % 2 == 1) << i;
    EXPECT_GT(Module(*state, i, 16), 0) << i;
  }
}

TEST(DrawRegionPattern, OneRegion) {
  auto state = dmfont_test::MakeState();
  FillModules(*state, kUntouched);
  dmfont::DrawRegionPattern(*state, 2, 4, 6, 4);
  const char* expected[] = {
      "X.X.X.",  // top clock track, light at the right end
      "X....X",  // left solid edge, right clock track dark in odd rows
      "X.....",
      "XXXXXX",  // bottom solid edge
  };
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 6; ++i) {
      const bool border = k == 0 || k == 3 || i == 0 || i == 5;
      const int m = Module(*state, 4 + k, 2 + i);
      if (border) {
        EXPECT_EQ(m, expected[k][i] == 'X' ? 1 : 0) << k << ", " << i;
      } else {
        EXPECT_EQ(m, kUntouched) << k << ", " << i;
      }
    }
  }
  EXPECT_EQ(Module(*state, 3, 2), kUntouched);
  EXPECT_EQ(Module(*state, 4, 8), kUntouched);
  EXPECT_EQ(Module(*state, 8, 2), kUntouched);
  EXPECT_EQ(Module(*state, 4, 1), kUntouched);
}

TEST(IntegerSqrt, Values) {
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1}, {2, 1},  {3, 1},  {4, 2},
                                                  {8, 2}, {9, 3}, {16, 4}, {35, 5}, {36, 6}};
  for (const auto& c : cases) EXPECT_EQ(dmfont::IntegerSqrt(c.first), c.second) << c.first;
}

}  // namespace
