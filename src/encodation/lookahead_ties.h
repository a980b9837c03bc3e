// SPDX-License-Identifier: MIT
// Exact ties of the indexed race. Where the decimal sums tie, only the rounding
// of the double-precision sums decides; these recomputes them exactly as the
// reference race forms them, without a step per byte.
#pragma once

#include <cstdint>

#include "encodation/encodation_state.h"
#include "encodation/lookahead_reference.h"
#include "encodation/lookahead_rules.h"

namespace dmfont {
namespace lookahead {

// The double counts of the reference race from pos after the bytes pos .. x-1,
// `exact` being its exact counts there. Needs the index; builds its counts at
// the first call.
DoubleCounts ExactCounts(EncodationState& state, Encodation current, int32_t pos, int32_t x,
                         const Counts& exact);

}  // namespace lookahead
}  // namespace dmfont
