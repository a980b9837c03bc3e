// SPDX-License-Identifier: MIT
#include "caption.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace dmfont_cli {

int CaptionPixels(int scale) { return std::max(10, 2 * scale); }

std::string CaptionUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c < 0x20 ? '?' : c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

void SetFont(cairo_t* cr, double size) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* font = cairo_font_options_create();
  cairo_font_options_set_antialias(font, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(font, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(font, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, font);
  cairo_font_options_destroy(font);
}

}  // namespace

CaptionBitmap RenderCaption(const std::string& text, int scale) {
  const std::string utf8 = CaptionUtf8(text);
  const double size = CaptionPixels(scale);
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* measure = cairo_create(probe);
  SetFont(measure, size);
  cairo_text_extents_t extents;
  cairo_text_extents(measure, utf8.c_str(), &extents);
  cairo_destroy(measure);
  cairo_surface_destroy(probe);

  CaptionBitmap bitmap;
  bitmap.width = static_cast<int>(std::ceil(extents.x_advance)) + 2 * scale;
  bitmap.height = static_cast<int>(std::ceil(1.5 * size));
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_A8, bitmap.width, bitmap.height);
  cairo_t* cr = cairo_create(surface);
  SetFont(cr, size);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_move_to(cr, scale, std::round(1.1 * size));
  cairo_show_text(cr, utf8.c_str());
  cairo_surface_flush(surface);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  bitmap.dark.assign(static_cast<size_t>(bitmap.width) * bitmap.height, 0);
  for (int y = 0; ok && y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      bitmap.dark[static_cast<size_t>(y) * bitmap.width + x] = data[y * stride + x] >= 128;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (!ok) throw std::runtime_error("drawing the caption failed");
  return bitmap;
}

std::string EscapeMarkup(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c < 0x20) {
          out += '?';
        } else if (c >= 0x80) {
          out += "&#" + std::to_string(c) + ";";
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace dmfont_cli
