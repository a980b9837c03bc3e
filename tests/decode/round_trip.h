// SPDX-License-Identifier: MIT
// Shared pieces of the decoder round-trip suites: a deterministic random source and the
// check that a symbol reads back exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "decode.h"
#include "interface/api.h"
#include "test_state.h"

namespace dmfont::testing {

using dmfont_test::MakeState;

// DMEncode's encodation arguments.
constexpr int16_t kAuto = 0;
constexpr int16_t kAscii = 1;
constexpr int16_t kC40 = 2;
constexpr int16_t kText = 3;
constexpr int16_t kBase256 = 4;

enum Readers : unsigned { kZxing = 1u, kDmtx = 2u, kBothReaders = kZxing | kDmtx };

// Fixed-seed generator. mt19937's output sequence is fixed by the standard;
// the distributions are not, so they are not used.
class Rng {
 public:
  explicit Rng(uint32_t seed) : engine_(seed) {}
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
  uint32_t Between(uint32_t lo, uint32_t hi) { return lo + Below(hi - lo + 1); }  // inclusive
  template <size_t N>
  char Pick(const char (&chars)[N]) {
    return chars[Below(N - 1)];  // N - 1: without the terminating NUL
  }

 private:
  std::mt19937 engine_;
};

// Data codewords of the last symbol (padded); the interleaved stream keeps them
// in their original order at its front.
inline std::string DataCodewords(const EncoderState& state) {
  std::string out;
  for (int32_t i = 0; i < state.symbol.dataCodewords; ++i) {
    out += static_cast<char>(state.codewords[i]);
  }
  return out;
}

// The DMRE sizes (ISO/IEC 21471): the rectangles that ISO/IEC 16022 does not have.
inline bool IsDmre(const SymbolSpec& s) {
  if (s.rows == s.cols) return false;
  const int32_t iso[6][2] = {{8, 18}, {8, 32}, {12, 26}, {12, 36}, {16, 36}, {16, 48}};
  for (const auto& size : iso) {
    if (s.rows == size[0] && s.cols == size[1]) return false;
  }
  return true;
}

// Which readers can judge the last symbol.
//  - libdmtx 0.7 reads no DMRE size.
//  - libdmtx places the 144 x 144 symbol's codewords in a different block
//    order than ISO/IEC 16022 fixes for that size (zxing-cpp follows it), so
//    it cannot read a correct 144 x 144 symbol.
//  - libdmtx misreads a C40 or Text segment whose latch is directly followed
//    by the unlatch 254 (an empty segment, valid in ISO/IEC 16022 and read by
//    zxing-cpp). Inside a Base256 field the pair can also occur by chance,
//    which only costs the libdmtx check for that symbol.
inline unsigned ReadersFor(const EncoderState& state) {
  if (state.symbol.rows == 144) return kZxing;
  if (IsDmre(state.symbol)) return kZxing;
  const std::string data = DataCodewords(state);
  for (size_t i = 0; i + 1 < data.size(); ++i) {
    const uint8_t cw = static_cast<uint8_t>(data[i]);
    if ((cw == 230 || cw == 239) && static_cast<uint8_t>(data[i + 1]) == 254) return kZxing;
  }
  return kBothReaders;
}

inline std::string CaseText(const std::string& message, int encodation, int size) {
  return "message \"" + Printable(message) + "\" (" + std::to_string(message.size()) +
         " bytes), encodation " + std::to_string(encodation) + ", size " + std::to_string(size);
}

// Reads the symbol that `state` holds and compares with `expected`.
inline ::testing::AssertionResult ReadsBack(const EncoderState& state, SymbolReader& reader,
                                            const std::string& expected, unsigned readers) {
  std::string problem;
  if (!reader.Prepare(state, &problem)) return ::testing::AssertionFailure() << problem;
  if (readers & kZxing) {
    const ZxingRead z = reader.Zxing();
    if (!z.valid) return ::testing::AssertionFailure() << "zxing-cpp cannot read it: " << z.error;
    if (z.bytes != expected) {
      return ::testing::AssertionFailure() << "zxing-cpp reads \"" << Printable(z.bytes) << "\"";
    }
  }
  if (readers & kDmtx) {
    const DmtxRead d = reader.Dmtx();
    if (!d.valid) return ::testing::AssertionFailure() << "libdmtx cannot read it";
    if (d.bytes != expected) {
      return ::testing::AssertionFailure() << "libdmtx reads \"" << Printable(d.bytes) << "\"";
    }
    if (d.symbolRows != state.symbol.rows || d.symbolCols != state.symbol.cols) {
      return ::testing::AssertionFailure()
             << "libdmtx sees a " << d.symbolRows << " x " << d.symbolCols << " symbol";
    }
  }
  return ::testing::AssertionSuccess();
}

// Encodes `message` and reads it back with the readers that can judge the
// symbol; `width` receives DMEncode's result. The expected content defaults to
// the message bytes.
inline ::testing::AssertionResult EncodesAndReadsBack(EncoderState& state, SymbolReader& reader,
                                                      const std::string& message,
                                                      int16_t encodation, int16_t size,
                                                      int32_t* width = nullptr,
                                                      unsigned readers = kBothReaders) {
  const int32_t w = EncodeMessage(state, message.c_str(), encodation, size, 0);
  if (width) *width = w;
  if (w == 0) {
    return ::testing::AssertionFailure() << CaseText(message, encodation, size) << ": no symbol";
  }
  ::testing::AssertionResult read = ReadsBack(state, reader, message, readers & ReadersFor(state));
  if (!read) read << " for " << CaseText(message, encodation, size);
  return read;
}

// The ECC200 sizes of ISO/IEC 16022 in the order of DMEncode's size argument
// 1..30, kept apart from the encoder's own table so that the tests judge it.
struct IsoSize {
  int32_t rows;
  int32_t cols;
  int32_t dataCodewords;
};
inline constexpr IsoSize kIsoSizes[30] = {
    {10, 10, 3},     {12, 12, 5},      {14, 14, 8},      {16, 16, 12},     {18, 18, 18},
    {20, 20, 22},    {22, 22, 30},     {24, 24, 36},     {26, 26, 44},     {32, 32, 62},
    {36, 36, 86},    {40, 40, 114},    {44, 44, 144},    {48, 48, 174},    {52, 52, 204},
    {64, 64, 280},   {72, 72, 368},    {80, 80, 456},    {88, 88, 576},    {96, 96, 696},
    {104, 104, 816}, {120, 120, 1050}, {132, 132, 1304}, {144, 144, 1558}, {8, 18, 5},
    {8, 32, 10},     {12, 26, 16},     {12, 36, 22},     {16, 36, 32},     {16, 48, 49}};

// Width of the smallest square symbol that holds `dataCodewords`, 0 if none.
inline int32_t SquareWidthFor(int32_t dataCodewords) {
  for (int32_t i = 0; i < 24; ++i) {
    if (kIsoSizes[i].dataCodewords >= dataCodewords) return kIsoSizes[i].cols;
  }
  return 0;
}

// DMEncode's width for data of `dataCodewords` (without any unlatch omission)
// and the size argument `size` (0 automatic, 1..30 requested).
inline int32_t ExpectedWidth(int32_t dataCodewords, int32_t size) {
  if (size >= 1 && size <= 30 && dataCodewords <= kIsoSizes[size - 1].dataCodewords) {
    return kIsoSizes[size - 1].cols;
  }
  return SquareWidthFor(dataCodewords);
}

}  // namespace dmfont::testing
