// SPDX-License-Identifier: MIT
// The window and the box of the indexed race.
//
// Invariants: no heap, no recursion.
#include "encodation/lookahead_window.h"

#include "encodation/lookahead_index.h"
#include "encodation/lookahead_rules.h"

namespace dmfont {
namespace lookahead {
namespace {

constexpr float kInfinity = __builtin_huge_valf();

}  // namespace

Lanes TestedExtremes(EncodationState& state, int32_t first, int32_t end) {
  LookAheadIndex& index = state.lookAhead;
  // The positions up to the end of first's run come from the blocks; the body
  // behind them is kept for the next questions from the same run.
  const int32_t bodyStart = (first / kLookAheadRun + 1) * kLookAheadRun;
  if (end < bodyStart) return RangeExtremes(index, first, end);
  if (index.bodyStart != bodyStart || index.bodyEnd != end) {
    index.bodyStart = bodyStart;
    index.bodyEnd = end;
    RangeExtremes(index, bodyStart, end).Store(index.bodyExtremes);
  }
  return Max(RangeExtremes(index, first, bodyStart - 1), Lanes::Load(index.bodyExtremes));
}

// Each lane j of a race from a start q, at a position x, is start_j - atQ_j +
// at_x_j (atQ being the lanes at q), so the outcome of one comparison bounds
// atQ_j from one side. Kept are, for each rule the window excluded, the
// comparison with the most room that excluded it (a lane that could not reach
// 100 still cannot), and those that made the answer certain at the window's end
// (a lane past 100 stays past). The positions a later start tests are among
// those that pos tested, and the rule table is monotone, so inside the box
// nothing else can happen. A bound from above on lane j is one from below on
// its mirror lane (j + 6 or j - 6), which holds the same difference negated: the
// box is a lower bound on all twelve lanes.
void KeepBox(LookAheadIndex& index, Encodation current, int32_t pos, const Lanes& testedLanes,
             const Lanes& offsetLanes, const Lanes& endLanes, Encodation answer) {
  const Lanes start = StartDifferences(current);
  const Lanes reach = Lanes::Fill(kReach);
  // Per lane: how far the race stayed below 100 over the window; the bound that
  // keeps it below; the bound that keeps it past 100 at the window's end (for
  // the mirror lane); and the lane at the end itself.
  float room[kLookAheadLanes], excluded[kLookAheadLanes], certain[kLookAheadLanes];
  float atEnd[kLookAheadLanes];
  const Lanes end = offsetLanes + endLanes;
  (reach - (offsetLanes + testedLanes)).Store(room);
  (start + testedLanes - reach).Store(excluded);
  (reach - start - endLanes).Store(certain);
  end.Store(atEnd);
  float* low = index.boxLow;
  Lanes::Fill(-kInfinity).Store(low);
  auto raise = [&](int32_t j, float bound) { low[j] = bound > low[j] ? bound : low[j]; };
  auto keepExcluded = [&](int32_t c) { raise(c, excluded[c]); };
  auto keepRoomiest = [&](const int32_t* choices, int32_t count) {
    int32_t best = choices[0];
    for (int32_t k = 1; k < count; ++k) best = room[choices[k]] > room[best] ? choices[k] : best;
    keepExcluded(best);
  };
  auto keepCertain = [&](int32_t c) { raise(c < 6 ? c + 6 : c - 6, certain[c]); };
  if (answer != Encodation::Ascii) keepRoomiest(kAsciiLanes, 3);
  if (answer != Encodation::Base256) {
    keepExcluded(kBase256Alone);
    keepRoomiest(kBase256Pair, 2);
  }
  if (answer != Encodation::Text) keepRoomiest(kTextLanes, 3);
  if (answer != Encodation::C40) keepRoomiest(kC40Lanes, 3);
  switch (answer) {
    case Encodation::Ascii:
      for (int32_t c : kAsciiLanes) keepCertain(c);
      break;
    case Encodation::Text:
      for (int32_t c : kTextLanes) keepCertain(c);
      break;
    case Encodation::C40:
      for (int32_t c : kC40Lanes) keepCertain(c);
      break;
    default:
      // Base256 holds by one lane alone, or by the pair.
      if (atEnd[kBase256Alone] > kReach) {
        keepCertain(kBase256Alone);
      } else {
        for (int32_t c : kBase256Pair) keepCertain(c);
      }
      break;
  }
  index.boxValid = 1;
  index.boxCurrent = static_cast<int32_t>(current);
  index.boxFrom = pos;
  index.boxAnswer = static_cast<int32_t>(answer);
}

}  // namespace lookahead
}  // namespace dmfont
