// SPDX-License-Identifier: MIT
// Size selection: the requested size when it holds the data codewords, else the first size
// of the shape, smallest area first, that holds them.
#include "symbol/size_selection.h"

namespace dmfont {
namespace {

// The sizes of each shape by area, ties to fewer rows (a stable insertion sort of the
// table rows, so equal sizes keep table order).
struct ShapeOrders {
  int32_t count[3];
  int8_t row[3][kSymbolSizeCount];
};

constexpr bool InShape(int32_t shape, const SymbolSpec& spec) {
  const bool square = spec.rows == spec.cols;
  return shape == kShapeAny || (shape == kShapeSquare) == square;
}

constexpr bool Before(const SymbolSpec& a, const SymbolSpec& b) {
  const int32_t areaA = a.rows * a.cols;
  const int32_t areaB = b.rows * b.cols;
  return areaA != areaB ? areaA < areaB : a.rows < b.rows;
}

constexpr ShapeOrders MakeShapeOrders() {
  ShapeOrders orders{};
  for (int32_t shape = 0; shape < 3; ++shape) {
    int32_t count = 0;
    for (int32_t s = 0; s < kSymbolSizeCount; ++s) {
      if (!InShape(shape, SymbolSizeTable[s])) continue;
      int32_t k = count++;
      for (; k > 0 && Before(SymbolSizeTable[s], SymbolSizeTable[orders.row[shape][k - 1]]); --k) {
        orders.row[shape][k] = orders.row[shape][k - 1];
      }
      orders.row[shape][k] = static_cast<int8_t>(s);
    }
    orders.count[shape] = count;
  }
  return orders;
}

constexpr ShapeOrders kShapeOrders = MakeShapeOrders();

// The squares come in table order, as automatic sizing of ISO/IEC 16022 walks them.
constexpr bool SquaresInTableOrder() {
  if (kShapeOrders.count[kShapeSquare] != kSquareSizeCount) return false;
  for (int32_t k = 0; k < kSquareSizeCount; ++k) {
    if (kShapeOrders.row[kShapeSquare][k] != k) return false;
  }
  return true;
}
static_assert(SquaresInTableOrder());
static_assert(kShapeOrders.count[kShapeRectangle] == kSymbolSizeCount - kSquareSizeCount &&
              kShapeOrders.count[kShapeAny] == kSymbolSizeCount);

constexpr int32_t ShapeOf(int32_t shape) {
  return shape == kShapeRectangle || shape == kShapeAny ? shape : kShapeSquare;
}

}  // namespace

int32_t SizeCandidates(int32_t shape, int32_t requestedSize, int32_t (&out)[kMaxSizeCandidates]) {
  int32_t count = 0;
  if (requestedSize >= 0 && requestedSize < kSymbolSizeCount) out[count++] = requestedSize;
  const int32_t s = ShapeOf(shape);
  for (int32_t k = 0; k < kShapeOrders.count[s]; ++k) out[count++] = kShapeOrders.row[s][k];
  return count;
}

int32_t SelectSymbolSize(SymbolState& state) {
  const int32_t n = state.codewordCount;
  if (state.requestedSize != -1 && n <= SymbolSizeTable[state.requestedSize].dataCodewords) {
    return state.requestedSize;
  }
  const bool inC40OrText =
      state.currentEncodation == Encodation::C40 || state.currentEncodation == Encodation::Text;
  const int32_t shape = ShapeOf(state.requestedShape);
  const int8_t* rows = kShapeOrders.row[shape];
  for (int32_t k = 0; k < kShapeOrders.count[shape]; ++k) {
    const int32_t j = rows[k];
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
