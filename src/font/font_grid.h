// SPDX-License-Identifier: MIT
// Packs the module matrix into font characters, four module rows per character.
#pragma once

#include "font/font_state.h"

namespace dmfont {

void BuildFontGrid(FontState& state);

}  // namespace dmfont
