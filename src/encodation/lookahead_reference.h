// SPDX-License-Identifier: MIT
// The steps of the reference race (lookahead.cpp), for the indexed race: it
// runs short races with them and lets them decide where only the rounded
// double sums can.
#pragma once

#include <cstdint>

#include "encodation/encodation_state.h"

namespace dmfont {
namespace lookahead {

struct DoubleCounts {
  double ascii, c40, text, base256;
};

DoubleCounts InitialCounts(Encodation current);

// The race rules in their order; true with the answer when one holds.
bool RaceRulesHold(const DoubleCounts& k, Encodation& result);

// The end-of-message rules.
Encodation EndRules(const DoubleCounts& k);

// The race over the bytes pos .. limit-1 (limit at most messageLength), in byte
// order, from the counts k; true with the answer when a rule fires (from the
// fifth byte on), else false with the counts after the last byte.
bool RaceDoubles(const EncodationState& state, int32_t pos, int32_t limit, DoubleCounts& k,
                 Encodation& result);

// The counts k after the bytes pos .. limit-1 more, added as the race adds them,
// with no rule tested: the race's own doubles at a position it reaches.
void AddCosts(const EncodationState& state, int32_t pos, int32_t limit, DoubleCounts& k);

}  // namespace lookahead
}  // namespace dmfont
