// SPDX-License-Identifier: MIT
#include "caption.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace dmfont_cli {

int CaptionPixels(int scale) { return std::max(10, 2 * scale); }

std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c < 0x20 || c == 0x7F ? '?' : c);
    } else if (c < 0xA0) {
      out += '?';  // C1 controls
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at `at`, 0 when there is none.
size_t SequenceAt(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceAt(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string CleanUtf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = std::max<size_t>(1, SequenceAt(text, i));
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if ((n == 1 && (c < 0x20 || c == 0x7F || c >= 0x80)) || c1) {
      out += '?';
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out;
}

std::vector<std::string> WrapCaption(const std::string& text, double maxWidth,
                                     const std::function<double(const std::string&)>& width) {
  // Pieces that end at a break: after a space, before a '('.
  std::vector<std::string> pieces;
  std::string piece;
  for (size_t i = 0; i < text.size();) {
    const size_t n = std::max<size_t>(1, SequenceAt(text, i));
    if (text[i] == '(' && !piece.empty()) {
      pieces.push_back(piece);
      piece.clear();
    }
    piece.append(text, i, n);
    if (text[i] == ' ') {
      pieces.push_back(piece);
      piece.clear();
    }
    i += n;
  }
  if (!piece.empty()) pieces.push_back(piece);

  const auto trimmed = [](std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  };
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& p : pieces) {
    if (width(trimmed(line + p)) <= maxWidth) {
      line += p;
      continue;
    }
    if (!trimmed(line).empty()) lines.push_back(trimmed(line));
    line.clear();
    if (width(trimmed(p)) <= maxWidth) {
      line = p;
      continue;
    }
    // A piece wider than a line: broken between characters, at least one on each line.
    for (size_t i = 0; i < p.size();) {
      const size_t n = std::max<size_t>(1, SequenceAt(p, i));
      const std::string next = line + p.substr(i, n);
      if (!line.empty() && width(trimmed(next)) > maxWidth) {
        lines.push_back(trimmed(line));
        line = p.substr(i, n);
      } else {
        line = next;
      }
      i += n;
    }
  }
  if (!trimmed(line).empty() || lines.empty()) lines.push_back(trimmed(line));
  return lines;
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

CaptionBitmap RenderCaption(const std::string& text, int scale, int maxTextWidth) {
  const double size = CaptionPixels(scale);
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* measure = cairo_create(probe);
  SetFont(measure, size);
  const auto width = [measure](const std::string& line) {
    cairo_text_extents_t extents;
    cairo_text_extents(measure, line.c_str(), &extents);
    return extents.x_advance;
  };
  const std::vector<std::string> lines = WrapCaption(text, maxTextWidth, width);
  double widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, width(line));
  if (cairo_status(measure) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(measure);
    cairo_surface_destroy(probe);
    throw std::runtime_error("measuring the caption failed");
  }

  CaptionBitmap bitmap;
  const int lineHeight = static_cast<int>(std::ceil(1.5 * size));
  bitmap.width = static_cast<int>(std::ceil(widest)) + 2 * scale;
  bitmap.height = lineHeight * static_cast<int>(lines.size());
  bitmap.dark.assign(static_cast<size_t>(bitmap.width) * bitmap.height, 0);
  // One surface per line: a long caption stays within cairo's largest image.
  for (size_t i = 0; i < lines.size(); ++i) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_A8, bitmap.width, lineHeight);
    cairo_t* cr = cairo_create(surface);
    SetFont(cr, size);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_move_to(cr, std::round((bitmap.width - width(lines[i])) / 2), std::round(1.1 * size));
    cairo_show_text(cr, lines[i].c_str());
    cairo_surface_flush(surface);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; ok && y < lineHeight; ++y) {
      uint8_t* out = &bitmap.dark[(i * lineHeight + static_cast<size_t>(y)) * bitmap.width];
      for (int x = 0; x < bitmap.width; ++x) out[x] = data[y * stride + x] >= 128;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!ok) {
      cairo_destroy(measure);
      cairo_surface_destroy(probe);
      throw std::runtime_error("drawing the caption failed");
    }
  }
  cairo_destroy(measure);
  cairo_surface_destroy(probe);
  return bitmap;
}

std::string EscapeMarkup(const std::string& text) {
  std::string out;
  for (char c : text) {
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
        out += c;
    }
  }
  return out;
}

}  // namespace dmfont_cli
