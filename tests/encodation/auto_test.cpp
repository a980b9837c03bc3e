// Automatic encodation: ASCII stretches, Base256 fields and a final C40 or Text
// segment, chosen by look-ahead.
#include "encodation/auto.h"

#include <gtest/gtest.h>

#include "test_state.h"

namespace {

using dmfont::Encodation;
using dmfont_test::Bytes;
using dmfont_test::Cat;
using dmfont_test::Codewords;
using dmfont_test::ReferenceRandomise255;
using dmfont_test::Repeat;
using dmfont_test::ToBytes;

struct AutoCase {
  const char* label;
  Bytes message;
  Codewords expected;
  Encodation last;
  int32_t leftover;  // checked only when the last segment is C40 or Text
};

// The Base256 field of `bytes` written at codeword index s (length below 250).
Codewords Base256Field(const Bytes& bytes, int s) {
  Codewords out = {231, ReferenceRandomise255(static_cast<int>(bytes.size()), s + 2)};
  for (size_t k = 0; k < bytes.size(); ++k) {
    out.push_back(ReferenceRandomise255(bytes[k], s + 3 + static_cast<int>(k)));
  }
  return out;
}

Codewords Join(Codewords a, const Codewords& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EncodeAuto, Messages) {
  const Bytes five233 = Repeat(233, 5);
  const std::vector<AutoCase> cases = {
      {"empty", {}, {}, Encodation::Ascii, 0},
      {"A", ToBytes("A"), {66}, Encodation::Ascii, 0},
      {"AB", ToBytes("AB"), {66, 67}, Encodation::Ascii, 0},
      {"digits", ToBytes("123456"), {142, 164, 186}, Encodation::Ascii, 0},
      {"AB and eight digits",
       ToBytes("AB12345678"),
       {66, 67, 142, 164, 186, 208},
       Encodation::Ascii,
       0},
      {"A and seven digits", ToBytes("A1234567"), {66, 142, 164, 186, 56}, Encodation::Ascii, 0},
      {"four digits and A", ToBytes("1234A"), {142, 164, 66}, Encodation::Ascii, 0},
      {"ABC goes to C40", ToBytes("ABC"), {230, 89, 233, 254}, Encodation::C40, 0},
      {"ABCDE", ToBytes("ABCDE"), {230, 89, 233, 109, 17, 254}, Encodation::C40, 2},
      {"A to J",
       ToBytes("ABCDEFGHIJ"),
       {230, 89, 233, 109, 36, 128, 95, 254, 75},
       Encodation::C40,
       1},
      {"Hello", ToBytes("Hello"), {239, 13, 211, 160, 69, 254}, Encodation::Text, 0},
      {"field then digit pairs",
       Cat({five233, ToBytes("12345678")}),
       {231, 49, 170, 64, 213, 107, 1, 142, 164, 186, 208},
       Encodation::Ascii,
       0},
      {"field then C40",
       Cat({five233, ToBytes("12ABCDEFGHIJ")}),
       {231, 49, 170, 64, 213, 107, 1, 230, 32, 63, 96, 82, 115, 141, 134, 200, 254},
       Encodation::C40,
       0},
      {"field then Text",
       Cat({five233, ToBytes("12abcdefghij")}),
       {231, 49, 170, 64, 213, 107, 1, 239, 32, 63, 96, 82, 115, 141, 134, 200, 254},
       Encodation::Text,
       0},
      {"one field over everything", Cat({five233, ToBytes("ABCDEFGHIJKLMNOP")}),
       Base256Field(Cat({five233, ToBytes("ABCDEFGHIJKLMNOP")}), 0), Encodation::Base256, 0},
      {"digits then a field opened by a lone digit",
       Cat({ToBytes("12345"), five233}),
       {142, 164, 231, 93, 33, 107, 1, 150, 44, 193},
       Encodation::Base256,
       0},
      {"short field, a pair and a lone digit",
       Cat({{148, 132}, ToBytes("967")}),
       {231, 46, 85, 219, 226, 56},
       Encodation::Ascii,
       0},
  };
  for (const AutoCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, c.message);
    state->codewordCount = 17;  // emptied by the driver
    state->currentEncodation = Encodation::Base256;
    state->c40Leftover = 7;
    const int32_t result = dmfont::EncodeAuto(*state, static_cast<int32_t>(c.message.size()));
    EXPECT_EQ(result, static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(dmfont_test::CodewordsOf(*state), c.expected);
    EXPECT_EQ(state->currentEncodation, c.last);
    if (c.last == Encodation::C40 || c.last == Encodation::Text) {
      EXPECT_EQ(state->c40Leftover, c.leftover);
    }
  }
}

TEST(EncodeAuto, FieldEndsWhereTheLookAheadPrefersAscii) {
  // Base256 field, ASCII digits, then a second field: the field length counts
  // only its own bytes and the second latch is written directly.
  const Bytes five233 = Repeat(233, 5);
  const Bytes message = Cat({five233, ToBytes("12345678"), five233});
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, message);
  dmfont::EncodeAuto(*state, static_cast<int32_t>(message.size()));
  const Codewords expected =
      Join(Join(Base256Field(five233, 0), {142, 164, 186, 208}), Base256Field(five233, 11));
  EXPECT_EQ(dmfont_test::CodewordsOf(*state), expected);
  EXPECT_EQ(state->currentEncodation, Encodation::Base256);
}

}  // namespace
