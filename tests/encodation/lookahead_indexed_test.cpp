// SPDX-License-Identifier: MIT
// The indexed look-ahead must name the same encodation as the plain race for
// every position of every message, exact ties of the decimal sums included.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encodation/lookahead.h"
#include "encodation/lookahead_index.h"
#include "test_state.h"

namespace dmfont {
namespace {

struct Alphabet {
  const char* name;
  std::string bytes;
};

// Mixtures that keep the counts close for long stretches, so the races run far
// and often end on exact ties (three C40 values cost 1.98, fifty cost 33).
const Alphabet kAlphabets[] = {
    {"capitals, small letters, punctuation", "Aa!"},
    {"lone digits and spaces", "1 "},
    {"text with digits", "Aa 1!"},
    {"digits between letters", "A1a"},
    {"capitals", "ABC"},
    {"small letters", "abc"},
    {"digit runs and spaces", "1 1 11"},
    {"capitals and punctuation", "A!"},
    {"small letters, punctuation, digits", "a!1 "},
    {"high bytes among text", std::string("\xa0\xe9 1A", 5)},
    {"case pairs", "Aa"},
    {"digit pairs, spaces, small letters", "12 34 a"},
    {"spaces before high bytes", std::string(" \xe9 A", 4)},
    {"high bytes and digits", std::string("\xe9\xe9"
                                          "1",
                                          3)},
    {"lone digits between spaces, then digit runs", "1 1 12 2"},
    {"punctuation, digits and spaces", "!1 2"},
    {"small letters, punctuation and high bytes", std::string("a!\xa1", 3)},
};

TEST(LookAheadIndexed, NamesTheSameEncodationAsThePlainRaceEverywhere) {
  auto state = dmfont_test::MakeState();
  std::mt19937 rng(20261222);
  for (int trial = 0; trial < 600; ++trial) {
    const Alphabet& alphabet = kAlphabets[trial % (sizeof(kAlphabets) / sizeof(kAlphabets[0]))];
    const int length = 1 + static_cast<int>(rng() % (trial % 4 == 0 ? kMaxMessageLength : 300));
    const int maxRun = trial % 5 == 0 ? 40 : 3;
    std::string message;
    while (static_cast<int>(message.size()) < length) {
      const char c = alphabet.bytes[rng() % alphabet.bytes.size()];
      const int run = 1 + static_cast<int>(rng() % maxRun);
      for (int i = 0; i < run && static_cast<int>(message.size()) < length; ++i) message += c;
    }
    for (int i = 0; i < length; ++i) state->message[i] = static_cast<uint8_t>(message[i]);
    state->messageLength = length;
    dmfont::BeginIndexedLookAhead(*state);
    const int step = length > 500 ? 5 : 1;
    for (int pos = 0; pos <= length; pos += step) {
      for (int current = 1; current <= 4; ++current) {
        const Encodation plain = LookAhead(*state, static_cast<Encodation>(current), pos);
        const Encodation indexed = LookAheadIndexed(*state, static_cast<Encodation>(current), pos);
        ASSERT_EQ(plain, indexed) << alphabet.name << ", length " << length << ", position " << pos
                                  << ", in force " << current;
      }
    }
  }
}

// The indexed race keeps what earlier races found (where the last long one
// ended, a box of starts that share its answer), so the order of the questions
// matters to it but must never change an answer: in the automatic encodation's
// order (rising positions, Base256 fields asking after each byte) and at random.
TEST(LookAheadIndexed, AnswersDoNotDependOnTheOrderOfTheQuestions) {
  auto state = dmfont_test::MakeState();
  std::mt19937 rng(7);
  std::string worst;  // long races from almost every position, all ending in the tail
  while (worst.size() < 1435) worst += "1 1 1 12 ";
  worst.resize(1435);
  worst.append(kMaxMessageLength - worst.size(), '2');
  const std::string alphabets[] = {"1 1 1 12 ",
                                   "a1a1 ",
                                   std::string("1\xe9"
                                               "11",
                                               4),
                                   std::string("\xe9\xe9\xe9"
                                               "12345678",
                                               11),
                                   "ABCabc123 !",
                                   "1a"};
  for (int trial = 0; trial < 240; ++trial) {
    std::string message = worst;
    if (trial > 0) {
      const std::string& alphabet = alphabets[trial % 6];
      const int length = 1 + static_cast<int>(rng() % (trial % 2 == 0 ? kMaxMessageLength : 400));
      const int maxRun = trial % 3 == 0 ? 120 : 3;
      message.clear();
      while (static_cast<int>(message.size()) < length) {
        const char c = alphabet[rng() % alphabet.size()];
        const int run = 1 + static_cast<int>(rng() % maxRun);
        for (int i = 0; i < run && static_cast<int>(message.size()) < length; ++i) message += c;
      }
    }
    const int length = static_cast<int>(message.size());
    for (int i = 0; i < length; ++i) state->message[i] = static_cast<uint8_t>(message[i]);
    state->messageLength = length;
    dmfont::BeginIndexedLookAhead(*state);
    auto check = [&](Encodation current, int pos) {
      const Encodation indexed = LookAheadIndexed(*state, current, pos);
      EXPECT_EQ(LookAhead(*state, current, pos), indexed)
          << "trial " << trial << ", length " << length << ", position " << pos << ", in force "
          << static_cast<int>(current);
      return indexed;
    };
    if (trial % 2 == 0) {
      // Rising positions, in ASCII or inside Base256 fields, as the automatic
      // encodation asks; a non-ASCII answer is sometimes ignored to ask on.
      Encodation mode = Encodation::Ascii;
      for (int n = 0; n < length;) {
        if (mode == Encodation::Base256) {
          while (n < length && check(Encodation::Base256, n + 1) == Encodation::Base256) ++n;
          if (n < length) ++n;
          mode = check(Encodation::Base256, n);
          if (mode != Encodation::Ascii && mode != Encodation::Base256) mode = Encodation::Ascii;
          continue;
        }
        mode = check(Encodation::Ascii, n);
        if (mode != Encodation::Base256) mode = Encodation::Ascii;
        ++n;
      }
    } else {
      // Random questions, each followed by a few at the next positions with the
      // same encodation in force, where what the first one kept applies.
      for (int k = 0; k < 200; ++k) {
        const auto current = static_cast<Encodation>(1 + rng() % 4);
        const int pos = static_cast<int>(rng() % (length + 1));
        for (int next = pos; next <= pos + 3 && next <= length; ++next) check(current, next);
      }
    }
    if (HasFailure()) return;
  }
}

// The index starts where the race that builds it starts. A question before
// that origin (the automatic encodation never asks one, a caller may) builds it
// again from there; the window and the box of the old origin must not answer
// it. Long races from almost every position, asked from the back to the front
// and then forwards again, with ASCII or Base256 in force (the encodations the
// automatic encodation asks in).
TEST(LookAheadIndexed, QuestionsBeforeTheIndexStartAreAnsweredAsThePlainRace) {
  auto state = dmfont_test::MakeState();
  std::string message;
  while (message.size() < 1400) message += "1 1 1 12 ";
  message.append(kMaxMessageLength - message.size(), '2');
  for (size_t i = 0; i < message.size(); ++i) state->message[i] = static_cast<uint8_t>(message[i]);
  state->messageLength = static_cast<int32_t>(message.size());
  for (const Encodation inForce : {Encodation::Ascii, Encodation::Base256}) {
    const int current = static_cast<int>(inForce);
    dmfont::BeginIndexedLookAhead(*state);
    std::vector<int32_t> order;
    for (int32_t pos = 1300; pos >= 0; pos -= 97) order.push_back(pos);
    for (int32_t pos = 3; pos <= 1300; pos += 61) order.push_back(pos);
    for (const int32_t pos : order) {
      for (int32_t next = pos; next < pos + 3; ++next) {
        ASSERT_EQ(LookAhead(*state, inForce, next), LookAheadIndexed(*state, inForce, next))
            << "position " << next << ", in force " << current;
      }
    }
    // Built by the first question, then again from near the front.
    EXPECT_EQ(state->lookAhead.built, 1) << "in force " << current;
    EXPECT_LT(state->lookAhead.origin, 100) << "in force " << current;
    dmfont::EndIndexedLookAhead(*state);
  }
}

// Inside a Base256 field the first test reads only the ASCII cost of the next
// five bytes: Base256 from 5.00 on. Bytes costing exactly 5.00 (letters), just
// below (a digit among them) and above (a byte above 127 making up for digits),
// asked after every byte as a field asks.
TEST(LookAheadIndexed, Base256FieldsAtTheFirstTestsBoundary) {
  auto state = dmfont_test::MakeState();
  const std::string patterns[] = {"A",
                                  "AAAA1",
                                  "\xe9"
                                  "11",
                                  "\xe9"
                                  "111",
                                  "a!A.",
                                  "1A1A1\xe9"};
  for (const std::string& pattern : patterns) {
    std::string message;
    while (message.size() < 120) message += pattern;
    for (size_t i = 0; i < message.size(); ++i)
      state->message[i] = static_cast<uint8_t>(message[i]);
    state->messageLength = static_cast<int32_t>(message.size());
    dmfont::BeginIndexedLookAhead(*state);
    for (int32_t pos = 0; pos <= state->messageLength; ++pos) {
      ASSERT_EQ(LookAhead(*state, Encodation::Base256, pos),
                LookAheadIndexed(*state, Encodation::Base256, pos))
          << "pattern " << pattern << ", position " << pos;
    }
  }
}

// The lane differences of the vector code (SSE2, or the scalar loop in the
// scalar build) against those the index's tables are made of.
TEST(LookAheadIndexed, LaneDifferencesMatchTheTables) {
  const int32_t cases[][4] = {{0, 0, 0, 0},
                              {1, 10, 100, 1000},
                              {531734, 0, 66, 399800},
                              {-7, 12345, -1, 2},
                              {200, 133, 66, 100}};
  for (const auto& k : cases) {
    const float values[4] = {static_cast<float>(k[0]), static_cast<float>(k[1]),
                             static_cast<float>(k[2]), static_cast<float>(k[3])};
    float vector[kLookAheadLanes], table[kLookAheadLanes];
    Lanes::PairDifferences(values).Store(vector);
    lookahead::ConstantLanes(k, table);
    for (int32_t j = 0; j < kLookAheadLanes; ++j) EXPECT_EQ(vector[j], table[j]) << "lane " << j;
  }
}

// The library's whole static state is one EncoderState, most of it the index.
TEST(LookAheadIndexed, TheEncoderStateFitsItsBudget) {
  RecordProperty("sizeof_EncoderState", static_cast<int>(sizeof(EncoderState)));
  RecordProperty("sizeof_LookAheadIndex", static_cast<int>(sizeof(LookAheadIndex)));
  std::printf("sizeof(EncoderState) %zu, sizeof(LookAheadIndex) %zu\n", sizeof(EncoderState),
              sizeof(LookAheadIndex));
  EXPECT_LE(sizeof(EncoderState), size_t{256} * 1024);
}

TEST(LookAheadIndexed, OutsideAnAutomaticEncodationIsThePlainRace) {
  auto state = dmfont_test::MakeState();
  const std::string message(100, 'A');
  for (size_t i = 0; i < message.size(); ++i) state->message[i] = message[i];
  state->messageLength = 100;
  state->lookAhead.active = 0;
  EXPECT_EQ(LookAheadIndexed(*state, Encodation::Ascii, 0), Encodation::C40);
  EXPECT_EQ(state->lookAhead.built, 0);
}

}  // namespace
}  // namespace dmfont
