// SPDX-License-Identifier: MIT
// ASCII encodation read back by zxing-cpp and libdmtx, in every symbol size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "round_trip.h"

namespace dmfont::testing {
namespace {

bool IsFunctionByte(uint8_t b) { return b == 232 || b == 234 || b == 236 || b == 237; }

// ISO/IEC 16022 ASCII codeword count of a message without function bytes:
// a digit pair is one codeword, a byte above 127 two (upper shift), any other one.
int32_t AsciiCodewords(const std::string& message) {
  int32_t count = 0;
  for (size_t i = 0; i < message.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(message[i]);
    const bool pair = i + 1 < message.size() && b >= '0' && b <= '9' && message[i + 1] >= '0' &&
                      message[i + 1] <= '9';
    if (pair) {
      ++i;
      ++count;
    } else {
      count += b > 127 ? 2 : 1;
    }
  }
  return count;
}

enum class Kind { kDigits, kText, kHigh, kMixed };

// One random token of the kind: a digit pair or lone digit, a byte 1..127
// other than a digit, or a byte 128..255 other than a function byte.
std::string Token(Rng& rng, Kind kind) {
  int which = 0;
  switch (kind) {
    case Kind::kDigits:
      which = 0;
      break;
    case Kind::kText:
      which = 1;
      break;
    case Kind::kHigh:
      which = 2;
      break;
    case Kind::kMixed:
      which = static_cast<int>(rng.Below(3));
      break;
  }
  if (which == 0) {
    std::string digits(1, static_cast<char>('0' + rng.Below(10)));
    if (rng.Below(4) != 0) digits += static_cast<char>('0' + rng.Below(10));
    return digits;
  }
  uint8_t b;
  if (which == 1) {
    do {
      // Mostly printable text, sometimes a control character.
      b = static_cast<uint8_t>(rng.Below(8) == 0 ? rng.Between(1, 31) : rng.Between(32, 127));
    } while (b >= '0' && b <= '9');
  } else {
    do {
      b = static_cast<uint8_t>(rng.Between(128, 255));
    } while (IsFunctionByte(b));
  }
  return std::string(1, static_cast<char>(b));
}

// A random message of exactly `codewords` ASCII codewords.
std::string MessageOfCodewords(Rng& rng, Kind kind, int32_t codewords) {
  std::string message;
  int32_t count = 0;
  while (count < codewords) {
    std::string candidate = message + Token(rng, count + 1 == codewords ? Kind::kText : kind);
    const int32_t n = AsciiCodewords(candidate);
    if (n <= codewords) {
      message = std::move(candidate);
      count = n;
    }
  }
  return message;
}

std::string RandomMessage(Rng& rng, Kind kind, size_t length) {
  std::string message;
  while (message.size() < length) message += Token(rng, kind);
  message.resize(length);
  return message;
}

class AsciiRoundTrip : public ::testing::Test {
 protected:
  std::unique_ptr<EncoderState> state_ = MakeState();
  SymbolReader reader_;
};

// Every size requested explicitly, with a message that fills it exactly and one
// that is one codeword too long for it. A request that cannot hold the data
// gives way to the smallest square symbol that does, never a rectangular one.
TEST_F(AsciiRoundTrip, EverySizeFilledExactlyAndOneCodewordOver) {
  for (int16_t size = 1; size <= 30; ++size) {
    const IsoSize& iso = kIsoSizes[size - 1];
    SCOPED_TRACE("size " + std::to_string(size) + " (" + std::to_string(iso.rows) + " x " +
                 std::to_string(iso.cols) + ")");
    Rng rng(1000u + static_cast<uint32_t>(size));
    const std::string full = MessageOfCodewords(rng, Kind::kMixed, iso.dataCodewords);
    ASSERT_LE(full.size(), 1999u);
    int32_t width = 0;
    EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, full, kAscii, size, &width));
    EXPECT_EQ(width, iso.cols);
    EXPECT_EQ(state_->symbol.rows, iso.rows);

    const std::string over = full + "x";
    const int32_t expectedWidth = SquareWidthFor(iso.dataCodewords + 1);
    if (expectedWidth == 0) {
      // 1559 codewords: more than the 144 x 144 symbol holds.
      EXPECT_EQ(EncodeMessage(*state_, over.c_str(), kAscii, size, 0), 0);
      continue;
    }
    EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, over, kAscii, size, &width));
    EXPECT_EQ(width, expectedWidth);
    EXPECT_EQ(state_->symbol.rows, expectedWidth);
  }
}

// Every size again, this time with its own exact fill made of one kind of data
// (digit pairs, plain text or extended bytes), so that each symbol's whole
// capacity carries that codeword family.
TEST_F(AsciiRoundTrip, EverySizeFilledWithEachKindOfData) {
  for (Kind kind : {Kind::kDigits, Kind::kText, Kind::kHigh}) {
    for (int16_t size = 1; size <= 30; ++size) {
      const IsoSize& iso = kIsoSizes[size - 1];
      Rng rng(2000u + 100u * static_cast<uint32_t>(kind) + static_cast<uint32_t>(size));
      std::string message = MessageOfCodewords(rng, kind, iso.dataCodewords);
      if (message.size() > 1999) continue;  // digit pairs of the largest sizes
      int32_t width = 0;
      EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, message, kAscii, size, &width));
      EXPECT_EQ(width, iso.cols) << CaseText(message, kAscii, size);
    }
  }
}

// Seeded random messages of every kind and length, automatic and requested
// sizes (requested ones that are too small included).
TEST_F(AsciiRoundTrip, RandomMessages) {
  Rng rng(424242u);
  const Kind kinds[] = {Kind::kDigits, Kind::kText, Kind::kHigh, Kind::kMixed};
  for (int i = 0; i < 400; ++i) {
    const Kind kind = kinds[i % 4];
    size_t length;
    switch (rng.Below(4)) {
      case 0:
        length = rng.Below(12);
        break;
      case 1:
        length = rng.Between(12, 80);
        break;
      case 2:
        length = rng.Between(80, 500);
        break;
      default:
        length = rng.Between(500, 1999);
        break;
    }
    const std::string message = RandomMessage(rng, kind, length);
    const int16_t size = rng.Below(3) == 0 ? 0 : static_cast<int16_t>(rng.Between(1, 30));
    const int32_t codewords = AsciiCodewords(message);
    const int32_t expected = ExpectedWidth(codewords, size);
    if (expected == 0) {
      EXPECT_EQ(EncodeMessage(*state_, message.c_str(), kAscii, size, 0), 0)
          << CaseText(message, kAscii, size);
      continue;
    }
    int32_t width = 0;
    EXPECT_TRUE(EncodesAndReadsBack(*state_, reader_, message, kAscii, size, &width));
    EXPECT_EQ(width, expected) << CaseText(message, kAscii, size);
  }
}

// The in-band function bytes of ASCII encodation, as a reader sees them.
// 232 is FNC1 anywhere but as the last byte; 234, 236 and 237 are reader
// programming and the macros only as the first codeword, data elsewhere.
TEST_F(AsciiRoundTrip, FunctionBytesReadAsFunctionsOnlyWhereTheyAre) {
  struct Case {
    std::string message;
    std::string bytes;  // what zxing-cpp returns
    std::string symbology;
    bool readerInit;
  };
  const std::string gs = "\x1D";
  const Case cases[] = {
      {"\xE8"
       "01034531200000111",
       "01034531200000111", "]d2", false},
      {"AB\xE8"
       "CD",
       "AB" + gs + "CD", "]d1", false},
      {"ABCD\xE8", "ABCD\xE8", "]d1", false},
      {"\xEA"
       "ABC",
       "ABC", "]d1", true},
      {"AB\xEA"
       "CD",
       "AB\xEA"
       "CD",
       "]d1", false},
      {"AB\xEC"
       "CD",
       "AB\xEC"
       "CD",
       "]d1", false},
      {"AB\xED"
       "CD",
       "AB\xED"
       "CD",
       "]d1", false},
      {"ABCD\xEC", "ABCD\xEC", "]d1", false},
      {"\xEC"
       "ABC",
       "[)>\x1E"
       "05\x1D"
       "ABC\x1E\x04",
       "", false},
      {"\xED"
       "ABC",
       "[)>\x1E"
       "06\x1D"
       "ABC\x1E\x04",
       "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CaseText(c.message, kAscii, 0));
    ASSERT_NE(EncodeMessage(*state_, c.message.c_str(), kAscii, 0, 0), 0);
    ASSERT_TRUE(reader_.Prepare(*state_));
    const ZxingRead z = reader_.Zxing();
    ASSERT_TRUE(z.valid) << z.error;
    EXPECT_EQ(Printable(z.bytes), Printable(c.bytes));
    if (!c.symbology.empty()) {
      EXPECT_EQ(z.symbologyIdentifier, c.symbology);
    }
    EXPECT_EQ(z.readerInit, c.readerInit);
  }
}

}  // namespace
}  // namespace dmfont::testing
