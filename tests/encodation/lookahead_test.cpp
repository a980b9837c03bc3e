// SPDX-License-Identifier: MIT
// The encodation look-ahead: a cost race in double precision over the bytes
// ahead of a position.
#include "encodation/lookahead.h"

#include <gtest/gtest.h>

#include "reference_lookahead.h"
#include "test_state.h"

namespace {

using dmfont::Encodation;
using dmfont_test::Bytes;
using dmfont_test::Cat;
using dmfont_test::Repeat;
using dmfont_test::ToBytes;

const char kTie1[] = "1a1 aA11a1 a1  A a1111aAaA1 AA 1a1AAa AaAa1 111aaAa1 Aa AA";
const char kTie2[] = "a1AaaaaAa11a1AAaAaAaaaa11AAAA1aaaAaaaa1aA11a1AaAAaa1aAa1aAA1a1aAa1aAAaA";
const char kTie3[] = "  a A11A1AaA11AaaA1Aa11  11111 1111A1AaA11 Aa1   A1a   ";

struct LookAheadCase {
  const char* label;
  Bytes message;
  Encodation current;
  int32_t pos;
  Encodation expected;
};

TEST(LookAhead, Races) {
  const std::vector<LookAheadCase> cases = {
      // Counts at the end: ASCII 5, C40 4.3, Text 7.65, Base256 6.25.
      {"ABCDE by the end-of-message rules", ToBytes("ABCDE"), Encodation::Ascii, 0,
       Encodation::C40},
      {"A to J", ToBytes("ABCDEFGHIJ"), Encodation::Ascii, 0, Encodation::C40},
      // The C40 race rule fires at the sixth byte, before the high bytes count.
      {"C40 race fires at the sixth byte", Cat({ToBytes("ABCDEF"), Repeat(233, 30)}),
       Encodation::Ascii, 0, Encodation::C40},
      // ASCII 5 against Text 4.97: no rounding.
      {"Hello", ToBytes("Hello"), Encodation::Ascii, 0, Encodation::Text},
      {"five bytes 233 and digits", Cat({Repeat(233, 5), ToBytes("12345678")}), Encodation::Ascii,
       0, Encodation::Base256},
      {"A alone", ToBytes("A"), Encodation::Ascii, 0, Encodation::Ascii},
      // Three basic-set C40 characters cost 1.98, not 2: C40 at 2.98 beats ASCII at 3.
      {"ABC", ToBytes("ABC"), Encodation::Ascii, 0, Encodation::C40},
      {"AB", ToBytes("AB"), Encodation::Ascii, 0, Encodation::Ascii},
      {"digits", ToBytes("123456789"), Encodation::Ascii, 0, Encodation::Ascii},
      {"small letters", ToBytes("abcdefghij"), Encodation::Ascii, 0, Encodation::Text},
      {"from a later position", ToBytes("abcdeABCDEFGHIJ"), Encodation::Ascii, 5, Encodation::C40},
      {"Base256 field meets digits", Cat({Repeat(233, 5), ToBytes("12345678")}),
       Encodation::Base256, 5, Encodation::Ascii},
      {"Base256 in force, capitals", ToBytes("ABCDEFGHIJKLMNOP"), Encodation::Base256, 0,
       Encodation::Base256},
      {"Base256 in force, text", ToBytes("Hello world, hello"), Encodation::Base256, 0,
       Encodation::Base256},
      {"Base256 in force, high bytes", Repeat(200, 12), Encodation::Base256, 0,
       Encodation::Base256},
      {"C40 in force, capitals", ToBytes("ABCDEFGH"), Encodation::C40, 0, Encodation::C40},
      {"Text in force, small letters", ToBytes("abcdefgh"), Encodation::Text, 0, Encodation::Text},
      {"C40 in force, digits", ToBytes("1234567890"), Encodation::C40, 0, Encodation::Ascii},
      // Spaces never end the race; the third byte 233 then gives ASCII a
      // lead of 1 over Base256, at the last byte. (The end-of-message rules
      // would say C40.)
      {"A, a long run of spaces, then high bytes",
       Cat({ToBytes("A"), Repeat(' ', 40), Repeat(233, 3)}), Encodation::Ascii, 0,
       Encodation::Base256},
      {"long run of spaces only", Repeat(' ', 40), Encodation::Ascii, 0, Encodation::C40},
      // Races in which a rule holds with equality in the decimal sums; the
      // double-precision sums decide it.
      {"tie 1", ToBytes(kTie1), Encodation::Ascii, 0, Encodation::Text},
      {"tie 2", ToBytes(kTie2), Encodation::Ascii, 0, Encodation::Text},
      {"tie 3", ToBytes(kTie3), Encodation::Ascii, 0, Encodation::C40},
  };
  for (const LookAheadCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, c.message);
    EXPECT_EQ(dmfont::LookAhead(*state, c.current, c.pos), c.expected);
  }
}

TEST(LookAhead, AtOrBehindTheEndAnswersTheEncodationInForce) {
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, ToBytes("12345678"));
  for (Encodation e : {Encodation::Ascii, Encodation::C40, Encodation::Text, Encodation::Base256}) {
    EXPECT_EQ(dmfont::LookAhead(*state, e, 8), e);
    EXPECT_EQ(dmfont::LookAhead(*state, e, 9), e);
  }
  auto empty = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*empty, {});
  for (Encodation e : {Encodation::Ascii, Encodation::C40, Encodation::Text, Encodation::Base256}) {
    EXPECT_EQ(dmfont::LookAhead(*empty, e, 0), e);
  }
}

TEST(LookAhead, ReadsNothingBehindTheMessage) {
  // Bytes behind messageLength would turn the answer to Base256 if they were read.
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, ToBytes("ABCDE"));
  for (int i = 5; i < 60; ++i) state->message[i] = 233;
  EXPECT_EQ(dmfont::LookAhead(*state, Encodation::Ascii, 0), Encodation::C40);
}

}  // namespace

namespace {

TEST(LookAhead, AgreesWithTheReferenceRaceEverywhere) {
  std::mt19937 rng(25);
  for (int m = 0; m < 300; ++m) {
    const Bytes message = dmfont_test::GeneratedMessage(rng, 1 + static_cast<int>(rng() % 60));
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, message);
    for (int pos = 0; pos <= static_cast<int>(message.size()); ++pos) {
      for (Encodation e :
           {Encodation::Ascii, Encodation::C40, Encodation::Text, Encodation::Base256}) {
        ASSERT_EQ(dmfont::LookAhead(*state, e, pos),
                  dmfont_test::ReferenceLookAhead(message, e, pos))
            << "message " << m << " position " << pos << " in force " << static_cast<int>(e);
      }
    }
  }
}

}  // namespace

namespace {

TEST(LookAhead, LongRacesAgreeWithTheReference) {
  // Capitals and small letters in turn: races of some 400 bytes that end on an
  // exact tie of the decimal sums.
  Bytes message;
  while (message.size() < 1999) message.push_back(message.size() % 2 == 0 ? 'A' : 'a');
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, message);
  for (int pos = 0; pos <= 1999; pos += 3) {
    for (Encodation e :
         {Encodation::Ascii, Encodation::C40, Encodation::Text, Encodation::Base256}) {
      ASSERT_EQ(dmfont::LookAhead(*state, e, pos), dmfont_test::ReferenceLookAhead(message, e, pos))
          << "position " << pos << " in force " << static_cast<int>(e);
    }
  }
}

}  // namespace

namespace {

TEST(LookAhead, IndexedRaceAgreesWithTheReferenceEverywhere) {
  // The look-ahead as the automatic encodation runs it, over messages made of
  // long runs of one kind of byte each.
  std::mt19937 rng(2026);
  for (int m = 0; m < 120; ++m) {
    const int length = 30 + static_cast<int>(rng() % (m % 10 == 0 ? 1970 : 400));
    const Bytes message = dmfont_test::GeneratedMessage(rng, length, 60);
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, message);
    dmfont::BeginIndexedLookAhead(*state);
    const int step = length > 500 ? 7 : 1;
    for (int pos = 0; pos <= length; pos += step) {
      for (Encodation e :
           {Encodation::Ascii, Encodation::C40, Encodation::Text, Encodation::Base256}) {
        ASSERT_EQ(dmfont::LookAheadIndexed(*state, e, pos),
                  dmfont_test::ReferenceLookAhead(message, e, pos))
            << "message " << m << " position " << pos << " in force " << static_cast<int>(e);
      }
    }
  }
  // A race that ends on the Base256 rule alone, at the last byte, and races
  // that the double-precision sums decide.
  const std::vector<std::pair<Bytes, Encodation>> cases = {
      {Cat({ToBytes("A"), Repeat(' ', 40), Repeat(233, 3)}), Encodation::Base256},
      {ToBytes(kTie1), Encodation::Text},
      {ToBytes(kTie2), Encodation::Text},
      {ToBytes(kTie3), Encodation::C40},
  };
  for (const auto& c : cases) {
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, c.first);
    dmfont::BeginIndexedLookAhead(*state);
    EXPECT_EQ(dmfont::LookAheadIndexed(*state, Encodation::Ascii, 0), c.second)
        << dmfont_test::MessageString(c.first);
  }
}

}  // namespace
