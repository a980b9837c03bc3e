// SPDX-License-Identifier: MIT
// Font sizes that make a module a whole number of printer dots or screen pixels.
//
// The font's em is four modules, so at a font size of S points one module is S / 4 points.
// A printer of R dots per inch draws a module of n whole dots at S = 4 x n x 72 / R points;
// a screen (96 CSS px per inch) draws n whole pixels at 4 x n px.
#ifndef DMFONT_TOOLS_SIZING_H
#define DMFONT_TOOLS_SIZING_H

#include <optional>
#include <string>

#include "symbol.h"

namespace dmfont_cli {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;
constexpr double kCssPxPerInch = 96.0;
constexpr int kModulesPerEm = 4;

struct Resolution {
  double dpi = 0;       // dots (or CSS px) per inch
  bool screen = false;  // CSS px at 96 per inch
};

// "300dpi", "300", "600 dpi", "screen", "css", "px".
std::optional<Resolution> ParseResolution(const std::string& text);

// A length in millimetres from "0.5mm", "20mil", "0.02in", "1.5pt", "6px" (CSS px), "2cm".
// A bare number is millimetres. Nullopt for anything else or a length that is not positive.
std::optional<double> ParseLengthMm(const std::string& text);

struct FontSizing {
  double dpi = 0;
  int dotsPerModule = 0;
  double fontPt = 0;    // the font size in points; the line spacing is the same
  double fontPx = 0;    // the same in CSS px (96 per inch)
  double moduleMm = 0;  // the module the printer draws
};

// A module of `dots` whole dots (at least 1).
FontSizing SizingForDots(double dpi, int dots);

// The whole number of dots nearest to a module of `moduleMm` (at least 1).
FontSizing SizingForModule(double dpi, double moduleMm);

// The largest whole number of dots per module at which `modules` modules fit in `widthMm`
// (at least 1, even when that is wider).
FontSizing SizingForWidth(double dpi, double widthMm, int modules);

// The answer of `dmfont --font-size-for`, one "name: value" line each: the resolution, the dots
// per module, the font size (pt and CSS px), the module; the symbol's size when `symbol` is
// given (with its quiet zone of `quietZone` modules).
std::string DescribeSizing(const Resolution& resolution, const FontSizing& sizing,
                           const SymbolSize* symbol, int quietZone);

// The whole-dot font sizes of a resolution as a table: modules up to 1 mm on printers, up to
// 12 px on screens.
std::string SizingTable(const Resolution& resolution);

// A decimal with at most `decimals` places, trailing zeros dropped ("5.76", "24", "0.508").
std::string FormatNumber(double value, int decimals);

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_SIZING_H
