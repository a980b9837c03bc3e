// SPDX-License-Identifier: MIT
#include "decode.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <dmtx.h>

#include <cstdio>

#include "interface/api.h"
#include "symbol/assembly.h"

namespace dmfont::testing {

bool GridFromFont(const EncoderState& state, ModuleGrid& grid) {
  const int32_t fontRows = GetRows(state);
  const int32_t fontCols = GetCols(state);
  const int32_t height = state.symbol.rows;
  grid.rows = 0;
  grid.cols = 0;
  grid.dark.clear();
  if (fontCols <= 0 || height <= 0 || fontRows != (height + 3) / 4) return false;
  grid.dark.assign(static_cast<size_t>(height) * fontCols, 0);
  for (int32_t fontRow = 0; fontRow < fontRows; ++fontRow) {
    for (int32_t col = 0; col < fontCols; ++col) {
      const int32_t ch = GetCharAt(state, static_cast<int16_t>(fontRow), static_cast<int16_t>(col));
      if (ch < 'A' || ch > 'P') {
        grid.dark.clear();
        return false;
      }
      const int32_t value = ch - 'A';
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t row = fontRow * 4 + k;
        const bool dark = (value >> (3 - k)) & 1;
        if (row < height) {
          grid.dark[static_cast<size_t>(row) * fontCols + col] = dark ? 1 : 0;
        } else if (dark) {
          // Rows below the symbol must be light in the low bits of the glyph.
          grid.dark.clear();
          return false;
        }
      }
    }
  }
  grid.rows = height;
  grid.cols = fontCols;
  return true;
}

void GridFromModuleMatrix(const EncoderState& state, ModuleGrid& grid) {
  grid.rows = state.symbol.rows;
  grid.cols = state.symbol.cols;
  grid.dark.assign(static_cast<size_t>(grid.rows) * grid.cols, 0);
  for (int32_t row = 0; row < grid.rows; ++row) {
    for (int32_t col = 0; col < grid.cols; ++col) {
      grid.dark[static_cast<size_t>(row) * grid.cols + col] = ModuleDark(state, row, col);
    }
  }
}

void RenderGrid(const ModuleGrid& grid, const RenderOptions& options, Image& image) {
  const int32_t scale = options.pixelsPerModule;
  const int32_t quiet = options.quietModules * scale;
  image.width = grid.cols * scale + 2 * quiet;
  image.height = grid.rows * scale + 2 * quiet;
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 255);
  for (int32_t row = 0; row < grid.rows; ++row) {
    for (int32_t col = 0; col < grid.cols; ++col) {
      if (!grid.At(row, col)) continue;
      for (int32_t y = 0; y < scale; ++y) {
        uint8_t* line = &image.pixels[static_cast<size_t>(quiet + row * scale + y) * image.width +
                                      quiet + col * scale];
        for (int32_t x = 0; x < scale; ++x) line[x] = 0;
      }
    }
  }
}

namespace {

ZxingRead FromResult(const ZXing::Result& result) {
  ZxingRead read;
  read.valid = result.isValid();
  if (!read.valid) {
    read.error = result.error() ? result.error().msg() : std::string("no symbol found");
    return read;
  }
  const ZXing::ByteArray& bytes = result.bytes();
  read.bytes.assign(bytes.begin(), bytes.end());
  const ZXing::ByteArray eci = result.bytesECI();
  read.bytesEci.assign(eci.begin(), eci.end());
  read.text = result.text();
  read.symbologyIdentifier = result.symbologyIdentifier();
  read.contentType = ZXing::ToString(result.contentType());
  read.hasEci = result.hasECI();
  read.readerInit = result.readerInit();
  read.sequenceIndex = result.sequenceIndex();
  read.sequenceSize = result.sequenceSize();
  read.sequenceId = result.sequenceId();
  return read;
}

}  // namespace

ZxingRead ReadWithZxing(const Image& image) {
  const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                              ZXing::ImageFormat::Lum);
  // The image is a perfect rendering, so the pure-symbol detector suffices;
  // the full search is only a second opinion before reporting a failure.
  const auto pure = ZXing::DecodeHints()
                        .setFormats(ZXing::BarcodeFormat::DataMatrix)
                        .setIsPure(true)
                        .setTryRotate(false)
                        .setTryDownscale(false)
                        .setBinarizer(ZXing::Binarizer::FixedThreshold);
  ZXing::Result result = ZXing::ReadBarcode(view, pure);
  if (!result.isValid()) {
    const auto full =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::DataMatrix).setTryHarder(true);
    ZXing::Result second = ZXing::ReadBarcode(view, full);
    if (second.isValid()) result = std::move(second);
  }
  return FromResult(result);
}

DmtxRead ReadWithDmtx(const Image& image) {
  DmtxRead read;
  // libdmtx takes a non-const pointer but only reads the pixels.
  DmtxImage* img = dmtxImageCreate(const_cast<unsigned char*>(image.pixels.data()), image.width,
                                   image.height, DmtxPack8bppK);
  if (img == nullptr) return read;
  dmtxImageSetProp(img, DmtxPropImageFlip, DmtxFlipNone);
  DmtxDecode* dec = dmtxDecodeCreate(img, 1);
  if (dec != nullptr) {
    // Only a bound against a hang: a clean rendering is found in milliseconds.
    DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), 20000);
    for (int attempt = 0; attempt < 4 && !read.valid; ++attempt) {
      DmtxRegion* reg = dmtxRegionFindNext(dec, &timeout);
      if (reg == nullptr) break;
      DmtxMessage* msg = dmtxDecodeMatrixRegion(dec, reg, DmtxUndefined);
      if (msg != nullptr) {
        read.valid = true;
        read.bytes.assign(reinterpret_cast<const char*>(msg->output),
                          static_cast<size_t>(msg->outputIdx));
        read.symbolRows = reg->symbolRows;
        read.symbolCols = reg->symbolCols;
        dmtxMessageDestroy(&msg);
      }
      dmtxRegionDestroy(&reg);
    }
    dmtxDecodeDestroy(&dec);
  }
  dmtxImageDestroy(&img);
  return read;
}

bool SymbolReader::Prepare(const EncoderState& state, std::string* problem) {
  if (!GridFromFont(state, fontGrid_)) {
    if (problem) *problem = "the font grid is malformed for the symbol height";
    return false;
  }
  GridFromModuleMatrix(state, matrixGrid_);
  if (!(fontGrid_ == matrixGrid_)) {
    if (problem) *problem = "the font grid differs from the module matrix";
    return false;
  }
  RenderGrid(fontGrid_, options_, image_);
  return true;
}

std::string Printable(const uint8_t* bytes, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = bytes[i];
    if (b >= 32 && b < 127 && b != '\\') {
      out += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

std::string Printable(const std::string& bytes) {
  return Printable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace dmfont::testing
