// SPDX-License-Identifier: MIT
// PDF output: the symbol as text in the embedded dmfont font, at a physical module size.
#ifndef DMFONT_TOOLS_PDF_H
#define DMFONT_TOOLS_PDF_H

#include <string>
#include <vector>

#include "render.h"
#include "symbol.h"

namespace dmfont_cli {

// One page: a symbol with its quiet zone and caption, at its options' module size.
struct PdfLabel {
  const Symbol* symbol;
  RenderOptions options;
};

// A PDF with one page per label, each page the size of its label.
std::string RenderPdf(const std::vector<PdfLabel>& labels);

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_PDF_H
