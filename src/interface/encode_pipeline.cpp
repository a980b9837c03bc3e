// SPDX-License-Identifier: MIT
// The encode pipeline: tilde preprocessing, data encodation, size selection,
// padding, error correction, assembly and the font grid, in this fixed order.
//
// Invariants: no heap, no recursion; every buffer is a field of EncoderState.
// A call that ends in the no-fit outcome leaves the symbol, the matrices and the
// font grid of the previous call untouched.
#include "interface/encode_pipeline.h"

#include "encodation/ascii.h"
#include "encodation/auto.h"
#include "encodation/base256.h"
#include "encodation/c40_text.h"
#include "encodation/tilde.h"
#include "font/font_grid.h"
#include "interface/constant_tables.h"
#include "interface/extended_encodations.h"
#include "symbol/assembly.h"
#include "symbol/padding.h"
#include "symbol/reed_solomon.h"
#include "symbol/size_selection.h"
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

// X12, EDIFACT and the minimal encodation shape the end of their data for the symbol, so
// they choose among the candidate sizes themselves.
bool ChoosesOwnSize(const EncoderState& state) {
  const Encodation e = state.requestedEncodation;
  if (e == Encodation::Minimal) return true;
  return (e == Encodation::X12 || e == Encodation::Edifact) && !state.tildeFunctionsSeen;
}

// Encodes the data for the first candidate size that holds them; returns its row or -1.
int32_t EncodeForCandidateSizes(EncoderState& state) {
  int32_t rows[kMaxSizeCandidates];
  int32_t capacities[kMaxSizeCandidates];
  const int32_t count = SizeCandidates(state.requestedShape, state.requestedSize, rows);
  for (int32_t k = 0; k < count; ++k) capacities[k] = SymbolSizeTable[rows[k]].dataCodewords;
  state.currentEncodation = state.requestedEncodation;
  const int32_t chosen = EncodeExtendedForSizes(state, capacities, count);
  return chosen < 0 ? -1 : rows[chosen];
}

}  // namespace

int32_t EncodeSymbolOfLength(EncoderState& state, int32_t length) {
  BuildConstantTables();
  state.tildeFunctionsSeen = 0;
  state.messageLength = length;
  if (state.processTilde && !state.tildePreprocessed) PreprocessTilde(state, length);
  // Preprocessing may have used the codeword buffer as scratch.
  state.codewordCount = 0;
  state.readPos = 0;

  int32_t sizeIndex = -1;
  if (ChoosesOwnSize(state)) {
    sizeIndex = EncodeForCandidateSizes(state);
  } else {
    EncodeData(state);
    sizeIndex = SelectSymbolSize(state);
  }
  if (sizeIndex < 0) return 0;
  state.symbol = SymbolSizeTable[sizeIndex];
  state.sizeNumber = sizeIndex + 1;
  PadCodewords(state);
  AddErrorCorrection(state);
  AssembleSymbol(state);
  BuildFontGrid(state);
  return state.symbol.cols;
}

}  // namespace dmfont
