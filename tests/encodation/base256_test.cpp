// SPDX-License-Identifier: MIT
// Base256 encodation (ISO/IEC 16022): latch, one- or two-codeword length and the
// bytes, all behind the latch scrambled by the 255-state randomiser.
#include "encodation/base256.h"

#include <gtest/gtest.h>

#include "test_state.h"

namespace {

using dmfont_test::Bytes;
using dmfont_test::Cat;
using dmfont_test::Codewords;
using dmfont_test::ReferenceRandomise255;
using dmfont_test::Repeat;
using dmfont_test::ToBytes;

// Each result is the value plus a position-dependent number, (149 * position) mod 255 + 1, less
// 256 once the sum passes 255. Position 1 gives 150. Position 2 gives 298 mod 255 + 1 = 44, so 250
// becomes 294 - 256 = 38.
TEST(Randomise255, KnownValues) {
  EXPECT_EQ(dmfont::Randomise255(0, 1), 150);
  EXPECT_EQ(dmfont::Randomise255(255, 1), 149);
  EXPECT_EQ(dmfont::Randomise255(250, 2), 38);
  EXPECT_EQ(dmfont::Randomise255(2, 2), 46);
  EXPECT_EQ(dmfont::Randomise255(2, 7), 26);
  // The wrap at 256: 105 + 150 stays 255, 106 + 150 becomes 0.
  EXPECT_EQ(dmfont::Randomise255(105, 1), 255);
  EXPECT_EQ(dmfont::Randomise255(106, 1), 0);
}

TEST(Randomise255, AgreesWithTheStandardFormulaAndStaysAByte) {
  // The step of 7 shares no factor with 255, so these 312 positions still reach every state of the
  // randomiser. The last one tested is exactly 2178.
  for (int position = 1; position <= 2178; position += 7) {
    for (int value = 0; value < 256; ++value) {
      int got = dmfont::Randomise255(value, position);
      ASSERT_EQ(got, ReferenceRandomise255(value, position)) << value << " at " << position;
      ASSERT_GE(got, 0);
      ASSERT_LE(got, 255);
    }
  }
}

struct FieldCase {
  const char* label;
  Bytes message;
  int32_t codewordsBefore;  // filler codewords already in the buffer
  // Lets the field end before the given byte count when the look-ahead picks another encodation.
  bool stopEarly;
  // Holds just the codewords this call appends, latch included and fillers left out.
  Codewords expected;
  int32_t readPosAfter;
};

TEST(EncodeBase256, Fields) {
  // Latch 231 is unscrambled at position 1. For "ab", length 2 becomes 2 + 44 = 46 at position 2,
  // 'a' becomes 97 + 193 - 256 = 34 at position 3, and 'b' becomes 98 + 87 = 185. Behind five
  // codewords the length sits at position 7, where 2 + 24 = 26.
  const std::vector<FieldCase> cases = {
      {"ab", ToBytes("ab"), 0, false, {231, 46, 34, 185}, 2},
      {"ab behind five codewords", ToBytes("ab"), 5, false, {231, 26, 14, 165}, 2},
      {"0 and 255", {0, 255}, 0, false, {231, 46, 193, 86}, 2},
      {"stops where the look-ahead prefers ASCII",
       Cat({Repeat(233, 5), ToBytes("12345678")}),
       0,
       true,
       {231, 49, 170, 64, 213, 107, 1},
       5},
      {"never stops at the last byte", Repeat(233, 5), 0, true, {231, 49, 170, 64, 213, 107, 1}, 5},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, c.message);
    // The fillers' value is not compared; their number matters because it shifts the stream
    // position of everything behind them.
    for (int i = 0; i < c.codewordsBefore; ++i) state->codewords[i] = 1;
    state->codewordCount = c.codewordsBefore;
    const auto count = static_cast<int32_t>(c.message.size());
    // The return value counts the codewords added by this call, not the buffer's total.
    EXPECT_EQ(dmfont::EncodeBase256(*state, count, c.stopEarly),
              static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(dmfont_test::CodewordsOf(*state, c.codewordsBefore), c.expected);
    EXPECT_EQ(state->readPos, c.readPosAfter);
  }
}

TEST(EncodeBase256, FieldLengths) {
  struct LengthCase {
    size_t length;
    Codewords lengthCodewords;
  };
  // Up to 249 the length takes one codeword. From 250 it takes two, length / 250 + 249 and length
  // % 250, before randomising: 300 gives 250 and 50, stored as 250 + 44 - 256 = 38 and 50 + 193 =
  // 243. The cases sit on both sides of these steps; 1555 gives 255 and 55.
  const std::vector<LengthCase> cases = {
      {1, {ReferenceRandomise255(1, 2)}},
      {249, {37}},
      {250, {38, 193}},
      {300, {38, 243}},
      {499, {38, ReferenceRandomise255(249, 3)}},
      {500, {ReferenceRandomise255(251, 2), ReferenceRandomise255(0, 3)}},
      {1555, {43, 248}},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes message = Repeat('x', c.length);
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, message);
    const int32_t returned = dmfont::EncodeBase256(*state, static_cast<int32_t>(c.length), false);
    const int32_t header = 1 + static_cast<int32_t>(c.lengthCodewords.size());
    EXPECT_EQ(returned, header + static_cast<int32_t>(c.length));
    EXPECT_EQ(state->codewordCount, returned);
    EXPECT_EQ(state->readPos, static_cast<int32_t>(c.length));
    ASSERT_GE(state->codewordCount, header);
    EXPECT_EQ(state->codewords[0], 231);
    for (size_t k = 0; k < c.lengthCodewords.size(); ++k) {
      EXPECT_EQ(state->codewords[1 + k], c.lengthCodewords[k]) << "length codeword " << k;
    }
    // Each byte is randomised with its own 1-based stream position.
    for (size_t k = 0; k < c.length; ++k) {
      const int index = header + static_cast<int>(k);
      ASSERT_EQ(state->codewords[index], ReferenceRandomise255('x', index + 1)) << index;
    }
  }
}

TEST(EncodeBase256, EveryByteValueIsCarried) {
  Bytes message;
  for (int b = 0; b < 256; ++b) message.push_back(static_cast<uint8_t>(b));
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, message);
  // One latch, two length codewords and 256 bytes make 259, so the first byte lies at index 3,
  // stream position 4.
  ASSERT_EQ(dmfont::EncodeBase256(*state, 256, false), 259);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(state->codewords[3 + b], ReferenceRandomise255(b, 4 + b)) << b;
  }
}

TEST(EncodeBase256, FieldsTooLongForAnySymbolStayBytes) {
  // At 1750 the first length value would be 1750 / 250 + 249 = 256, one more than a byte holds;
  // 1749 still gives 255.
  for (size_t length : {1749u, 1750u, 1999u}) {
    SCOPED_TRACE(length);
    const Bytes message = Repeat(0xff, length);
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, message);
    dmfont::EncodeBase256(*state, static_cast<int32_t>(length), false);
    // 1558 is the data capacity of the largest square symbol, so the run must be written past it
    // rather than cut off there.
    EXPECT_GT(state->codewordCount, 1558);
    for (int i = 0; i < state->codewordCount; ++i) ASSERT_LE(state->codewords[i], 255) << i;
  }
}

TEST(EncodeBase256, EmptyRunWritesNothing) {
  // A field of length 0 would make a reader take the pads as field bytes.
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, {});
  EXPECT_EQ(dmfont::EncodeBase256(*state, 0, false), 0);
  EXPECT_EQ(state->codewordCount, 0);
}

}  // namespace
