// ECC200 codeword placement (ISO/IEC 16022, placement algorithm annex): a zig-zag
// walk along diagonals that puts each codeword's eight bits in the "utah" shape,
// four special shapes where codewords meet the matrix corners, a wrap-around rule
// for modules outside the matrix, and a fixed pattern for an unfilled corner.
//
// The walk depends only on the matrix size, so the matrices of all 30 symbol
// sizes are computed at compile time and an encode copies the one it needs.
//
// Invariants: no heap, no recursion.
#include "symbol/placement.h"

#include <cstring>

#include "symbol/size_table.h"

namespace dmfont {
namespace {

struct MappingTables {
  int32_t offset[kSymbolSizeCount];
  int16_t entries[TotalArea(&SymbolSpec::mapRows, &SymbolSpec::mapCols)];
};

constexpr MappingTables MakeMappingTables() {
  MappingTables tables{};
  int32_t offset = 0;
  for (int32_t s = 0; s < kSymbolSizeCount; ++s) {
    const SymbolSpec& spec = SymbolSizeTable[s];
    tables.offset[s] = offset;
    placement::Placer(tables.entries + offset, spec.mapRows, spec.mapCols).Run();
    offset += spec.mapRows * spec.mapCols;
  }
  return tables;
}

// The mapping matrix of every symbol size, in size table order.
constexpr MappingTables kMappingTables = MakeMappingTables();

}  // namespace

void PlaceCodewords(EncoderState& state) {
  const int32_t h = state.symbol.mapRows;
  const int32_t w = state.symbol.mapCols;
  for (int32_t s = 0; s < kSymbolSizeCount; ++s) {
    if (SymbolSizeTable[s].mapRows == h && SymbolSizeTable[s].mapCols == w) {
      std::memcpy(state.mappingMatrix, kMappingTables.entries + kMappingTables.offset[s],
                  sizeof(int16_t) * static_cast<size_t>(h * w));
      return;
    }
  }
  placement::Placer(state.mappingMatrix, h, w).Run();
}

}  // namespace dmfont
