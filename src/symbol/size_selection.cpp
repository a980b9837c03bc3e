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

// The rows of each shape (0 square, 1 rectangle, 2 any) by area (height x width), a tie by
// table order, with their capacities.
struct ShapeOrders {
  CandidateList of[3];
};

constexpr ShapeOrders MakeShapeOrders() {
  ShapeOrders orders{};
  int32_t byArea[kSymbolSizeCount] = {};
  for (int32_t j = 0; j < kSymbolSizeCount; ++j) byArea[j] = j;
  for (int32_t j = 1; j < kSymbolSizeCount; ++j) {
    for (int32_t k = j; k > 0; --k) {
      const SymbolSpec& a = SymbolSizeTable[byArea[k - 1]];
      const SymbolSpec& b = SymbolSizeTable[byArea[k]];
      if (a.rows * a.cols <= b.rows * b.cols) break;
      const int32_t t = byArea[k - 1];
      byArea[k - 1] = byArea[k];
      byArea[k] = t;
    }
  }
  for (int32_t shape = 0; shape < 3; ++shape) {
    CandidateList& list = orders.of[shape];
    for (const int32_t row : byArea) {
      const bool square = SymbolSizeTable[row].rows == SymbolSizeTable[row].cols;
      if (shape == 2 || (shape == 1) != square) {
        list.rows[list.count] = row;
        list.capacities[list.count] = SymbolSizeTable[row].dataCodewords;
        ++list.count;
      }
    }
  }
  return orders;
}

constexpr ShapeOrders kShapeOrders = MakeShapeOrders();

}  // namespace

const CandidateList& CandidateSizes(int32_t requestedSize, int32_t shape, CandidateList& scratch) {
  const CandidateList& order = kShapeOrders.of[(shape == 1 || shape == 2) ? shape : 0];
  if (requestedSize < 0 || requestedSize >= kSymbolSizeCount) return order;
  scratch.rows[0] = requestedSize;
  scratch.capacities[0] = SymbolSizeTable[requestedSize].dataCodewords;
  for (int32_t k = 0; k < order.count; ++k) {
    scratch.rows[k + 1] = order.rows[k];
    scratch.capacities[k + 1] = order.capacities[k];
  }
  scratch.count = order.count + 1;
  return scratch;
}

}  // namespace dmfont
