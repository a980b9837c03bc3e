// SPDX-License-Identifier: MIT
// The exported interface: argument normalisation, getters and their bounds,
// the no-fit outcome, and the real exported functions on the library state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dmfont.h"
#include "interface/api.h"
#include "test_state.h"

namespace {

using dmfont::Encodation;
using dmfont_test::Bytes;
using dmfont_test::Codewords;
using dmfont_test::ToBytes;

// The grid as the getters give it, one string per font row.
std::vector<std::string> GridOf(const dmfont::EncoderState& state) {
  std::vector<std::string> rows;
  for (int r = 0; r < dmfont::GetRows(state); ++r) {
    std::string line;
    for (int c = 0; c < dmfont::GetCols(state); ++c) {
      line += static_cast<char>(
          dmfont::GetCharAt(state, static_cast<int16_t>(r), static_cast<int16_t>(c)));
    }
    rows.push_back(line);
  }
  return rows;
}

std::vector<std::string> ExportedGrid() {
  std::vector<std::string> rows;
  for (int r = 0; r < DMGetRows(); ++r) {
    std::string line;
    for (int c = 0; c < DMGetCols(); ++c) {
      line += static_cast<char>(DMGetCharAt(static_cast<int16_t>(r), static_cast<int16_t>(c)));
    }
    rows.push_back(line);
  }
  return rows;
}

TEST(EncodeMessage, EncodationArgument) {
  struct Case {
    int16_t argument;
    Encodation expected;
    int32_t width;  // of ABCDEFGHIJ
  };
  const std::vector<Case> cases = {
      {0, Encodation::Auto, 14},      {1, Encodation::Ascii, 16},   {2, Encodation::C40, 14},
      {3, Encodation::Text, 18},      {4, Encodation::Base256, 16}, {5, Encodation::Auto, 14},
      {255, Encodation::Auto, 14},    {-1, Encodation::Auto, 14},   {32767, Encodation::Auto, 14},
      {-32768, Encodation::Auto, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    auto state = dmfont_test::MakeState();
    EXPECT_EQ(dmfont::EncodeMessage(*state, "ABCDEFGHIJ", c.argument, 0, 0), c.width);
    EXPECT_EQ(state->requestedEncodation, c.expected);
  }
}

TEST(EncodeMessage, SizeArgument) {
  struct Case {
    int16_t argument;
    int32_t expected;
    int32_t width;  // of the letter A
    int32_t rows;   // font rows
  };
  const std::vector<Case> cases = {
      {0, -1, 10, 3},      {31, -1, 10, 3}, {-1, -1, 10, 3}, {32767, -1, 10, 3},
      {-32768, -1, 10, 3}, {1, 0, 10, 3},   {2, 1, 12, 3},   {24, 23, 144, 36},
      {25, 24, 18, 2},     {26, 25, 32, 2}, {29, 28, 36, 4}, {30, 29, 48, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    auto state = dmfont_test::MakeState();
    EXPECT_EQ(dmfont::EncodeMessage(*state, "A", 1, c.argument, 0), c.width);
    EXPECT_EQ(state->requestedSize, c.expected);
    EXPECT_EQ(dmfont::GetCols(*state), c.width);
    EXPECT_EQ(dmfont::GetRows(*state), c.rows);
  }
}

TEST(EncodeMessage, TildeArgument) {
  struct Case {
    int16_t argument;
    int32_t processTilde;
    Codewords data;  // of ~1ABC in ASCII
  };
  const Codewords on = {232, 66, 67, 68, 129};
  const Codewords off = {127, 50, 66, 67, 68};
  const std::vector<Case> cases = {
      {-1, 1, on},  {0, 0, off},   {1, 0, off},     {2, 0, off},
      {-2, 0, off}, {255, 0, off}, {32767, 0, off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    auto state = dmfont_test::MakeState();
    EXPECT_EQ(dmfont::EncodeMessage(*state, "~1ABC", 1, 0, c.argument), 12);
    EXPECT_EQ(state->processTilde, c.processTilde);
    EXPECT_EQ(dmfont_test::DataCodewordsOf(*state), c.data);
  }
}

TEST(Getters, FreshStateAnswersZero) {
  auto state = dmfont_test::MakeState();
  EXPECT_EQ(dmfont::GetRows(*state), 0);
  EXPECT_EQ(dmfont::GetCols(*state), 0);
  EXPECT_EQ(dmfont::GetCharAt(*state, 0, 0), 0);
  EXPECT_EQ(dmfont::GetCharAt(*state, 1, 1), 0);
}

TEST(Getters, BoundsOfTheGrid) {
  auto state = dmfont_test::MakeState();
  ASSERT_EQ(dmfont::EncodeMessage(*state, "A", 1, 0, 0), 10);
  EXPECT_EQ(dmfont::GetRows(*state), 3);
  EXPECT_EQ(dmfont::GetCols(*state), 10);
  EXPECT_EQ(dmfont::GetCharAt(*state, 0, 0), 'P');
  EXPECT_EQ(dmfont::GetCharAt(*state, 2, 9), 'E');
  EXPECT_EQ(dmfont::GetCharAt(*state, 2, 9), state->fontGrid[2 * 10 + 9]);
  EXPECT_EQ(dmfont::GetCharAt(*state, 3, 0), 0);
  EXPECT_EQ(dmfont::GetCharAt(*state, 0, 10), 0);
  EXPECT_EQ(dmfont::GetCharAt(*state, 3, 10), 0);
  EXPECT_EQ(dmfont::GetCharAt(*state, -1, 0), 0);
  EXPECT_EQ(dmfont::GetCharAt(*state, 0, -1), 0);
  EXPECT_EQ(dmfont::GetCharAt(*state, -32768, -32768), 0);
  EXPECT_EQ(dmfont::GetCharAt(*state, 32767, 5), 0);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 10; ++c) {
      const int16_t ch =
          dmfont::GetCharAt(*state, static_cast<int16_t>(r), static_cast<int16_t>(c));
      EXPECT_GE(ch, 'A');
      EXPECT_LE(ch, 'P');
    }
  }
}

TEST(EncodeMessage, NoFitKeepsThePreviousSymbol) {
  auto state = dmfont_test::MakeState();
  ASSERT_EQ(dmfont::EncodeMessage(*state, "A", 1, 1, 0), 10);
  const std::vector<std::string> grid = GridOf(*state);
  auto before = dmfont_test::MakeState();
  std::memcpy(before.get(), state.get(), sizeof(dmfont::EncoderState));

  const std::string tooLong(1600, 'A');
  EXPECT_EQ(dmfont::EncodeMessage(*state, tooLong.c_str(), 1, 0, 0), 0);
  EXPECT_EQ(dmfont::GetRows(*state), 3);
  EXPECT_EQ(dmfont::GetCols(*state), 10);
  EXPECT_EQ(GridOf(*state), grid);
  EXPECT_EQ(std::memcmp(&state->symbol, &before->symbol, sizeof state->symbol), 0);
  EXPECT_EQ(std::memcmp(state->moduleGroups, before->moduleGroups, sizeof state->moduleGroups), 0);
  EXPECT_EQ(std::memcmp(state->fontGrid, before->fontGrid, sizeof state->fontGrid), 0);
}

TEST(EncodeMessage, RefusedMessagesChangeNothing) {
  auto state = dmfont_test::MakeState();
  ASSERT_EQ(dmfont::EncodeMessage(*state, "123456", 0, 0, 0), 10);
  auto before = dmfont_test::MakeState();
  std::memcpy(before.get(), state.get(), sizeof(dmfont::EncoderState));

  EXPECT_EQ(dmfont::EncodeMessage(*state, nullptr, 1, 5, -1), 0);
  EXPECT_EQ(std::memcmp(state.get(), before.get(), sizeof(dmfont::EncoderState)), 0);

  for (size_t length : {2000u, 2001u, 5000u}) {
    SCOPED_TRACE(length);
    const std::string message(length, '7');
    EXPECT_EQ(dmfont::EncodeMessage(*state, message.c_str(), 1, 0, 0), 0);
    EXPECT_EQ(std::memcmp(state.get(), before.get(), sizeof(dmfont::EncoderState)), 0);
  }

  // 1999 bytes is the longest message taken: 1000 ASCII codewords, 120 x 120.
  const std::string longest(1999, '7');
  EXPECT_EQ(dmfont::EncodeMessage(*state, longest.c_str(), 1, 0, 0), 120);
  EXPECT_EQ(state->messageLength, 1999);
}

TEST(ExportedFunctions, LibraryStateAcrossCalls) {
  // One test, in this order: the exported functions share one library-wide state.
  EXPECT_EQ(DMGetRows(), 0);
  EXPECT_EQ(DMGetCols(), 0);
  EXPECT_EQ(DMGetCharAt(0, 0), 0);

  EXPECT_EQ(DMEncode("123456", 0, 0, 0), 10);
  EXPECT_EQ(DMGetRows(), 3);
  EXPECT_EQ(DMGetCols(), 10);
  const std::vector<std::string> grid123456 = dmfont_test::ReadDataLines("font_10x10_123456.txt");
  EXPECT_EQ(ExportedGrid(), grid123456);

  // No fit, a null message and an overlong message leave the grid readable.
  const std::string tooLong(1600, 'A');
  EXPECT_EQ(DMEncode(tooLong.c_str(), 1, 0, 0), 0);
  EXPECT_EQ(ExportedGrid(), grid123456);
  EXPECT_EQ(DMEncode(nullptr, 0, 0, 0), 0);
  EXPECT_EQ(ExportedGrid(), grid123456);
  const std::string overlong(2500, 'B');
  EXPECT_EQ(DMEncode(overlong.c_str(), 0, 0, 0), 0);
  EXPECT_EQ(ExportedGrid(), grid123456);

  EXPECT_EQ(DMEncode("A", 1, 25, 0), 18);
  EXPECT_EQ(DMGetRows(), 2);
  EXPECT_EQ(DMGetCols(), 18);
  EXPECT_EQ(ExportedGrid(), dmfont_test::ReadDataLines("font_8x18_A.txt"));
  EXPECT_EQ(DMGetCharAt(1, 17), 'F');
  EXPECT_EQ(DMGetCharAt(2, 0), 0);
  EXPECT_EQ(DMGetCharAt(0, 18), 0);
  EXPECT_EQ(DMGetCharAt(-1, 0), 0);

  // Argument normalisation through the exports.
  EXPECT_EQ(DMEncode("ABCDEFGHIJ", 5, 0, 0), 14);
  EXPECT_EQ(DMEncode("ABCDEFGHIJ", -1, 31, 1), 14);
  EXPECT_EQ(DMEncode("ABCDEFGHIJ", 1, -1, 0), 16);
  EXPECT_EQ(DMEncode("A", 1, 30, -1), 48);
  EXPECT_EQ(DMGetRows(), 4);
}

}  // namespace
