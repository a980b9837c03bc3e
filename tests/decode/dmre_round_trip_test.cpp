// SPDX-License-Identifier: MIT
// The DMRE sizes of ISO/IEC 21471 read back by zxing-cpp (libdmtx 0.7 reads none of them):
// every size empty, partly filled and filled to the last data codeword, in ASCII and
// Base256; the size numbers 31 to 48 and the shapes through the re-entrant interface; and
// the symbols module for module against zint's (run as a black box) where both encode the
// same codewords.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode.h"
#include "dmfont_encoder.h"
#include "encode_with.h"
#include "interface/encoder_handle.h"
#include "round_trip.h"
#include "symbol/size_table.h"

namespace dmfont::testing {
namespace {

// The DMRE sizes as ISO/IEC 21471 lists them (rows x columns, data codewords), in the order
// of the size numbers 31 to 48; kept apart from the encoder's table so that the tests judge
// it.
struct DmreSize {
  int32_t rows;
  int32_t cols;
  int32_t dataCodewords;
};
constexpr DmreSize kDmreSizes[18] = {
    {8, 48, 18},  {8, 64, 24},  {8, 80, 32},   {8, 96, 38},  {8, 120, 49}, {8, 144, 63},
    {12, 64, 43}, {12, 88, 64}, {16, 64, 62},  {20, 36, 44}, {20, 44, 56}, {20, 64, 84},
    {22, 48, 72}, {24, 48, 80}, {24, 64, 108}, {26, 40, 70}, {26, 48, 90}, {26, 64, 118},
};
constexpr int32_t kFirstDmreRow = 30;

std::string RandomBytes(std::mt19937& random, size_t count, int lowest, int highest) {
  std::uniform_int_distribution<int> byte(lowest, highest);
  std::string out(count, '\0');
  for (char& c : out) c = static_cast<char>(byte(random));
  return out;
}

class DmreRoundTrip : public ::testing::Test {
 protected:
  std::unique_ptr<EncoderState> state_ = std::make_unique<EncoderState>();
  SymbolReader reader_;

  // Encodes `message` in the requested DMRE size and checks the symbol's size, how full it
  // is, and what zxing-cpp reads.
  ::testing::AssertionResult ReadsAsItself(const std::string& message, Encodation encodation,
                                           int32_t d, int32_t expectedDataCodewords) {
    const DmreSize& size = kDmreSizes[d];
    if (EncodeWith(*state_, message, encodation, kFirstDmreRow + d, kShapeRectangle) == 0) {
      return ::testing::AssertionFailure() << "no symbol";
    }
    if (state_->symbol.rows != size.rows || state_->symbol.cols != size.cols) {
      return ::testing::AssertionFailure()
             << "a " << state_->symbol.rows << " x " << state_->symbol.cols << " symbol";
    }
    if (state_->symbol.dataCodewords != size.dataCodewords) {
      return ::testing::AssertionFailure() << state_->symbol.dataCodewords << " data codewords";
    }
    ::testing::AssertionResult read = ReadsBack(*state_, reader_, message, kZxing);
    if (read && expectedDataCodewords >= 0) {
      // The data end where they should: the first pad, if any, stands behind them.
      const int32_t end = expectedDataCodewords;
      if (end < size.dataCodewords && state_->codewords[end] != 129) {
        read = ::testing::AssertionFailure() << "no pad at codeword " << end;
      }
      if (end > size.dataCodewords) read = ::testing::AssertionFailure() << "overfull";
    }
    return read;
  }
};

TEST_F(DmreRoundTrip, AsciiEmptyPartlyAndExactlyFull) {
  std::mt19937 random(21471);
  for (int32_t d = 0; d < 18; ++d) {
    const DmreSize& size = kDmreSizes[d];
    SCOPED_TRACE(std::to_string(size.rows) + " x " + std::to_string(size.cols));
    EXPECT_TRUE(ReadsAsItself("", Encodation::Ascii, d, 0));
    // Printable text, one codeword a byte, half the capacity.
    const std::string text = RandomBytes(random, static_cast<size_t>(size.dataCodewords / 2), 33,
                                         47);  // no digits: none pair up
    EXPECT_TRUE(ReadsAsItself(text, Encodation::Ascii, d, size.dataCodewords / 2));
    // Digit pairs to the last codeword, and one byte above 127 (two codewords) at the end.
    std::string digits = RandomBytes(random, static_cast<size_t>(2 * size.dataCodewords), '0', '9');
    EXPECT_TRUE(ReadsAsItself(digits, Encodation::Ascii, d, size.dataCodewords));
    digits.resize(static_cast<size_t>(2 * (size.dataCodewords - 2)));
    EXPECT_TRUE(ReadsAsItself(digits + "\xe9", Encodation::Ascii, d, size.dataCodewords));
  }
}

TEST_F(DmreRoundTrip, Base256EmptyPartlyAndExactlyFull) {
  std::mt19937 random(16022);
  for (int32_t d = 0; d < 18; ++d) {
    const DmreSize& size = kDmreSizes[d];
    SCOPED_TRACE(std::to_string(size.rows) + " x " + std::to_string(size.cols));
    // A field holds the latch, a one-codeword length (every DMRE capacity is below 250) and
    // the bytes; any byte value, 0 included.
    const size_t full = static_cast<size_t>(size.dataCodewords - 2);
    EXPECT_TRUE(ReadsAsItself("", Encodation::Base256, d, -1));
    EXPECT_TRUE(ReadsAsItself(RandomBytes(random, 1, 0, 255), Encodation::Base256, d, 3));
    EXPECT_TRUE(ReadsAsItself(RandomBytes(random, full / 2, 0, 255), Encodation::Base256, d,
                              static_cast<int32_t>(full / 2 + 2)));
    EXPECT_TRUE(ReadsAsItself(RandomBytes(random, full, 0, 255), Encodation::Base256, d,
                              size.dataCodewords));
  }
}

// One codeword more than the requested size holds: the data go to the smallest rectangle
// (by area) that holds them, of either standard.
TEST_F(DmreRoundTrip, OneCodewordTooManyGoesToTheNextRectangle) {
  for (int32_t d = 0; d < 18; ++d) {
    const DmreSize& size = kDmreSizes[d];
    SCOPED_TRACE(std::to_string(size.rows) + " x " + std::to_string(size.cols));
    const std::string digits(static_cast<size_t>(2 * size.dataCodewords + 2), '7');
    if (EncodeWith(*state_, digits, Encodation::Ascii, kFirstDmreRow + d, kShapeRectangle) == 0) {
      EXPECT_EQ(size.dataCodewords, 118);  // 26 x 64, the largest rectangle
      continue;
    }
    EXPECT_GT(state_->symbol.dataCodewords, size.dataCodewords);
    EXPECT_NE(state_->symbol.rows, state_->symbol.cols);
    for (int32_t row = 24; row < kSymbolSizeCount; ++row) {
      const SymbolSpec& other = SymbolSizeTable[row];
      if (other.dataCodewords > size.dataCodewords) {
        EXPECT_GE(other.rows * other.cols, state_->symbol.rows * state_->symbol.cols)
            << other.rows << " x " << other.cols << " holds them too";
      }
    }
    EXPECT_TRUE(ReadsBack(*state_, reader_, digits, kZxing));
  }
}

// Through the re-entrant interface: the size numbers 31 to 48 name the DMRE sizes, and the
// rectangle and any shapes reach them when they are the smallest.
TEST(DmreEncoderInterface, SizeNumbersAndShapes) {
  auto state = std::make_unique<DMEncoderState>();
  ASSERT_EQ(DMEncoderInit(state.get(), sizeof(DMEncoderState)), DM_OK);
  const auto& encoder = reinterpret_cast<const EncoderHandle*>(state.get())->encoder;
  SymbolReader reader;
  DMEncoderOptions options;
  DMEncoderDefaultOptions(&options);
  const std::string message = "DMRE 21471";
  for (int32_t number = 31; number <= 48; ++number) {
    SCOPED_TRACE(number);
    options.size = number;
    options.shape = DM_SHAPE_RECTANGLE;
    ASSERT_EQ(DMEncoderEncode(state.get(), message.data(), message.size(), &options), DM_OK);
    EXPECT_EQ(DMEncoderHeight(state.get()), kDmreSizes[number - 31].rows);
    EXPECT_EQ(DMEncoderWidth(state.get()), kDmreSizes[number - 31].cols);
    EXPECT_EQ(DMEncoderSizeNumber(state.get()), number);
    EXPECT_TRUE(ReadsBack(encoder, reader, message, kZxing));
  }
  // 17 digit pairs: 8 x 48 (18 codewords, 384 modules) is the smallest rectangle; the
  // smallest square, 18 x 18 (324 modules), is smaller still for any shape.
  const std::string digits(34, '5');
  options.size = DM_SIZE_AUTO;
  options.shape = DM_SHAPE_RECTANGLE;
  ASSERT_EQ(DMEncoderEncode(state.get(), digits.data(), digits.size(), &options), DM_OK);
  EXPECT_EQ(DMEncoderHeight(state.get()), 8);
  EXPECT_EQ(DMEncoderWidth(state.get()), 48);
  EXPECT_TRUE(ReadsBack(encoder, reader, digits, kZxing));
  options.shape = DM_SHAPE_ANY;
  ASSERT_EQ(DMEncoderEncode(state.get(), digits.data(), digits.size(), &options), DM_OK);
  EXPECT_EQ(DMEncoderWidth(state.get()), 18);
  options.shape = DM_SHAPE_SQUARE;
  ASSERT_EQ(DMEncoderEncode(state.get(), digits.data(), digits.size(), &options), DM_OK);
  EXPECT_EQ(DMEncoderWidth(state.get()), 18);
}

#ifdef DMFONT_ZINT
// zint's module matrix of `digits` in DMRE size `number` (31..48), row by row, '1' dark.
std::vector<std::string> ZintModules(int32_t number, const std::string& digits) {
  const std::string command = std::string(DMFONT_ZINT) +
                              " --barcode=71 --dmre --vers=" + std::to_string(number) +
                              " --dump -d " + digits;
  std::vector<std::string> rows;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return rows;
  char line[512];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    std::string bits;
    for (const char* p = line; *p != '\0' && *p != '\n'; ++p) {
      if (*p == ' ') continue;
      const int value = (*p >= 'A') ? *p - 'A' + 10 : *p - '0';
      for (int k = 3; k >= 0; --k) bits += ((value >> k) & 1) ? '1' : '0';
    }
    if (!bits.empty()) rows.push_back(bits);
  }
  pclose(pipe);
  return rows;
}

// Digits are ASCII digit pairs for both encoders, so both symbols carry the same codewords
// and must agree in every module: size table, Reed-Solomon, placement (the DMRE wrap of
// 26 x 40 and 26 x 48 included) and the region borders.
TEST_F(DmreRoundTrip, ModuleForModuleAsZintDrawsIt) {
  std::mt19937 random(48);
  for (int32_t d = 0; d < 18; ++d) {
    const DmreSize& size = kDmreSizes[d];
    for (const int32_t pairs : {1, size.dataCodewords / 2, size.dataCodewords}) {
      SCOPED_TRACE(std::to_string(size.rows) + " x " + std::to_string(size.cols) + ", " +
                   std::to_string(pairs) + " digit pairs");
      const std::string digits = RandomBytes(random, static_cast<size_t>(2 * pairs), '0', '9');
      ASSERT_NE(EncodeWith(*state_, digits, Encodation::Ascii, kFirstDmreRow + d), 0);
      const std::vector<std::string> zint = ZintModules(31 + d, digits);
      ASSERT_EQ(static_cast<int32_t>(zint.size()), size.rows);
      ModuleGrid grid;
      GridFromModuleMatrix(*state_, grid);
      for (int32_t r = 0; r < size.rows; ++r) {
        std::string ours;
        for (int32_t c = 0; c < size.cols; ++c) ours += grid.At(r, c) ? '1' : '0';
        EXPECT_EQ(ours, zint[static_cast<size_t>(r)].substr(0, static_cast<size_t>(size.cols)))
            << "row " << r;
      }
    }
  }
}
#endif

}  // namespace
}  // namespace dmfont::testing
