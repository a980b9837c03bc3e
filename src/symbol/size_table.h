// The ECC200 symbol sizes: 24 square, then 6 rectangular.
#pragma once

#include <cstdint>

#include "interface/encoder_state.h"

namespace dmfont {

constexpr int32_t kSymbolSizeCount = 30;
extern const SymbolSpec SymbolSizeTable[kSymbolSizeCount];

}  // namespace dmfont
