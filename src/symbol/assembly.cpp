// Symbol assembly: every data region gets its border (solid left column and bottom
// row, clock track on the top row and right column), then each mapping matrix
// entry becomes the data module inside its region.
//
// Invariants: no heap, no recursion; only modules inside the symbol are written.
#include "symbol/assembly.h"

#include "symbol/placement.h"

namespace dmfont {

int32_t IntegerSqrt(int32_t a) {
  int32_t b = 0;
  while ((b + 1) * (b + 1) <= a) ++b;
  return b;
}

void DrawRegionPattern(EncoderState& state, int32_t col0, int32_t row0, int32_t width,
                       int32_t height) {
  auto& m = state.moduleMatrix;
  for (int32_t i = 0; i < width; ++i) {
    m[col0 + i][row0] = (i % 2 == 0) ? 1 : 0;  // top clock track, dark at its left end
    m[col0 + i][row0 + height - 1] = 1;        // bottom solid edge
  }
  for (int32_t k = 0; k < height; ++k) {
    m[col0 + width - 1][row0 + k] = (k % 2 == 1) ? 1 : 0;  // right clock track, light at its top
    m[col0][row0 + k] = 1;                                 // left solid edge
  }
}

void AssembleSymbol(EncoderState& state) {
  const SymbolSpec& spec = state.symbol;
  const int32_t w = spec.regionDataCols + 2;
  const int32_t h = spec.regionDataRows + 2;
  if (spec.regionCount == 2) {
    DrawRegionPattern(state, 0, 0, w, h);
    DrawRegionPattern(state, w, 0, w, h);
  } else {
    const int32_t g = IntegerSqrt(spec.regionCount);
    for (int32_t i = 0; i < g; ++i) {
      for (int32_t j = 0; j < g; ++j) DrawRegionPattern(state, i * w, j * h, w, h);
    }
  }

  PlaceCodewords(state);

  // Each further region adds the two border modules that lie between regions.
  // The targets are counted along once; the copy then runs column by column so
  // that it writes the column-major module matrix in order.
  int16_t rowTarget[kMaxMapSide];
  int16_t colTarget[kMaxMapSide];
  for (int32_t r = 0, target = 1, inRegion = 0; r < spec.mapRows; ++r) {
    rowTarget[r] = static_cast<int16_t>(target++);
    if (++inRegion == spec.regionDataRows) {
      inRegion = 0;
      target += 2;
    }
  }
  for (int32_t q = 0, target = 1, inRegion = 0; q < spec.mapCols; ++q) {
    colTarget[q] = static_cast<int16_t>(target++);
    if (++inRegion == spec.regionDataCols) {
      inRegion = 0;
      target += 2;
    }
  }
  for (int32_t q = 0; q < spec.mapCols; ++q) {
    int16_t* column = state.moduleMatrix[colTarget[q]];
    const int16_t* entry = state.mappingMatrix + q;
    for (int32_t r = 0; r < spec.mapRows; ++r, entry += spec.mapCols) {
      const int32_t v = *entry;
      int32_t module = v;
      if (v >= 10) {
        const int32_t codewordNumber = v / 10;
        const int32_t bitNumber = v - codewordNumber * 10;
        module = state.codewords[codewordNumber - 1] & (1 << (8 - bitNumber));
      }
      column[rowTarget[r]] = static_cast<int16_t>(module);
    }
  }
}

}  // namespace dmfont
