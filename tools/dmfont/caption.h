// SPDX-License-Identifier: MIT
// The human-readable caption under the symbol: its text as UTF-8, wrapped into lines, and drawn
// for the raster formats.
#ifndef DMFONT_TOOLS_CAPTION_H
#define DMFONT_TOOLS_CAPTION_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dmfont_cli {

// Latin-1 bytes as UTF-8, control characters as '?'.
std::string Latin1ToUtf8(const std::string& text);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(const std::string& text);

// Well-formed UTF-8 with its control characters as '?'.
std::string CleanUtf8(const std::string& text);

// The caption's font size for a module of `scale` pixels (svg and html work in the same units).
int CaptionPixels(int scale);

// A caption wider than the symbol widens the image up to this many font sizes (about forty
// characters); a longer one wraps.
constexpr double kCaptionWidestEms = 24;

// The lines of `text` (UTF-8) no wider than `maxWidth` by `width`: breaks after spaces and
// before a '(' that opens a GS1 AI; a word wider than a line is broken between characters.
std::vector<std::string> WrapCaption(const std::string& text, double maxWidth,
                                     const std::function<double(const std::string&)>& width);

// The caption drawn in black on white, 1 bit per pixel, by cairo's sans-serif face with
// antialiasing off: lines of at most `maxTextWidth` pixels, each centred, with a margin of
// one module on either side and the space above and below each line.
struct CaptionBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> dark;  // row-major, 1 = black

  bool Dark(int x, int y) const { return dark[static_cast<size_t>(y) * width + x] != 0; }
};
CaptionBitmap RenderCaption(const std::string& text, int scale, int maxTextWidth);

// UTF-8 text for XML and HTML: &, <, > and " as entities.
std::string EscapeMarkup(const std::string& text);

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_CAPTION_H
