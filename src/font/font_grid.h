// SPDX-License-Identifier: MIT
// Packs the module matrix into font characters, four module rows per character.
#pragma once

#include "core/encoder_state.h"

namespace dmfont {

void BuildFontGrid(EncoderState& state);

}  // namespace dmfont
