// SPDX-License-Identifier: MIT
// The human-readable caption under the symbol in the image formats.
#ifndef DMFONT_TOOLS_CAPTION_H
#define DMFONT_TOOLS_CAPTION_H

#include <cstdint>
#include <string>
#include <vector>

namespace dmfont_cli {

// The caption's font size for a module of `scale` pixels (svg and html work in the same units).
int CaptionPixels(int scale);

// The caption drawn in black on white, 1 bit per pixel, by cairo's sans-serif face with
// antialiasing off: `width` includes a margin of one module on either side, `height` the
// line and the space above and below it.
struct CaptionBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> dark;  // row-major, 1 = black

  bool Dark(int x, int y) const { return dark[static_cast<size_t>(y) * width + x] != 0; }
};
CaptionBitmap RenderCaption(const std::string& text, int scale);

// The caption's bytes (Latin-1; GS1 text is ASCII) as UTF-8 for cairo, control bytes as '?'.
std::string CaptionUtf8(const std::string& text);

// Text for XML and HTML: &, <, > and " as entities, bytes above 127 as Latin-1 characters.
std::string EscapeMarkup(const std::string& text);

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_CAPTION_H
