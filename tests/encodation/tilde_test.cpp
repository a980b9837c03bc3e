// SPDX-License-Identifier: MIT
// Tilde escape preprocessing: the in-place rewrite of ~dNNN, ~1, ~5 and ~6, and
// the ASCII codewords of the rewritten message.
#include "encodation/tilde.h"

#include <gtest/gtest.h>

#include <cstring>

#include "encodation/ascii.h"
#include "test_state.h"

namespace {

using dmfont_test::Bytes;
using dmfont_test::Cat;
using dmfont_test::Codewords;
using dmfont_test::ToBytes;

struct TildeCase {
  const char* label;
  std::string text;
  Bytes rewritten;
  bool functionsSeen;
  Codewords ascii;  // EncodeAscii over the rewritten message, escapes on
};

// Runs PreprocessTilde over `text`, as the pipeline does after DMEncode copied it.
std::unique_ptr<dmfont::EncoderState> Preprocess(const std::string& text, bool processTilde) {
  auto state = dmfont_test::MakeState();
  std::memcpy(state->message, text.c_str(), text.size() + 1);
  state->processTilde = processTilde ? 1 : 0;
  state->tildeFunctionsSeen = 1;  // the pass clears it itself
  state->messageLength = 12345;
  dmfont::PreprocessTilde(*state, static_cast<int32_t>(text.size()));
  return state;
}

Bytes MessageBytes(const dmfont::EncoderState& state) {
  return Bytes(state.message, state.message + state.messageLength);
}

TEST(PreprocessTilde, RewritesAndAsciiCodewords) {
  const std::vector<TildeCase> cases = {
      {"decimal byte and FNC1",
       "A~d066C~1DEF",
       Cat({ToBytes("ABC"), {232}, ToBytes("DEF")}),
       true,
       {66, 67, 68, 232, 69, 70, 71}},
      {"05 macro at the start",
       "~5ABCD",
       Cat({{236}, ToBytes("ABCD")}),
       true,
       {236, 66, 67, 68, 69}},
      {"05 macro later is dropped",
       "AB~5CDEFG",
       ToBytes("ABCDEFG"),
       true,
       {66, 67, 68, 69, 70, 71, 72}},
      {"second 05 macro is dropped",
       "~5~5xyz",
       Cat({{236}, ToBytes("xyz")}),
       true,
       {236, 121, 122, 123}},
      {"06 macro and decimal byte", "~6~d065", Cat({{237}, ToBytes("A")}), true, {237, 66}},
      {"06 macro later is dropped",
       "xy~6abcd",
       ToBytes("xyabcd"),
       true,
       {121, 122, 98, 99, 100, 101}},
      {"FNC1 too close to the end", "ABC~1", ToBytes("ABC~1"), false, {66, 67, 68, 30}},
      {"second FNC1 too close to the end",
       "~1~1xy",
       Cat({{232}, ToBytes("~1xy")}),
       true,
       {232, 232, 121, 122}},
      {"FNC1 with exactly four bytes behind",
       "~1abc",
       Cat({{232}, ToBytes("abc")}),
       true,
       {232, 98, 99, 100}},
      {"FNC1 with three bytes behind", "~1ab", ToBytes("~1ab"), false, {232, 98, 99}},
      {"double tilde then decimal", "~~d065xyz", ToBytes("~Axyz"), false, {2, 121, 122, 123}},
      {"double tilde then FNC1",
       "~~1xyz",
       Cat({ToBytes("~"), {232}, ToBytes("xyz")}),
       true,
       {235, 105, 121, 122, 123}},
      {"double tilde then 05 macro", "~~5ABCD", ToBytes("~ABCD"), true, {2, 67, 68, 69}},
      {"decimal FNC1 first", "~d232AB", Cat({{232}, ToBytes("AB")}), false, {232, 66, 67}},
      {"decimal FNC1 last", "AB~d232", Cat({ToBytes("AB"), {232}}), false, {66, 67, 235, 105}},
      {"decimal zero", "~d000AB", Bytes{0, 'A', 'B'}, false, {1, 66, 67}},
      {"decimal above 255", "~d256AB", Cat({{255}, ToBytes("AB")}), false, {235, 128, 66, 67}},
      {"decimal not digits", "~dxyzA", Cat({{255}, ToBytes("A")}), false, {235, 128, 66}},
      {"decimal with a high byte",
       "~d1\xff"
       "5A",
       Cat({{255}, ToBytes("A")}),
       false,
       {235, 128, 66}},
      {"decimal with exactly four bytes behind", "~d255", Bytes{255}, false, {235, 128}},
      {"decimal with three bytes behind", "~d06", ToBytes("~d06"), false, {101, 136}},
      {"capital D is no decimal byte", "~D123A", ToBytes("~D123A"), false, {5, 142, 52, 66}},
      {"structured append is left alone",
       "~2ABCx",
       ToBytes("~2ABCx"),
       false,
       {233, 65, 66, 67, 121}},
      {"reader programming is left alone",
       "~3ABCD",
       ToBytes("~3ABCD"),
       false,
       {234, 66, 67, 68, 69}},
      {"ECI is left alone", "~7000003ABC", ToBytes("~7000003ABC"), false, {241, 4, 66, 67, 68}},
      {"empty text", "", Bytes{}, false, {}},
  };
  for (const TildeCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = Preprocess(c.text, true);
    EXPECT_EQ(MessageBytes(*state), c.rewritten);
    EXPECT_EQ(state->tildeFunctionsSeen, c.functionsSeen ? 1 : 0);

    state->readPos = 0;
    state->codewordCount = 0;
    dmfont::EncodeAscii(*state, state->messageLength);
    EXPECT_EQ(dmfont_test::CodewordsOf(*state), c.ascii);
  }
}

TEST(PreprocessTilde, EscapesOffCopyEverything) {
  for (const std::string text : {"A~d066C~1DEF", "~5ABCD", "~~1xyz", ""}) {
    SCOPED_TRACE(text);
    auto state = Preprocess(text, false);
    EXPECT_EQ(MessageBytes(*state), ToBytes(text));
    EXPECT_EQ(state->tildeFunctionsSeen, 0);
  }
}

TEST(PreprocessTilde, LongTextRewrittenInPlace) {
  // Every ~d065 of a 1995-byte text becomes one byte.
  std::string text;
  while (text.size() + 5 <= 1995) text += "~d065";
  auto state = Preprocess(text, true);
  EXPECT_EQ(MessageBytes(*state), Bytes(text.size() / 5, 'A'));
  EXPECT_EQ(state->tildeFunctionsSeen, 0);
}

}  // namespace
