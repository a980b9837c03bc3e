// SPDX-License-Identifier: MIT
// PDF output through cairo, with the font loaded by FreeType from the embedded TrueType bytes.
//
// The grid is drawn with cairo_show_glyphs, so the page holds text in a subset of the font,
// each glyph at an explicit position: font line r has its baseline at (r + 1) x the font size
// below the symbol's top (the font's ascent is its em and its descent 0) and column c starts at
// c modules. No text layout is involved, so there is no kerning, no line box rounding and no
// drift along a line.
#include "pdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "caption.h"
#include "embedded_font.h"
#include "sizing.h"

namespace dmfont_cli {

namespace {

// The symbol sits this fraction of a module right of and below the edge of its quiet zone. At a
// resolution where a module is whole dots, every glyph edge then lies just past a pixel
// boundary instead of on it, where the rounding of a rasteriser (floor of 83.99999 or of 84)
// would move some lines and columns by a pixel and open a light seam.
constexpr double kNudge = 1.0 / 64;
constexpr double kCaptionMinPt = 6;
constexpr double kCaptionMaxPt = 12;

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

FT_Library freeTypeLibrary = nullptr;

// One FreeType library for the process: cairo keeps font faces cached until exit.
FT_Library FreeType() {
  if (freeTypeLibrary == nullptr && FT_Init_FreeType(&freeTypeLibrary) != 0) {
    freeTypeLibrary = nullptr;
    throw std::runtime_error("FreeType did not start");
  }
  return freeTypeLibrary;
}

// At exit, cairo's font caches (this file's face, and the sans-serif face that the captions of
// every format get through fontconfig) are emptied and fontconfig and FreeType closed, so
// that a leak checker sees nothing left over.
struct FontCachesAtExit {
  ~FontCachesAtExit() {
    cairo_debug_reset_static_data();
    FcFini();
    if (freeTypeLibrary != nullptr) FT_Done_FreeType(freeTypeLibrary);
  }
} fontCachesAtExit;

const cairo_user_data_key_t kFtFaceKey{};

void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// The embedded font as a cairo font face that owns its FreeType face.
class DmfontFace {
 public:
  DmfontFace() {
    if (FT_New_Memory_Face(FreeType(), kDmfontTtf, static_cast<FT_Long>(kDmfontTtfSize), 0, &ft_) !=
        0) {
      throw std::runtime_error("FreeType cannot load the embedded font");
    }
    face_ = cairo_ft_font_face_create_for_ft_face(ft_, FT_LOAD_NO_HINTING);
    if (cairo_font_face_set_user_data(face_, &kFtFaceKey, ft_, DoneFace) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(face_);
      FT_Done_Face(ft_);
      throw std::runtime_error("cairo cannot hold the embedded font");
    }
  }
  ~DmfontFace() { cairo_font_face_destroy(face_); }
  DmfontFace(const DmfontFace&) = delete;
  DmfontFace& operator=(const DmfontFace&) = delete;

  cairo_font_face_t* face() const { return face_; }
  unsigned long GlyphIndex(char c) const {
    return FT_Get_Char_Index(ft_, static_cast<unsigned char>(c));
  }

 private:
  FT_Face ft_ = nullptr;
  cairo_font_face_t* face_ = nullptr;
};

struct PageLayout {
  double modulePt;
  double width;
  double height;
  double symbolX;  // the top-left corner of the symbol itself, quiet zone excluded
  double symbolY;
  double captionPt;
  double captionTop;  // the top of the first caption line
  std::vector<std::string> captionLines;
};

constexpr double kCaptionLineEms = 1.5;
// A caption on a page of fixed size shrinks down to this, and is refused beyond.
constexpr double kCaptionSmallestPt = 3;

void SetCaptionFont(cairo_t* cr, double size) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double CaptionWidth(cairo_t* cr, const std::string& line) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, line.c_str(), &extents);
  return extents.x_advance;
}

std::vector<std::string> CaptionLines(cairo_t* cr, const std::string& caption, double size,
                                      double maxWidth) {
  SetCaptionFont(cr, size);
  return WrapCaption(caption, maxWidth,
                     [cr](const std::string& line) { return CaptionWidth(cr, line); });
}

// The nearest whole printer dot, so that a module of whole dots stays on the printer's grid.
double OnDots(double pt, double dpi) {
  if (dpi <= 0) return pt;
  const double dotsPerPt = dpi / kPointsPerInch;
  return std::round(pt * dotsPerPt) / dotsPerPt;
}

PageLayout Layout(const PdfLabel& label, cairo_t* measure) {
  PageLayout layout{};
  const RenderOptions& options = label.options;
  layout.modulePt = PhysicalModuleMm(options) / kMmPerInch * kPointsPerInch;
  const double m = layout.modulePt;
  const double q = options.quietZone * m;
  const int symbolCols = label.symbol != nullptr ? label.symbol->width : 10;
  const int symbolRows = label.symbol != nullptr ? label.symbol->height : 10;
  const double labelWidth = symbolCols * m + 2 * q;
  const double labelHeight = symbolRows * m + 2 * q;
  const bool fixedPage = options.pageWidthPt > 0;
  const bool captioned = label.symbol != nullptr && !options.caption.empty();
  if (fixedPage &&
      (options.pageWidthPt + 1e-6 < labelWidth || options.pageHeightPt + 1e-6 < labelHeight)) {
    throw PageTooSmall("the page of " +
                       FormatNumber(options.pageWidthPt / kPointsPerInch * kMmPerInch, 1) + " x " +
                       FormatNumber(options.pageHeightPt / kPointsPerInch * kMmPerInch, 1) +
                       " mm is too small for the symbol and its quiet zone, " +
                       FormatNumber(labelWidth / kPointsPerInch * kMmPerInch, 1) + " x " +
                       FormatNumber(labelHeight / kPointsPerInch * kMmPerInch, 1) + " mm");
  }
  double captionHeight = 0;
  if (captioned) {
    // Without a page size the caption wraps to the symbol's width and lengthens the page; on a
    // page of fixed size it wraps to the page's width less the quiet zone, and shrinks until it
    // fits below the symbol.
    layout.captionPt = std::clamp(2 * m, kCaptionMinPt, kCaptionMaxPt);
    const double maxWidth =
        fixedPage ? options.pageWidthPt - 2 * q : std::max(symbolCols * m, 4 * layout.captionPt);
    for (;;) {
      layout.captionLines = CaptionLines(measure, options.caption, layout.captionPt, maxWidth);
      captionHeight =
          kCaptionLineEms * layout.captionPt * static_cast<double>(layout.captionLines.size());
      if (!fixedPage || labelHeight + captionHeight <= options.pageHeightPt + 1e-6) break;
      if (layout.captionPt <= kCaptionSmallestPt) {
        throw PageTooSmall("the caption does not fit the page below the symbol, even at " +
                           FormatNumber(kCaptionSmallestPt, 0) + " pt");
      }
      layout.captionPt = std::max(kCaptionSmallestPt, layout.captionPt - 0.25);
    }
  }
  if (fixedPage) {
    layout.width = options.pageWidthPt;
    layout.height = options.pageHeightPt;
  } else {
    layout.width = labelWidth;
    layout.height = labelHeight + captionHeight;
  }
  // The label (the symbol, its quiet zone and the caption) centred on the page.
  const double left = OnDots((layout.width - labelWidth) / 2, options.dpi);
  const double top = OnDots((layout.height - labelHeight - captionHeight) / 2, options.dpi);
  layout.symbolX = left + q + kNudge * m;
  layout.symbolY = top + q + kNudge * m;
  layout.captionTop = top + labelHeight;
  return layout;
}

void DrawLabel(cairo_t* cr, const PdfLabel& label, const PageLayout& layout,
               const DmfontFace& font) {
  if (label.symbol == nullptr) return;  // the blank page of a message that failed
  const Symbol& symbol = *label.symbol;
  const double m = layout.modulePt;
  const double fontSize = kModulesPerEm * m;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_face(cr, font.face());
  cairo_set_font_size(cr, fontSize);
  cairo_font_options_t* fontOptions = cairo_font_options_create();
  cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, fontOptions);
  cairo_font_options_destroy(fontOptions);

  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(static_cast<size_t>(symbol.width) * symbol.grid.size());
  for (size_t row = 0; row < symbol.grid.size(); ++row) {
    const double baseline = layout.symbolY + static_cast<double>(row + 1) * fontSize;
    const std::string& line = symbol.grid[row];
    for (size_t col = 0; col < line.size(); ++col) {
      glyphs.push_back(
          {font.GlyphIndex(line[col]), layout.symbolX + static_cast<double>(col) * m, baseline});
    }
  }
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));

  SetCaptionFont(cr, layout.captionPt);
  for (size_t i = 0; i < layout.captionLines.size(); ++i) {
    const std::string& line = layout.captionLines[i];
    // The baseline one em below the top of its line, as the raster formats place it.
    const double baseline =
        layout.captionTop + (kCaptionLineEms * static_cast<double>(i) + 1) * layout.captionPt;
    cairo_move_to(cr, (layout.width - CaptionWidth(cr, line)) / 2, baseline);
    cairo_show_text(cr, line.c_str());
  }
}

}  // namespace

void CheckPdfLabel(const PdfLabel& label) {
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* measure = cairo_create(probe);
  try {
    Layout(label, measure);
  } catch (...) {
    cairo_destroy(measure);
    cairo_surface_destroy(probe);
    throw;
  }
  cairo_destroy(measure);
  cairo_surface_destroy(probe);
}

std::string RenderPdf(const std::vector<PdfLabel>& labels) {
  std::string out;
  if (labels.empty()) return out;
  // One document at a time: FreeType's library and the font's face are shared.
  static std::mutex oneAtATime;
  const std::lock_guard<std::mutex> lock(oneAtATime);
  const DmfontFace font;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendToString, &out, 1, 1);
  const std::string title = labels.size() == 1 && labels[0].symbol != nullptr
                                ? "Data Matrix " + SizeName(labels[0].symbol->sizeNumber)
                                : "Data Matrix symbols";
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "dmfont " DMFONT_VERSION);
  // Reproducible output: the creation date from SOURCE_DATE_EPOCH when it is set.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    const std::time_t seconds = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    const std::tm* utc = std::gmtime(&seconds);
    char date[32];
    if (utc != nullptr && std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", utc) > 0) {
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
    }
  }
  for (const PdfLabel& label : labels) {
    cairo_t* cr = cairo_create(surface);
    PageLayout layout;
    try {
      layout = Layout(label, cr);
    } catch (...) {
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      throw;
    }
    cairo_pdf_surface_set_size(surface, layout.width, layout.height);
    DrawLabel(cr, label, layout, font);
    cairo_show_page(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      throw std::runtime_error(std::string("PDF drawing failed: ") +
                               cairo_status_to_string(status));
    }
  }
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("PDF writing failed: ") + cairo_status_to_string(status));
  }
  return out;
}

}  // namespace dmfont_cli
