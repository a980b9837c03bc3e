// SPDX-License-Identifier: MIT
// Fuzzes the minimal encodation against every other one and against a reader.
//
// The input is read as fuzz_input.h reads it: the encodation field picks the shape (its value
// mod 3: square, rectangle, any), the size field a requested size (1..30; others automatic),
// the tilde field -1 turns tilde escapes on; then the message. Every input must hold:
//   - without a capacity limit, the minimal stream is no longer than the stream of any single
//     scheme (ASCII, C40, Text, Base256, X12, EDIFACT) and than the automatic one;
//   - for square automatic sizing, no other encodation builds a smaller symbol;
//   - the symbol, printed from its font grid and read by zxing-cpp, gives back the message
//     bytes (with tilde escapes on: what the ASCII symbol of the message reads as).
#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/encoder_state.h"
#include "encodation/ascii.h"
#include "encodation/auto.h"
#include "encodation/base256.h"
#include "encodation/c40_text.h"
#include "encodation/edifact.h"
#include "encodation/minimal.h"
#include "encodation/x12.h"
#include "encode_with.h"
#include "fuzz_input.h"
#include "interface/api.h"
#include "interface/encode_pipeline.h"
#include "symbol/size_table.h"

namespace {

dmfont::EncoderState state;  // large: static storage

constexpr int kPixelsPerModule = 3;
constexpr int kQuietModules = 2;

struct Read {
  bool valid = false;
  std::string bytes;
  std::string identifier;
};

std::string Shown(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (size_t i = 0; i < bytes.size() && i < 200; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b >= 32 && b < 127 && b != '\\') {
      out.push_back(static_cast<char>(b));
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out + (bytes.size() > 200 ? "..." : "");
}

[[noreturn]] void Fail(const char* what, const std::string& message, long a, long b) {
  std::fprintf(stderr, "%s (%ld vs %ld)\n  message \"%s\" (%zu bytes)\n", what, a, b,
               Shown(message).c_str(), message.size());
  std::abort();
}

int32_t Encode(const std::string& message, dmfont::Encodation encodation, int32_t sizeRow,
               int32_t shape, bool tilde) {
  return dmfont::testing::EncodeWith(state, message, encodation, sizeRow, shape, tilde);
}

// Reads the symbol of `state` from its font grid with zxing-cpp.
Read ReadSymbol() {
  const int rows = state.symbol.rows, cols = state.symbol.cols;
  const int width = (cols + 2 * kQuietModules) * kPixelsPerModule;
  const int height = (rows + 2 * kQuietModules) * kPixelsPerModule;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int value =
          dmfont::GetCharAt(state, static_cast<int16_t>(row / 4), static_cast<int16_t>(col)) - 'A';
      if (((value >> (3 - row % 4)) & 1) == 0) continue;
      for (int y = 0; y < kPixelsPerModule; ++y) {
        uint8_t* line =
            &pixels[static_cast<size_t>((row + kQuietModules) * kPixelsPerModule + y) * width];
        for (int x = 0; x < kPixelsPerModule; ++x) {
          line[(col + kQuietModules) * kPixelsPerModule + x] = 0;
        }
      }
    }
  }
  const ZXing::ImageView image(pixels.data(), width, height, ZXing::ImageFormat::Lum);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::DataMatrix).setTryHarder(false).setIsPure(true);
  ZXing::Result result = ZXing::ReadBarcode(image, hints);
  if (!result.isValid()) result = ZXing::ReadBarcode(image, hints.setIsPure(false));
  Read read;
  read.valid = result.isValid();
  read.bytes.assign(result.bytes().begin(), result.bytes().end());
  read.identifier = result.symbologyIdentifier();
  return read;
}

// The streams of every scheme over the whole message, without a capacity limit.
void CheckUnboundedLengths(const std::string& message) {
  const int32_t n = static_cast<int32_t>(message.size());
  std::memset(state.message, 0, sizeof state.message);
  std::memcpy(state.message, message.data(), message.size());
  state.messageLength = n;
  state.processTilde = 0;
  const int32_t unlimited[1] = {dmfont::kCodewordCapacity - 8};
  for (int32_t i = 0; i < n; ++i) state.minimal.items[i] = static_cast<uint8_t>(message[i]);
  int32_t minimal = 0;
  if (dmfont::EncodeMinimalItems(state.minimal, n, 0, state.codewords, unlimited, 1, &minimal) != 0)
    Fail("the minimal stream fits no unlimited capacity", message, minimal, 0);

  bool functionBytes = false;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const uint8_t b = static_cast<uint8_t>(message[i]);
    functionBytes |= b == 232 || b == 234 || b == 236 || b == 237;
  }
  const auto check = [&](const char* scheme, int32_t length) {
    if (minimal > length) Fail(scheme, message, minimal, length);
  };
  const auto reset = [&]() {
    state.readPos = 0;
    state.codewordCount = 0;
  };
  if (!functionBytes) {
    reset();
    dmfont::EncodeAscii(state, n);
    check("longer than ASCII", state.codewordCount);
  }
  reset();
  dmfont::EncodeC40Text(state, n, false);
  check("longer than C40", state.codewordCount);
  reset();
  dmfont::EncodeC40Text(state, n, true);
  check("longer than Text", state.codewordCount);
  if (n > 0) {
    reset();
    dmfont::EncodeBase256(state, n, false);
    check("longer than Base256", state.codewordCount);
  }
  reset();
  dmfont::EncodeAuto(state, n);
  check("longer than automatic", state.codewordCount);
  int32_t length = 0;
  dmfont::EncodeX12(state.message, n, state.codewords, unlimited, 1, &length);
  check("longer than X12", length);
  dmfont::EncodeEdifact(state.message, n, state.codewords, unlimited, 1, &length);
  check("longer than EDIFACT", length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const dmfont::fuzz::FuzzInput in = dmfont::fuzz::ParseFuzzInput(data, size);
  if (in.length > static_cast<size_t>(dmfont::kMaxMessageLength)) return 0;
  const std::string message(in.message.data(), in.length);
  const int32_t shape = static_cast<uint16_t>(in.encodation) % 3;
  const int32_t sizeRow = (in.size >= 1 && in.size <= dmfont::kSymbolSizeCount) ? in.size - 1 : -1;
  const bool tilde = in.tilde == -1;

  if (!tilde) CheckUnboundedLengths(message);

  if (Encode(message, dmfont::Encodation::Minimal, sizeRow, shape, tilde) == 0) {
    if (shape == 0 && Encode(message, tilde ? dmfont::Encodation::Ascii : dmfont::Encodation::Auto,
                             -1, 0, tilde) != 0)
      Fail("no minimal symbol where another encodation has one", message, 0, 1);
    return 0;
  }
  const int32_t minimalCapacity = state.symbol.dataCodewords;
  if (sizeRow >= 0 && dmfont::SymbolSizeTable[sizeRow].dataCodewords >= minimalCapacity &&
      state.symbol.rows != dmfont::SymbolSizeTable[sizeRow].rows)
    Fail("a requested size that holds the data was not taken", message, sizeRow, 0);
  const Read minimal = ReadSymbol();
  if (!tilde) {
    if (!minimal.valid) Fail("zxing-cpp read no minimal symbol", message, 0, 0);
    if (minimal.bytes != message) Fail("read back other bytes", message, 0, 0);
  } else {
    // Escapes can make what no reader takes (a structured append inside the data); judge
    // the symbol where the ASCII one reads.
    // zxing-cpp's symbology identifier tells DMRE sizes apart: compare it in one size.
    const int32_t rows = state.symbol.rows, cols = state.symbol.cols;
    if (Encode(message, dmfont::Encodation::Ascii, sizeRow, shape, true) == 0) return 0;
    const Read ascii = ReadSymbol();
    const bool sameSize = state.symbol.rows == rows && state.symbol.cols == cols;
    if (ascii.valid && !minimal.valid) Fail("zxing-cpp read no minimal symbol", message, 0, 0);
    if (ascii.valid &&
        (ascii.bytes != minimal.bytes || (sameSize && ascii.identifier != minimal.identifier)))
      Fail("reads otherwise than the ASCII symbol", message, 0, 0);
  }
  if (sizeRow >= 0 || shape != 0) return 0;

  // No other encodation gives a smaller square symbol.
  Encode(message, dmfont::Encodation::Minimal, -1, 0, tilde);
  const int32_t capacity = state.symbol.dataCodewords;
  if (capacity != minimalCapacity) Fail("automatic sizes differ", message, capacity, 0);
  if (tilde) {
    if (Encode(message, dmfont::Encodation::Ascii, -1, 0, true) != 0 &&
        state.symbol.dataCodewords < capacity)
      Fail("the ASCII symbol is smaller", message, capacity, state.symbol.dataCodewords);
    return 0;
  }
  bool functionBytes = false;
  for (size_t i = 0; i + 1 < message.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(message[i]);
    functionBytes |= b == 232 || b == 234 || b == 236 || b == 237;
  }
  for (int32_t e = 0; e <= 6; ++e) {
    if (e == 1 && functionBytes) continue;  // whole-message ASCII reads them as functions
    if (Encode(message, static_cast<dmfont::Encodation>(e), -1, 0, false) != 0 &&
        state.symbol.dataCodewords < capacity)
      Fail("another encodation's symbol is smaller", message, capacity, state.symbol.dataCodewords);
  }
  return 0;
}
