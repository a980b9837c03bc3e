// SPDX-License-Identifier: MIT
// PNG output through libpng: 1-bit greyscale, no time stamp, so equal input gives equal bytes;
// the physical resolution (pHYs) when a dpi is given.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "caption.h"
#include "render.h"

namespace dmfont_cli {

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp to here: this frame holds no C++ objects.
// A caption goes under the symbol, both centred; a caption wider than the symbol widens the
// image.
bool WriteImage(png_structp png, png_infop info, const ModuleImage& image, int scale, double dpi,
                const CaptionBitmap* caption, png_bytep row, std::string* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int symbolWidth = image.width() * scale;
  const int captionWidth = caption != nullptr ? caption->width : 0;
  const int fullWidth = std::max(symbolWidth, captionWidth);
  const png_uint_32 width = static_cast<png_uint_32>(fullWidth);
  const int symbolX = (fullWidth - symbolWidth) / 2;
  const int captionX = (fullWidth - captionWidth) / 2;
  const int captionHeight = caption != nullptr ? caption->height : 0;
  png_set_write_fn(png, out, AppendToString, NoFlush);
  png_set_IHDR(png, info, width, static_cast<png_uint_32>(image.height() * scale + captionHeight),
               1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (dpi > 0) {
    // pHYs holds pixels per metre.
    const auto perMetre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height(); ++y) {
    // Greyscale: a set bit is white.
    std::memset(row, 0, (width + 7) / 8);
    for (png_uint_32 px = 0; px < width; ++px) {
      const int x = static_cast<int>(px) - symbolX;
      const bool dark = x >= 0 && x < symbolWidth && image.Dark(x / scale, y);
      if (!dark) row[px / 8] |= 0x80 >> (px % 8);
    }
    for (int i = 0; i < scale; ++i) png_write_row(png, row);
  }
  for (int y = 0; y < captionHeight; ++y) {
    std::memset(row, 0, (width + 7) / 8);
    for (png_uint_32 px = 0; px < width; ++px) {
      const int x = static_cast<int>(px) - captionX;
      const bool dark = x >= 0 && x < captionWidth && caption->Dark(x, y);
      if (!dark) row[px / 8] |= 0x80 >> (px % 8);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

bool WritePng(const ModuleImage& image, int scale, double dpi, const CaptionBitmap* caption,
              std::string* out) {
  const int width = std::max(image.width() * scale, caption != nullptr ? caption->width : 0);
  std::vector<png_byte> row((static_cast<size_t>(width) + 7) / 8);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  const bool ok =
      info != nullptr && WriteImage(png, info, image, scale, dpi, caption, row.data(), out);
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return ok;
}

}  // namespace

std::string RenderPng(const Symbol& symbol, const RenderOptions& options) {
  const ModuleImage image(symbol, options.quietZone);
  std::string out;
  CaptionBitmap caption;
  if (!options.caption.empty()) {
    const int symbolWidth = image.width() * options.scale;
    const int widest = static_cast<int>(kCaptionWidestEms * CaptionPixels(options.scale));
    caption = RenderCaption(options.caption, options.scale,
                            std::max(symbolWidth - 2 * options.scale, widest));
  }
  if (!WritePng(image, options.scale, options.dpi, options.caption.empty() ? nullptr : &caption,
                &out))
    throw std::runtime_error("PNG encoding failed");
  return out;
}

}  // namespace dmfont_cli
