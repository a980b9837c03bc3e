// SPDX-License-Identifier: MIT
// Every way a short C40 or Text segment can end, read back by real decoders.
//
// The alphabet holds bytes of one C40 value (A, 7), two (a, !), three (160:
// Upper Shift and a basic value) and four (161: Upper Shift, a shift and its
// value); in Text A and a swap their counts. All messages of length 0 to 5
// over it reach every number of pending values at the end of the segment,
// with every kind of last byte, and the unlatch omission wherever it applies.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "round_trip.h"

namespace dmfont::testing {
namespace {

constexpr char kAlphabet[] = {'A', 'a', '!', '7', static_cast<char>(160), static_cast<char>(161)};
constexpr int kAlphabetSize = 6;
constexpr int kMaxLength = 5;

struct Param {
  int16_t encodation;
  const char* name;
};

void PrintTo(const Param& param, std::ostream* os) { *os << param.name; }

class SegmentEnding : public ::testing::TestWithParam<Param> {};

// Sizes: automatic; the size automatic sizing chose, requested explicitly
// (when the omission was needed to reach it, the request cannot hold the full
// data, and the walk must apply the omission to come back to it); and 16 x 48,
// which holds every message of the set, so the segment ends in full (unlatch,
// the trailing ASCII byte, pads).
TEST_P(SegmentEnding, EveryMessageUpToFiveBytesReadsBack) {
  const int16_t encodation = GetParam().encodation;
  std::unique_ptr<EncoderState> state = MakeState();
  SymbolReader reader(RenderOptions{3, 2});
  std::string message;
  int failures = 0;
  long messages = 0;
  for (int length = 0; length <= kMaxLength; ++length) {
    int total = 1;
    for (int i = 0; i < length; ++i) total *= kAlphabetSize;
    for (int index = 0; index < total; ++index, ++messages) {
      message.clear();
      for (int i = 0, rest = index; i < length; ++i, rest /= kAlphabetSize) {
        message += kAlphabet[rest % kAlphabetSize];
      }
      // libdmtx is much slower than zxing-cpp: it judges every symbol of the
      // messages up to three bytes, and a fixed share of the longer ones
      // (every third symbol of four bytes, every eleventh of five).
      const int dmtxEvery = length <= 3 ? 1 : length == 4 ? 3 : 11;
      auto readers = [&](int slot) {
        return (index * 3 + slot) % dmtxEvery == 0 ? kBothReaders : kZxing;
      };

      int32_t autoWidth = 0;
      ::testing::AssertionResult ok =
          EncodesAndReadsBack(*state, reader, message, encodation, 0, &autoWidth, readers(0));
      int16_t autoSize = 0;
      for (int16_t s = 1; s <= 24; ++s) {
        if (kIsoSizes[s - 1].cols == autoWidth) autoSize = s;
      }
      if (ok && autoSize == 0) {
        ok = ::testing::AssertionFailure() << "automatic sizing gave width " << autoWidth;
      }
      int32_t width = 0;
      if (ok) {
        ok = EncodesAndReadsBack(*state, reader, message, encodation, autoSize, &width, readers(1));
        if (ok && width != autoWidth) {
          ok = ::testing::AssertionFailure() << "size " << autoSize << " gave width " << width;
        }
      }
      if (ok) {
        ok = EncodesAndReadsBack(*state, reader, message, encodation, 30, &width, readers(2));
        if (ok && width != 48) ok = ::testing::AssertionFailure() << "16 x 48 gave width " << width;
      }
      if (!ok) {
        ADD_FAILURE() << ok.message();
        if (++failures == 20) FAIL() << "stopping after 20 failures";
      }
    }
  }
  EXPECT_EQ(messages, 1 + 6 + 36 + 216 + 1296 + 7776);
}

INSTANTIATE_TEST_SUITE_P(C40AndText, SegmentEnding,
                         ::testing::Values(Param{2, "C40"}, Param{3, "Text"}),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace dmfont::testing
