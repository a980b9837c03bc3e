// PNG output through libpng: 1-bit greyscale, no time stamp, so equal input gives equal bytes.
#include <png.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "render.h"

namespace dmfont_cli {

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Runs libpng's write sequence; returns false when libpng reported an error.
bool WritePng(const ModuleImage& image, int scale, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  const png_uint_32 width = static_cast<png_uint_32>(image.width() * scale);
  std::vector<png_byte> row((width + 7) / 8);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendToString, NoFlush);
  png_set_IHDR(png, info, width, static_cast<png_uint_32>(image.height() * scale), 1,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height(); ++y) {
    // Greyscale: a set bit is white.
    std::fill(row.begin(), row.end(), 0);
    for (png_uint_32 px = 0; px < width; ++px) {
      if (!image.Dark(static_cast<int>(px) / scale, y)) row[px / 8] |= 0x80 >> (px % 8);
    }
    for (int i = 0; i < scale; ++i) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string RenderPng(const Symbol& symbol, const RenderOptions& options) {
  const ModuleImage image(symbol, options.quietZone);
  std::string out;
  if (!WritePng(image, options.scale, &out)) throw std::runtime_error("PNG encoding failed");
  return out;
}

}  // namespace dmfont_cli
