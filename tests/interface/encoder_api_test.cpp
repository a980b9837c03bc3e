// SPDX-License-Identifier: MIT
// The re-entrant encoder's C interface: the same symbols as DMEncode for its choices, explicit
// lengths, every refusal with its code and text, UTF-8 behind ECI 26, GS1 input, the size
// and encodation names, and the C++ wrapper.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dmfont_encoder.h"
#include "dmfont_encoder.hpp"
#include "dmfont_gs1.h"
#include "interface/api.h"
#include "test_state.h"

namespace {

struct StateDeleter {
  void operator()(DMEncoderState* state) const { delete state; }
};
using StatePtr = std::unique_ptr<DMEncoderState, StateDeleter>;

StatePtr NewState() {
  StatePtr state(new DMEncoderState);
  EXPECT_EQ(DMEncoderInit(state.get(), sizeof(DMEncoderState)), DM_OK);
  return state;
}

DMEncoderOptions Options(int32_t encodation, int32_t size, int32_t flags = 0) {
  DMEncoderOptions options;
  DMEncoderDefaultOptions(&options);
  options.encodation = encodation;
  options.size = size;
  options.flags = flags;
  return options;
}

int32_t Encode(DMEncoderState* state, const std::string& data, const DMEncoderOptions& options) {
  return DMEncoderEncode(state, data.data(), data.size(), &options);
}

// The grid of the last symbol, rows joined by '\n'.
std::string GridOf(const DMEncoderState* state) {
  std::string out;
  char row[DM_SIZE_COUNT * 4];
  for (int32_t r = 0; r < DMEncoderFontRows(state); ++r) {
    if (DMEncoderGetRow(state, r, row, sizeof row) < 0) return "<row refused>";
    out += row;
    out += '\n';
  }
  return out;
}

// DMEncode's behaviour on a state of its own (the library-wide one stays untouched).
dmfont::EncoderState& ClassicState() {
  static std::unique_ptr<dmfont::EncoderState> state = dmfont_test::MakeState();
  return *state;
}

int32_t DMEncode(const char* message, int16_t encodation, int16_t size, int16_t tilde) {
  return dmfont::EncodeMessage(ClassicState(), message, encodation, size, tilde);
}

std::string ClassicGrid() {
  const dmfont::EncoderState& state = ClassicState();
  std::string out;
  for (int r = 0; r < dmfont::GetRows(state); ++r) {
    for (int c = 0; c < dmfont::GetCols(state); ++c) {
      out += static_cast<char>(
          dmfont::GetCharAt(state, static_cast<int16_t>(r), static_cast<int16_t>(c)));
    }
    out += '\n';
  }
  return out;
}

// The message that encodes `data` as UTF-8 behind ECI 26 through DMEncode with tilde escapes
// on in ASCII (the escaping the npm package did before the library took it over): a tilde is
// "~~", and "~dNNN" follows for a 1, 5, 6 or d behind it; a byte 0 is "~d000"; a function
// byte gets a tilde in front. With the caller's escapes on only the function bytes change.
std::string EscapedEciMessage(const std::string& data, bool userEscapes) {
  std::string out = "~7000026";
  const auto decimal = [&](unsigned char b) {
    char text[8];
    std::snprintf(text, sizeof text, "~d%03u", static_cast<unsigned>(b));
    out += text;
  };
  const auto isFunction = [](unsigned char b) {
    return b == 232 || b == 234 || b == 236 || b == 237;
  };
  for (size_t i = 0; i < data.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(data[i]);
    if (userEscapes) {
      if (isFunction(b)) out += '~';
      out += static_cast<char>(b);
    } else if (b == '~') {
      out += "~~";
      if (i + 1 < data.size()) {
        const char next = data[i + 1];
        if (next == '1' || next == '5' || next == '6' || next == 'd') {
          decimal(static_cast<unsigned char>(next));
          ++i;
        }
      }
    } else if (b == 0) {
      decimal(0);
    } else {
      if (isFunction(b)) out += '~';
      out += static_cast<char>(b);
    }
  }
  return out;
}

// Random bytes weighted towards what the encodations treat specially.
std::string RandomMessage(std::mt19937& rng, size_t length, bool withZero) {
  static const char kSpecial[] = "~~~~1d5673@AZ0123456789 .,";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const uint32_t pick = rng() % 8;
    unsigned char b;
    if (pick < 3) {
      b = static_cast<unsigned char>(kSpecial[rng() % (sizeof kSpecial - 1)]);
    } else if (pick < 5) {
      b = static_cast<unsigned char>('A' + rng() % 26);
    } else if (pick < 6) {
      b = static_cast<unsigned char>(232 + rng() % 6);
    } else {
      b = static_cast<unsigned char>(rng() % 256);
    }
    if (b == 0 && !withZero) b = 'x';
    out += static_cast<char>(b);
  }
  return out;
}

TEST(DMEncoderEncode, SameSymbolsAsDMEncode) {
  std::mt19937 rng(20261225);
  auto state = NewState();
  for (int trial = 0; trial < 6000; ++trial) {
    const size_t length = trial % 50 == 0 ? rng() % 1999 : rng() % 64;
    const std::string message = RandomMessage(rng, length, false);
    const int32_t encodation = static_cast<int32_t>(rng() % 5);
    const int32_t size = rng() % 3 == 0 ? 0 : static_cast<int32_t>(rng() % 31);
    const bool tilde = rng() % 2 == 0;
    SCOPED_TRACE("trial " + std::to_string(trial) + ", encodation " + std::to_string(encodation) +
                 ", size " + std::to_string(size) + ", tilde " + std::to_string(tilde));
    const int32_t width =
        DMEncode(message.c_str(), static_cast<int16_t>(encodation), static_cast<int16_t>(size),
                 static_cast<int16_t>(tilde ? -1 : 0));
    const int32_t result =
        Encode(state.get(), message, Options(encodation, size, tilde ? DM_FLAG_TILDE : 0));
    if (width == 0) {
      ASSERT_EQ(result, DM_ERROR_DATA_TOO_LONG);
      continue;
    }
    ASSERT_EQ(result, DM_OK) << DMEncoderErrorMessage(state.get());
    ASSERT_EQ(DMEncoderWidth(state.get()), width);
    ASSERT_EQ(DMEncoderFontRows(state.get()), dmfont::GetRows(ClassicState()));
    ASSERT_EQ(GridOf(state.get()), ClassicGrid());
  }
}

TEST(DMEncoderEncode, ByteZeroIsData) {
  auto state = NewState();
  // A byte 0 ends DMEncode's message; here it is one more byte of data.
  const std::string withZero("AB\0CD", 5);
  ASSERT_EQ(Encode(state.get(), withZero, Options(DM_ENCODATION_ASCII, 0)), DM_OK);
  const std::string grid = GridOf(state.get());
  ASSERT_EQ(DMEncode("AB~d000CD", 1, 0, -1), DMEncoderWidth(state.get()));
  EXPECT_EQ(grid, ClassicGrid());
  // With tilde escapes on, the escapes around a byte 0 are still read.
  const std::string escaped("~d065\0~d066", 11);
  ASSERT_EQ(Encode(state.get(), escaped, Options(DM_ENCODATION_ASCII, 0, DM_FLAG_TILDE)), DM_OK);
  ASSERT_NE(DMEncode("A~d000B", 1, 0, -1), 0);
  EXPECT_EQ(GridOf(state.get()), ClassicGrid());
}

TEST(DMEncoderEncode, EveryRefusal) {
  auto state = NewState();
  const std::string hello = "Hello";
  struct Case {
    const char* label;
    DMEncoderOptions options;
    std::string data;
    int32_t code;
  };
  DMEncoderOptions badStruct = Options(0, 0);
  badStruct.structSize = 8;
  DMEncoderOptions reserved = Options(0, 0);
  reserved.reserved[3] = 1;
  DMEncoderOptions badShape = Options(0, 0);
  badShape.shape = 3;
  DMEncoderOptions negativeShape = Options(0, 0);
  negativeShape.shape = -1;
  const std::vector<Case> cases = {
      {"encodation -1", Options(-1, 0), hello, DM_ERROR_BAD_OPTION},
      {"encodation 8", Options(8, 0), hello, DM_ERROR_BAD_OPTION},
      {"size -1", Options(0, -1), hello, DM_ERROR_BAD_OPTION},
      {"size 49", Options(0, 49), hello, DM_ERROR_BAD_OPTION},
      {"shape 3", badShape, hello, DM_ERROR_BAD_OPTION},
      {"shape -1", negativeShape, hello, DM_ERROR_BAD_OPTION},
      {"unknown flag", Options(0, 0, 8), hello, DM_ERROR_BAD_OPTION},
      {"UTF-8 and GS1", Options(0, 0, DM_FLAG_UTF8 | DM_FLAG_GS1), hello, DM_ERROR_BAD_OPTION},
      {"UTF-8 in C40", Options(DM_ENCODATION_C40, 0, DM_FLAG_UTF8), hello, DM_ERROR_BAD_OPTION},
      {"GS1 in Base256", Options(DM_ENCODATION_BASE256, 0, DM_FLAG_GS1), "(01)09501101530003",
       DM_ERROR_BAD_OPTION},
      {"structSize too small", badStruct, hello, DM_ERROR_BAD_OPTION},
      {"reserved not zero", reserved, hello, DM_ERROR_BAD_OPTION},
      {"2000 bytes", Options(0, 0), std::string(2000, 'A'), DM_ERROR_MESSAGE_TOO_LONG},
      {"1600 codewords", Options(DM_ENCODATION_ASCII, 0), std::string(1600, 'A'),
       DM_ERROR_DATA_TOO_LONG},
      {"lone continuation byte", Options(0, 0, DM_FLAG_UTF8), "A\x80", DM_ERROR_BAD_UTF8},
      {"GS1 check digit", Options(0, 0, DM_FLAG_GS1), "(01)09501101530004", DM_ERROR_GS1},
      {"GS1 byte 0", Options(0, 0, DM_FLAG_GS1), std::string("(01)0950110153000\0", 18),
       DM_ERROR_GS1},
  };
  // A symbol first: every refusal leaves it readable.
  ASSERT_EQ(Encode(state.get(), "A", Options(DM_ENCODATION_ASCII, 1)), DM_OK);
  const std::string before = GridOf(state.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Encode(state.get(), c.data, c.options), c.code);
    EXPECT_STRNE(DMEncoderErrorMessage(state.get()), "");
    EXPECT_EQ(GridOf(state.get()), before);
    EXPECT_EQ(DMEncoderWidth(state.get()), 10);
    EXPECT_EQ(DMEncoderSizeNumber(state.get()), 1);
  }
  // A success clears the text.
  EXPECT_EQ(Encode(state.get(), "A", Options(0, 0)), DM_OK);
  EXPECT_STREQ(DMEncoderErrorMessage(state.get()), "");

  // Null pointers and states never initialised.
  const DMEncoderOptions defaults = Options(0, 0);
  EXPECT_EQ(DMEncoderEncode(state.get(), nullptr, 0, &defaults), DM_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(DMEncoderEncode(nullptr, "A", 1, &defaults), DM_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(DMEncoderInit(nullptr, sizeof(DMEncoderState)), DM_ERROR_BAD_ARGUMENT);
  StatePtr small(new DMEncoderState);
  EXPECT_EQ(DMEncoderInit(small.get(), sizeof(DMEncoderState) - 1), DM_ERROR_BUFFER_TOO_SMALL);
  for (unsigned char fill : {0x00, 0xFF, 0x5A}) {
    StatePtr garbage(new DMEncoderState);
    std::memset(garbage.get(), fill, sizeof(DMEncoderState));
    EXPECT_EQ(DMEncoderEncode(garbage.get(), "A", 1, nullptr), DM_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(DMEncoderWidth(garbage.get()), 0);
    EXPECT_EQ(DMEncoderCharAt(garbage.get(), 0, 0), 0);
    EXPECT_STREQ(DMEncoderErrorMessage(garbage.get()), "");
  }

  // The getters and copies before any symbol, and with buffers too small.
  auto fresh = NewState();
  char row[200];
  unsigned char modules[200 * 200];
  EXPECT_EQ(DMEncoderWidth(fresh.get()), 0);
  EXPECT_EQ(DMEncoderFontRows(fresh.get()), 0);
  EXPECT_EQ(DMEncoderSizeNumber(fresh.get()), 0);
  EXPECT_EQ(DMEncoderGetRow(fresh.get(), 0, row, sizeof row), DM_ERROR_NO_SYMBOL);
  EXPECT_EQ(DMEncoderGetGrid(fresh.get(), row, sizeof row), DM_ERROR_NO_SYMBOL);
  EXPECT_EQ(DMEncoderGetModules(fresh.get(), modules, sizeof modules), DM_ERROR_NO_SYMBOL);
  ASSERT_EQ(Encode(fresh.get(), "123456", Options(0, 0)), DM_OK);
  EXPECT_EQ(DMEncoderGetRow(fresh.get(), 0, row, 10), DM_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(DMEncoderGetRow(fresh.get(), 0, row, 11), 10);
  EXPECT_STREQ(row, "PHIAMBNHIF");
  EXPECT_EQ(DMEncoderGetRow(fresh.get(), 3, row, sizeof row), DM_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(DMEncoderGetRow(fresh.get(), -1, row, sizeof row), DM_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(DMEncoderGetRow(fresh.get(), 0, nullptr, 11), DM_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(DMEncoderGetGrid(fresh.get(), row, 29), DM_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(DMEncoderGetGrid(fresh.get(), row, 30), 30);
  EXPECT_EQ(std::string(row, 30), "PHIAMBNHIFPLDBCDNEEFMEEMMMEMEE");
  EXPECT_EQ(DMEncoderGetModules(fresh.get(), modules, 99), DM_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(DMEncoderGetModules(fresh.get(), modules, 100), 100);
}

TEST(DMEncoderErrorName, EveryCode) {
  const std::vector<std::pair<int32_t, const char*>> names = {
      {DM_OK, "ok"},
      {DM_ERROR_DATA_TOO_LONG, "data too long"},
      {DM_ERROR_MESSAGE_TOO_LONG, "message too long"},
      {DM_ERROR_BAD_ARGUMENT, "bad argument"},
      {DM_ERROR_BAD_OPTION, "bad option"},
      {DM_ERROR_BAD_UTF8, "bad UTF-8"},
      {DM_ERROR_GS1, "GS1 input refused"},
      {DM_ERROR_BUFFER_TOO_SMALL, "buffer too small"},
      {DM_ERROR_NO_SYMBOL, "no symbol"},
      {-9, "unknown error"},
      {1, "unknown error"},
  };
  for (const auto& [code, name] : names) EXPECT_STREQ(DMEncoderErrorName(code), name) << code;
}

TEST(DMEncoderEncode, ModulesAgreeWithTheFontGrid) {
  auto state = NewState();
  for (const auto& [message, size] : std::vector<std::pair<std::string, int32_t>>{
           {"123456", 0}, {"A", 25}, {"Hello from dmfont", 30}, {std::string(500, 'z'), 0}}) {
    ASSERT_EQ(Encode(state.get(), message, Options(0, size)), DM_OK);
    const int32_t rows = DMEncoderHeight(state.get()), cols = DMEncoderWidth(state.get());
    std::vector<unsigned char> modules(static_cast<size_t>(rows * cols));
    ASSERT_EQ(DMEncoderGetModules(state.get(), modules.data(), modules.size()), rows * cols);
    for (int32_t r = 0; r < (rows + 3) / 4 * 4; ++r) {
      for (int32_t c = 0; c < cols; ++c) {
        const int32_t bit = (DMEncoderCharAt(state.get(), r / 4, c) - 'A') >> (3 - r % 4) & 1;
        const int32_t module = DMEncoderModule(state.get(), r, c);
        ASSERT_EQ(module, r < rows ? bit : 0) << r << "," << c;
        if (r < rows) {
          ASSERT_EQ(modules[static_cast<size_t>(r * cols + c)], module);
        }
      }
    }
    EXPECT_EQ(DMEncoderModule(state.get(), -1, 0), 0);
    EXPECT_EQ(DMEncoderModule(state.get(), 0, cols), 0);
    EXPECT_EQ(DMEncoderCharAt(state.get(), 0, -1), 0);
  }
}

TEST(DMEncoderEncode, Utf8IsTheEscapedEciMessage) {
  // The symbol is the one DMEncode builds from the escaped message, for every text that
  // message fits: bytes the escapes would read (tildes before 1, 5, 6 and d, bytes 0, the
  // function bytes 232..237 as UTF-8 lead bytes) included.
  std::mt19937 rng(7);
  auto state = NewState();
  const std::vector<std::string> pieces = {"~",
                                           "1",
                                           "5",
                                           "6",
                                           "d",
                                           "~1",
                                           "~d065",
                                           "A",
                                           "12",
                                           std::string(1, '\0'),
                                           "\xc3\xa9",
                                           "\xe8\x80\x80",
                                           "\xea\xb0\x80",
                                           "\xed\x9f\xbf",
                                           "\xec\x80\x80",
                                           "\xf0\x9f\x98\x80",
                                           "~\xe8\x80\x80",
                                           "~7"};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text;
    const size_t parts = trial % 40 == 0 ? 300 + rng() % 500 : rng() % 12;
    for (size_t i = 0; i < parts; ++i) text += pieces[rng() % pieces.size()];
    const bool userEscapes = rng() % 4 == 0;
    const int32_t size = rng() % 2 ? 0 : static_cast<int32_t>(rng() % 31);
    const int32_t encodation = rng() % 2 ? DM_ENCODATION_AUTO : DM_ENCODATION_ASCII;
    if (userEscapes && text.find('\0') != std::string::npos) continue;
    const std::string escaped = EscapedEciMessage(text, userEscapes);
    if (escaped.size() > 1999) continue;
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int32_t width = DMEncode(escaped.c_str(), 1, static_cast<int16_t>(size), -1);
    const int32_t flags = DM_FLAG_UTF8 | (userEscapes ? DM_FLAG_TILDE : 0);
    const int32_t result = Encode(state.get(), text, Options(encodation, size, flags));
    if (width == 0) {
      ASSERT_EQ(result, DM_ERROR_DATA_TOO_LONG);
      continue;
    }
    ASSERT_EQ(result, DM_OK) << DMEncoderErrorMessage(state.get());
    ASSERT_EQ(DMEncoderWidth(state.get()), width);
    ASSERT_EQ(GridOf(state.get()), ClassicGrid());
  }
}

TEST(DMEncoderEncode, Utf8LongerThanItsEscapedMessageMayBe) {
  // 1550 tildes are 1552 codewords behind the ECI header: they fit 144 x 144, though the
  // escaped message would be 3108 bytes.
  auto state = NewState();
  EXPECT_EQ(Encode(state.get(), std::string(1550, '~'), Options(0, 0, DM_FLAG_UTF8)), DM_OK);
  EXPECT_EQ(DMEncoderWidth(state.get()), 144);
  EXPECT_EQ(Encode(state.get(), std::string(1557, '~'), Options(0, 0, DM_FLAG_UTF8)),
            DM_ERROR_DATA_TOO_LONG);
}

TEST(DMEncoderEncode, Utf8Validation) {
  auto state = NewState();
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"plain ASCII", true},
      {std::string("\0", 1), true},
      {"\xc2\x80 \xdf\xbf", true},                  // U+0080, U+07FF
      {"\xe0\xa0\x80 \xef\xbf\xbf", true},          // U+0800, U+FFFF
      {"\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf", true},  // U+10000, U+10FFFF
      {"\xed\x9f\xbf", true},                       // U+D7FF
      {"\x80", false},                              // continuation without a lead
      {"\xc0\x80", false},                          // overlong U+0000
      {"\xc1\xbf", false},                          // overlong
      {"\xe0\x9f\xbf", false},                      // overlong three bytes
      {"\xf0\x8f\xbf\xbf", false},                  // overlong four bytes
      {"\xed\xa0\x80", false},                      // surrogate U+D800
      {"\xf4\x90\x80\x80", false},                  // above U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xff", false},
      {"\xc3", false},  // cut short
      {"\xe2\x82", false},
      {"\xe2\x28\xa1", false},  // bad continuation
  };
  for (const auto& [text, valid] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(Encode(state.get(), text, Options(0, 0, DM_FLAG_UTF8)),
              valid ? DM_OK : DM_ERROR_BAD_UTF8);
  }
}

TEST(DMEncoderEncode, Gs1IsTheConvertedMessageInAscii) {
  auto state = NewState();
  const std::vector<std::pair<std::string, int32_t>> inputs = {
      {"(01)09501101530003(17)250101(10)ABC123", 0},
      {"(01)09501101530003", 0},
      {"(01)09501101530003(10)A-B/C(21)12345", 0},
      {"(01)0950110153000", DMGS1_ADD_CHECK_DIGIT},
  };
  for (const auto& [input, gs1Options] : inputs) {
    for (int32_t size : {0, 7, 30}) {
      SCOPED_TRACE(input + ", size " + std::to_string(size));
      char message[256], error[160];
      ASSERT_GT(
          DMGS1ToMessage(input.c_str(), gs1Options, message, sizeof message, error, sizeof error),
          0)
          << error;
      const int32_t width = DMEncode(message, 1, static_cast<int16_t>(size), -1);
      DMEncoderOptions options = Options(DM_ENCODATION_AUTO, size, DM_FLAG_GS1);
      options.gs1Options = gs1Options;
      ASSERT_EQ(Encode(state.get(), input, options), DM_OK) << DMEncoderErrorMessage(state.get());
      EXPECT_EQ(DMEncoderWidth(state.get()), width);
      EXPECT_EQ(GridOf(state.get()), ClassicGrid());
    }
  }
  // The converter's reason is the state's error text.
  EXPECT_EQ(Encode(state.get(), "(01)09501101530004", Options(0, 0, DM_FLAG_GS1)), DM_ERROR_GS1);
  EXPECT_STREQ(DMEncoderErrorMessage(state.get()),
               "AI (01): check digit is 4, expected 3 (position 18)");
}

TEST(DMEncoderSizes, InfoNamesAndLookup) {
  const int32_t count = DMEncoderSizeCount();
  ASSERT_GE(count, 30);
  ASSERT_LE(count, DM_SIZE_COUNT);
  DMEncoderSizeInfo info;
  EXPECT_EQ(DMEncoderGetSizeInfo(0, &info), DM_ERROR_BAD_OPTION);
  EXPECT_EQ(DMEncoderGetSizeInfo(count + 1, &info), DM_ERROR_BAD_OPTION);
  EXPECT_EQ(DMEncoderGetSizeInfo(1, nullptr), DM_ERROR_BAD_ARGUMENT);
  auto state = NewState();
  for (int32_t number = 1; number <= count; ++number) {
    ASSERT_EQ(DMEncoderGetSizeInfo(number, &info), DM_OK);
    EXPECT_EQ(info.number, number);
    EXPECT_EQ(std::string(info.name), std::to_string(info.rows) + "x" + std::to_string(info.cols));
    EXPECT_EQ(DMEncoderFindSize(info.name), number);
    std::string upper = info.name;
    upper[upper.find('x')] = 'X';
    EXPECT_EQ(DMEncoderFindSize(upper.c_str()), number);
    EXPECT_EQ(info.shape, number <= 24 ? DM_SHAPE_SQUARE : number <= 30 ? 1 : 2);
    // The facts are those of the symbol that size builds.
    ASSERT_EQ(Encode(state.get(), "", Options(DM_ENCODATION_ASCII, number)), DM_OK);
    EXPECT_EQ(DMEncoderSizeNumber(state.get()), number);
    EXPECT_EQ(DMEncoderHeight(state.get()), info.rows);
    EXPECT_EQ(DMEncoderWidth(state.get()), info.cols);
    EXPECT_EQ(Encode(state.get(), std::string(static_cast<size_t>(info.dataCodewords), 'A'),
                     Options(DM_ENCODATION_ASCII, number)),
              DM_OK);
    EXPECT_EQ(DMEncoderSizeNumber(state.get()), number);
  }
  EXPECT_EQ(DMEncoderGetSizeInfo(30, &info), DM_OK);
  EXPECT_STREQ(info.name, "16x48");
  EXPECT_EQ(info.dataCodewords, 49);
  for (const char* bad : {"", "x", "16x", "x48", "16x48 ", " 16x48", "16*48", "0016x48", "11x11",
                          "10x10x10", "-10x10"}) {
    EXPECT_EQ(DMEncoderFindSize(bad), 0) << bad;
  }
  EXPECT_EQ(DMEncoderFindSize(nullptr), 0);
  EXPECT_EQ(DMEncoderFindSize("10x10"), 1);
  EXPECT_EQ(DMEncoderFindSize("8x18"), 25);
}

TEST(DMEncoderEncodations, Names) {
  const char* names[] = {"auto", "ascii", "c40", "text", "base256", "x12", "edifact", "minimal"};
  for (int32_t i = 0; i < DM_ENCODATION_COUNT; ++i) {
    EXPECT_STREQ(DMEncoderEncodationName(i), names[i]);
    EXPECT_EQ(DMEncoderFindEncodation(names[i]), i);
  }
  EXPECT_EQ(DMEncoderEncodationName(-1), nullptr);
  EXPECT_EQ(DMEncoderEncodationName(8), nullptr);
  EXPECT_EQ(DMEncoderFindEncodation("smallest"), DM_ENCODATION_MINIMAL);
  EXPECT_EQ(DMEncoderFindEncodation("Base256"), DM_ENCODATION_BASE256);
  EXPECT_EQ(DMEncoderFindEncodation("C40"), DM_ENCODATION_C40);
  EXPECT_EQ(DMEncoderFindEncodation("base25"), -1);
  EXPECT_EQ(DMEncoderFindEncodation(""), -1);
  EXPECT_EQ(DMEncoderFindEncodation(nullptr), -1);
}

TEST(DMEncoderState, VersionAndSize) {
  EXPECT_STREQ(DMEncoderVersion(), DMFONT_ENCODER_VERSION_STRING);
  EXPECT_EQ(DMEncoderVersionNumber(), DMFONT_ENCODER_VERSION_NUMBER);
  EXPECT_EQ(DMEncoderStateSize(), static_cast<size_t>(DMFONT_ENCODER_STATE_SIZE));
  // A state of malloc'd bytes works as well as the union.
  void* bytes = std::malloc(DMEncoderStateSize());
  ASSERT_NE(bytes, nullptr);
  DMEncoderState* state = static_cast<DMEncoderState*>(bytes);
  ASSERT_EQ(DMEncoderInit(state, DMEncoderStateSize()), DM_OK);
  EXPECT_EQ(DMEncoderEncode(state, "123456", 6, nullptr), DM_OK);
  EXPECT_EQ(DMEncoderWidth(state), 10);
  std::free(bytes);
}

TEST(EncoderWrapper, RowsModulesAndStatus) {
  dmfont::Encoder encoder;
  EXPECT_TRUE(encoder.rows().empty());
  EXPECT_EQ(encoder.width(), 0);
  const dmfont::Status ok = encoder.encode("123456");
  ASSERT_TRUE(ok);
  EXPECT_STREQ(ok.name(), "ok");
  EXPECT_EQ(encoder.rows(), (std::vector<std::string>{"PHIAMBNHIF", "PLDBCDNEEF", "MEEMMMEMEE"}));
  EXPECT_EQ(encoder.width(), 10);
  EXPECT_EQ(encoder.height(), 10);
  EXPECT_EQ(encoder.fontRows(), 3);
  EXPECT_EQ(encoder.fontCols(), 10);
  EXPECT_EQ(encoder.sizeNumber(), 1);
  EXPECT_EQ(encoder.charAt(0, 0), 'P');
  EXPECT_EQ(encoder.charAt(3, 0), '\0');
  EXPECT_TRUE(encoder.module(0, 0));   // the finder's corner
  EXPECT_FALSE(encoder.module(0, 1));  // the clock track
  EXPECT_TRUE(encoder.module(9, 9));

  // A string_view with a byte 0 keeps it; options pass through.
  dmfont::Encoder::Options options;
  options.encodation = DM_ENCODATION_ASCII;
  options.size = 25;
  ASSERT_TRUE(encoder.encode(std::string_view("A\0B", 3), options));
  EXPECT_EQ(encoder.width(), 18);
  EXPECT_EQ(encoder.height(), 8);
  ASSERT_EQ(DMEncode("A~d000B", 1, 25, -1), 18);
  std::string classic;
  for (const std::string& line : encoder.rows()) classic += line + "\n";
  EXPECT_EQ(classic, ClassicGrid());

  // A failure says why and keeps the symbol.
  options.encodation = 9;
  const dmfont::Status bad = encoder.encode("x", options);
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.code, DM_ERROR_BAD_OPTION);
  EXPECT_STRNE(encoder.errorMessage(), "");
  EXPECT_EQ(encoder.width(), 18);

  // Two encoders are independent.
  dmfont::Encoder other;
  ASSERT_TRUE(other.encode("Hello"));
  EXPECT_EQ(encoder.width(), 18);
  EXPECT_NE(other.rows(), encoder.rows());
}

TEST(DMEncoderEncode, X12EdifactAndMinimalEncode) {
  auto state = NewState();
  for (int32_t encodation : {DM_ENCODATION_X12, DM_ENCODATION_EDIFACT, DM_ENCODATION_MINIMAL}) {
    EXPECT_EQ(Encode(state.get(), "ABC", Options(encodation, 0)), DM_OK) << encodation;
    EXPECT_EQ(DMEncoderWidth(state.get()), 10) << encodation;
  }
}

}  // namespace
