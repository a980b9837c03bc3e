// SPDX-License-Identifier: MIT
// The encodation look-ahead of ISO/IEC 16022, as the standard states it: a cost
// race in double precision. Each of four counts estimates the codewords that the
// bytes seen so far cost in one encodation, including getting into it; the
// costs are the decimal literals of the standard (0.66 is not two thirds,
// lookahead_costs.h) and the sums are never rounded. This is the reference: the
// indexed race (lookahead_indexed.cpp) must give its answer at every position.
//
// Invariants: no heap, no recursion; reads message[pos .. messageLength-1] only.
#include "encodation/lookahead.h"

#include "encodation/lookahead_costs.h"
#include "encodation/lookahead_reference.h"

namespace dmfont {
namespace lookahead {

DoubleCounts InitialCounts(Encodation current) {
  const double* start = kCostTable.initial[static_cast<int32_t>(current)];
  return {start[kAscii], start[kC40], start[kText], start[kBase256]};
}

bool RaceRulesHold(const DoubleCounts& k, Encodation& result) {
  if (k.c40 >= k.ascii + 1.0 && k.text >= k.ascii + 1.0 && k.base256 >= k.ascii + 1.0) {
    result = Encodation::Ascii;
    return true;
  }
  if (k.ascii >= k.base256 + 1.0 || (k.text > k.base256 + 1.0 && k.c40 > k.base256 + 1.0)) {
    result = Encodation::Base256;
    return true;
  }
  if (k.ascii > k.text + 1.0 && k.c40 > k.text + 1.0 && k.base256 > k.text + 1.0) {
    result = Encodation::Text;
    return true;
  }
  if (k.ascii > k.c40 + 1.0 && k.text > k.c40 + 1.0 && k.base256 > k.c40 + 1.0) {
    result = Encodation::C40;
    return true;
  }
  return false;
}

Encodation EndRules(const DoubleCounts& k) {
  if (k.c40 >= k.ascii && k.text >= k.ascii && k.base256 >= k.ascii) return Encodation::Ascii;
  if (k.ascii > k.text && k.c40 > k.text && k.base256 > k.text) return Encodation::Text;
  if (k.ascii > k.base256 && k.text > k.base256 && k.c40 > k.base256) return Encodation::Base256;
  return Encodation::C40;
}

namespace {

// One byte's costs added to the counts, in the race's order.
inline void AddCost(DoubleCounts& k, uint8_t b) {
  k.ascii += kCostTable.costs[kAscii][b];
  k.c40 += kCostTable.costs[kC40][b];
  k.text += kCostTable.costs[kText][b];
  k.base256 += kCostTable.costs[kBase256][b];
}

}  // namespace

bool RaceDoubles(const EncodationState& state, int32_t pos, int32_t limit, DoubleCounts& k,
                 Encodation& result) {
  const uint8_t* msg = state.message;
  for (int32_t x = pos; x < limit; ++x) {
    AddCost(k, msg[x]);
    if (x - pos >= 4 && RaceRulesHold(k, result)) return true;
  }
  return false;
}

void AddCosts(const EncodationState& state, int32_t pos, int32_t limit, DoubleCounts& k) {
  const uint8_t* msg = state.message;
  for (int32_t x = pos; x < limit; ++x) AddCost(k, msg[x]);
}

}  // namespace lookahead

Encodation LookAhead(const EncodationState& state, Encodation current, int32_t pos) {
  lookahead::DoubleCounts counts = lookahead::InitialCounts(current);
  Encodation result;
  if (lookahead::RaceDoubles(state, pos, state.messageLength, counts, result)) return result;
  return lookahead::EndRules(counts);
}

}  // namespace dmfont
