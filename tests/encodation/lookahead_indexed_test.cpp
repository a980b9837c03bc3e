// The indexed look-ahead must name the same encodation as the plain race for
// every position of every message, exact ties of the decimal sums included.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "encodation/lookahead.h"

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
  auto state = std::make_unique<EncoderState>();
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
    state->lookAhead.active = 1;
    state->lookAhead.built = 0;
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

TEST(LookAheadIndexed, OutsideAnAutomaticEncodationIsThePlainRace) {
  auto state = std::make_unique<EncoderState>();
  const std::string message(100, 'A');
  for (size_t i = 0; i < message.size(); ++i) state->message[i] = message[i];
  state->messageLength = 100;
  state->lookAhead.active = 0;
  EXPECT_EQ(LookAheadIndexed(*state, Encodation::Ascii, 0), Encodation::C40);
  EXPECT_EQ(state->lookAhead.built, 0);
}

}  // namespace
}  // namespace dmfont
