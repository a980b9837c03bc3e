// SPDX-License-Identifier: MIT
// Reed-Solomon error correction over GF(256) and block interleaving (ISO/IEC 16022).
#pragma once

#include <cstdint>

#include "symbol/symbol_state.h"

namespace dmfont {

// Splits the padded data into blocks, adds each block's check codewords and
// interleaves the stream back into state.codewords.
void AddErrorCorrection(SymbolState& state);

// Whether eccCount is a per-block check count of the size table, which has a generator.
bool HasGenerator(int32_t eccCount);

// Coefficient `index` (falling powers, leading 1 omitted) of the generator for eccCount; 0
// for a count without a generator.
uint16_t GeneratorCoefficient(int32_t eccCount, int32_t index);

uint16_t GfMultiply(int32_t a, int32_t b);

}  // namespace dmfont
