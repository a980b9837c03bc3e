// SPDX-License-Identifier: MIT
// Size selection: the first size of the table, in its order, that holds the data codewords.
#include "symbol/size_selection.h"

#include "symbol/size_table.h"

namespace dmfont {

int32_t SelectSymbolSize(EncoderState& state) {
  const int32_t n = state.codewordCount;
  if (state.requestedSize != -1 && n <= SymbolSizeTable[state.requestedSize].dataCodewords) {
    return state.requestedSize;
  }
  const bool inC40OrText =
      state.currentEncodation == Encodation::C40 || state.currentEncodation == Encodation::Text;
  for (int32_t j = 0; j < kSymbolSizeCount; ++j) {
    const int32_t capacity = SymbolSizeTable[j].dataCodewords;
    if (n <= capacity) return j;
    if (!inC40OrText || capacity != n - 1) continue;
    // The symbol may end inside a C40/Text segment: drop the unlatch when the
    // data then fill the symbol exactly.
    if (state.c40Leftover == 1 && n >= 2 && state.codewords[n - 2] == 254) {
      state.codewords[n - 2] = state.codewords[n - 1];
      state.codewordCount = n - 1;
      return j;
    }
    if (state.c40Leftover == 0 && state.codewords[n - 1] == 254) {
      state.codewordCount = n - 1;
      return j;
    }
  }
  return -1;
}

}  // namespace dmfont

namespace dmfont {
namespace {

// The rows of the table by area (height x width), a tie by table order.
struct AreaOrder {
  int32_t rows[kSymbolSizeCount];
};

constexpr AreaOrder MakeAreaOrder() {
  AreaOrder order{};
  for (int32_t j = 0; j < kSymbolSizeCount; ++j) order.rows[j] = j;
  for (int32_t j = 1; j < kSymbolSizeCount; ++j) {
    for (int32_t k = j; k > 0; --k) {
      const SymbolSpec& a = SymbolSizeTable[order.rows[k - 1]];
      const SymbolSpec& b = SymbolSizeTable[order.rows[k]];
      if (a.rows * a.cols <= b.rows * b.cols) break;
      const int32_t t = order.rows[k - 1];
      order.rows[k - 1] = order.rows[k];
      order.rows[k] = t;
    }
  }
  return order;
}

constexpr AreaOrder kAreaOrder = MakeAreaOrder();

}  // namespace

int32_t CandidateSizes(int32_t requestedSize, int32_t shape, int32_t* rows) {
  int32_t count = 0;
  if (requestedSize >= 0 && requestedSize < kSymbolSizeCount) rows[count++] = requestedSize;
  for (const int32_t row : kAreaOrder.rows) {
    const bool square = SymbolSizeTable[row].rows == SymbolSizeTable[row].cols;
    if (shape == 2 || (shape == 1) != square) rows[count++] = row;
  }
  return count;
}

}  // namespace dmfont
