// SPDX-License-Identifier: MIT
// Padding: the data capacity of the chosen size filled with 129 and then randomised pads.
#include "symbol/padding.h"

namespace dmfont {

int32_t Randomise253(int32_t value, int32_t position) {
  const int32_t pseudoRandom = ((149 * position) % 253) + 1;
  const int32_t t = value + pseudoRandom;
  return t <= 254 ? t : t - 254;
}

void PadCodewords(SymbolState& state) {
  const int32_t n = state.codewordCount;
  const int32_t capacity = state.symbol.dataCodewords;
  for (int32_t p = n; p < capacity; ++p) {
    state.codewords[p] = static_cast<uint16_t>(p == n ? 129 : Randomise253(129, p + 1));
  }
  state.codewordCount = capacity;
}

}  // namespace dmfont
