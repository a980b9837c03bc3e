// SPDX-License-Identifier: MIT
// PDF output: the symbol as text in the embedded dmfont font, at a physical module size.
#ifndef DMFONT_TOOLS_PDF_H
#define DMFONT_TOOLS_PDF_H

#include <stdexcept>
#include <string>
#include <vector>

#include "render.h"
#include "symbol.h"

namespace dmfont_cli {

// One page: a symbol with its quiet zone and caption, at its options' module size; no symbol
// gives a blank page.
struct PdfLabel {
  const Symbol* symbol;
  RenderOptions options;
};

// A page of options.pageWidthPt x pageHeightPt too small for a label.
class PageTooSmall : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A PDF with one page per label: each page the size of its label (the caption wrapped to the
// symbol's width), or of the options' page size with the label centred. Throws PageTooSmall.
std::string RenderPdf(const std::vector<PdfLabel>& labels);

// Throws PageTooSmall when the label does not fit its page; any thread may call it.
void CheckPdfLabel(const PdfLabel& label);

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_PDF_H
