// SPDX-License-Identifier: MIT
#include "sizing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dmfont_cli {

namespace {

std::string Lower(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

// Splits "12.5mm" into 12.5 and "mm"; nullopt when there is no number or it is not finite.
std::optional<std::pair<double, std::string>> NumberAndUnit(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower.empty() || !(std::isdigit(static_cast<unsigned char>(lower[0])) || lower[0] == '.')) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(lower.c_str(), &end);
  if (end == lower.c_str() || !std::isfinite(value)) return std::nullopt;
  return std::make_pair(value, std::string(end));
}

}  // namespace

std::optional<Resolution> ParseResolution(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "screen" || lower == "css" || lower == "px") return Resolution{kCssPxPerInch, true};
  const auto parsed = NumberAndUnit(text);
  if (!parsed || (parsed->second != "" && parsed->second != "dpi")) return std::nullopt;
  if (parsed->first < 1 || parsed->first > 100000) return std::nullopt;
  return Resolution{parsed->first, false};
}

std::optional<double> ParseLengthMm(const std::string& text) {
  const auto parsed = NumberAndUnit(text);
  if (!parsed || parsed->first <= 0) return std::nullopt;
  const std::string& unit = parsed->second;
  double mmPerUnit;
  if (unit.empty() || unit == "mm") {
    mmPerUnit = 1;
  } else if (unit == "cm") {
    mmPerUnit = 10;
  } else if (unit == "in") {
    mmPerUnit = kMmPerInch;
  } else if (unit == "mil") {
    mmPerUnit = kMmPerInch / 1000;
  } else if (unit == "pt") {
    mmPerUnit = kMmPerInch / kPointsPerInch;
  } else if (unit == "px") {
    mmPerUnit = kMmPerInch / kCssPxPerInch;
  } else {
    return std::nullopt;
  }
  return parsed->first * mmPerUnit;
}

FontSizing SizingForDots(double dpi, int dots) {
  FontSizing sizing;
  sizing.dpi = dpi;
  sizing.dotsPerModule = std::max(1, dots);
  const double emInches = kModulesPerEm * sizing.dotsPerModule / dpi;
  sizing.fontPt = emInches * kPointsPerInch;
  sizing.fontPx = emInches * kCssPxPerInch;
  sizing.moduleMm = sizing.dotsPerModule / dpi * kMmPerInch;
  return sizing;
}

FontSizing SizingForModule(double dpi, double moduleMm) {
  const double dots = moduleMm * dpi / kMmPerInch;
  return SizingForDots(dpi, static_cast<int>(std::min(std::lround(dots), 1L << 20)));
}

FontSizing SizingForWidth(double dpi, double widthMm, int modules) {
  // A little slack, so that a width given as an exact multiple is not lost to rounding.
  const double dots = widthMm * dpi / kMmPerInch / std::max(1, modules) + 1e-9;
  return SizingForDots(dpi, static_cast<int>(std::min(std::floor(dots), double{1 << 20})));
}

std::string FormatNumber(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string out = buffer;
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  if (out == "-0") out = "0";
  return out;
}

namespace {

std::string Mil(double mm) { return FormatNumber(mm / kMmPerInch * 1000, 1); }

std::string Line(const std::string& name, const std::string& value) {
  std::string out = name + ":";
  out.resize(std::max<size_t>(out.size() + 1, 18), ' ');
  return out + value + "\n";
}

}  // namespace

std::string DescribeSizing(const Resolution& resolution, const FontSizing& sizing,
                           const SymbolSize* symbol, int quietZone) {
  std::string out;
  const std::string pt = FormatNumber(sizing.fontPt, 3) + " pt";
  const std::string px = FormatNumber(sizing.fontPx, 3) + " px";
  const std::string module =
      FormatNumber(sizing.moduleMm, 3) + " mm = " + Mil(sizing.moduleMm) + " mil";
  if (resolution.screen) {
    out += Line("resolution", "screen, 96 CSS px per inch");
    out += Line("px per module", std::to_string(sizing.dotsPerModule));
    out += Line("font size", px + " = " + pt + "; line-height the same");
    out += Line("module", std::to_string(sizing.dotsPerModule) + " px = " + module);
  } else {
    out += Line("resolution", FormatNumber(resolution.dpi, 3) + " dpi");
    out += Line("dots per module", std::to_string(sizing.dotsPerModule));
    out += Line("font size", pt + " = " + px + "; line spacing the same");
    out += Line("module", module);
    // LibreOffice keeps font sizes to a tenth of a point and Word to a half: there a whole
    // point size, where the font's reach closes the joins, does better than a rounded one.
    const double wholePt = std::max(1.0, std::round(sizing.fontPt));
    if (std::fabs(wholePt - sizing.fontPt) > 1e-6) {
      out += Line("whole points",
                  FormatNumber(wholePt, 0) +
                      " pt = " + FormatNumber(wholePt / 4 / kPointsPerInch * resolution.dpi, 2) +
                      " dots per module, in hosts that round font sizes");
    }
  }
  if (symbol != nullptr) {
    const double w = symbol->cols * sizing.moduleMm;
    const double h = symbol->rows * sizing.moduleMm;
    const double q = 2.0 * quietZone * sizing.moduleMm;
    out += Line("symbol", std::to_string(symbol->rows) + "x" + std::to_string(symbol->cols) + ", " +
                              FormatNumber(w, 2) + " x " + FormatNumber(h, 2) + " mm; " +
                              FormatNumber(w + q, 2) + " x " + FormatNumber(h + q, 2) +
                              " mm with a quiet zone of " + std::to_string(quietZone) + " modules");
  }
  if (!resolution.screen && sizing.dotsPerModule < 2) {
    out += Line("note", "one dot per module leaves no room for print gain; 2 or more are safer");
  }
  return out;
}

std::string SizingTable(const Resolution& resolution) {
  std::string out;
  if (resolution.screen) {
    out = "px per module  font size px  font size pt  module mm\n";
    for (int n = 1; n <= 12; ++n) {
      const FontSizing s = SizingForDots(resolution.dpi, n);
      char line[128];
      std::snprintf(line, sizeof line, "%13d  %12s  %12s  %9s\n", n,
                    FormatNumber(s.fontPx, 3).c_str(), FormatNumber(s.fontPt, 3).c_str(),
                    FormatNumber(s.moduleMm, 3).c_str());
      out += line;
    }
    return out;
  }
  out = "dots per module  font size pt  font size px  module mm  module mil\n";
  for (int n = 1;; ++n) {
    const FontSizing s = SizingForDots(resolution.dpi, n);
    if (s.moduleMm > 1.02 && n > 1) break;
    char line[128];
    std::snprintf(line, sizeof line, "%15d  %12s  %12s  %9s  %10s\n", n,
                  FormatNumber(s.fontPt, 3).c_str(), FormatNumber(s.fontPx, 3).c_str(),
                  FormatNumber(s.moduleMm, 3).c_str(), Mil(s.moduleMm).c_str());
    out += line;
  }
  return out;
}

}  // namespace dmfont_cli
