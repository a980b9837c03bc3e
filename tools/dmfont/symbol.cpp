// SPDX-License-Identifier: MIT
#include "symbol.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "dmfont.h"

namespace dmfont_cli {

namespace {

// ECC200 symbol sizes (rows x cols): 24 square, then 6 rectangular.
const SymbolSize kSymbolSizes[30] = {
    {10, 10}, {12, 12}, {14, 14}, {16, 16}, {18, 18},   {20, 20},   {22, 22},   {24, 24},
    {26, 26}, {32, 32}, {36, 36}, {40, 40}, {44, 44},   {48, 48},   {52, 52},   {64, 64},
    {72, 72}, {80, 80}, {88, 88}, {96, 96}, {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {8, 18},  {8, 32},  {12, 26}, {12, 36}, {16, 36},   {16, 48}};

const char* const kEncodationNames[] = {"auto", "ascii", "c40", "text", "base256", "minimal"};

std::string Lower(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::mutex classicMutex;

}  // namespace

const int kEncodationAscii = 1;
const int kEncodationMinimal = 5;

int SizeCount() { return 30; }

SymbolSize SizeOf(int number) { return kSymbolSizes[number - 1]; }

std::string SizeName(int number) {
  const SymbolSize& s = SizeOf(number);
  return std::to_string(s.rows) + "x" + std::to_string(s.cols);
}

std::optional<int> ParseSize(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "auto") return 0;
  if (!lower.empty() && lower.size() <= 2 &&
      std::all_of(lower.begin(), lower.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int number = std::stoi(lower);
    if (number <= SizeCount()) return number;
    return std::nullopt;
  }
  for (int number = 1; number <= SizeCount(); ++number) {
    if (lower == SizeName(number)) return number;
  }
  return std::nullopt;
}

std::string EncodationName(int encodation) {
  return encodation >= 0 && encodation <= kEncodationMinimal ? kEncodationNames[encodation] : "";
}

std::optional<int> ParseEncodation(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "smallest") return kEncodationMinimal;
  for (int e = 0; e <= kEncodationMinimal; ++e) {
    if (lower == kEncodationNames[e]) return e;
  }
  return std::nullopt;
}

bool Symbol::Dark(int x, int y) const {
  const int value = grid[y / 4][x] - 'A';
  return (value >> (3 - y % 4)) & 1;
}

struct Encoder::State {};

Encoder::Encoder() : state_(new State) {}
Encoder::~Encoder() = default;

namespace {

bool EncodeClassic(const std::string& message, int encodation, int size, bool tilde,
                   Symbol* symbol) {
  if (message.size() > 1999 || message.find('\0') != std::string::npos) return false;
  const int32_t width = DMEncode(message.c_str(), static_cast<int16_t>(encodation),
                                 static_cast<int16_t>(size), tilde ? -1 : 0);
  if (width <= 0) return false;
  symbol->width = DMGetCols();
  const int32_t gridRows = DMGetRows();
  symbol->grid.clear();
  for (int32_t row = 0; row < gridRows; ++row) {
    std::string line;
    for (int32_t col = 0; col < symbol->width; ++col) {
      line += static_cast<char>(DMGetCharAt(static_cast<int16_t>(row), static_cast<int16_t>(col)));
    }
    symbol->grid.push_back(line);
  }
  symbol->height = 0;
  for (int n = 1; n <= 30; ++n) {
    const SymbolSize& s = kSymbolSizes[n - 1];
    if (s.cols == symbol->width && (s.rows + 3) / 4 == gridRows) {
      symbol->height = s.rows;
      symbol->sizeNumber = n;
    }
  }
  if (symbol->height == 0) throw std::runtime_error("the library returned a grid of no size");
  return true;
}

}  // namespace

EncodeStatus Encoder::Encode(const std::string& message, const EncodeRequest& request,
                             Symbol* symbol) {
  std::lock_guard<std::mutex> lock(classicMutex);
  if (request.encodation != kEncodationMinimal) {
    return EncodeClassic(message, request.encodation, request.size, request.tilde, symbol)
               ? EncodeStatus::kOk
               : EncodeStatus::kTooLong;
  }
  bool found = false;
  bool foundSize = false;
  for (int e = 0; e <= 4; ++e) {
    Symbol candidate;
    if (!EncodeClassic(message, e, request.size, request.tilde, &candidate)) continue;
    const bool hasSize = request.size != 0 && candidate.sizeNumber == request.size;
    if (!found || (hasSize && !foundSize) ||
        (hasSize == foundSize &&
         candidate.width * candidate.height < symbol->width * symbol->height)) {
      *symbol = candidate;
      found = true;
      foundSize = hasSize;
    }
  }
  return found ? EncodeStatus::kOk : EncodeStatus::kTooLong;
}

}  // namespace dmfont_cli
