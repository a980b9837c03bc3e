// SPDX-License-Identifier: MIT
// How the fuzz harnesses read their input: three native-endian 16-bit
// integers (encodation, size, tilde flag; missing bytes count as 0), then the
// message up to the first 0 byte or the end of the input. The message goes
// into a heap buffer of exactly its length plus the terminator, so that
// AddressSanitizer reports any read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "symbol/size_table.h"

namespace dmfont::fuzz {

struct FuzzInput {
  int16_t encodation = 0;
  int16_t size = 0;
  int16_t tilde = 0;
  std::vector<char> message;  // NUL-terminated
  size_t length = 0;          // message bytes before the terminator
};

inline FuzzInput ParseFuzzInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  int16_t* fields[] = {&input.encodation, &input.size, &input.tilde};
  size_t offset = 0;
  for (int16_t* field : fields) {
    uint8_t bytes[2] = {0, 0};
    for (uint8_t& byte : bytes) {
      if (offset < size) byte = data[offset++];
    }
    std::memcpy(field, bytes, 2);
  }
  const uint8_t* text = data + offset;
  const size_t available = size - offset;
  const void* zero = available ? std::memchr(text, 0, available) : nullptr;
  input.length = zero ? size_t(static_cast<const uint8_t*>(zero) - text) : available;
  input.message.assign(text, text + input.length);
  input.message.push_back('\0');
  return input;
}

// One Data Matrix size: a row of the library's size table (rows and cols are its height and
// width in modules).
using SymbolShape = SymbolSpec;

// The sizes by their DMEncode size number 1..30 (rows 0..29 of the table): the 24 squares,
// then the six rectangles.
constexpr int32_t kClassicSizeCount = 30;
static_assert(kSymbolSizeCount >= kClassicSizeCount);
struct ClassicSizes {
  const SymbolShape* begin() const { return SymbolSizeTable; }
  const SymbolShape* end() const { return SymbolSizeTable + kClassicSizeCount; }
  const SymbolShape& operator[](int32_t i) const { return SymbolSizeTable[i]; }
};
inline constexpr ClassicSizes kSymbolShapes{};

// The size whose width is `cols` and whose font grid has `fontRows` rows (the
// height divided by 4, rounded up), or nullptr. Every pair names at most one.
inline const SymbolShape* FindShape(int32_t cols, int32_t fontRows) {
  for (const SymbolShape& shape : kSymbolShapes) {
    if (shape.cols == cols && (shape.rows + 3) / 4 == fontRows) return &shape;
  }
  return nullptr;
}

}  // namespace dmfont::fuzz
