// SPDX-License-Identifier: MIT
// One encoded symbol as the font prints it, read back through the public API.
#ifndef DMFONT_TOOLS_SYMBOL_H
#define DMFONT_TOOLS_SYMBOL_H

#include <optional>
#include <string>
#include <vector>

namespace dmfont_cli {

struct SymbolSize {
  int rows;
  int cols;
};

// The ECC200 sizes in the order of DMEncode's size argument (argument = index + 1).
extern const SymbolSize kSymbolSizes[30];

// "ROWSxCOLS" of a size argument 1..30.
std::string SizeName(int sizeArgument);

// Parses "auto" (0) or "ROWSxCOLS" (1..30); nullopt for anything else.
std::optional<int> ParseSize(const std::string& text);

struct Symbol {
  int width = 0;                  // modules, = grid columns
  int height = 0;                 // modules; the last grid row may stand for fewer than four
  std::vector<std::string> grid;  // font lines, top first, exactly as DMGetCharAt gives them

  // Module at column x, row y (0 at the top-left), read from the glyph bits (top = 8).
  bool Dark(int x, int y) const;
};

// Encodes through the shared library. Returns nullopt when the message fits no symbol
// (including messages above the library's 1999-byte limit). The message must hold no byte 0.
std::optional<Symbol> Encode(const std::string& message, int encodation, int sizeArgument,
                             bool tilde);

// The size argument (1..30) of an encoded symbol.
int SizeArgumentOf(const Symbol& symbol);

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_SYMBOL_H
