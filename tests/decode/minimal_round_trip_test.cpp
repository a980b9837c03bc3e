// SPDX-License-Identifier: MIT
// X12, EDIFACT and the minimal encodation read back by zxing-cpp and libdmtx: every way the
// data can end at an exact capacity, random messages of many alphabets (the minimal symbol
// never larger than any other encodation's), tilde functions and GS1, and the shapes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "encode_with.h"
#include "round_trip.h"
#include "symbol/size_table.h"

namespace dmfont::testing {
namespace {

class MinimalRoundTrip : public ::testing::Test {
 protected:
  std::unique_ptr<EncoderState> state_ = MakeState();
  SymbolReader reader_{RenderOptions{3, 2}};
  SymbolReader largerReader_{RenderOptions{5, 4}};

  // Encodes and reads back with the readers that can judge the symbol.
  ::testing::AssertionResult RoundTrip(const std::string& message, Encodation encodation,
                                       int32_t sizeRow = -1, int32_t shape = kShapeSquare,
                                       unsigned readers = kBothReaders) {
    if (EncodeWith(*state_, message, encodation, sizeRow, shape) == 0) {
      return ::testing::AssertionFailure()
             << Describe(message, encodation, sizeRow) << ": no symbol";
    }
    readers &= ReadersFor(*state_);
    ::testing::AssertionResult read = ReadsBack(*state_, reader_, message, readers & kZxing);
    if (read && (readers & kDmtx)) {
      // libdmtx now and then finds no symbol in an image that it reads at another scale;
      // what it reads must be the message all the same.
      read = ReadsBack(*state_, reader_, message, kDmtx);
      if (!read && !reader_.Dmtx().valid) read = ReadsBack(*state_, largerReader_, message, kDmtx);
    }
    if (!read) read << " for " << Describe(message, encodation, sizeRow);
    return read;
  }

  static std::string Describe(const std::string& message, Encodation encodation, int32_t row) {
    return "message \"" + Printable(message) + "\" (" + std::to_string(message.size()) +
           " bytes), encodation " + std::to_string(static_cast<int>(encodation)) + ", size row " +
           std::to_string(row);
  }

  // The data capacity of the symbol that `encodation` builds (automatic size), 0 for none.
  int32_t CapacityWith(const std::string& message, Encodation encodation, int32_t shape,
                       bool tilde = false) {
    if (EncodeWith(*state_, message, encodation, -1, shape, tilde) == 0) return 0;
    return state_->symbol.dataCodewords;
  }
};

// The rows whose capacity is at most 49 codewords: every end of data is reached in them.
std::vector<int32_t> SmallRows() {
  std::vector<int32_t> rows;
  for (int32_t j = 0; j < kSymbolSizeCount; ++j) {
    if (SymbolSizeTable[j].dataCodewords <= 49) rows.push_back(j);
  }
  return rows;
}

std::string Cycle(const std::string& alphabet, size_t length, size_t offset) {
  std::string out;
  for (size_t i = 0; i < length; ++i) out += alphabet[(i + offset) % alphabet.size()];
  return out;
}

// X12 messages of 0..40 bytes in every small size: triples ending with 0, 1 or 2 values (two
// digits being one ASCII codeword) and 0..3 codewords left behind the last triple.
TEST_F(MinimalRoundTrip, X12EndsAtEveryCapacity) {
  const std::string alphabets[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789", "A1 *\r>Z9B",
                                   "XY12"};
  std::set<std::pair<int, int>> reached;  // (bytes behind the last triple, codewords left)
  for (const std::string& alphabet : alphabets) {
    for (size_t length = 0; length <= 40; ++length) {
      const std::string message = Cycle(alphabet, length, length);
      for (const int32_t row : SmallRows()) {
        if (EncodeWith(*state_, message, Encodation::X12, row) == 0) continue;
        ASSERT_TRUE(RoundTrip(message, Encodation::X12, row));
        const int32_t capacity = SymbolSizeTable[row].dataCodewords;
        if (length < 3 || state_->symbol.dataCodewords != capacity) continue;
        const int32_t left = capacity - (1 + 2 * static_cast<int32_t>(length / 3));
        if (left >= 0 && left <= 3) reached.insert({static_cast<int>(length % 3), left});
      }
    }
  }
  for (const std::pair<int, int>& ending :
       {std::pair{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}) {
    EXPECT_TRUE(reached.count(ending))
        << "X12 " << ending.first << " bytes, " << ending.second << " left";
  }
}

// EDIFACT messages of 0..40 bytes in every small size: groups ending with 0..3 values and
// 0..3 codewords left behind the last full group.
TEST_F(MinimalRoundTrip, EdifactEndsAtEveryCapacity) {
  std::string all;
  for (int c = 32; c <= 94; ++c) all += static_cast<char>(c);
  const std::string alphabets[] = {all, "0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "A1.@^ Z9"};
  std::set<std::pair<int, int>> reached;
  for (const std::string& alphabet : alphabets) {
    for (size_t length = 0; length <= 40; ++length) {
      const std::string message = Cycle(alphabet, length, 3 * length);
      for (const int32_t row : SmallRows()) {
        if (EncodeWith(*state_, message, Encodation::Edifact, row) == 0) continue;
        ASSERT_TRUE(RoundTrip(message, Encodation::Edifact, row));
        const int32_t capacity = SymbolSizeTable[row].dataCodewords;
        if (length < 4 || state_->symbol.dataCodewords != capacity) continue;
        const int32_t left = capacity - (1 + 3 * static_cast<int32_t>(length / 4));
        if (left >= 0 && left <= 3) reached.insert({static_cast<int>(length % 4), left});
      }
    }
  }
  for (int pending = 0; pending < 4; ++pending) {
    for (int left = 0; left <= 3; ++left) {
      if (left < pending && left < 3) continue;  // those bytes cannot fit behind the group
      EXPECT_TRUE(reached.count({pending, left})) << pending << " bytes, " << left << " left";
    }
  }
}

// Bytes outside the X12 and EDIFACT sets go in ASCII between segments.
TEST_F(MinimalRoundTrip, ForcedX12AndEdifactCarryEveryByte) {
  Rng rng(8101u);
  for (int i = 0; i < 150; ++i) {
    std::string message;
    const uint32_t length = rng.Between(0, 60);
    for (uint32_t k = 0; k < length; ++k) {
      const uint32_t kind = rng.Below(10);
      message += kind < 6   ? "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r"[rng.Below(40)]
                 : kind < 8 ? static_cast<char>(rng.Between(32, 94))
                            : static_cast<char>(rng.Between(0, 255));
    }
    EXPECT_TRUE(RoundTrip(message, Encodation::X12));
    EXPECT_TRUE(RoundTrip(message, Encodation::Edifact));
  }
}

// The endings of the minimal encodation at exact capacities: texts that C40, Text, X12 and
// EDIFACT carry best, in every small size that holds them.
TEST_F(MinimalRoundTrip, MinimalEndsAtEveryCapacity) {
  const std::string alphabets[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                   "abcdefghijklmnopqrstuvwxyz",
                                   "A*B>C\rD E",
                                   "A.B/C-D:E",
                                   "AB12CD34 ",
                                   "ab12 cd"};
  for (const std::string& alphabet : alphabets) {
    for (size_t length = 0; length <= 44; ++length) {
      const std::string message = Cycle(alphabet, length, length);
      for (const int32_t row : SmallRows()) {
        if (EncodeWith(*state_, message, Encodation::Minimal, row) == 0) continue;
        ASSERT_TRUE(RoundTrip(message, Encodation::Minimal, row));
      }
    }
  }
}

// Base256 fields: the two-codeword length from 250 bytes on, and a field that runs to the end
// of the symbol (length 0) where the data fill it exactly.
TEST_F(MinimalRoundTrip, MinimalBase256Fields) {
  Rng rng(8102u);
  for (size_t length : {1u, 5u, 100u, 248u, 249u, 250u, 251u, 300u, 500u, 1000u, 1300u, 1554u,
                        1555u, 1556u, 1557u}) {
    std::string message;
    for (size_t k = 0; k < length; ++k) message += static_cast<char>(rng.Between(128, 255));
    const int32_t width = EncodeWith(*state_, message, Encodation::Minimal);
    if (length > 1556) {
      EXPECT_EQ(width, 0);
      continue;
    }
    ASSERT_TRUE(RoundTrip(message, Encodation::Minimal)) << length;
    if (length == 1556) {
      // 231, the length 0 (randomised at position 2: 0 + 43 + 1) and 1556 bytes fill 1558.
      EXPECT_EQ(state_->codewords[0], 231);
      EXPECT_EQ(state_->codewords[1], 44);
    }
  }
}

// Random messages of many alphabets: they read back, and no other encodation gives a smaller
// symbol (whole-message ASCII is left out where it reads function bytes as functions).
TEST_F(MinimalRoundTrip, RandomMessagesNeverLargerThanAnyEncodation) {
  std::string edifact, printable, binary;
  for (int c = 32; c <= 94; ++c) edifact += static_cast<char>(c);
  for (int c = 32; c <= 126; ++c) printable += static_cast<char>(c);
  for (int c = 0; c <= 255; ++c) binary += static_cast<char>(c);
  const std::string alphabets[] = {edifact,
                                   "\r*> 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                   printable,
                                   "abcdefghijklmnopqrstuvwxyz0123456789/-._?=&:",
                                   "0123456789",
                                   binary,
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 abc\xe9\xe8",
                                   "Hello World 2025"};
  const Encodation others[] = {Encodation::Auto,   Encodation::Ascii,   Encodation::C40,
                               Encodation::Text,   Encodation::Base256, Encodation::X12,
                               Encodation::Edifact};
  Rng rng(8103u);
  for (const std::string& alphabet : alphabets) {
    for (int i = 0; i < 60; ++i) {
      const uint32_t length = rng.Below(4) == 0 ? rng.Between(100, 700) : rng.Between(0, 60);
      std::string message;
      for (uint32_t k = 0; k < length; ++k) message += alphabet[rng.Below(alphabet.size())];
      bool functionBytes = false;
      for (size_t k = 0; k + 1 < message.size(); ++k) {
        const uint8_t b = static_cast<uint8_t>(message[k]);
        functionBytes |= b == 232 || b == 234 || b == 236 || b == 237;
      }
      const int32_t shape = i % 3;
      // No rectangle holds as much as the larger squares.
      if (shape != kShapeSquare &&
          EncodeWith(*state_, message, Encodation::Minimal, -1, shape) == 0)
        continue;
      ASSERT_TRUE(RoundTrip(message, Encodation::Minimal, -1, shape));
      const int32_t minimal = state_->symbol.dataCodewords;
      for (const Encodation other : others) {
        if (other == Encodation::Ascii && functionBytes) continue;
        const int32_t capacity = CapacityWith(message, other, kShapeSquare);
        if (shape == kShapeSquare && capacity != 0) {
          EXPECT_LE(minimal, capacity) << Describe(message, other, -1);
        }
      }
    }
  }
}

// A requested size holds the data when it can; otherwise the smallest size of the shape does.
TEST_F(MinimalRoundTrip, RequestedSizesAndShapes) {
  const std::string message = "HELLO WORLD";  // C40: latch, three triples, the pad triple
  for (int32_t row = 0; row < kSymbolSizeCount; ++row) {
    ASSERT_TRUE(RoundTrip(message, Encodation::Minimal, row));
    const SymbolSpec& requested = SymbolSizeTable[row];
    if (requested.dataCodewords >= 9) {
      EXPECT_EQ(state_->symbol.rows, requested.rows);
      EXPECT_EQ(state_->symbol.cols, requested.cols);
    } else {
      EXPECT_EQ(state_->symbol.rows, 16);  // the smallest square that holds it
    }
  }
  ASSERT_NE(EncodeWith(*state_, message, Encodation::Minimal, -1, kShapeRectangle), 0);
  EXPECT_NE(state_->symbol.rows, state_->symbol.cols);
  EXPECT_TRUE(RoundTrip(message, Encodation::Minimal, -1, kShapeRectangle));
  ASSERT_NE(EncodeWith(*state_, message, Encodation::Minimal, -1, kShapeAny), 0);
  EXPECT_LE(state_->symbol.rows * state_->symbol.cols, 16 * 16);
}

// With tilde escapes on, the minimal symbol means what the ASCII symbol of the same message
// means (content, symbology identifier, reader programming, structured append, ECI), and is
// never larger. FNC1 first stays the first codeword, so readers report ]d2.
TEST_F(MinimalRoundTrip, TildeFunctionsAndGs1MeanWhatAsciiMeans) {
  const std::string messages[] = {
      "~10109501101530003~1010ABC123",
      "~10109501101530003172501011034567890~121ABCDEFGHIJKLMNOPQRSTUVWXYZ",
      "~110ABCDEFGHIJKLMNOP~121QRSTUVWXYZABCD",
      "~1010950110153000310abcdefghijklmnop~121qrstuvwxyz",
      "~5ABCDEFGHIJKLMNOP",
      "~6HELLO WORLD HELLO WORLD",
      "~3ABCDEFGHIJKLMNOP",
      "~7000026ABCDEFGHIJKLMNOP",
      "~2\x01\x02\x03"
      "ABCDEFGHIJKLMNOPQ",
      "A~1BCDEFGHIJKLMNOPQ",
      "12~1ABCDEFGHIJKLMNOP",
      "~09~1ABCDEFGHIJKLMNOP",  // the digits apart: FNC1 third, a group separator
      "~~ABC~@DEF~Zxyz~d065~d233",
      "ABCDEFGHIJKLMNOP~1",
  };
  for (const std::string& message : messages) {
    SCOPED_TRACE(Printable(message));
    ASSERT_NE(EncodeWith(*state_, message, Encodation::Ascii, -1, kShapeSquare, true), 0);
    const int32_t asciiCapacity = state_->symbol.dataCodewords;
    const bool gs1 = state_->codewords[0] == 232;
    ASSERT_TRUE(reader_.Prepare(*state_));
    const ZxingRead ascii = reader_.Zxing();
    ASSERT_TRUE(ascii.valid);
    const DmtxRead asciiDmtx = reader_.Dmtx();

    ASSERT_NE(EncodeWith(*state_, message, Encodation::Minimal, -1, kShapeSquare, true), 0);
    EXPECT_LE(state_->symbol.dataCodewords, asciiCapacity);
    EXPECT_EQ(state_->codewords[0] == 232, gs1);
    ASSERT_TRUE(reader_.Prepare(*state_));
    const ZxingRead minimal = reader_.Zxing();
    ASSERT_TRUE(minimal.valid) << minimal.error;
    EXPECT_EQ(minimal.bytes, ascii.bytes);
    EXPECT_EQ(minimal.bytesEci, ascii.bytesEci);
    EXPECT_EQ(minimal.symbologyIdentifier, ascii.symbologyIdentifier);
    EXPECT_EQ(minimal.readerInit, ascii.readerInit);
    EXPECT_EQ(minimal.sequenceIndex, ascii.sequenceIndex);
    EXPECT_EQ(minimal.sequenceSize, ascii.sequenceSize);
    EXPECT_EQ(minimal.sequenceId, ascii.sequenceId);
    // libdmtx reads FNC1 in C40 and Text as another character; judge it without FNC1.
    if (message.find("~1") == std::string::npos && (ReadersFor(*state_) & kDmtx)) {
      const DmtxRead dmtx = reader_.Dmtx();
      EXPECT_TRUE(dmtx.valid);
      EXPECT_EQ(dmtx.bytes, asciiDmtx.bytes);
    }
  }
}

}  // namespace
}  // namespace dmfont::testing
