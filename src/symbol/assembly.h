// Symbol assembly: region borders plus the data modules from the mapping matrix.
#pragma once

#include <cstdint>

#include "core/encoder_state.h"

namespace dmfont {

void AssembleSymbol(EncoderState& state);

// Draws one region's border: solid left and bottom, clock track top and right.
void DrawRegionPattern(EncoderState& state, int32_t col0, int32_t row0, int32_t width,
                       int32_t height);

int32_t IntegerSqrt(int32_t a);

}  // namespace dmfont
