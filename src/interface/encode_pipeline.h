// One encode, from the message in EncoderState to the font grid.
#pragma once

#include "interface/encoder_state.h"

namespace dmfont {

// Runs every stage; returns the symbol width, or 0 when no size holds the data.
int32_t EncodeSymbol(EncoderState& state);

// Picks the row of SymbolSizeTable for the data codewords (applying the C40/Text
// unlatch omission); returns the row index or -1 when no size holds them.
int32_t SelectSymbolSize(EncoderState& state);

// Fills the data capacity of state.symbol with pad codewords.
void PadCodewords(EncoderState& state);

// The 253-state randomising algorithm of ISO/IEC 16022; position is 1-based.
int32_t Randomise253(int32_t value, int32_t position);

}  // namespace dmfont
