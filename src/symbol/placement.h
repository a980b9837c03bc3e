// ECC200 codeword placement into the mapping matrix (ISO/IEC 16022 placement annex).
#pragma once

#include <cstdint>

#include "interface/encoder_state.h"

namespace dmfont {

// Fills state.mappingMatrix (symbol.mapRows x symbol.mapCols) with
// codewordNumber * 10 + bitNumber entries, 1 for a fixed dark module, 0 light.
void PlaceCodewords(EncoderState& state);

}  // namespace dmfont
