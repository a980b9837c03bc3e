// SPDX-License-Identifier: MIT
#include "symbol.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "dmfont_encoder.h"

namespace dmfont_cli {

namespace {

std::string Lower(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

const int kEncodationAscii = DM_ENCODATION_ASCII;
const int kEncodationMinimal = DM_ENCODATION_MINIMAL;

int SizeCount() { return DMEncoderSizeCount(); }

SymbolSize SizeOf(int number) {
  DMEncoderSizeInfo info;
  if (DMEncoderGetSizeInfo(number, &info) != DM_OK) {
    throw std::logic_error("no size " + std::to_string(number));
  }
  return {info.rows, info.cols};
}

std::string SizeName(int number) {
  DMEncoderSizeInfo info;
  if (DMEncoderGetSizeInfo(number, &info) != DM_OK) return "";
  return info.name;
}

std::optional<int> ParseSize(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "auto") return 0;
  // The library's size numbers, 0 automatic as there.
  if (!lower.empty() && lower.size() <= 2 &&
      std::all_of(lower.begin(), lower.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int number = std::stoi(lower);
    if (number <= SizeCount()) return number;
    return std::nullopt;
  }
  const int number = DMEncoderFindSize(lower.c_str());
  if (number > 0) return number;
  return std::nullopt;
}

std::string EncodationName(int encodation) {
  const char* name = DMEncoderEncodationName(encodation);
  return name != nullptr ? name : "";
}

std::optional<int> ParseEncodation(const std::string& text) {
  const int32_t encodation = DMEncoderFindEncodation(Lower(text).c_str());
  if (encodation < 0) return std::nullopt;
  return encodation;
}

bool Symbol::Dark(int x, int y) const {
  const int value = grid[y / 4][x] - 'A';
  return (value >> (3 - y % 4)) & 1;
}

struct Encoder::State {
  DMEncoderState state;
};

Encoder::Encoder() : state_(new State) {
  if (DMEncoderInit(&state_->state, sizeof state_->state) != DM_OK) {
    throw std::runtime_error("the encoder state did not start");
  }
}

Encoder::~Encoder() = default;

EncodeStatus Encoder::Encode(const std::string& message, const EncodeRequest& request,
                             Symbol* symbol) {
  DMEncoderOptions options;
  DMEncoderDefaultOptions(&options);
  options.encodation = request.encodation;
  options.size = request.size;
  options.shape = static_cast<int32_t>(request.shape);
  options.flags = (request.tilde ? DM_FLAG_TILDE : 0) | (request.utf8 ? DM_FLAG_UTF8 : 0);
  DMEncoderState* state = &state_->state;
  const int32_t result = DMEncoderEncode(state, message.data(), message.size(), &options);
  if (result == DM_ERROR_DATA_TOO_LONG || result == DM_ERROR_MESSAGE_TOO_LONG) {
    return EncodeStatus::kTooLong;
  }
  if (result == DM_ERROR_BAD_UTF8) return EncodeStatus::kBadUtf8;
  if (result != DM_OK) {
    throw std::runtime_error(std::string("the encoder refused: ") + DMEncoderErrorName(result) +
                             " (" + DMEncoderErrorMessage(state) + ")");
  }
  symbol->width = DMEncoderWidth(state);
  symbol->height = DMEncoderHeight(state);
  symbol->sizeNumber = DMEncoderSizeNumber(state);
  const int32_t rows = DMEncoderFontRows(state);
  const int32_t cols = DMEncoderFontCols(state);
  std::string grid(static_cast<size_t>(rows) * static_cast<size_t>(cols), '\0');
  if (DMEncoderGetGrid(state, grid.data(), grid.size()) != rows * cols) {
    throw std::runtime_error("the encoder gave no grid");
  }
  symbol->grid.resize(static_cast<size_t>(rows));
  for (int32_t r = 0; r < rows; ++r) {
    symbol->grid[static_cast<size_t>(r)].assign(grid, static_cast<size_t>(r * cols),
                                                static_cast<size_t>(cols));
  }
  return EncodeStatus::kOk;
}

}  // namespace dmfont_cli
