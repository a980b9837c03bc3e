// SPDX-License-Identifier: MIT
// The encode pipeline: dispatch, the size and pads it ends on, tilde functions and the
// no-fit outcome.
#include "interface/encode_pipeline.h"

#include <gtest/gtest.h>

#include "interface/api.h"
#include "symbol/size_table.h"
#include "test_state.h"

namespace {

using dmfont::Encodation;
using dmfont_test::Bytes;
using dmfont_test::Cat;
using dmfont_test::Codewords;
using dmfont_test::MessageString;
using dmfont_test::Padded;
using dmfont_test::Repeat;
using dmfont_test::ToBytes;

struct PipelineCase {
  const char* label;
  Bytes message;
  int16_t encodation;
  int16_t size;
  int16_t tilde;
  int32_t width;
  int32_t height;
  Codewords data;  // padded data codewords at the front of the stream
};

TEST(EncodeSymbol, SizesAndPads) {
  const std::vector<PipelineCase> cases = {
      {"empty, Auto", {}, 0, 0, 0, 10, 10, {129, 175, 70}},
      {"empty, ASCII", {}, 1, 0, 0, 10, 10, {129, 175, 70}},
      {"empty, Base256 writes no field", {}, 4, 0, 0, 10, 10, {129, 175, 70}},
      {"empty, C40", {}, 2, 0, 0, 10, 10, {230, 254, 129}},
      {"A in ASCII", ToBytes("A"), 1, 0, 0, 10, 10, {66, 129, 70}},
      {"123456 in ASCII", ToBytes("123456"), 1, 0, 0, 10, 10, {142, 164, 186}},
      {"123456 in Auto", ToBytes("123456"), 0, 0, 0, 10, 10, {142, 164, 186}},
      {"A in 8 x 18", ToBytes("A"), 1, 25, 0, 18, 8, {66, 129, 70, 220, 115}},
      {"ABCD gives way to 12 x 12", ToBytes("ABCD"), 1, 1, 0, 12, 12, {66, 67, 68, 69, 129}},
      {"ABC in C40 drops the unlatch", ToBytes("ABC"), 2, 0, 0, 10, 10, {230, 89, 233}},
      {"ABC in Auto drops the unlatch", ToBytes("ABC"), 0, 0, 0, 10, 10, {230, 89, 233}},
      {"A to J in C40 fits 14 x 14",
       ToBytes("ABCDEFGHIJ"),
       2,
       0,
       0,
       14,
       14,
       {230, 89, 233, 109, 36, 128, 95, 75}},
      {"A to J in ASCII", ToBytes("ABCDEFGHIJ"), 1, 0, 0, 16, 16,
       Padded({66, 67, 68, 69, 70, 71, 72, 73, 74, 75}, 12)},
      {"ABCDEF in C40 with 8 x 18 asked",
       ToBytes("ABCDEF"),
       2,
       25,
       0,
       12,
       12,
       {230, 89, 233, 109, 36}},
      {"ABCDEF in ASCII with 8 x 18 asked",
       ToBytes("ABCDEF"),
       1,
       25,
       0,
       14,
       14,
       {66, 67, 68, 69, 70, 71, 129, 56}},
      {"ABCDE in C40 with 12 x 12 asked: two leftover values, 14 x 14", ToBytes("ABCDE"), 2, 2, 0,
       14, 14, Padded({230, 89, 233, 109, 17, 254}, 8)},
      {"ab in Base256", ToBytes("ab"), 4, 0, 0, 12, 12, {231, 46, 34, 185, 129}},
      {"Hello in Auto drops the unlatch",
       ToBytes("Hello"),
       0,
       0,
       0,
       12,
       12,
       {239, 13, 211, 160, 69}},
      {"A in 16 x 48", ToBytes("A"), 1, 30, 0, 48, 16, Padded({66}, 49)},
      {"A in 144 x 144", ToBytes("A"), 1, 24, 0, 144, 144, Padded({66}, 1558)},
  };
  for (const PipelineCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = dmfont_test::MakeState();
    const std::string message = MessageString(c.message);
    EXPECT_EQ(dmfont::EncodeMessage(*state, message.c_str(), c.encodation, c.size, c.tilde),
              c.width);
    EXPECT_EQ(state->symbol.cols, c.width);
    EXPECT_EQ(state->symbol.rows, c.height);
    EXPECT_EQ(dmfont_test::DataCodewordsOf(*state), c.data);
  }
}

TEST(EncodeSymbol, TildeFunctionForcesAsciiAndNoOmission) {
  auto state = dmfont_test::MakeState();
  // Leave C40 in force with no leftover, as a C40 encode that ended on an unlatch.
  ASSERT_EQ(dmfont::EncodeMessage(*state, "ABC", 2, 0, 0), 10);
  ASSERT_EQ(state->currentEncodation, Encodation::C40);
  ASSERT_EQ(state->c40Leftover, 0);

  // FNC1, A, then a structured-append header whose last byte is 254: six ASCII
  // codewords ending in 254, one more than 12 x 12 holds. Asked for in C40.
  const Bytes message = Cat({ToBytes("~1A~2"), {1, 1, 254}});
  const std::string text = MessageString(message);
  EXPECT_EQ(dmfont::EncodeMessage(*state, text.c_str(), 2, 0, -1), 14);
  EXPECT_EQ(state->tildeFunctionsSeen, 1);
  EXPECT_EQ(state->currentEncodation, Encodation::Ascii);
  EXPECT_EQ(dmfont_test::DataCodewordsOf(*state), Padded({232, 66, 233, 1, 1, 254}, 8));
}

TEST(EncodeSymbol, TildeWithoutFunctionEscapeKeepsTheEncodation) {
  auto state = dmfont_test::MakeState();
  // ~d065 becomes A; no function escape, so C40 as asked.
  EXPECT_EQ(dmfont::EncodeMessage(*state, "~d065BC", 2, 0, -1), 10);
  EXPECT_EQ(state->tildeFunctionsSeen, 0);
  EXPECT_EQ(dmfont_test::DataCodewordsOf(*state), (Codewords{230, 89, 233}));
}

TEST(EncodeSymbol, EscapesReadNothingBehindTheRewrittenMessage) {
  // Preprocessing shortens the text and leaves old digits behind the rewritten
  // message (~7000~d0489 becomes ~700009 followed by the old byte 0): escapes
  // that lack characters inside the message fall back.
  struct Case {
    const char* text;
    Codewords data;
  };
  const std::vector<Case> cases = {
      {"~7000~d0489", {56, 130, 130, 58}},
      {"~d065~d0665xyz~d49", {66, 67, 54, 121, 122, 123, 101, 179}},
      {"~d1262AB", {51, 66, 67}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto state = dmfont_test::MakeState();
    dmfont::EncodeMessage(*state, c.text, 1, 0, -1);
    Codewords data = dmfont_test::DataCodewordsOf(*state);
    data.resize(c.data.size());
    EXPECT_EQ(data, c.data);
  }
}

TEST(EncodeSymbol, LargestSymbolThroughTheOmission) {
  // C40: 400 small letters (two values each) and 1535 capitals give 2335
  // values: the latch, 778 triples, the unlatch and the last capital in ASCII,
  // 1559 codewords; the last one moves over the unlatch.
  const Bytes c40Message = Cat({Repeat('a', 400), Repeat('A', 1535)});
  auto state = dmfont_test::MakeState();
  EXPECT_EQ(dmfont::EncodeMessage(*state, MessageString(c40Message).c_str(), 2, 0, 0), 144);
  EXPECT_EQ(state->codewords[0], 230);
  EXPECT_EQ(state->codewords[1557], 66);
  EXPECT_NE(state->codewords[1556], 254);

  // Auto: the pair 12 in ASCII, then C40 over the rest with 2334 values, 778
  // triples and the unlatch: 1559 codewords, the unlatch dropped.
  const Bytes autoMessage = Cat({ToBytes("12ABCDEFGHIJ"), Repeat('a', 400), Repeat('A', 1524)});
  state = dmfont_test::MakeState();
  EXPECT_EQ(dmfont::EncodeMessage(*state, MessageString(autoMessage).c_str(), 0, 0, 0), 144);
  EXPECT_EQ(state->codewords[0], 142);
  EXPECT_EQ(state->codewords[1], 230);
  EXPECT_NE(state->codewords[1557], 254);

  // One capital less: 2333 values, 777 triples, the last two values packed
  // with the filler and the unlatch: 1559 codewords that the omission cannot
  // shorten, no fit.
  const Bytes tooLong = Cat({ToBytes("12ABCDEFGHIJ"), Repeat('a', 400), Repeat('A', 1523)});
  state = dmfont_test::MakeState();
  EXPECT_EQ(dmfont::EncodeMessage(*state, MessageString(tooLong).c_str(), 0, 0, 0), 0);

  // C40 with 2337 values: 779 triples, 1560 codewords: no fit.
  const Bytes c40TooLong = Cat({Repeat('a', 401), Repeat('A', 1535)});
  state = dmfont_test::MakeState();
  EXPECT_EQ(dmfont::EncodeMessage(*state, MessageString(c40TooLong).c_str(), 2, 0, 0), 0);
}

TEST(EncodeSymbol, NoFitCases) {
  struct NoFitCase {
    const char* label;
    Bytes message;
    int16_t encodation;
    int32_t expected;
  };
  const std::vector<NoFitCase> cases = {
      {"1558 letters in ASCII", Repeat('A', 1558), 1, 144},
      {"1559 letters in ASCII", Repeat('A', 1559), 1, 0},
      {"1555 bytes in Base256", Repeat(200, 1555), 4, 144},
      {"1556 bytes in Base256", Repeat(200, 1556), 4, 0},
      {"1999 bytes in Base256", Repeat(200, 1999), 4, 0},
      {"1999 high bytes in C40", Repeat(200, 1999), 2, 0},
      {"1999 digits in ASCII", Repeat('7', 1999), 1, 120},
  };
  for (const NoFitCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = dmfont_test::MakeState();
    EXPECT_EQ(dmfont::EncodeMessage(*state, MessageString(c.message).c_str(), c.encodation, 0, 0),
              c.expected);
    for (int i = 0; i < state->codewordCount && i < dmfont::kCodewordCapacity; ++i) {
      ASSERT_LE(state->codewords[i], 255) << i;
    }
  }
}

}  // namespace
