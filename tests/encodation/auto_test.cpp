// SPDX-License-Identifier: MIT
// Automatic encodation: ASCII stretches, Base256 fields and a final C40 or Text
// segment, chosen by look-ahead.
#include "encodation/auto.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "encodation/c40_text.h"
#include "reference_lookahead.h"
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
      {"A and spaces, then a field chosen at the last byte",
       Cat({ToBytes("A"), Repeat(' ', 40), Repeat(233, 3)}),
       Base256Field(Cat({ToBytes("A"), Repeat(' ', 40), Repeat(233, 3)}), 0), Encodation::Base256,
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

namespace {

// The automatic encodation rebuilt from its rules on the reference look-ahead:
// ASCII bytes and digit pairs, Base256 fields that end where the look-ahead
// prefers something else, and a final C40 or Text segment (written by
// EncodeC40Text, tested on its own).
Codewords ReferenceAuto(const Bytes& message, Encodation* last) {
  using dmfont_test::ReferenceLookAhead;
  const int count = static_cast<int>(message.size());
  Codewords cw;
  Encodation mode = Encodation::Ascii;
  int n = 0;
  auto isDigit = [](int b) { return b >= 48 && b <= 57; };
  while (n < count) {
    if (mode == Encodation::Ascii) {
      if (n + 1 < count && isDigit(message[n]) && isDigit(message[n + 1])) {
        cw.push_back(130 + 10 * (message[n] - 48) + (message[n + 1] - 48));
        n += 2;
        continue;
      }
      const Encodation r = ReferenceLookAhead(message, Encodation::Ascii, n);
      if (r != Encodation::Ascii) {
        mode = r;
        continue;
      }
      if (message[n] < 128) {
        cw.push_back(message[n] + 1);
      } else {
        cw.push_back(235);
        cw.push_back(message[n] - 127);
      }
      ++n;
    } else if (mode == Encodation::Base256) {
      Bytes field;
      int j = n;
      while (j < count) {
        field.push_back(message[j]);
        ++j;
        if (ReferenceLookAhead(message, Encodation::Base256, j) != Encodation::Base256) break;
      }
      const int s = static_cast<int>(cw.size());
      const int length = static_cast<int>(field.size());
      cw.push_back(231);
      if (length < 250) {
        cw.push_back(ReferenceRandomise255(length, s + 2));
      } else {
        cw.push_back(ReferenceRandomise255(length / 250 + 249, s + 2));
        cw.push_back(ReferenceRandomise255(length % 250, s + 3));
      }
      for (uint8_t b : field) {
        cw.push_back(ReferenceRandomise255(b, static_cast<int>(cw.size()) + 1));
      }
      n = j;
      mode = ReferenceLookAhead(message, Encodation::Base256, n);
    } else {
      auto state = dmfont_test::MakeState();
      dmfont_test::LoadMessage(*state, message);
      for (size_t i = 0; i < cw.size(); ++i) state->codewords[i] = static_cast<uint16_t>(cw[i]);
      state->codewordCount = static_cast<int32_t>(cw.size());
      state->readPos = n;
      dmfont::EncodeC40Text(*state, count - n, mode == Encodation::Text);
      cw = dmfont_test::CodewordsOf(*state);
      n = count;
    }
  }
  *last = mode;
  return cw;
}

void ExpectLikeReference(const Bytes& message) {
  Encodation expectedLast = Encodation::Auto;
  const Codewords expected = ReferenceAuto(message, &expectedLast);
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, message);
  dmfont::EncodeAuto(*state, static_cast<int32_t>(message.size()));
  ASSERT_EQ(dmfont_test::CodewordsOf(*state), expected);
  ASSERT_EQ(state->currentEncodation, expectedLast);
}

TEST(EncodeAuto, GeneratedMessagesAgreeWithTheRules) {
  std::mt19937 rng(1999);
  for (int m = 0; m < 400; ++m) {
    const Bytes message = dmfont_test::GeneratedMessage(rng, 1 + static_cast<int>(rng() % 120));
    SCOPED_TRACE(testing::Message() << "message " << m << ", " << message.size() << " bytes");
    ExpectLikeReference(message);
  }
}

// Bytes chosen one by one to keep the look-ahead's counts close together: at
// each step one of the `width` choices that leave the differences of the
// decimal sums (ASCII, C40 and Text against Base256) nearest to zero. Races
// then run long and end in every one of the four answers.
Bytes BalancedMessage(std::mt19937& rng, size_t length, int width) {
  struct Choice {
    uint8_t byte;
    int ascii, c40, text;  // cost minus the Base256 cost, in hundredths
  };
  static const Choice kChoices[] = {
      {'A', 0, -34, 33}, {'a', 0, 33, -34},    {'5', -50, -34, -34},
      {'!', 0, 33, 33},  {233, 100, 166, 166}, {' ', 0, -34, -34},
  };
  int v[3] = {0, 0, 0};
  Bytes m;
  while (m.size() < length) {
    std::vector<std::pair<long, int>> scored;
    for (int k = 0; k < 6; ++k) {
      const long a = v[0] + kChoices[k].ascii;
      const long c = v[1] + kChoices[k].c40;
      const long t = v[2] + kChoices[k].text;
      scored.emplace_back(a * a + c * c + t * t, k);
    }
    std::sort(scored.begin(), scored.end());
    const Choice& pick = kChoices[scored[rng() % static_cast<unsigned>(width)].second];
    v[0] += pick.ascii;
    v[1] += pick.c40;
    v[2] += pick.text;
    m.push_back(pick.byte);
  }
  return m;
}

TEST(EncodeAuto, LongMessagesAgreeWithTheRules) {
  std::mt19937 rng(16022);
  std::vector<Bytes> messages = {
      // Long races that stay undecided: small letters and digits in turn keep
      // ASCII, C40, Text and Base256 close.
      [] {
        Bytes m;
        while (m.size() < 1999) {
          m.push_back('a');
          m.push_back('1');
        }
        m.resize(1999);
        return m;
      }(),
      Cat({Repeat(233, 600), ToBytes("12"), Repeat(200, 300)}),  // fields of 250 bytes and more
      Cat({Repeat('A', 900), Repeat('a', 900)}),
      Cat({ToBytes("12345"), Repeat(193, 700), ToBytes("ab"), Repeat('!', 500)}),
  };
  // Capitals and small letters in turn cost nearly the same in every
  // encodation: each race runs some 400 bytes and ends on an exact tie of the
  // decimal sums, which only the double-precision sums decide.
  auto alternating = [](uint8_t first, uint8_t second, size_t length) {
    Bytes m;
    while (m.size() < length) {
      m.push_back(first);
      m.push_back(second);
    }
    m.resize(length);
    return m;
  };
  messages.push_back(alternating('A', 'a', 1999));
  messages.push_back(alternating('a', 'A', 1999));
  messages.push_back(Cat({ToBytes("x"), alternating('Q', 'q', 1998)}));
  for (int k = 0; k < 3; ++k) {
    Bytes m = alternating('A', 'a', 1999);
    for (int j = 0; j < 6; ++j) m[rng() % m.size()] = static_cast<uint8_t>("7 !\xc1\xe9"[j % 5]);
    messages.push_back(m);
  }
  for (int k = 0; k < 6; ++k) messages.push_back(dmfont_test::GeneratedMessage(rng, 1999));
  // Capitals and small letters in turn keep the four counts close; a lone
  // digit, space or punctuation mark every few dozen bytes tips the race. From
  // most positions the race reads dozens to hundreds of bytes, often to the end,
  // and mostly answers ASCII, so the driver asks again at the next byte.
  for (int k = 0; k < 8; ++k) {
    static const char kTips[] = "5!. ";
    Bytes m;
    while (m.size() < 1999) {
      const bool capitalFirst = rng() % 2 == 0;
      const int pairs = 5 + static_cast<int>(rng() % 41);
      for (int p = 0; p < pairs; ++p) {
        m.push_back(capitalFirst ? 'A' : 'a');
        m.push_back(capitalFirst ? 'a' : 'A');
      }
      m.push_back(static_cast<uint8_t>(kTips[rng() % 4]));
    }
    m.resize(1999);
    messages.push_back(m);
  }
  for (int width = 2; width <= 4; ++width) {
    messages.push_back(BalancedMessage(rng, 1999, width));
    messages.push_back(BalancedMessage(rng, 700, width));
  }
  for (size_t k = 0; k < messages.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "message " << k);
    ExpectLikeReference(messages[k]);
  }
}

}  // namespace
