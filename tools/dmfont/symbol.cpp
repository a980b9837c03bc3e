// SPDX-License-Identifier: MIT
#include "symbol.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "dmfont.h"

namespace dmfont_cli {

// ECC200 symbol sizes (rows x cols): 24 square, then 6 rectangular.
const SymbolSize kSymbolSizes[30] = {
    {10, 10}, {12, 12}, {14, 14}, {16, 16}, {18, 18},   {20, 20},   {22, 22},   {24, 24},
    {26, 26}, {32, 32}, {36, 36}, {40, 40}, {44, 44},   {48, 48},   {52, 52},   {64, 64},
    {72, 72}, {80, 80}, {88, 88}, {96, 96}, {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {8, 18},  {8, 32},  {12, 26}, {12, 36}, {16, 36},   {16, 48}};

// The library's message buffer holds 1999 bytes and a NUL.
constexpr size_t kMaxMessageBytes = 1999;

std::string SizeName(int sizeArgument) {
  const SymbolSize& s = kSymbolSizes[sizeArgument - 1];
  return std::to_string(s.rows) + "x" + std::to_string(s.cols);
}

std::optional<int> ParseSize(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "auto") return 0;
  // The library's size argument: 1..30 (0 is automatic there too).
  if (!lower.empty() && lower.size() <= 2 &&
      std::all_of(lower.begin(), lower.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int arg = std::stoi(lower);
    if (arg <= 30) return arg;
    return std::nullopt;
  }
  for (int arg = 1; arg <= 30; ++arg) {
    if (lower == SizeName(arg)) return arg;
  }
  return std::nullopt;
}

bool Symbol::Dark(int x, int y) const {
  const int value = grid[y / 4][x] - 'A';
  return (value >> (3 - y % 4)) & 1;
}

std::optional<Symbol> Encode(const std::string& message, int encodation, int sizeArgument,
                             bool tilde) {
  if (message.size() > kMaxMessageBytes) return std::nullopt;
  const int32_t width = DMEncode(message.c_str(), static_cast<int16_t>(encodation),
                                 static_cast<int16_t>(sizeArgument), tilde ? -1 : 0);
  if (width <= 0) return std::nullopt;

  Symbol symbol;
  symbol.width = DMGetCols();
  const int32_t gridRows = DMGetRows();
  for (int32_t row = 0; row < gridRows; ++row) {
    std::string line;
    for (int32_t col = 0; col < symbol.width; ++col) {
      line += static_cast<char>(DMGetCharAt(static_cast<int16_t>(row), static_cast<int16_t>(col)));
    }
    symbol.grid.push_back(line);
  }
  // Width and number of font rows single out one size, whose height the grid cannot show
  // when it is not a multiple of four.
  for (const SymbolSize& s : kSymbolSizes) {
    if (s.cols == symbol.width && (s.rows + 3) / 4 == gridRows) symbol.height = s.rows;
  }
  if (symbol.height == 0) {
    throw std::runtime_error("the library returned a grid of no known symbol size (" +
                             std::to_string(gridRows) + " rows of " + std::to_string(symbol.width) +
                             ")");
  }
  return symbol;
}

int SizeArgumentOf(const Symbol& symbol) {
  for (int arg = 1; arg <= 30; ++arg) {
    const SymbolSize& s = kSymbolSizes[arg - 1];
    if (s.rows == symbol.height && s.cols == symbol.width) return arg;
  }
  return 0;
}

}  // namespace dmfont_cli
