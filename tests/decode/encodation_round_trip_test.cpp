// SPDX-License-Identifier: MIT
// Every encodation (Auto, ASCII, C40, Text, Base256) read back by real decoders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "round_trip.h"

namespace dmfont::testing {
namespace {

constexpr int16_t kEncodations[] = {kAuto, kAscii, kC40, kText, kBase256};

bool IsFunctionByte(uint8_t b) { return b == 232 || b == 234 || b == 236 || b == 237; }

enum class Kind { kCapitals, kDigits, kSmall, kPunctuation, kHigh, kAnyByte };
constexpr Kind kKinds[] = {Kind::kCapitals,    Kind::kDigits, Kind::kSmall,
                           Kind::kPunctuation, Kind::kHigh,   Kind::kAnyByte};

char ByteOf(Rng& rng, Kind kind) {
  static const char kCapitals[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const char kSmall[] = "abcdefghijklmnopqrstuvwxyz";
  static const char kPunctuation[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  switch (kind) {
    case Kind::kCapitals:
      // C40 text: capitals with the odd space or digit.
      return rng.Below(10) == 0   ? ' '
             : rng.Below(10) == 0 ? '0' + rng.Below(10)
                                  : rng.Pick(kCapitals);
    case Kind::kDigits:
      return static_cast<char>('0' + rng.Below(10));
    case Kind::kSmall:
      return rng.Below(10) == 0 ? ' ' : rng.Pick(kSmall);
    case Kind::kPunctuation:
      return rng.Pick(kPunctuation);
    case Kind::kHigh:
      return static_cast<char>(rng.Between(128, 255));
    case Kind::kAnyByte:
      break;
  }
  return static_cast<char>(rng.Between(1, 255));
}

std::string RunOf(Rng& rng, Kind kind, size_t length) {
  std::string run;
  for (size_t i = 0; i < length; ++i) run += ByteOf(rng, kind);
  return run;
}

// A message of runs of random kinds, so that Auto meets every switch.
std::string MixedMessage(Rng& rng, size_t length) {
  std::string message;
  while (message.size() < length) {
    const Kind kind = kKinds[rng.Below(6)];
    message += RunOf(rng, kind, rng.Between(1, rng.Below(3) == 0 ? 40 : 12));
  }
  message.resize(length);
  return message;
}

// In ASCII encodation 232, 234, 236 and 237 are function bytes by design; the
// other encodations carry them as data.
void MakeAsciiData(std::string& message, int16_t encodation) {
  if (encodation != kAscii) return;
  for (char& c : message) {
    if (IsFunctionByte(static_cast<uint8_t>(c))) c = 'x';
  }
}

class EncodationRoundTrip : public ::testing::Test {
 protected:
  // A symbol that was built holds the width asked for, or a square symbol
  // when the request could not hold the data.
  void ExpectPlausibleWidth(int32_t width, int16_t size) {
    EXPECT_EQ(width, state_->symbol.cols);
    if (size >= 1 && size <= 30 && width == kIsoSizes[size - 1].cols &&
        state_->symbol.rows == kIsoSizes[size - 1].rows) {
      return;
    }
    EXPECT_EQ(state_->symbol.rows, width) << "a size that gives way must be square";
  }

  std::unique_ptr<EncoderState> state_ = MakeState();
  SymbolReader reader_;
};

TEST_F(EncodationRoundTrip, EmptyMessageInEveryEncodation) {
  for (int16_t encodation : kEncodations) {
    for (int16_t size : {0, 1, 25, 24}) {
      int32_t width = 0;
      EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, "", encodation, size, &width));
      EXPECT_EQ(width, size == 0 ? 10 : kIsoSizes[size - 1].cols);
    }
  }
}

// Runs of one kind of data in every encodation, with automatic and random
// requested sizes.
TEST_F(EncodationRoundTrip, RandomRunsOfEachKind) {
  Rng rng(7001u);
  for (int16_t encodation : kEncodations) {
    for (Kind kind : kKinds) {
      for (int i = 0; i < 16; ++i) {
        const size_t length = i < 10 ? rng.Between(1, 30) : rng.Between(31, 400);
        std::string message = RunOf(rng, kind, length);
        MakeAsciiData(message, encodation);
        const int16_t size = i % 2 == 0 ? 0 : static_cast<int16_t>(rng.Between(1, 30));
        int32_t width = 0;
        EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, message, encodation, size, &width));
        if (width != 0) ExpectPlausibleWidth(width, size);
      }
    }
  }
}

// Mixtures that make Auto switch between ASCII, Base256, C40 and Text.
TEST_F(EncodationRoundTrip, RandomMixtures) {
  Rng rng(7002u);
  for (int16_t encodation : kEncodations) {
    for (int i = 0; i < 60; ++i) {
      const size_t length = i < 40 ? rng.Between(1, 60) : rng.Between(60, 500);
      std::string message = MixedMessage(rng, length);
      MakeAsciiData(message, encodation);
      const int16_t size = i % 3 == 0 ? static_cast<int16_t>(rng.Between(1, 30)) : 0;
      int32_t width = 0;
      EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, message, encodation, size, &width));
      if (width != 0) ExpectPlausibleWidth(width, size);
    }
  }
}

// Long messages that need the 144 x 144 symbol (and sizes just below it).
TEST_F(EncodationRoundTrip, LargestSymbols) {
  struct Case {
    int16_t encodation;
    Kind kind;
    size_t length;
    int32_t width;  // 0: not checked
  };
  const Case cases[] = {
      {kC40, Kind::kCapitals, 1999, 144},    {kText, Kind::kSmall, 1999, 144},
      {kAuto, Kind::kCapitals, 1999, 144},   {kAuto, Kind::kSmall, 1999, 144},
      {kAuto, Kind::kDigits, 1999, 120},     {kAscii, Kind::kCapitals, 1558, 144},
      {kAuto, Kind::kHigh, 1555, 144},       {kBase256, Kind::kAnyByte, 1555, 144},
      {kC40, Kind::kPunctuation, 1150, 144}, {kText, Kind::kPunctuation, 1150, 144},
      {kAuto, Kind::kAnyByte, 1500, 144},    {kC40, Kind::kCapitals, 1900, 132},
      {kBase256, Kind::kHigh, 1300, 132},
  };
  Rng rng(7003u);
  for (const Case& c : cases) {
    std::string message = RunOf(rng, c.kind, c.length);
    MakeAsciiData(message, c.encodation);
    int32_t width = 0;
    EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, message, c.encodation, 0, &width));
    if (c.width != 0) {
      EXPECT_EQ(width, c.width) << CaseText(message, c.encodation, 0);
    }
  }
  for (int i = 0; i < 6; ++i) {
    const std::string message = MixedMessage(rng, rng.Between(1200, 1999));
    int32_t width = 0;
    const int32_t w = EncodeMessage(*state_, message.c_str(), kAuto, 0, 0);
    if (w == 0) continue;  // a mixture of this length may not fit; that is no fault
    EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, message, kAuto, 0, &width));
  }
}

// The undone randomisation of a Base256 codeword at 1-based `position`.
int Derandomise255(int codeword, int position) {
  return (codeword - ((149 * position) % 255 + 1) + 256) % 256;
}

// Base256 fields around the one/two-codeword length boundary and up to the
// largest field that fits (1555 bytes fill the 144 x 144 symbol exactly).
TEST_F(EncodationRoundTrip, Base256FieldLengths) {
  Rng rng(7004u);
  for (size_t length : {1u, 2u, 248u, 249u, 250u, 251u, 499u, 500u, 749u, 750u, 1000u, 1250u, 1499u,
                        1500u, 1554u, 1555u}) {
    const std::string message = RunOf(rng, Kind::kAnyByte, length);
    int32_t width = 0;
    EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, message, kBase256, 0, &width));
    const std::string data = DataCodewords(*state_);
    ASSERT_GE(data.size(), 3u);
    const int first = Derandomise255(static_cast<uint8_t>(data[1]), 2);
    const int second = Derandomise255(static_cast<uint8_t>(data[2]), 3);
    const size_t encodedLength = first < 250 ? first : (first - 249) * 250 + second;
    EXPECT_EQ(static_cast<uint8_t>(data[0]), 231);
    EXPECT_EQ(encodedLength, length);
  }
  const std::string tooLong = RunOf(rng, Kind::kAnyByte, 1556);
  EXPECT_EQ(EncodeMessage(*state_, tooLong.c_str(), kBase256, 0, 0), 0);
}

// Auto opens a Base256 field for binary data; a long one gets the
// two-codeword length and ends early where text follows.
TEST_F(EncodationRoundTrip, AutoBase256FieldsOfTwoHundredFiftyBytesAndMore) {
  Rng rng(7005u);
  for (size_t length : {250u, 300u, 700u, 1200u}) {
    for (const char* tail : {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "12345678901234", "hello world"}) {
      const std::string message = RunOf(rng, Kind::kHigh, length) + tail;
      int32_t width = 0;
      EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, message, kAuto, 0, &width));
      const std::string data = DataCodewords(*state_);
      ASSERT_GE(data.size(), 3u);
      EXPECT_EQ(static_cast<uint8_t>(data[0]), 231) << CaseText(message, kAuto, 0);
      EXPECT_GE(Derandomise255(static_cast<uint8_t>(data[1]), 2), 250)
          << "a field of " << length << " bytes needs the two-codeword length";
    }
  }
}

// Data of exactly 1559 codewords whose C40 or Text segment ends so that the
// unlatch omission applies: they fit 144 x 144 only through it, and one more
// byte no longer fits any symbol.
TEST_F(EncodationRoundTrip, FifteenFiftyNineCodewordsFitOnlyThroughTheUnlatchOmission) {
  Rng rng(7006u);
  auto letters = [&rng](char first, size_t count) {
    std::string run;
    for (size_t i = 0; i < count; ++i) run += static_cast<char>(first + rng.Below(26));
    return run;
  };
  struct Case {
    const char* name;
    std::string message;
    int16_t encodation;
    std::string oneMore;  // appended: the data then fit no symbol
  };
  // C40: 1167 small letters are 2334 values (778 triples, 1556 codewords);
  // with the latch, a last capital left to ASCII behind the unlatch makes
  // 1 + 1556 + 1 + 1 = 1559 codewords with one value left over. Text the same
  // with the cases swapped. Under Auto a digit pair in ASCII, then 778
  // one-value and 778 two-value letters (2334 values in C40 and in Text alike)
  // make 1 + 1 + 1556 + 1 = 1559 codewords ending with a complete triple.
  const Case cases[] = {
      {"C40, last value left over", letters('a', 1167) + "A", kC40, "B"},
      {"Text, last value left over", letters('A', 1167) + "a", kText, "b"},
      {"Auto, capitals then small letters", "12" + letters('A', 778) + letters('a', 778), kAuto,
       "A"},
      {"Auto, small letters then capitals", "12" + letters('a', 778) + letters('A', 778), kAuto,
       "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.message.size() + c.oneMore.size(), 1999u);
    int32_t width = 0;
    EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, c.message, c.encodation, 0, &width));
    EXPECT_EQ(width, 144);
    EXPECT_TRUE(state_->currentEncodation == Encodation::C40 ||
                state_->currentEncodation == Encodation::Text);
    if (c.encodation == kAuto) {
      // The premise of the count: one ASCII digit pair, then a single segment.
      const std::string data = DataCodewords(*state_);
      EXPECT_EQ(static_cast<uint8_t>(data[0]), 130 + 12);
      EXPECT_TRUE(static_cast<uint8_t>(data[1]) == 230 || static_cast<uint8_t>(data[1]) == 239);
    }
    // Requested 144 x 144: the omission is not tried on the requested row, so
    // the walk applies it.
    EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, c.message, c.encodation, 24, &width));
    EXPECT_EQ(width, 144);
    const std::string longer = c.message + c.oneMore;
    EXPECT_EQ(EncodeMessage(*state_, longer.c_str(), c.encodation, 0, 0), 0);
    // The no-fit call leaves the previous symbol readable.
    EXPECT_TRUE(ReadsBack(*state_, reader_, c.message, kZxing));
  }
}

}  // namespace
}  // namespace dmfont::testing
