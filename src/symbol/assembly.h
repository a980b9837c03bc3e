// SPDX-License-Identifier: MIT
// Symbol assembly: region borders plus the data modules of the codeword stream.
#pragma once

#include <cstdint>

#include "core/constant_table.h"
#include "symbol/symbol_state.h"

namespace dmfont {

// Writes the modules of state.symbol (row state.sizeNumber - 1 of the size table) into
// state.moduleGroups: the border of every data region and each codeword bit of the
// interleaved stream where the placement walk puts it.
void AssembleSymbol(SymbolState& state);

#if DMFONT_TABLES_AT_FIRST_USE
// Fills the assembly plans of the 30 sizes (core/constant_table.h).
void BuildAssemblyTables();
#endif

// Whether the module at (row, col) of the last symbol assembled is dark.
inline bool ModuleDark(const SymbolState& state, int32_t row, int32_t col) {
  return (state.moduleGroups[(row >> 2) * state.symbol.cols + col] >> (3 - (row & 3))) & 1;
}

}  // namespace dmfont
