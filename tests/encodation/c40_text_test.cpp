// SPDX-License-Identifier: MIT
// C40 and Text encodation (ISO/IEC 16022): value table, Text case swap, segment
// packing and the three segment endings.
#include "encodation/c40_text.h"

#include <gtest/gtest.h>

#include "test_state.h"

namespace {

using dmfont_test::Bytes;
using dmfont_test::Cat;
using dmfont_test::Codewords;
using dmfont_test::ToBytes;

// One whole-message run: the input bytes, the encodation choice (Text when text is true, otherwise
// C40), the complete output and the leftover count.
struct SegmentCase {
  const char* label;
  Bytes message;
  bool text;
  Codewords expected;
  // The number of values in the whole run modulo 3, counted before any byte is moved to ASCII:
  // "AB!" has 1 + 1 + 2 = 4 values, so 1.
  int32_t leftover;
};

TEST(EncodeC40Text, WholeMessageSegments) {
  // Three values pack into two codewords as 1600 * a + 40 * b + c + 1, high byte first. "ABC" is
  // 14, 15, 16, giving 23017 = 89 * 256 + 233. Two values left over are padded with 0, so "AB"
  // gives 23001, or 89, 217. A single one left over sends its byte to ASCII behind unlatch 254, as
  // with the 'D' of "ABCD", written as 68 + 1 = 69.
  const std::vector<SegmentCase> cases = {
      {"C40 ABC", ToBytes("ABC"), false, {230, 89, 233, 254}, 0},
      {"C40 AB", ToBytes("AB"), false, {230, 89, 217, 254}, 2},
      {"C40 ABCD", ToBytes("ABCD"), false, {230, 89, 233, 254, 69}, 1},
      {"C40 1234", ToBytes("1234"), false, {230, 32, 56, 254, 53}, 1},
      {"C40 12345", ToBytes("12345"), false, {230, 32, 56, 51, 105, 254}, 2},
      {"C40 HELLO WORLD",
       ToBytes("HELLO WORLD"),
       false,
       {230, 134, 42, 160, 164, 229, 128, 158, 233, 254},
       2},
      {"C40 ABC space", ToBytes("ABC "), false, {230, 89, 233, 254, 33}, 1},
      {"C40 A!", ToBytes("A!"), false, {230, 87, 169, 254}, 0},
      {"C40 ABC!", ToBytes("ABC!"), false, {230, 89, 233, 6, 65, 254}, 2},
      {"C40 a", ToBytes("a"), false, {230, 12, 169, 254}, 2},
      {"C40 A and byte 233", {'A', 233}, false, {230, 87, 199, 13, 233, 254}, 2},
      {"C40 A and FNC1 byte 232", {'A', 232}, false, {230, 87, 199, 13, 193, 254}, 2},
      {"C40 empty", {}, false, {230, 254}, 0},
      {"Text abc", ToBytes("abc"), true, {239, 89, 233, 254}, 0},
      {"Text Ab", ToBytes("Ab"), true, {239, 12, 184, 254}, 0},
      {"Text A B", ToBytes("A B"), true, {239, 12, 172, 12, 209, 254}, 2},
      {"Text Abc", ToBytes("Abc"), true, {239, 12, 184, 254, 100}, 1},
      {"Text byte 225", {225}, true, {239, 10, 255, 254}, 0},
      {"Text Hello", ToBytes("Hello"), true, {239, 13, 211, 160, 69, 254}, 0},
      {"Text empty", {}, true, {239, 254}, 0},
      // A last byte of two to four values with one value pending: that byte
      // (and, where needed, the bytes before it) leaves the value stream and
      // goes to ASCII behind the unlatch.
      {"C40 AB!", ToBytes("AB!"), false, {230, 89, 217, 254, 34}, 1},
      {"C40 a!", ToBytes("a!"), false, {230, 12, 169, 254, 34}, 1},
      {"C40 A and byte 160", {'A', 160}, false, {230, 254, 66, 235, 33}, 1},
      {"C40 ABC and byte 233", {'A', 'B', 'C', 233}, false, {230, 89, 233, 254, 235, 106}, 1},
      {"C40 ab and byte 160",
       Cat({ToBytes("ab"), {160}}),
       false,
       {230, 12, 169, 254, 99, 235, 33},
       1},
      {"Text ab!", ToBytes("ab!"), true, {239, 89, 217, 254, 34}, 1},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, c.message);
    // 7 cannot be a remainder of 3, so a run that fails to set the field shows up, even where 0 is
    // expected.
    state->c40Leftover = 7;
    const auto count = static_cast<int32_t>(c.message.size());
    EXPECT_EQ(dmfont::EncodeC40Text(*state, count, c.text),
              static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(dmfont_test::CodewordsOf(*state), c.expected);
    EXPECT_EQ(state->c40Leftover, c.leftover);
    // Bytes that end up in ASCII behind the unlatch count as consumed too, so the caller must not
    // encode them again.
    EXPECT_EQ(state->readPos, count);
  }
}

// The run starts at readPos and covers four bytes, leaving 'x' and 'y' alone. The return value is
// the 5 codewords appended, while the buffer then holds 7.
TEST(EncodeC40Text, AppendsBehindExistingCodewords) {
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, ToBytes("xABCDy"));
  state->codewords[0] = 121;
  state->codewords[1] = 122;
  state->codewordCount = 2;
  state->readPos = 1;
  EXPECT_EQ(dmfont::EncodeC40Text(*state, 4, false), 5);
  EXPECT_EQ(dmfont_test::CodewordsOf(*state), (Codewords{121, 122, 230, 89, 233, 254, 69}));
  EXPECT_EQ(state->readPos, 5);
  EXPECT_EQ(state->c40Leftover, 1);
}

TEST(C40ValueTable, Rows) {
  struct Row {
    int byte;
    std::vector<int32_t> values;
  };
  // The rows sit at the edges of the character ranges, where a table is easiest to get wrong. A
  // leading 0, 1 or 2 in a two-value row selects a shift set. Bytes from 128 on put 1, 30 before
  // the row of the byte less 128: 233 is 1, 30 and then 2, 9, the row of 105.
  const std::vector<Row> rows = {
      {0, {0, 0}},          {31, {0, 31}},        {32, {3}},
      {33, {1, 0}},         {47, {1, 14}},        {48, {4}},
      {57, {13}},           {58, {1, 15}},        {64, {1, 21}},
      {65, {14}},           {90, {39}},           {91, {1, 22}},
      {95, {1, 26}},        {96, {2, 0}},         {97, {2, 1}},
      {127, {2, 31}},       {128, {1, 30, 0, 0}}, {160, {1, 30, 3}},
      {176, {1, 30, 4}},    {193, {1, 30, 14}},   {218, {1, 30, 39}},
      {232, {1, 30, 2, 8}}, {233, {1, 30, 2, 9}}, {255, {1, 30, 2, 31}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.byte);
    std::vector<int32_t> got;
    for (int k = 0; k < 4 && dmfont::C40ValueTable[r.byte][k] != -1; ++k) {
      got.push_back(dmfont::C40ValueTable[r.byte][k]);
    }
    EXPECT_EQ(got, r.values);
    // Unused slots must all hold -1, since readers of a row stop at the first one; C40ValueCount
    // has to agree with that length.
    for (size_t k = r.values.size(); k < 4; ++k) EXPECT_EQ(dmfont::C40ValueTable[r.byte][k], -1);
    EXPECT_EQ(dmfont::C40ValueCount(r.byte), static_cast<int32_t>(r.values.size()));
  }
}

TEST(C40ValueTable, ValueCountsOfEveryByte) {
  // Space, digits and capitals are the bytes below 128 that need no shift value.
  auto oneValue = [](int b) { return b == 32 || (b >= 48 && b <= 57) || (b >= 65 && b <= 90); };
  for (int b = 0; b < 256; ++b) {
    int expected;
    if (b < 128) {
      expected = oneValue(b) ? 1 : 2;
    } else {
      // The high half costs two values more for the 1, 30 prefix: byte 160 maps to 32 and takes 1
      // + 2 = 3.
      expected = oneValue(b - 128) ? 3 : 4;
    }
    EXPECT_EQ(dmfont::C40ValueCount(b), expected) << b;
    for (int k = 0; k < dmfont::C40ValueCount(b); ++k) {
      EXPECT_GE(dmfont::C40ValueTable[b][k], 0) << b;
      // With 39 as the largest value a packed triple is at most 1600 * 39 + 40 * 39 + 39 + 1 =
      // 64000, which fits two codewords.
      EXPECT_LE(dmfont::C40ValueTable[b][k], 39) << b;
    }
  }
}

TEST(TextMapping, SwapsCapitalsAndSmallLettersInBothHalves) {
  // Swapped letters are listed in both directions, and the neighbours of each letter range, such
  // as 64, 91, 96 and 123, must map to themselves.
  const std::vector<std::pair<int, int>> cases = {
      {65, 97},   {90, 122},  {97, 65},   {122, 90}, {77, 109}, {193, 225}, {218, 250},
      {225, 193}, {250, 218}, {64, 64},   {91, 91},  {96, 96},  {123, 123}, {192, 192},
      {219, 219}, {224, 224}, {251, 251}, {0, 0},    {32, 32},  {48, 48},   {255, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(dmfont::TextMapping(c.first), c.second) << c.first;

  // The Text values of a few bytes: the C40 row of the mapped byte.
  auto textValues = [](int b) {
    std::vector<int32_t> v;
    int m = dmfont::TextMapping(b);
    for (int k = 0; k < 4 && dmfont::C40ValueTable[m][k] != -1; ++k) {
      v.push_back(dmfont::C40ValueTable[m][k]);
    }
    return v;
  };
  // 'A' maps to 97 and so costs two values in Text, while 'a' maps to 65 and costs one. The same
  // swap above 127 makes 225 one value shorter than 193.
  EXPECT_EQ(textValues(65), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(textValues(97), (std::vector<int32_t>{14}));
  EXPECT_EQ(textValues(193), (std::vector<int32_t>{1, 30, 2, 1}));
  EXPECT_EQ(textValues(225), (std::vector<int32_t>{1, 30, 14}));
}

}  // namespace
