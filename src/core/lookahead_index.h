// SPDX-License-Identifier: MIT
// The storage of the indexed look-ahead race, kept in the encoder state for one automatic
// encodation.
#pragma once

#include <cstdint>

#include "core/capacities.h"

namespace dmfont {

// Prefix sums of the look-ahead's costs (in hundredths, exact integers) and
// their extremes over blocks of positions, so that a long race can skip stretches
// where no rule can fire. Built on demand during one automatic encodation.
constexpr int32_t kLookAheadLevels = 5;  // blocks of 4, 16, 64, 256 and 1024 positions
constexpr int32_t kLookAheadBlocks = kMessageCapacity / 4 + 1;
constexpr int32_t kLookAheadForms = 6;  // pairwise differences of the four counts
constexpr int32_t kLookAheadLanes = 8;  // the forms padded to two vectors of four
// Per position: the ASCII, C40, Text and Base256 costs before it; the letters
// before it (C40 and Text costs differ only there); the bytes costing 1.33 in C40
// and in Text; the bytes costing 2.66 (in both).
constexpr int32_t kLookAheadSums = 8;
constexpr int32_t kLookAheadRun = 64;  // positions per run of kept suffix extremes
struct LookAheadIndex {
  int32_t active;  // set while an automatic encodation runs over this message
  int32_t built;   // the sums below describe the current message
  int32_t sums[kMessageCapacity + 1][kLookAheadSums];  // of the bytes before position x
  // The forms of the cost sums before x. They are integers below 2^24 in
  // magnitude, held in floats (exactly) for packed min and max.
  float forms[kMessageCapacity + 1][kLookAheadLanes];
  float extremes[kLookAheadLevels][kLookAheadBlocks][2 * kLookAheadLanes];  // max, then min
  // Where the last indexed race ended (-1 before the first). A later race that
  // tests every position up to there sees no rule there that the extremes of
  // those positions do not allow: when they allow none, it goes on behind; when
  // they allow only the rule that holds for it at windowEnd, that rule is its
  // answer. The extremes come from a run of positions, kept as the suffix
  // extremes of each of its positions, and the body of whole blocks behind it.
  int32_t windowEnd;
  int32_t headRun;  // the run whose suffix extremes are kept
  float headExtremes[kLookAheadRun][2 * kLookAheadLanes];
  int32_t bodyStart;  // the body [bodyStart, bodyEnd] (bodyEnd -1 when there is none)
  int32_t bodyEnd;
  float bodyExtremes[2 * kLookAheadLanes];
  // A box of forms: a race with the encodation boxCurrent in force from a start
  // at boxFrom or later, whose forms there lie inside, answers boxAnswer.
  int32_t boxValid;
  int32_t boxCurrent;
  int32_t boxFrom;
  int32_t boxAnswer;
  float boxLow[kLookAheadLanes];
  float boxHigh[kLookAheadLanes];
  // The last answer of the indexed race, for the same question asked again.
  int32_t lastPos;
  int32_t lastCurrent;
  int32_t lastAnswer;
};

}  // namespace dmfont
