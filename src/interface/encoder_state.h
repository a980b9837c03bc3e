// SPDX-License-Identifier: MIT
// The one record an encode works on: every stage's part, each on top of the one below
// (core, encodation, symbol, font), so each stage takes its own part and nothing above it.
#pragma once

#include "font/font_state.h"

namespace dmfont {

struct EncoderState : FontState {};

}  // namespace dmfont
