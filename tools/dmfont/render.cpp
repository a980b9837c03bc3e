// SPDX-License-Identifier: MIT
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "caption.h"
#include "dmfont_css.h"
#include "embedded_font.h"
#include "pdf.h"
#include "sizing.h"

namespace dmfont_cli {

ModuleImage::ModuleImage(const Symbol& symbol, int quietZone)
    : width_(symbol.width + 2 * quietZone),
      height_(symbol.height + 2 * quietZone),
      dark_(static_cast<size_t>(width_) * height_, '\0') {
  for (int y = 0; y < symbol.height; ++y) {
    for (int x = 0; x < symbol.width; ++x) {
      dark_[static_cast<size_t>(y + quietZone) * width_ + x + quietZone] = symbol.Dark(x, y);
    }
  }
}

bool IsBinary(Format format) {
  return format == Format::kPng || format == Format::kPbm || format == Format::kPdf;
}

double PhysicalModuleMm(const RenderOptions& options) {
  // Just under 4, 6 and 12 dots at 203, 300 and 600 dpi, where the font's reach covers the
  // joins (20 mil, just over 4 dots at 203 dpi, opens seams there in a printer's raster).
  constexpr double kDefaultModuleMm = 0.5;
  const double mm = options.moduleMm > 0 ? options.moduleMm : kDefaultModuleMm;
  return options.dpi > 0 ? SizingForModule(options.dpi, mm).moduleMm : mm;
}

bool IsFileFormat(Format format) { return format != Format::kGrid && format != Format::kUtf8; }

namespace {

std::string RenderGrid(const Symbol& symbol) {
  std::string out;
  for (const std::string& line : symbol.grid) out += line + "\n";
  return out;
}

// Two module rows per text line: the upper and lower half blocks, dark modules as ink.
std::string RenderUtf8(const Symbol& symbol, const RenderOptions& options) {
  static const char* const kCells[4] = {" ", "\u2584", "\u2580", "\u2588"};  // top*2 + bottom
  const ModuleImage image(symbol, options.quietZone);
  std::string out;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); ++x) {
      const bool top = image.Dark(x, y);
      const bool bottom = y + 1 < image.height() && image.Dark(x, y + 1);
      out += kCells[top * 2 + bottom];
    }
    out += "\n";
  }
  return out;
}

size_t CodePoints(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The symbol's path and the caption under it, both centred, in module units. The text is given
// the width of an average sans-serif face (0.6 em per character) with textLength, so the layout
// is the same with every font; a caption wider than the symbol widens the image by whole
// modules on each side, up to kCaptionWidestEms, and wraps beyond that.
std::string SvgWithCaption(const ModuleImage& image, const std::string& path,
                           const RenderOptions& options) {
  const double fontModules = static_cast<double>(CaptionPixels(options.scale)) / options.scale;
  const double charModules = 0.6 * fontModules;
  const std::vector<std::string> lines =
      WrapCaption(options.caption, std::max(image.width() - 2.0, kCaptionWidestEms * fontModules),
                  [charModules](const std::string& line) {
                    return charModules * static_cast<double>(CodePoints(line));
                  });
  double widest = 0;
  for (const std::string& line : lines) {
    widest = std::max(widest, charModules * static_cast<double>(CodePoints(line)));
  }
  int width = image.width();
  while (width < widest + 2) width += 2;
  const double lineModules = 1.5 * fontModules;
  const int captionRows =
      static_cast<int>(std::ceil(lineModules * static_cast<double>(lines.size())));
  const int height = image.height() + captionRows;
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    char open[320];
    std::snprintf(open, sizeof open,
                  "<text x=\"%g\" y=\"%g\" font-family=\"sans-serif\" font-size=\"%g\" "
                  "text-anchor=\"middle\" textLength=\"%g\" lengthAdjust=\"spacingAndGlyphs\">",
                  width / 2.0,
                  image.height() + 1.1 * fontModules + static_cast<double>(i) * lineModules,
                  fontModules, charModules * static_cast<double>(CodePoints(lines[i])));
    text += open + EscapeMarkup(lines[i]) + "</text>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         std::to_string(width * options.scale) + "\" height=\"" +
         std::to_string(height * options.scale) + "\" viewBox=\"0 0 " + w + " " + h +
         "\" shape-rendering=\"crispEdges\">\n"
         "<rect width=\"" +
         w + "\" height=\"" + h + "\" fill=\"#fff\"/>\n<path transform=\"translate(" +
         std::to_string((width - image.width()) / 2) + " 0)\" fill=\"#000\" d=\"" + path +
         "\"/>\n" + text + "</svg>\n";
}

// One path of horizontal runs, in module units; the pixel size is the nominal one.
std::string RenderSvg(const Symbol& symbol, const RenderOptions& options) {
  const ModuleImage image(symbol, options.quietZone);
  const std::string w = std::to_string(image.width());
  const std::string h = std::to_string(image.height());
  std::string path;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width();) {
      if (!image.Dark(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < image.width() && image.Dark(end, y)) ++end;
      const std::string run = std::to_string(end - x);
      path += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + run + "v1h-" + run + "z";
      x = end;
    }
  }
  if (!options.caption.empty()) return SvgWithCaption(image, path, options);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         std::to_string(image.width() * options.scale) + "\" height=\"" +
         std::to_string(image.height() * options.scale) + "\" viewBox=\"0 0 " + w + " " + h +
         "\" shape-rendering=\"crispEdges\">\n"
         "<rect width=\"" +
         w + "\" height=\"" + h + "\" fill=\"#fff\"/>\n<path fill=\"#000\" d=\"" + path +
         "\"/>\n</svg>\n";
}

// Binary PBM (P4): rows packed most significant bit first, 1 = black.
std::string RenderPbm(const Symbol& symbol, const RenderOptions& options) {
  const ModuleImage image(symbol, options.quietZone);
  const int s = options.scale;
  const int pixelWidth = image.width() * s;
  std::string out =
      "P4\n" + std::to_string(pixelWidth) + " " + std::to_string(image.height() * s) + "\n";
  std::string row(static_cast<size_t>(pixelWidth + 7) / 8, '\0');
  for (int y = 0; y < image.height(); ++y) {
    std::fill(row.begin(), row.end(), '\0');
    for (int px = 0; px < pixelWidth; ++px) {
      if (image.Dark(px / s, y)) row[px / 8] = static_cast<char>(row[px / 8] | (0x80 >> (px % 8)));
    }
    for (int i = 0; i < s; ++i) out += row;
  }
  return out;
}

std::string Base64(const unsigned char* data, size_t size) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const size_t n = std::min<size_t>(3, size - i);
    unsigned v = data[i] << 16;
    if (n > 1) v |= data[i + 1] << 8;
    if (n > 2) v |= data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out += n > 2 ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// The stylesheet of the npm package with its font as a data URL: the one source of the rules
// that print the grid cleanly.
std::string Stylesheet() {
  static const std::string kFontUrl = "url('./dmfont.woff2')";
  std::string css = kDmfontCss;
  const size_t at = css.find(kFontUrl);
  if (at == std::string::npos) throw std::runtime_error("the stylesheet names no font file");
  css.replace(at, kFontUrl.size(),
              "url(\"data:font/woff2;base64," + Base64(kDmfontWoff2, kDmfontWoff2Size) + "\")");
  return css;
}

std::string Padding(int top, int right, int bottom, int left) {
  return std::to_string(top) + "px " + std::to_string(right) + "px " + std::to_string(bottom) +
         "px " + std::to_string(left) + "px";
}

// The grid as text in the embedded font, laid out by the stylesheet's .dmfont-symbol and
// .dmfont-grid rules. The font's em is four modules, so a font size of 4 x scale CSS px gives
// scale px per module; line height = font size makes the lines abut. The padding is the quiet
// zone, less at the bottom by the light rows that the last font line draws below a symbol whose
// height is not a multiple of four.
std::string RenderHtml(const Symbol& symbol, const RenderOptions& options) {
  const int module = options.scale;
  const int q = options.quietZone * module;
  const int missingRows = 4 * static_cast<int>(symbol.grid.size()) - symbol.height;
  const int bottom = std::max(0, options.quietZone - missingRows) * module;
  const std::string size = SizeName(symbol.sizeNumber);
  std::string lines;
  for (size_t i = 0; i < symbol.grid.size(); ++i) {
    lines += (i ? "\n" : "") + symbol.grid[i];
  }
  std::string rules =
      "html, body { margin: 0; padding: 0; background: #fff; }\n"
      ".dmfont-grid { font-size: " +
      std::to_string(4 * module) + "px; line-height: " + std::to_string(4 * module) +
      "px; padding: " + Padding(q, q, bottom, q) + "; }\n";
  if (!options.caption.empty()) {
    // A line of sans-serif text centred under the symbol; one wider than the symbol widens the
    // label up to kCaptionWidestEms, a longer one wraps.
    rules += ".dmfont-caption { font-family: sans-serif; font-size: " +
             std::to_string(CaptionPixels(module)) + "px; line-height: 1.5; padding: 0 " +
             std::to_string(module) + "px; max-width: " + FormatNumber(kCaptionWidestEms, 0) +
             "em; margin: 0 auto; text-align: center; white-space: pre-wrap; overflow-wrap: "
             "anywhere; }\n";
  }
  // Printing for a known resolution: the page is laid out at 4 CSS px per module, which keeps
  // every line box on whole pixels, and the label scaled as a whole (the stylesheet's print
  // rule, by --dmfont-print-scale) so that a printed module is whole dots. (A font size in pt
  // would be laid out with line boxes rounded to whole px, lines alternately too close and too
  // far apart.)
  std::string printData;
  if (options.dpi > 0) {
    const FontSizing print = SizingForModule(options.dpi, PhysicalModuleMm(options));
    printData = " data-print-dpi=\"" + FormatNumber(options.dpi, 3) +
                "\" data-print-dots-per-module=\"" + std::to_string(print.dotsPerModule) +
                "\" data-print-font-pt=\"" + FormatNumber(print.fontPt, 4) + "\"";
    constexpr int kLayoutModulePx = 4;
    const double factor = print.fontPx / (kModulesPerEm * kLayoutModulePx);
    const std::string nudge = FormatNumber(print.fontPx / kModulesPerEm / 64, 4);
    const int lq = options.quietZone * kLayoutModulePx;
    const int lbottom = std::max(0, options.quietZone - missingRows) * kLayoutModulePx;
    // A caption of two modules, at least 6 pt.
    const double printCaptionPx = std::max(8.0, print.fontPx / 2);
    // A page margin of whole dots near a quarter inch keeps the label on the printer's grid.
    const double marginPx = std::round(options.dpi / 4) * kCssPxPerInch / options.dpi;
    rules += "@page { margin: " + FormatNumber(marginPx, 4) +
             "px; }\n"
             "@media print {\n"
             "  .dmfont-grid { font-size: " +
             std::to_string(kModulesPerEm * kLayoutModulePx) +
             "px; line-height: " + std::to_string(kModulesPerEm * kLayoutModulePx) +
             "px; padding: " + Padding(lq, lq, lbottom, lq) +
             "; }\n"
             "  .dmfont-caption { font-size: " +
             FormatNumber(printCaptionPx / factor, 3) + "px; padding: 0 " +
             std::to_string(kLayoutModulePx) +
             "px; }\n"
             "  .dmfont-symbol { --dmfont-print-scale: " +
             FormatNumber(factor, 6) + "; translate: " + nudge + "px " + nudge +
             "px; }\n"
             "}\n";
  }
  const std::string caption =
      options.caption.empty()
          ? ""
          : "<div class=\"dmfont-caption\">" + EscapeMarkup(options.caption) + "</div>\n";
  return "<!DOCTYPE html>\n"
         "<html lang=\"en\">\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<title>Data Matrix " +
         size +
         "</title>\n"
         "<style>\n" +
         Stylesheet() + rules +
         "</style>\n"
         "</head>\n"
         "<body>\n"
         "<div class=\"dmfont-symbol\" data-symbol=\"" +
         size + "\" data-module-px=\"" + std::to_string(module) + "\" data-quiet-zone=\"" +
         std::to_string(options.quietZone) + "\"" + printData + ">\n<pre class=\"dmfont-grid\">" +
         lines + "</pre>\n" + caption +
         "</div>\n"
         "</body>\n"
         "</html>\n";
}

}  // namespace

std::string Render(const Symbol& symbol, Format format, const RenderOptions& options) {
  switch (format) {
    case Format::kGrid:
      return RenderGrid(symbol);
    case Format::kUtf8:
      return RenderUtf8(symbol, options);
    case Format::kSvg:
      return RenderSvg(symbol, options);
    case Format::kPng:
      return RenderPng(symbol, options);
    case Format::kPbm:
      return RenderPbm(symbol, options);
    case Format::kHtml:
      return RenderHtml(symbol, options);
    case Format::kPdf:
      return RenderPdf({PdfLabel{&symbol, options}});
  }
  return {};
}

}  // namespace dmfont_cli
