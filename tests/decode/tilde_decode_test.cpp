// SPDX-License-Identifier: MIT
// Tilde escapes as a real reader understands them: zxing-cpp's content and
// metadata (symbology identifier, structured append, reader programming, ECI).
#include <gtest/gtest.h>

#include <string>

#include "round_trip.h"

namespace dmfont::testing {
namespace {

constexpr int16_t kTildeOn = -1;

class TildeDecode : public ::testing::Test {
 protected:
  // Encodes with escapes on and reads the symbol with zxing-cpp.
  ZxingRead Read(const std::string& message, int16_t encodation, int16_t size = 0,
                 int16_t tilde = kTildeOn) {
    width_ = EncodeMessage(*state_, message.c_str(), encodation, size, tilde);
    EXPECT_NE(width_, 0) << CaseText(message, encodation, size);
    std::string problem;
    EXPECT_TRUE(reader_.Prepare(*state_, &problem)) << problem;
    ZxingRead z = reader_.Zxing();
    EXPECT_TRUE(z.valid) << z.error << " for " << CaseText(message, encodation, size);
    return z;
  }

  std::string Data() const { return DataCodewords(*state_); }
  uint8_t FirstCodeword() const { return static_cast<uint8_t>(state_->codewords[0]); }

  std::unique_ptr<EncoderState> state_ = MakeState();
  SymbolReader reader_;
  int32_t width_ = 0;
};

// "~1" rewritten before encodation is FNC1 wherever it stands and forces ASCII
// whatever encodation was asked: first in the symbol it marks GS1 data
// (symbology identifier ]d2), behind a single letter or digit pair an AIM
// application indicator (]d3), elsewhere the group separator 29. An in-stream
// "~1" (within the last four bytes) is the data character 29 away from the
// first codewords.
TEST_F(TildeDecode, Fnc1ReadsAsGs1AndAsGroupSeparator) {
  struct Case {
    std::string message;
    std::string bytes;
    std::string symbology;
    std::string contentType;
  };
  const Case cases[] = {
      {"~101034531200000111", "01034531200000111", "]d2", "GS1"},
      {"~10103453120000011110ABC~117210101",
       "0103453120000011110ABC\x1D"
       "17210101",
       "]d2", "GS1"},
      {"A~1BCDEFGH", "ABCDEFGH", "]d3", ""},
      {"12~1BCDEFGH", "12BCDEFGH", "]d3", ""},
      {"ABC~1DEFGH",
       "ABC\x1D"
       "DEFGH",
       "]d1", ""},
  };
  for (const Case& c : cases) {
    for (int16_t encodation : {kAuto, kAscii, kC40, kText, kBase256}) {
      SCOPED_TRACE(CaseText(c.message, encodation, 0));
      const ZxingRead z = Read(c.message, encodation);
      EXPECT_EQ(Printable(z.bytes), Printable(c.bytes));
      EXPECT_EQ(z.symbologyIdentifier, c.symbology);
      if (!c.contentType.empty()) {
        EXPECT_EQ(z.contentType, c.contentType);
      }
      const std::string data = Data();
      EXPECT_EQ(data.find(static_cast<char>(230)), std::string::npos) << "C40 latch in ASCII data";
      EXPECT_EQ(data.find(static_cast<char>(239)), std::string::npos) << "Text latch in ASCII data";
      EXPECT_EQ(data.find(static_cast<char>(231)), std::string::npos) << "Base256 latch";
    }
  }
  // Left in the stream: "ABC~1" has too few bytes behind its tilde for the
  // first pass; ASCII encodation reads it at codeword 3 as the character 29.
  const ZxingRead z = Read("ABC~1", kAscii);
  EXPECT_EQ(Printable(z.bytes), Printable("ABC\x1D"));
  EXPECT_EQ(z.symbologyIdentifier, "]d1");
}

// "~5" and "~6" at the start: the 05 and 06 macro codewords, which a reader
// expands into the ISO/IEC 15434 header "[)>" RS "05" GS (or "06") and the
// trailer RS EOT around the data. Elsewhere the escape vanishes, but still
// forces ASCII. libdmtx expands the macros the same way.
TEST_F(TildeDecode, MacrosReadWithHeaderAndTrailer) {
  struct Case {
    std::string message;
    std::string bytes;
    uint8_t first;
  };
  const std::string h05 =
      "[)>\x1E"
      "05\x1D";
  const std::string h06 =
      "[)>\x1E"
      "06\x1D";
  const std::string trailer = "\x1E\x04";
  const Case cases[] = {
      {"~5ABCDEF", h05 + "ABCDEF" + trailer, 236},
      {"~6ABCDEF", h06 + "ABCDEF" + trailer, 237},
      {"~5~5xyz", h05 + "xyz" + trailer, 236},
      {"~6~d065BCD", h06 + "ABCD" + trailer, 237},
      {"~5" + std::string(300, 'Q'), h05 + std::string(300, 'Q') + trailer, 236},
      {"AB~5CDEFG", "ABCDEFG", 66},
      {"AB~6CDEFG", "ABCDEFG", 66},
  };
  for (const Case& c : cases) {
    for (int16_t encodation : {kAuto, kAscii, kC40, kText, kBase256}) {
      SCOPED_TRACE(CaseText(c.message, encodation, 0));
      const ZxingRead z = Read(c.message, encodation);
      EXPECT_EQ(Printable(z.bytes), Printable(c.bytes));
      EXPECT_EQ(FirstCodeword(), c.first);
      if (c.first != 66) {
        EXPECT_EQ(z.contentType, "ISO15434");
      }
      const DmtxRead d = reader_.Dmtx();
      EXPECT_TRUE(d.valid);
      EXPECT_EQ(Printable(d.bytes), Printable(c.bytes));
    }
  }
}

// "~2" and three bytes: the structured-append header of ISO/IEC 16022. The
// symbol sequence indicator holds position - 1 in its upper four bits and
// 17 - count in its lower four; the two file identification bytes follow.
// zxing-cpp reports the 0-based position, the count (0 for the indicator's
// lower value 0, which no count gives) and the file id as 256 x id1 + id2.
// In-stream escapes are read when ASCII encodation gets the whole message.
// libdmtx returns the header bytes as data and is not asked.
TEST_F(TildeDecode, StructuredAppendReadsAsOneSymbolOfASequence) {
  for (int count = 2; count <= 16; ++count) {
    for (int position = 1; position <= count; ++position) {
      const uint8_t indicator = static_cast<uint8_t>(((position - 1) << 4) | (17 - count));
      // File ids 1..254, without the tilde (the first pass would read "~d").
      uint8_t id1 = static_cast<uint8_t>(1 + (position * 37 + count) % 254);
      uint8_t id2 = static_cast<uint8_t>(254 - (count * 11) % 200);
      if (id1 == '~') ++id1;
      if (id2 == '~') ++id2;
      const std::string data = "PART" + std::to_string(position) + "OF" + std::to_string(count);
      const std::string message = std::string("~2") + static_cast<char>(indicator) +
                                  static_cast<char>(id1) + static_cast<char>(id2) + data;
      SCOPED_TRACE(CaseText(message, kAscii, 0));
      const ZxingRead z = Read(message, kAscii);
      EXPECT_EQ(z.bytes, data);
      EXPECT_EQ(z.sequenceIndex, position - 1);
      EXPECT_EQ(z.sequenceSize, count);
      EXPECT_EQ(z.sequenceId, std::to_string(id1 * 256 + id2));
      EXPECT_EQ(Printable(Data().substr(0, 4)),
                Printable(std::string(1, static_cast<char>(233)) + message.substr(2, 3)));
    }
  }
  // Header then GS1 data: FNC1 right behind the header marks GS1.
  const ZxingRead gs1 = Read("~2\x21\x05\x07~10100012345678905", kAscii);
  EXPECT_EQ(gs1.bytes, "0100012345678905");
  EXPECT_EQ(gs1.symbologyIdentifier, "]d2");
  EXPECT_EQ(gs1.sequenceIndex, 2);
  EXPECT_EQ(gs1.sequenceSize, 16);
  // An indicator whose lower bits are 0 names no count.
  const ZxingRead unknown = Read("~2\xF0\x01\x01XYZ", kAscii);
  EXPECT_EQ(unknown.bytes, "XYZ");
  EXPECT_EQ(unknown.sequenceIndex, 15);
  EXPECT_EQ(unknown.sequenceSize, 0);
  EXPECT_EQ(unknown.sequenceId, "257");
}

// "~3" first in an ASCII-encoded message is reader programming; anywhere else
// it falls back to the digit 3.
TEST_F(TildeDecode, ReaderProgramming) {
  ZxingRead z = Read("~3HELLO", kAscii);
  EXPECT_TRUE(z.readerInit);
  EXPECT_EQ(z.bytes, "HELLO");
  EXPECT_EQ(FirstCodeword(), 234);
  EXPECT_EQ(reader_.Dmtx().bytes, "HELLO");

  z = Read("~3" + std::string(500, '7'), kAscii);
  EXPECT_TRUE(z.readerInit);
  EXPECT_EQ(z.bytes, std::string(500, '7'));

  z = Read("AB~3CD", kAscii);
  EXPECT_FALSE(z.readerInit);
  EXPECT_EQ(z.bytes, "AB3CD");
}

// "~7" and six digits first in an ASCII-encoded message: the ECI designator.
// zxing-cpp reports it in bytesECI() as "\NNNNNN", keeps it out of bytes(), and
// for a character-set ECI converts the content in text(). libdmtx returns the
// ECI codewords as data and is not asked.
TEST_F(TildeDecode, EciDesignators) {
  const std::string utf8 = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC 12 \xE6\x97\xA5\xE6\x9C\xAC";
  ZxingRead z = Read("~7000026" + utf8, kAscii);
  EXPECT_TRUE(z.hasEci);
  EXPECT_EQ(Printable(z.text), Printable(utf8));
  EXPECT_EQ(Printable(z.bytes), Printable(utf8));
  EXPECT_EQ(Printable(z.bytesEci), Printable("]d4\\000026" + utf8));

  // ISO-8859-1 (ECI 3): the byte 233 is e acute, which text() gives in UTF-8.
  z = Read("~7000003caf\xE9", kAscii);
  EXPECT_TRUE(z.hasEci);
  EXPECT_EQ(Printable(z.text), Printable("caf\xC3\xA9"));

  // The one-, two- and three-codeword forms of the ECI number.
  for (const char* number :
       {"000000", "000020", "000126", "000127", "000899", "016382", "016383", "123456", "999999"}) {
    SCOPED_TRACE(number);
    z = Read(std::string("~7") + number + "ABC", kAscii);
    EXPECT_TRUE(z.hasEci);
    EXPECT_EQ(z.bytes, "ABC");
    EXPECT_EQ(Printable(z.bytesEci), Printable(std::string("]d4\\") + number + "ABC"));
  }
}

// "~dNNN" and the control-character escapes stand for bytes. The decimal
// bytes are rewritten before encodation and so work in every encodation; the
// other escapes are read when ASCII encodation gets the whole message.
TEST_F(TildeDecode, DecimalBytesAndControlCharacters) {
  struct Case {
    std::string message;
    int16_t encodation;
    std::string bytes;
  };
  std::string allControls;
  std::string allControlBytes;
  for (char x = '@'; x <= 'Z'; ++x) {
    allControls += std::string("~") + x;
    allControlBytes += static_cast<char>(x - '@');
  }
  const Case cases[] = {
      {"A~d065~d200~@~A~Z~~", kAscii, std::string("AA\xC8") + '\0' + "\x01\x1A~"},
      {allControls + "END", kAscii, allControlBytes + "END"},
      {"~d000~d001~d127~d128~d255XYZ", kAscii, std::string(1, '\0') + "\x01\x7F\x80\xFFXYZ"},
      {"~d256~dxyzAB", kAscii,
       "\xFF\xFF"
       "AB"},
      {"~d065~d066~d067DEFGHI", kC40, "ABCDEFGHI"},
      {"~d097~d098~d099defghi", kText, "abcdefghi"},
      {"~d000~d200~d255~d232abc", kBase256,
       std::string(1, '\0') + "\xC8\xFF\xE8"
                              "abc"},
      {"~d000~d200~d255~d232abc", kC40,
       std::string(1, '\0') + "\xC8\xFF\xE8"
                              "abc"},
      {"~d000~d200~d255~d232abc", kAuto,
       std::string(1, '\0') + "\xC8\xFF\xE8"
                              "abc"},
      {"~d232AB", kAscii, "AB"},      // rewritten 232 is FNC1 (first: GS1)
      {"AB~d232", kAscii, "AB\xE8"},  // in-stream decimal byte: data
      {"~4~a~D", kAscii, "4a\x04"},   // fallback: the letter is data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CaseText(c.message, c.encodation, 0));
    const ZxingRead z = Read(c.message, c.encodation);
    EXPECT_EQ(Printable(z.bytes), Printable(c.bytes));
    if (ReadersFor(*state_) & kDmtx) {
      const DmtxRead d = reader_.Dmtx();
      EXPECT_TRUE(d.valid);
      if (c.message != "~d232AB") {  // libdmtx drops a leading FNC1 without a trace
        EXPECT_EQ(Printable(d.bytes), Printable(c.bytes));
      }
    }
  }
}

// With escapes on, a message without "~1", "~5" or "~6" keeps the requested
// encodation; in Auto the in-stream escapes are data, since ASCII encodation
// then gets one byte at a time and a tilde alone is the character 126.
TEST_F(TildeDecode, MessagesWithoutFunctionEscapesKeepTheirEncodation) {
  struct Case {
    std::string message;
    int16_t encodation;
    int first;  // -1: left to the look-ahead
    std::string bytes;
  };
  const Case cases[] = {
      {"~d065BCDEFGHIJKL", kC40, 230, "ABCDEFGHIJKL"},
      {"~d097bcdefghijkl", kText, 239, "abcdefghijkl"},
      {"~d200~d201xyz", kBase256, 231, "\xC8\xC9xyz"},
      {"ABCDEFGHIJKL~3", kC40, 230, "ABCDEFGHIJKL~3"},
      {"~3HELLO", kAuto, -1, "~3HELLO"},
      {"~2ABC~@", kAuto, -1, "~2ABC~@"},
      {"~~~~~~", kAuto, 127, "~~~~~~"},
      {"~~~~~~", kAscii, 127, "~~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CaseText(c.message, c.encodation, 0));
    const ZxingRead z = Read(c.message, c.encodation);
    EXPECT_EQ(Printable(z.bytes), Printable(c.bytes));
    if (c.first >= 0) {
      EXPECT_EQ(FirstCodeword(), c.first);
    }
    EXPECT_FALSE(z.readerInit);
  }
}

// A message with a function escape is ASCII whatever encodation was asked, and
// the C40/Text unlatch omission never applies to it, even right behind a call
// that ended in C40 or Text with the shape the omission looks for. The "~2"
// header copies raw bytes, so it can end the data with a 254 where the
// omission would look: then 6 codewords are one more than 12 x 12 holds, and
// the symbol must be 14 x 14 with all six intact. zxing-cpp refuses a
// structured-append header that is not the first codeword (ISO/IEC 16022 puts
// it first), so the codewords are checked instead of a reading.
TEST_F(TildeDecode, FunctionEscapesForceAsciiAndNoUnlatchOmission) {
  struct Previous {
    const char* message;
    int16_t encodation;
  };
  // Each leaves c40Leftover 0 or 1 with its segment in force.
  const Previous previous[] = {{"ABC", kC40}, {"ABCD", kC40}, {"abc", kText}, {"abcd", kText}};
  struct Case {
    std::string message;
    std::string data;  // the six data codewords
  };
  const Case cases[] = {
      {"~1A~2!\x05\xFE", std::string("\xE8\x42\xE9\x21\x05\xFE")},
      {"~1A~2!\xFE\x05", std::string("\xE8\x42\xE9\x21\xFE\x05")},
  };
  for (const Previous& p : previous) {
    for (const Case& c : cases) {
      for (int16_t encodation : {kC40, kText, kAuto}) {
        SCOPED_TRACE(std::string("after \"") + p.message +
                     "\": " + CaseText(c.message, encodation, 0));
        ASSERT_NE(EncodeMessage(*state_, p.message, p.encodation, 0, 0), 0);
        ASSERT_EQ(EncodeMessage(*state_, c.message.c_str(), encodation, 0, kTildeOn), 14);
        EXPECT_EQ(Printable(Data().substr(0, 6)), Printable(c.data));
        EXPECT_EQ(static_cast<uint8_t>(Data()[6]), 129) << "first pad";
      }
    }
  }
  // The same messages read back when the header stands first.
  const ZxingRead z = Read("~2!\x05\xFE~1ABC", kC40);
  EXPECT_EQ(Printable(Data().substr(0, 7)), Printable("\xE9\x21\x05\xFE\xE8\x42\x43"));
  EXPECT_EQ(z.bytes, "ABC");
  EXPECT_EQ(z.symbologyIdentifier, "]d2");
  EXPECT_EQ(z.sequenceIndex, 2);
  EXPECT_EQ(z.sequenceId, std::to_string(5 * 256 + 254));
}

// Only the 16-bit value -1 turns escapes on.
TEST_F(TildeDecode, OnlyMinusOneTurnsEscapesOn) {
  const std::string message = "~d065~1BCDEF";
  for (int16_t flag : {-1, 0, 1, 2, 255, -2, 32767, -32768}) {
    SCOPED_TRACE("tilde flag " + std::to_string(flag));
    const ZxingRead z = Read(message, kAscii, 0, flag);
    if (flag == -1) {
      EXPECT_EQ(z.bytes, "ABCDEF");
      EXPECT_EQ(z.symbologyIdentifier, "]d3");
    } else {
      EXPECT_EQ(z.bytes, message);
      EXPECT_EQ(z.symbologyIdentifier, "]d1");
    }
  }
}

}  // namespace
}  // namespace dmfont::testing
