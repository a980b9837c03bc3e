// SPDX-License-Identifier: MIT
// The re-entrant encoder read back by zxing-cpp and libdmtx: a byte 0 as data in every
// encodation, UTF-8 text behind its ECI header, and GS1 data in the minimal encodation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "decode.h"
#include "dmfont_encoder.h"
#include "interface/encoder_handle.h"
#include "round_trip.h"

namespace {

using dmfont::testing::kBothReaders;
using dmfont::testing::kZxing;
using dmfont::testing::ReadersFor;
using dmfont::testing::ReadsBack;
using dmfont::testing::SymbolReader;

struct Fixture {
  std::unique_ptr<DMEncoderState> state{new DMEncoderState};
  Fixture() { DMEncoderInit(state.get(), sizeof(DMEncoderState)); }
  int32_t Encode(const std::string& data, int32_t encodation, int32_t flags = 0) {
    DMEncoderOptions options;
    DMEncoderDefaultOptions(&options);
    options.encodation = encodation;
    options.flags = flags;
    return DMEncoderEncode(state.get(), data.data(), data.size(), &options);
  }
  const dmfont::EncoderState& encoder() const {
    return reinterpret_cast<const dmfont::EncoderHandle*>(state.get())->encoder;
  }
};

TEST(EncoderRoundTrip, ByteZeroIsDataInEveryEncodation) {
  Fixture f;
  SymbolReader reader;
  const std::string messages[] = {std::string("\0", 1),
                                  std::string("A\0B", 3),
                                  std::string("12\0"
                                              "34",
                                              5),
                                  std::string("HELLO\0WORLD\0\0", 13),
                                  std::string("\0\0\0\0\0\0\0\0\0\0", 10),
                                  std::string("text \0 with \xff and \0 more", 24)};
  for (const std::string& message : messages) {
    for (int32_t encodation = 0; encodation < DM_ENCODATION_COUNT; ++encodation) {
      SCOPED_TRACE(dmfont::testing::Printable(message) + ", encodation " +
                   std::to_string(encodation));
      ASSERT_EQ(f.Encode(message, encodation), DM_OK);
      EXPECT_TRUE(ReadsBack(f.encoder(), reader, message, ReadersFor(f.encoder())));
    }
  }
}

TEST(EncoderRoundTrip, Utf8TextBehindEci26) {
  Fixture f;
  SymbolReader reader;
  const std::string texts[] = {
      "",
      "gr\xc3\xbc\xc3\x9f"
      "e",                                                 // grüße
      "\xe2\x82\xac 12,50",                                // € 12,50
      "\xe8\x80\x80\xea\xb0\x80\xec\x80\x80\xed\x80\x80",  // lead bytes 232, 234, 236, 237
      "~1~5~6~d065~~ tildes stay text",
      "\xf0\x9f\x98\x80 and \xe6\x97\xa5\xe6\x9c\xac",  // an emoji and 日本
      std::string("zero \0 inside", 13),
      std::string(300, '7') + "\xc3\xa9",
  };
  for (const std::string& text : texts) {
    for (const int32_t encodation : {DM_ENCODATION_AUTO, DM_ENCODATION_MINIMAL}) {
      SCOPED_TRACE(dmfont::testing::Printable(text) + ", encodation " + std::to_string(encodation));
      ASSERT_EQ(f.Encode(text, encodation, DM_FLAG_UTF8), DM_OK)
          << DMEncoderErrorMessage(f.state.get());
      std::string problem;
      ASSERT_TRUE(reader.Prepare(f.encoder(), &problem)) << problem;
      const dmfont::testing::ZxingRead z = reader.Zxing();
      ASSERT_TRUE(z.valid) << z.error;
      EXPECT_EQ(z.bytes, text);
      EXPECT_EQ(z.text, text);
      // zxing-cpp reports an ECI only when data follow it.
      if (!text.empty()) {
        EXPECT_TRUE(z.hasEci);
        EXPECT_EQ(z.bytesEci, "]d4\\000026" + text);  // ]d4: ECI protocol
      }
      // The codewords behind the header are the text's, so libdmtx reads the bytes too.
      if (ReadersFor(f.encoder()) == kBothReaders) {
        const dmfont::testing::DmtxRead d = reader.Dmtx();
        ASSERT_TRUE(d.valid);
        EXPECT_EQ(d.bytes.substr(d.bytes.size() - text.size()), text);
      }
    }
  }
}

// GS1 element strings in the minimal encodation: FNC1 first (]d2), and the same content as
// the ASCII symbol, in a symbol no larger.
TEST(EncoderRoundTrip, Gs1InTheMinimalEncodationReadsAsInAscii) {
  Fixture f;
  SymbolReader reader;
  const std::string inputs[] = {
      "(01)09501101530003(10)ABC123",
      "(01)09501101530003(17)250101(10)ABCDEFGHIJKLMNOPQRST(21)12345678901234567890",
      "(01)09501101530003(21)abcdefghijklmnopqrst(3103)000189",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    ASSERT_EQ(f.Encode(input, DM_ENCODATION_ASCII, DM_FLAG_GS1), DM_OK)
        << DMEncoderErrorMessage(f.state.get());
    const int32_t asciiCapacity = f.encoder().symbol.dataCodewords;
    ASSERT_TRUE(reader.Prepare(f.encoder()));
    const dmfont::testing::ZxingRead ascii = reader.Zxing();
    ASSERT_TRUE(ascii.valid) << ascii.error;
    ASSERT_EQ(f.Encode(input, DM_ENCODATION_MINIMAL, DM_FLAG_GS1), DM_OK)
        << DMEncoderErrorMessage(f.state.get());
    EXPECT_LE(f.encoder().symbol.dataCodewords, asciiCapacity);
    ASSERT_TRUE(reader.Prepare(f.encoder()));
    const dmfont::testing::ZxingRead minimal = reader.Zxing();
    ASSERT_TRUE(minimal.valid) << minimal.error;
    EXPECT_EQ(minimal.bytes, ascii.bytes);
    EXPECT_EQ(minimal.symbologyIdentifier, ascii.symbologyIdentifier);
  }
}

}  // namespace
