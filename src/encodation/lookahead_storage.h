// SPDX-License-Identifier: MIT
// The storage of the indexed look-ahead race, kept in the encodation's part of the encoder
// state for one automatic encodation (encodation/lookahead_index.h builds and reads it;
// docs/lookahead.md tells why its answers are those of the plain race).
#pragma once

#include <cstdint>

#include "core/capacities.h"

namespace dmfont {

// Blocks of 4, 16, 64, 256 and 1024 positions, all levels in one array.
constexpr int32_t kLookAheadLevels = 5;
constexpr int32_t kLookAheadBlockShift[kLookAheadLevels] = {2, 4, 6, 8, 10};
constexpr int32_t LookAheadLevelBlocks(int32_t level) {
  return (kMaxMessageLength >> kLookAheadBlockShift[level]) + 1;  // positions 0 .. length
}
constexpr int32_t LookAheadLevelStart(int32_t level) {
  return level == 0 ? 0 : LookAheadLevelStart(level - 1) + LookAheadLevelBlocks(level - 1);
}
constexpr int32_t kLookAheadLevelStarts[kLookAheadLevels] = {
    LookAheadLevelStart(0), LookAheadLevelStart(1), LookAheadLevelStart(2), LookAheadLevelStart(3),
    LookAheadLevelStart(4)};
constexpr int32_t kLookAheadBlocks = LookAheadLevelStart(kLookAheadLevels);
// The six pairwise differences of the four counts and the same negated: one
// maximum per lane bounds each difference from both sides.
constexpr int32_t kLookAheadLanes = 12;
constexpr int32_t kLookAheadRun = 64;  // questions from one run share the window's body

struct LookAheadIndex {
  int32_t active;     // set while an automatic encodation runs over this message
  int32_t built;      // the sums and extremes below describe the current message
  int32_t origin;     // from this position on
  int32_t laneSteps;  // bytes the races stepped on their lanes before the index was built
  int32_t tieAdds;    // bytes added in doubles for ties of the indexed race
  // The ASCII, C40, Text and Base256 costs of the bytes from the origin to
  // position x, in hundredths: integers below 2^24, so exact in floats.
  float sums[kMessageCapacity + 1][4];
  // Of the bytes before x: those costing 1.33 in C40, 1.33 in Text, 2.66 (in
  // both), and the letters (C40 and Text costs differ only there). Built at
  // the first exact tie (countsBuilt).
  int32_t countsBuilt;
  uint16_t counts[kMessageCapacity + 1][4];
  // The lane-wise maxima of the pairwise differences of the sums over each block.
  float extremes[kLookAheadBlocks][kLookAheadLanes];
  // Where the last indexed race ended (-1 before the first). A later race that
  // tests every position up to there sees no rule there that the extremes of
  // those positions do not allow: when they allow none, it goes on behind; when
  // they allow only the rule that holds for it at windowEnd, that rule is its
  // answer. The extremes come from the blocks over the rest of a run of
  // positions and the body behind it, kept for the questions from that run.
  int32_t windowEnd;
  int32_t bodyStart;  // the body [bodyStart, bodyEnd] (bodyEnd -1 when there is none)
  int32_t bodyEnd;
  float bodyExtremes[kLookAheadLanes];
  // A box of start differences: a race with the encodation boxCurrent in force
  // from a start at boxFrom or later, whose differences there lie above
  // boxLow in every lane, answers boxAnswer.
  int32_t boxValid;
  int32_t boxCurrent;
  int32_t boxFrom;
  int32_t boxAnswer;
  float boxLow[kLookAheadLanes];

  // Drops the window and the box that earlier races left.
  void ForgetEarlierRaces() {
    windowEnd = -1;
    bodyStart = -1;
    bodyEnd = -1;
    boxValid = 0;
  }
};

// The index is most of the encoder state; the library's static state stays
// within 256 KB only while the index stays this small.
static_assert(sizeof(LookAheadIndex) <= 96 * 1024);

}  // namespace dmfont
