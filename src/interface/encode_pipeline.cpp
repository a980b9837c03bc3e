// The encode pipeline: tilde preprocessing, data encodation, size selection,
// padding, error correction, assembly and the font grid, in this fixed order.
//
// Invariants: no heap, no recursion; every buffer is a field of EncoderState.
// A call that ends in the no-fit outcome leaves the symbol, the matrices and the
// font grid of the previous call untouched.
#include "interface/encode_pipeline.h"

#include <cstring>

#include "encodation/ascii.h"
#include "encodation/auto.h"
#include "encodation/base256.h"
#include "encodation/c40_text.h"
#include "encodation/tilde.h"
#include "font/font_grid.h"
#include "symbol/assembly.h"
#include "symbol/reed_solomon.h"
#include "symbol/size_table.h"

namespace dmfont {
namespace {

void EncodeData(EncoderState& state) {
  const int32_t length = state.messageLength;
  if (state.tildeFunctionsSeen) {
    // FNC1 and the macro headers only exist in ASCII encodation.
    state.currentEncodation = Encodation::Ascii;
    EncodeAscii(state, length);
    return;
  }
  switch (state.requestedEncodation) {
    case Encodation::Auto:
      EncodeAuto(state, length);
      return;
    case Encodation::C40:
    case Encodation::Text:
      state.currentEncodation = state.requestedEncodation;
      EncodeC40Text(state, length, state.requestedEncodation == Encodation::Text);
      return;
    case Encodation::Base256:
      state.currentEncodation = Encodation::Base256;
      EncodeBase256(state, length, false);
      return;
    case Encodation::Ascii:
    default:
      state.currentEncodation = Encodation::Ascii;
      EncodeAscii(state, length);
      return;
  }
}

}  // namespace

int32_t Randomise253(int32_t value, int32_t position) {
  const int32_t pseudoRandom = ((149 * position) % 253) + 1;
  const int32_t t = value + pseudoRandom;
  return t <= 254 ? t : t - 254;
}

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

void PadCodewords(EncoderState& state) {
  const int32_t n = state.codewordCount;
  const int32_t capacity = state.symbol.dataCodewords;
  for (int32_t p = n; p < capacity; ++p) {
    state.codewords[p] = static_cast<uint16_t>(p == n ? 129 : Randomise253(129, p + 1));
  }
  state.codewordCount = capacity;
}

int32_t EncodeSymbol(EncoderState& state) {
  state.codewordCount = 0;
  state.readPos = 0;
  state.tildeFunctionsSeen = 0;
  if (state.processTilde) {
    PreprocessTilde(state);
  } else {
    state.messageLength = static_cast<int32_t>(
        strnlen(reinterpret_cast<const char*>(state.message), kMaxMessageLength));
  }
  state.codewordCount = 0;
  state.readPos = 0;

  EncodeData(state);

  const int32_t sizeIndex = SelectSymbolSize(state);
  if (sizeIndex < 0) return 0;
  state.symbol = SymbolSizeTable[sizeIndex];
  PadCodewords(state);
  AddErrorCorrection(state);
  AssembleSymbol(state);
  BuildFontGrid(state);
  return state.symbol.cols;
}

}  // namespace dmfont
