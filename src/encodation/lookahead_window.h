// SPDX-License-Identifier: MIT
// The window and the box of the indexed race: what one long race leaves for the
// questions after it.
//
// The window is where the last long race ended (windowEnd). A later race from
// pos that tests every position from pos + 5 up to there can only see, at those
// positions, rules that the lane maxima over them allow; when they allow none it
// goes on behind the window, and when they allow only the rule that holds with
// no tie at windowEnd, that rule is its answer.
//
// The box: a race that took its answer from the window also bounds the lanes
// of later starts (with the same encodation in force) that must give the same
// answer, so that such a start costs one compare.
#pragma once

#include <cstdint>

#include "encodation/encodation_state.h"
#include "encodation/lanes.h"

namespace dmfont {
namespace lookahead {

// The lane maxima over the positions first .. end (end at least first): those
// from first to the end of its run of kLookAheadRun positions from the blocks,
// widened by those of the body of the window behind the run, kept for one run
// and one window end.
Lanes TestedExtremes(EncodationState& state, int32_t first, int32_t end);

// After a race from pos took `answer` from the window: keeps the box of start
// lanes inside which a later race gives the same answer. `tested` are the lane
// maxima the race saw, `offset` its offsets (initial lanes minus the lanes at
// pos) and `atEnd` the lanes at windowEnd.
void KeepBox(LookAheadIndex& index, Encodation current, int32_t pos, const Lanes& tested,
             const Lanes& offset, const Lanes& atEnd, Encodation answer);

// Whether the start lanes of a race from pos lie strictly inside the box.
inline bool InsideBox(const LookAheadIndex& index, const Lanes& atPos) {
  return Above(atPos, Lanes::Load(index.boxLow)) == kAllLanes;
}

}  // namespace lookahead
}  // namespace dmfont
