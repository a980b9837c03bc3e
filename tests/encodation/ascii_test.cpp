// SPDX-License-Identifier: MIT
// ASCII encodation (ISO/IEC 16022): data characters, digit pairs, upper shift,
// in-band function bytes and the in-stream tilde escapes.
#include "encodation/ascii.h"

#include <gtest/gtest.h>

#include <string>

#include "test_state.h"

namespace {

using dmfont_test::Bytes;
using dmfont_test::Cat;
using dmfont_test::Codewords;
using dmfont_test::ToBytes;

// One row of the whole-message tables. `tilde` is handed to LoadMessage and turns the escapes on,
// and `expected` is the full buffer content, since these runs start with no codewords.
struct AsciiCase {
  const char* label;
  Bytes message;
  bool tilde;
  Codewords expected;
};

// Encodes the whole message as one run from readPos 0 into an empty buffer.
Codewords EncodeWhole(const Bytes& message, bool tilde, int32_t* returned = nullptr) {
  // Each call needs a new state because the result depends on how many codewords are already
  // written: "~3" gives 234 at the start of the buffer but falls back to the digit 3 behind other
  // codewords.
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, message, tilde);
  int32_t n = dmfont::EncodeAscii(*state, static_cast<int32_t>(message.size()));
  if (returned != nullptr) *returned = n;
  EXPECT_EQ(state->readPos, 0) << "EncodeAscii leaves readPos to its caller";
  return dmfont_test::CodewordsOf(*state);
}

// With escapes off, a byte below 128 becomes its value plus 1, two digits become 130 plus their
// number, and a higher byte becomes 235 followed by the value minus 127. So "12" gives 142, and
// 255 gives 235, 128. Byte 232 is a function code at the start or inside, but as the last byte of
// the run it is data: 232 - 127 = 105, hence 235, 105.
TEST(EncodeAscii, WholeMessageRuns) {
  const std::vector<AsciiCase> cases = {
      {"digit pairs", ToBytes("123456"), false, {142, 164, 186}},
      {"lone trailing digit", ToBytes("A1"), false, {66, 50}},
      {"letters", ToBytes("Ab"), false, {66, 99}},
      {"upper shift", {127, 128, 255, 1}, false, {128, 235, 1, 235, 128, 2}},
      {"byte 0", {0, 'A'}, false, {1, 66}},
      {"digit pair 00 and 99", ToBytes("0099"), false, {130, 229}},
      {"digits split by a letter", ToBytes("1A23"), false, {50, 66, 153}},
      {"FNC1 byte first", {232, 'A'}, false, {232, 66}},
      {"FNC1 byte inside", {'A', 232, 'B'}, false, {66, 232, 67}},
      {"FNC1 byte last", {'A', 232}, false, {66, 235, 105}},
      // 234, 236 and 237 are functions only as the symbol's first codeword.
      {"reader programming byte first", {234, 'A', 'B'}, false, {234, 66, 67}},
      {"reader programming byte inside",
       {'A', 'B', 234, 'C', 'D'},
       false,
       {66, 67, 235, 107, 68, 69}},
      {"05 macro byte first", {236, 'A'}, false, {236, 66}},
      {"05 macro byte inside", {'A', 236, 'B'}, false, {66, 235, 109, 67}},
      {"06 macro byte first", {237, 'A'}, false, {237, 66}},
      {"06 macro byte inside", {'A', 237, 'B'}, false, {66, 235, 110, 67}},
      {"macro byte last", {'A', 237}, false, {66, 235, 110}},
      {"tilde escapes off", ToBytes("~1"), false, {127, 50}},
      {"tilde escapes off, ~~", ToBytes("~~"), false, {127, 127}},
      {"tilde escapes off, ~d065", ToBytes("~d065"), false, {127, 101, 136, 54}},
  };
  for (const AsciiCase& c : cases) {
    SCOPED_TRACE(c.label);
    // No codeword count can equal -1, so the check on `returned` passes only if the encoder's
    // result was really stored.
    int32_t returned = -1;
    EXPECT_EQ(EncodeWhole(c.message, c.tilde, &returned), c.expected);
    EXPECT_EQ(returned, static_cast<int32_t>(c.expected.size()));
  }
}

// An escape that cannot apply drops its tilde and encodes the next byte alone as data, so "~45" is
// 53, 54 and not the pair 175. "~@" to "~Z" give the letter minus 64, then plus 1: "~D" is 4,
// codeword 5. Positions in the labels count codewords, not message bytes; "~1" is 232 at 0, 1, 4
// and 5, and otherwise the separator 29, codeword 30.
TEST(EncodeAscii, InStreamTildeEscapes) {
  // "~2" copies the three bytes behind it unchanged, without the usual plus 1. "~d" takes three
  // characters, and a value outside 0 to 255, negative ones included, ends up as 255: "~dxyz"
  // parses to 8004 and gives 235, 128.
  const std::vector<AsciiCase> cases = {
      {"~~", ToBytes("~~"), true, {127}},
      {"~4 falls back", ToBytes("~4"), true, {53}},
      {"~a falls back", ToBytes("~a"), true, {98}},
      {"~D control character", ToBytes("~D"), true, {5}},
      {"~@ control character", ToBytes("~@"), true, {1}},
      {"~Z control character", ToBytes("~Z"), true, {27}},
      {"~[ falls back", ToBytes("~["), true, {92}},
      {"~? falls back", ToBytes("~?"), true, {64}},
      {"~1 then a digit", ToBytes("~12"), true, {232, 51}},
      {"fallback digit is not paired", ToBytes("~45"), true, {53, 54}},
      {"fallback digit stands alone", ToBytes("A~412"), true, {66, 53, 142}},
      {"~1 at positions 0 and 2", ToBytes("~1A~1"), true, {232, 66, 30}},
      {"~1 at position 4", ToBytes("ABCD~1E"), true, {66, 67, 68, 69, 232, 70}},
      {"~1 at position 5", ToBytes("ABCDE~1"), true, {66, 67, 68, 69, 70, 232}},
      {"~1 at position 6", ToBytes("ABCDEF~1"), true, {66, 67, 68, 69, 70, 71, 30}},
      {"~1 at position 1", ToBytes("A~1"), true, {66, 232}},
      {"~1 at position 3", ToBytes("ABC~1"), true, {66, 67, 68, 30}},
      {"~1 behind structured append", ToBytes("~2abc~1"), true, {233, 97, 98, 99, 232}},
      {"~3 first", ToBytes("~3AB"), true, {234, 66, 67}},
      {"~3 later falls back", ToBytes("A~3"), true, {66, 52}},
      {"~5 first", ToBytes("~5AB"), true, {236, 66, 67}},
      {"~5 later falls back", ToBytes("A~5"), true, {66, 54}},
      {"~6 first", ToBytes("~6AB"), true, {237, 66, 67}},
      {"~6 later falls back", ToBytes("A~6"), true, {66, 55}},
      {"~7 first", ToBytes("~7000003ABC"), true, {241, 4, 66, 67, 68}},
      {"~7 later falls back", ToBytes("A~7000003"), true, {66, 56, 130, 130, 133}},
      {"~7 with too few characters", ToBytes("~71"), true, {56, 50}},
      {"~7 with five characters", ToBytes("~700000"), true, {56, 130, 130, 49}},
      {"~2 raw bytes",
       Cat({ToBytes("~2"), {241, 5, 7}, ToBytes("x")}),
       true,
       {233, 241, 5, 7, 121}},
      {"~2 inside", ToBytes("9~2ABCx"), true, {58, 233, 65, 66, 67, 121}},
      {"~2 with bytes to the end", ToBytes("A~2xyz"), true, {66, 233, 120, 121, 122}},
      {"~2 with too few bytes", ToBytes("~2AB"), true, {51, 66, 67}},
      {"~d", ToBytes("~d065"), true, {66}},
      {"~d above 127", ToBytes("~d200"), true, {235, 73}},
      {"~d232 is data", ToBytes("~d232A"), true, {235, 105, 66}},
      {"~d above 255", ToBytes("~d300"), true, {235, 128}},
      {"~d not digits", ToBytes("~dxyz"), true, {235, 128}},
      {"~d negative", Cat({ToBytes("~d"), {200}, ToBytes("00")}), true, {235, 128}},
      {"~d too short", ToBytes("AB~d12"), true, {66, 67, 101, 142}},
      {"~D is a control character", ToBytes("~D123A"), true, {5, 142, 52, 66}},
      {"tilde before a function byte", {'~', 232, 'A'}, true, {235, 105, 66}},
      {"tilde before a high byte", {'~', 200}, true, {235, 73}},
  };
  for (const AsciiCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(EncodeWhole(c.message, c.tilde), c.expected);
  }
}

// The values sit on both sides of each change in length: 126 is the last number in one codeword,
// 16382 the last in two. For 123456, 123456 - 16383 = 107073. Dividing by 64516 gives 1, so 193;
// dividing by 254 gives 421, and 421 mod 254 = 167, so 168; the remainder 139 gives 140.
TEST(EncodeAscii, EciNumbers) {
  const std::vector<std::pair<std::string, Codewords>> cases = {
      {"~7000000", {241, 1}},
      {"~7000003", {241, 4}},
      {"~7000126", {241, 127}},
      {"~7000127", {241, 128, 1}},
      {"~7000380", {241, 128, 254}},
      {"~7000381", {241, 129, 1}},
      {"~7016382", {241, 191, 254}},
      {"~7016383", {241, 192, 1, 1}},
      {"~7123456", {241, 193, 168, 140}},
      {"~7999999", {241, 207, 63, 129}},
      // Not digits, but a value within 0 to 999999: honoured as ECI 100000.
      {"~709999:", {241, 193, 76, 52}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(EncodeWhole(ToBytes(c.first), true), c.second);
  }
}

// The range test has to look at the parsed value, not at the characters: ":00000" is 10 * 100000 =
// 1000000 and "-00000" is -3 * 100000, so both are refused although five of their six characters
// are digits.
TEST(EncodeAscii, EciNumberOutOfRangeFallsBack) {
  // Six characters that give a value outside 0 to 999999: the tilde is dropped
  // and the 7 is data; every codeword stays a byte.
  const std::vector<AsciiCase> cases = {
      {"value 1000000", ToBytes("~7:00000"), true, {56, 59, 130, 130, 49}},
      {"small letters", ToBytes("~7abcdef"), true, {56, 98, 99, 100, 101, 102, 103}},
      {"negative", ToBytes("~7-00000"), true, {56, 46, 130, 130, 49}},
      {"high bytes",
       Cat({ToBytes("~7"), Bytes(6, 255)}),
       true,
       {56, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128}},
  };
  for (const AsciiCase& c : cases) {
    SCOPED_TRACE(c.label);
    Codewords got = EncodeWhole(c.message, c.tilde);
    EXPECT_EQ(got, c.expected);
    // "abcdef" parses to 5456784. Split into three codewords like a valid number, it would start
    // with 192 + 84 = 276, which no longer fits a byte.
    for (int cw : got) EXPECT_LE(cw, 255);
  }
}

TEST(EncodeAscii, TildeAsLastByteOfItsRunIsData) {
  // Whole message ending in a tilde: the tilde is the data character 126.
  EXPECT_EQ(EncodeWhole(ToBytes("A~"), true), (Codewords{66, 127}));
  EXPECT_EQ(EncodeWhole(ToBytes("~"), true), (Codewords{127}));

  // A one-byte run holding a tilde does not read the byte behind it.
  auto state = dmfont_test::MakeState();
  // The run covers only the tilde at index 1. If the encoder looked past the run's end, "~A" would
  // turn into control character 1 and give codeword 2 instead of 127.
  dmfont_test::LoadMessage(*state, ToBytes("x~Ay"), true);
  state->readPos = 1;
  EXPECT_EQ(dmfont::EncodeAscii(*state, 1), 1);
  EXPECT_EQ(dmfont_test::CodewordsOf(*state), (Codewords{127}));
  EXPECT_EQ(state->readPos, 1);
}

// The end of the run counts, not the end of the message: 232 with an 'A' behind it is still data
// when the run holds just that byte, and the 2 of "123" is not paired with the 3 outside its run.
// A count of zero or less writes nothing and returns 0.
TEST(EncodeAscii, RunsOfOneOrTwoBytes) {
  struct RunCase {
    const char* label;
    Bytes message;
    int32_t readPos;
    int32_t count;
    Codewords expected;
  };
  const std::vector<RunCase> cases = {
      {"FNC1 byte alone", {232, 'A'}, 0, 1, {235, 105}},
      {"lone digit", ToBytes("78"), 0, 1, {56}},
      {"digit pair", ToBytes("x12y"), 1, 2, {142}},
      {"digit that the run ends before its partner", ToBytes("123"), 1, 1, {51}},
      {"high byte", {'a', 250}, 1, 1, {235, 123}},
      {"count 0", ToBytes("ABC"), 0, 0, {}},
      {"negative count", ToBytes("ABC"), 0, -3, {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, c.message, true);
    state->readPos = c.readPos;
    EXPECT_EQ(dmfont::EncodeAscii(*state, c.count), static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(dmfont_test::CodewordsOf(*state), c.expected);
    // The read position must stay put for every count, so a caller has to advance it by the bytes
    // it asked for.
    EXPECT_EQ(state->readPos, c.readPos);
  }
}

TEST(EncodeAscii, AppendsBehindExistingCodewords) {
  auto state = dmfont_test::MakeState();
  dmfont_test::LoadMessage(*state, ToBytes("~3A~1"), true);
  state->codewords[0] = 10;
  // The count marks where appending starts, so it must be set along with the codeword itself. The
  // result of the call covers just the 3 codewords added, while the buffer then holds 4.
  state->codewordCount = 1;
  // Behind one codeword ~3 is no longer the first codeword and falls back;
  // the ~1 then stands at position 3 and is the group separator.
  EXPECT_EQ(dmfont::EncodeAscii(*state, 5), 3);
  EXPECT_EQ(dmfont_test::CodewordsOf(*state), (Codewords{10, 52, 66, 30}));
}

// Each byte is taken as signed, reduced by 48 and added to ten times the sum so far, with no check
// that it is a digit. Byte 200 is -56, giving -104; {'1', 255} gives 10 + (-1 - 48) = -39; "xyz"
// gives 7200 + 730 + 74 = 8004. A length of zero or less gives 0. Callers therefore have to test
// the range of the result themselves, as the "~d" and "~7" cases expect.
TEST(ParseDecimal, ReadsBytesAsSignedDigits) {
  struct ParseCase {
    Bytes message;
    int32_t start;
    int32_t n;
    int32_t expected;
  };
  const std::vector<ParseCase> cases = {
      {ToBytes("123"), 0, 3, 123},
      {ToBytes("x042y"), 1, 3, 42},
      {ToBytes("000127"), 0, 6, 127},
      {ToBytes("999999"), 0, 6, 999999},
      {ToBytes("12"), 0, 0, 0},
      {ToBytes("12"), 0, -1, 0},
      {ToBytes(":"), 0, 1, 10},
      {ToBytes("/"), 0, 1, -1},
      {{200}, 0, 1, -104},
      {{'1', 255}, 0, 2, -39},
      {ToBytes("xyz"), 0, 3, 8004},
  };
  for (const ParseCase& c : cases) {
    auto state = dmfont_test::MakeState();
    dmfont_test::LoadMessage(*state, c.message);
    EXPECT_EQ(dmfont::ParseDecimal(*state, c.start, c.n), c.expected)
        << "start " << c.start << " n " << c.n;
  }
}

TEST(IsDigit, ExactlyTheBytes48To57) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(dmfont::IsDigit(static_cast<uint8_t>(b)), b >= 48 && b <= 57) << b;
  }
}

}  // namespace
