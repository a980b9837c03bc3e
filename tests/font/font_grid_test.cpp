// SPDX-License-Identifier: MIT
// Font character grid: four module rows per character, top module worth 8,
// 'A' + value.
#include "font/font_grid.h"

#include <gtest/gtest.h>

#include "interface/api.h"
#include "interface/encode_pipeline.h"
#include "symbol/size_table.h"
#include "test_state.h"

namespace {

void SetModule(dmfont::EncoderState& state, int row, int col, bool dark) {
  uint8_t& group = state.moduleGroups[(row >> 2) * state.symbol.cols + col];
  const auto bit = static_cast<uint8_t>(8u >> (row & 3));
  group = static_cast<uint8_t>(dark ? group | bit : group & ~bit);
}

std::vector<std::string> GridRows(const dmfont::EncoderState& state) {
  std::vector<std::string> rows;
  for (int r = 0; r < state.fontRows; ++r) {
    rows.emplace_back(state.fontGrid + r * state.fontCols,
                      state.fontGrid + (r + 1) * state.fontCols);
  }
  return rows;
}

TEST(BuildFontGrid, TenByTenSymbolFor123456) {
  const std::vector<std::string> modules = dmfont_test::ReadDataLines("symbol_10x10_123456.txt");
  ASSERT_EQ(modules.size(), 10u);
  auto state = dmfont_test::MakeState();
  dmfont_test::UseSize(*state, 0);
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) SetModule(*state, r, c, modules[r][c] == 'X');
  }
  dmfont::BuildFontGrid(*state);
  EXPECT_EQ(state->fontRows, 3);
  EXPECT_EQ(state->fontCols, 10);
  EXPECT_EQ(GridRows(*state), dmfont_test::ReadDataLines("font_10x10_123456.txt"));
}

TEST(BuildFontGrid, WorkedSymbolsThroughThePipeline) {
  struct Case {
    const char* message;
    int16_t encodation;
    int16_t size;
    const char* gridFile;
    std::vector<int> stream;
  };
  const std::vector<Case> cases = {
      {"123456", 1, 0, "font_10x10_123456.txt", {142, 164, 186, 114, 25, 5, 88, 102}},
      {"A", 1, 25, "font_8x18_A.txt", {66, 129, 70, 220, 115, 148, 153, 230, 126, 236, 190, 58}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto state = dmfont_test::MakeState();
    dmfont::EncodeMessage(*state, c.message, c.encodation, c.size, 0);
    EXPECT_EQ(dmfont_test::CodewordsOf(*state), c.stream);
    EXPECT_EQ(GridRows(*state), dmfont_test::ReadDataLines(c.gridFile));
  }
}

TEST(BuildFontGrid, PacksColumnsTopModuleFirst) {
  auto state = dmfont_test::MakeState();
  dmfont_test::UseSize(*state, 0);  // 10 rows: two full groups and one of two rows
  // Column c holds the bits of c in rows 0 to 3 (top = 8), of 15 - c in rows 4
  // to 7, and the two low bits of c as the top two modules of the last group.
  for (int c = 0; c < 10; ++c) {
    for (int k = 0; k < 4; ++k) {
      SetModule(*state, k, c, (c >> (3 - k)) & 1);
      SetModule(*state, 4 + k, c, ((15 - c) >> (3 - k)) & 1);
    }
    SetModule(*state, 8, c, (c >> 1) & 1);
    SetModule(*state, 9, c, c & 1);
  }
  dmfont::BuildFontGrid(*state);
  ASSERT_EQ(state->fontRows, 3);
  ASSERT_EQ(state->fontCols, 10);
  EXPECT_EQ(GridRows(*state), (std::vector<std::string>{"ABCDEFGHIJ", "PONMLKJIHG", "AEIMAEIMAE"}));
}

TEST(BuildFontGrid, EdgesOfEverySize) {
  for (int index = 0; index < dmfont::kSymbolSizeCount; ++index) {
    const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[index];
    SCOPED_TRACE(testing::Message() << s.rows << " x " << s.cols);
    auto state = dmfont_test::MakeState();
    if (index < dmfont::kStandardSizeCount) {
      ASSERT_EQ(dmfont::EncodeMessage(*state, "123456", 1, static_cast<int16_t>(index + 1), 0),
                s.cols);
    } else {
      // DMEncode has no DMRE sizes: they are asked for on the state.
      dmfont_test::LoadMessage(*state, dmfont_test::ToBytes("123456"));
      state->requestedEncodation = dmfont::Encodation::Ascii;
      state->requestedSize = index;
      ASSERT_EQ(dmfont::EncodeSymbolOfLength(*state, 6), s.cols);
    }
    const int fontRows = (s.rows + 3) / 4;
    ASSERT_EQ(dmfont::GetRows(*state), fontRows);
    ASSERT_EQ(dmfont::GetCols(*state), s.cols);
    const bool shortLast = s.rows % 4 == 2;
    for (int r = 0; r < fontRows; ++r) {
      const bool last = r == fontRows - 1;
      const auto row = static_cast<int16_t>(r);
      EXPECT_EQ(dmfont::GetCharAt(*state, row, 0), last && shortLast ? 'M' : 'P') << r;
      EXPECT_EQ(dmfont::GetCharAt(*state, row, static_cast<int16_t>(s.cols - 1)),
                last && shortLast ? 'E' : 'F')
          << r;
      for (int c = 0; c < s.cols; ++c) {
        const int16_t ch = dmfont::GetCharAt(*state, row, static_cast<int16_t>(c));
        if (last && shortLast) {
          EXPECT_TRUE(ch == 'E' || ch == 'M') << r << ", " << c << ": " << ch;
        } else {
          EXPECT_TRUE(ch >= 'A' && ch <= 'P') << r << ", " << c << ": " << ch;
        }
      }
    }
    EXPECT_EQ(dmfont::GetCharAt(*state, static_cast<int16_t>(fontRows), 0), 0);
    EXPECT_EQ(dmfont::GetCharAt(*state, 0, static_cast<int16_t>(s.cols)), 0);
  }
}

}  // namespace
