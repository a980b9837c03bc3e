// SPDX-License-Identifier: MIT
// Size selection: the first size of the table, in its order, that holds the data codewords.
#include "symbol/size_selection.h"

#include "symbol/size_table.h"

namespace dmfont {

int32_t SelectSymbolSize(SymbolState& state) {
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
