// SPDX-License-Identifier: MIT
// Fuzzes encode and read-back: every symbol is built with tilde escapes off
// (the input's tilde flag is not used, escapes make functions of the text),
// printed from its font grid (four module rows per character, top module
// worth 8) into an image, read with zxing-cpp, and must give back exactly the
// message bytes.
//
// ASCII encodation over the whole message (encodation 1) gives the bytes 232,
// 234, 236 and 237 their function meaning (FNC1, reader programming, the
// macros) wherever another byte follows them, so such messages carry more
// than their bytes and are left out; every other encodation keeps them as data.
#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>
#include <dmfont.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"

namespace {

constexpr int kPixelsPerModule = 3;
constexpr int kQuietModules = 2;

bool HasAsciiFunctionByte(const dmfont::fuzz::FuzzInput& in) {
  for (size_t i = 0; i + 1 < in.length; ++i) {
    const uint8_t b = uint8_t(in.message[i]);
    if (b == 232 || b == 234 || b == 236 || b == 237) return true;
  }
  return false;
}

std::string Escaped(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char b : bytes) {
    if (b >= 32 && b < 127 && b != '\\') {
      out.push_back(char(b));
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}

// The first 200 bytes, escaped, for the failure report.
std::string Shown(const std::string& bytes) {
  return Escaped(bytes.substr(0, 200)) + (bytes.size() > 200 ? "..." : "");
}

[[noreturn]] void Fail(const char* what, const dmfont::fuzz::FuzzInput& in,
                       const std::string& read) {
  std::fprintf(stderr, "%s: encodation %d size %d, %zu bytes\n  message \"%s\"\n  read    \"%s\"\n",
               what, in.encodation, in.size, in.length,
               Shown(std::string(in.message.data(), in.length)).c_str(), Shown(read).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const dmfont::fuzz::FuzzInput in = dmfont::fuzz::ParseFuzzInput(data, size);
  if (in.length >= 2000) return 0;
  if (in.encodation == 1 && HasAsciiFunctionByte(in)) return 0;
  const int32_t width = DMEncode(in.message.data(), in.encodation, in.size, 0);
  if (width == 0) return 0;  // no symbol holds the data

  const int32_t fontRows = DMGetRows();
  const dmfont::fuzz::SymbolShape* shape = dmfont::fuzz::FindShape(width, fontRows);
  if (!shape) Fail("no symbol size fits the grid", in, "");
  const int imageWidth = (shape->cols + 2 * kQuietModules) * kPixelsPerModule;
  const int imageHeight = (shape->rows + 2 * kQuietModules) * kPixelsPerModule;
  std::vector<uint8_t> pixels(size_t(imageWidth) * size_t(imageHeight), 255);
  for (int row = 0; row < shape->rows; ++row) {
    for (int col = 0; col < shape->cols; ++col) {
      const int value = DMGetCharAt(int16_t(row / 4), int16_t(col)) - 'A';
      if (((value >> (3 - row % 4)) & 1) == 0) continue;
      for (int y = 0; y < kPixelsPerModule; ++y) {
        uint8_t* line = &pixels[size_t((row + kQuietModules) * kPixelsPerModule + y) * imageWidth];
        for (int x = 0; x < kPixelsPerModule; ++x) {
          line[(col + kQuietModules) * kPixelsPerModule + x] = 0;
        }
      }
    }
  }

  const ZXing::ImageView image(pixels.data(), imageWidth, imageHeight, ZXing::ImageFormat::Lum);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::DataMatrix).setTryHarder(false).setIsPure(true);
  ZXing::Result result = ZXing::ReadBarcode(image, hints);
  if (!result.isValid()) result = ZXing::ReadBarcode(image, hints.setIsPure(false));
  if (!result.isValid()) Fail("zxing-cpp read no symbol", in, "");
  const ZXing::ByteArray& bytes = result.bytes();
  const std::string read(bytes.begin(), bytes.end());
  if (read != std::string(in.message.data(), in.length)) Fail("read back other bytes", in, read);
  return 0;
}
