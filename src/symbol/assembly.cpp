// Symbol assembly: every data region gets its border (solid left column and bottom
// row, clock track on the top row and right column), then each mapping matrix
// entry becomes the data module inside its region.
//
// Like the placement, the layout depends only on the symbol size, so for each of
// the 30 sizes a scatter plan is computed at compile time: for every bit of the
// codeword stream, the module that shows it, and the fixed corner modules. An
// encode draws the borders and then writes each codeword's bits straight to
// their modules.
//
// Invariants: no heap, no recursion; only modules inside the symbol are written.
#include "symbol/assembly.h"

#include "symbol/placement.h"
#include "symbol/size_table.h"

namespace dmfont {
namespace {

// For every size, where each stream bit goes: entry 8 * i + (t - 1) is the
// module (column * kMaxSymbolSide + row) that shows bit t of codeword i + 1;
// plus the fixed corner modules that some sizes leave over, with their values.
constexpr int32_t kMaxFixedModules = 4;

struct FixedModule {
  uint16_t module;
  int16_t value;
};

struct ScatterPlans {
  int32_t offset[kSymbolSizeCount];
  int32_t fixedCount[kSymbolSizeCount];
  FixedModule fixed[kSymbolSizeCount][kMaxFixedModules];
  uint16_t modules[TotalArea(&SymbolSpec::mapRows, &SymbolSpec::mapCols)];
};

constexpr ScatterPlans MakeScatterPlans() {
  ScatterPlans plans{};
  int16_t mapping[kMaxMapSide * kMaxMapSide] = {};
  int32_t offset = 0;
  for (int32_t s = 0; s < kSymbolSizeCount; ++s) {
    const SymbolSpec& spec = SymbolSizeTable[s];
    placement::Placer(mapping, spec.mapRows, spec.mapCols).Run();
    plans.offset[s] = offset;
    for (int32_t r = 0; r < spec.mapRows; ++r) {
      for (int32_t q = 0; q < spec.mapCols; ++q) {
        const int32_t v = mapping[r * spec.mapCols + q];
        const int32_t row = r + 1 + 2 * (r / spec.regionDataRows);
        const int32_t col = q + 1 + 2 * (q / spec.regionDataCols);
        const uint16_t module = static_cast<uint16_t>(col * kMaxSymbolSide + row);
        if (v >= 10) {
          plans.modules[offset + (v / 10 - 1) * 8 + (v % 10 - 1)] = module;
        } else {
          plans.fixed[s][plans.fixedCount[s]++] = {module, static_cast<int16_t>(v)};
        }
      }
    }
    offset += spec.mapRows * spec.mapCols;
  }
  return plans;
}

constexpr ScatterPlans kScatterPlans = MakeScatterPlans();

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

// The borders of every data region.
void DrawRegions(EncoderState& state) {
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
}

// Any other layout: borders, placement and copy step by step.
void AssembleGeneric(EncoderState& state) {
  const SymbolSpec& spec = state.symbol;
  DrawRegions(state);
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
  DrawRegions(state);

  // Each codeword's eight bits go straight to their modules: the bit's value
  // (128 down to 1) when it is set, 0 when it is clear.
  int16_t* modules = &state.moduleMatrix[0][0];
  const uint16_t* target = kScatterPlans.modules + kScatterPlans.offset[s];
  const int32_t placed = spec.mapRows * spec.mapCols / 8;
  for (int32_t i = 0; i < placed; ++i, target += 8) {
    const int32_t codeword = state.codewords[i] & 0xFF;
    for (int32_t k = 0; k < 8; ++k)
      modules[target[k]] = static_cast<int16_t>(codeword & (128 >> k));
  }
  for (int32_t f = 0; f < kScatterPlans.fixedCount[s]; ++f) {
    modules[kScatterPlans.fixed[s][f].module] = kScatterPlans.fixed[s][f].value;
  }
}

}  // namespace dmfont
