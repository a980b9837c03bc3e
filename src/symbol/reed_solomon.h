// SPDX-License-Identifier: MIT
// Reed-Solomon error correction over GF(256) and block interleaving (ISO/IEC 16022).
#pragma once

#include <cstdint>

#include "core/encoder_state.h"

namespace dmfont {

// Splits the padded data into blocks, adds each block's check codewords and
// interleaves the stream back into state.codewords.
void AddErrorCorrection(EncoderState& state);

// Writes the eccCount check codewords of block blockIndex behind its dataCount
// data, and clears the work cell behind them. eccCount is one of the per-block
// counts of the size table (those are the counts with a generator of their own).
void ComputeBlockEcc(EncoderState& state, int32_t blockIndex, int32_t dataCount, int32_t eccCount);

// Coefficient `index` (falling powers, leading 1 omitted) of the generator for eccCount.
uint16_t GeneratorCoefficient(int32_t eccCount, int32_t index);

uint16_t GfMultiply(int32_t a, int32_t b);

}  // namespace dmfont
