// SPDX-License-Identifier: MIT
// The output formats of the tool, each rendered from the font grid.
#ifndef DMFONT_TOOLS_RENDER_H
#define DMFONT_TOOLS_RENDER_H

#include <string>

#include "symbol.h"

namespace dmfont_cli {

enum class Format { kGrid, kUtf8, kSvg, kPng, kPbm, kHtml, kPdf };

struct RenderOptions {
  int quietZone = 2;       // modules of light margin on each side (not for the grid)
  int scale = 8;           // pixels per module (png, pbm; the nominal size of svg and html)
  std::string caption;     // human-readable text (UTF-8) printed under the symbol, when not empty
  double moduleMm = 0;     // physical module size (pdf; png and html with a dpi); 0: the default
  double dpi = 0;          // target printer resolution (png pHYs, pdf and html sizes); 0: none
  double pageWidthPt = 0;  // pdf: the page size; 0: the page fits the label
  double pageHeightPt = 0;
};

// Formats written as bytes that a terminal should not receive.
bool IsBinary(Format format);

// Formats that are whole files (one file per message in batch mode).
bool IsFileFormat(Format format);

// The complete output for one symbol, text formats ending in a newline.
std::string Render(const Symbol& symbol, Format format, const RenderOptions& options);

// The module size that pdf output draws: moduleMm or 0.5 mm, made a whole number of dots when a
// dpi is given.
double PhysicalModuleMm(const RenderOptions& options);

// Separate because it needs libpng.
std::string RenderPng(const Symbol& symbol, const RenderOptions& options);

// The symbol with its quiet zone, as a matrix of modules.
class ModuleImage {
 public:
  ModuleImage(const Symbol& symbol, int quietZone);
  int width() const { return width_; }
  int height() const { return height_; }
  bool Dark(int x, int y) const { return dark_[static_cast<size_t>(y) * width_ + x] != 0; }

 private:
  int width_;
  int height_;
  std::string dark_;
};

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_RENDER_H
