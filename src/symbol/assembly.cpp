// Symbol assembly: every data region gets its border (solid left column and bottom
// row, clock track on the top row and right column), then each mapping matrix
// entry becomes the data module inside its region.
//
// Like the placement, the layout depends only on the symbol size, so for each of
// the 30 sizes a module plan is computed at compile time: for every module, in
// the column-major order of the module matrix, the stream bit it shows (or a
// constant for the borders and the fixed corner). An encode then fills the
// symbol in one sequential pass.
//
// Invariants: no heap, no recursion; only modules inside the symbol are written.
#include "symbol/assembly.h"

#include "symbol/placement.h"
#include "symbol/size_table.h"

namespace dmfont {
namespace {

// A plan entry is (stream index << 3) | (bit number - 1); borders and the fixed
// corner refer to two constant cells behind the longest stream, read at bit 8.
constexpr int32_t kLongestStream = 2178;
constexpr int32_t kLightCell = kLongestStream;
constexpr int32_t kDarkCell = kLongestStream + 1;
constexpr uint16_t kLightEntry = (kLightCell << 3) | 7;
constexpr uint16_t kDarkEntry = (kDarkCell << 3) | 7;

struct ModulePlans {
  int32_t offset[kSymbolSizeCount];
  uint16_t entries[TotalArea(&SymbolSpec::rows, &SymbolSpec::cols)];
};

// The value DrawRegionPattern leaves at (x, y) within a region of w x h modules,
// or -1 inside the region.
constexpr int32_t BorderModule(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (x == 0) return 1;
  if (x == w - 1) return y % 2;
  if (y == 0) return x % 2 == 0 ? 1 : 0;
  if (y == h - 1) return 1;
  return -1;
}

constexpr ModulePlans MakeModulePlans() {
  ModulePlans plans{};
  int16_t mapping[kMaxMapSide * kMaxMapSide] = {};
  int32_t offset = 0;
  for (int32_t s = 0; s < kSymbolSizeCount; ++s) {
    const SymbolSpec& spec = SymbolSizeTable[s];
    placement::Placer(mapping, spec.mapRows, spec.mapCols).Run();
    const int32_t w = spec.regionDataCols + 2;
    const int32_t h = spec.regionDataRows + 2;
    plans.offset[s] = offset;
    for (int32_t x = 0; x < spec.cols; ++x) {
      for (int32_t y = 0; y < spec.rows; ++y) {
        const int32_t border = BorderModule(x % w, y % h, w, h);
        int32_t v = border;
        if (border < 0) {
          const int32_t r = (y / h) * spec.regionDataRows + (y % h) - 1;
          const int32_t q = (x / w) * spec.regionDataCols + (x % w) - 1;
          v = mapping[r * spec.mapCols + q];
        }
        uint16_t entry = v == 0 ? kLightEntry : kDarkEntry;
        if (v >= 10) entry = static_cast<uint16_t>(((v / 10 - 1) << 3) | (v % 10 - 1));
        plans.entries[offset + x * spec.rows + y] = entry;
      }
    }
    offset += spec.rows * spec.cols;
  }
  return plans;
}

constexpr ModulePlans kModulePlans = MakeModulePlans();

int32_t SizeIndex(const SymbolSpec& spec) {
  for (int32_t s = 0; s < kSymbolSizeCount; ++s) {
    const SymbolSpec& row = SymbolSizeTable[s];
    if (row.rows == spec.rows && row.cols == spec.cols &&
        row.regionDataRows == spec.regionDataRows && row.regionDataCols == spec.regionDataCols &&
        row.regionCount == spec.regionCount && row.mapRows == spec.mapRows &&
        row.mapCols == spec.mapCols) {
      return s;
    }
  }
  return -1;
}

// Any other layout: borders, placement and copy step by step.
void AssembleGeneric(EncoderState& state) {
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
  for (int32_t r = 0; r < spec.mapRows; ++r) {
    for (int32_t q = 0; q < spec.mapCols; ++q) {
      const int32_t v = state.mappingMatrix[r * spec.mapCols + q];
      int32_t module = v;
      if (v >= 10) module = state.codewords[v / 10 - 1] & (1 << (8 - v % 10));
      const int32_t row = r + 1 + 2 * (r / spec.regionDataRows);
      const int32_t col = q + 1 + 2 * (q / spec.regionDataCols);
      state.moduleMatrix[col][row] = static_cast<int16_t>(module);
    }
  }
}

}  // namespace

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
  const int32_t s = SizeIndex(spec);
  if (s < 0) {
    AssembleGeneric(state);
    return;
  }
  PlaceCodewords(state);

  // The stream as bytes, with the two constant cells behind it.
  uint8_t stream[kLongestStream + 2];
  const int32_t placed = spec.mapRows * spec.mapCols / 8;
  for (int32_t i = 0; i < placed; ++i) stream[i] = static_cast<uint8_t>(state.codewords[i]);
  stream[kLightCell] = 0;
  stream[kDarkCell] = 0xFF;

  // Bit number 1 to 8 (entry low bits 0 to 7) selects 128 down to 1.
  constexpr uint8_t kBitValue[8] = {128, 64, 32, 16, 8, 4, 2, 1};
  const uint16_t* entry = kModulePlans.entries + kModulePlans.offset[s];
  for (int32_t x = 0; x < spec.cols; ++x) {
    int16_t* column = state.moduleMatrix[x];
    for (int32_t y = 0; y < spec.rows; ++y) {
      const uint32_t e = entry[y];
      column[y] = static_cast<int16_t>(stream[e >> 3] & kBitValue[e & 7]);
    }
    entry += spec.rows;
  }
}

}  // namespace dmfont
