// SPDX-License-Identifier: MIT
// The index of the indexed race (storage in encodation/lookahead_storage.h): the prefix
// sums of the costs in hundredths at every position, and the maxima of their
// pairwise differences (in both directions) over blocks of 4, 16, 64, 256 and
// 1024 positions, so that a race can pass over a block where no rule can fire
// after one test.
#pragma once

#include <cstdint>

#include "encodation/encodation_state.h"
#include "encodation/lanes.h"
#include "encodation/lookahead_costs.h"
#include "encodation/lookahead_rules.h"

namespace dmfont {
namespace lookahead {

// Lanes::PairDifferences of four integers, at compile time.
constexpr void ConstantLanes(const int32_t (&k)[4], float (&lanes)[kLookAheadLanes]) {
  const int32_t d[6] = {k[1] - k[0], k[2] - k[0], k[3] - k[0],
                        k[2] - k[3], k[1] - k[3], k[1] - k[2]};
  for (int32_t j = 0; j < 6; ++j) {
    lanes[j] = static_cast<float>(d[j]);
    lanes[6 + j] = static_cast<float>(-d[j]);
  }
}

// What one byte adds to each lane (the lanes are linear in the sums), and the
// lanes of the initial counts by the encodation in force.
struct LaneTables {
  float steps[256][kLookAheadLanes];
  float start[5][kLookAheadLanes];
};

constexpr LaneTables MakeLaneTables(const CostTable& costTable) {
  LaneTables tables{};
  for (int32_t b = 0; b < 256; ++b) {
    const int32_t costs[4] = {costTable.hundredths[0][b], costTable.hundredths[1][b],
                              costTable.hundredths[2][b], costTable.hundredths[3][b]};
    ConstantLanes(costs, tables.steps[b]);
  }
  for (int32_t e = 0; e < 5; ++e) {
    const int32_t* start = costTable.initialHundredths[e];
    const int32_t counts[4] = {start[0], start[1], start[2], start[3]};
    ConstantLanes(counts, tables.start[e]);
  }
  return tables;
}

inline DMFONT_CONSTANT_TABLE(LaneTables, kLaneTables, MakeLaneTables(kCostTable));

// Builds the sums and block extremes of the message from `from` (rounded down
// to a multiple of four, the index's origin) to its end, in one pass. Races
// from the origin on read them: the sums are the costs of the bytes from the
// origin, and every lane and count a race reads is a difference of two.
void BuildIndex(EncodationState& state, int32_t from);

// Builds the counts of the whole message (needed at exact ties only).
void BuildCounts(EncodationState& state);

// The lanes of the sums before position x.
inline Lanes DifferencesAt(const LookAheadIndex& index, int32_t x) {
  return Lanes::PairDifferences(index.sums[x]);
}

// The lanes of the initial counts, by the encodation in force.
inline Lanes StartDifferences(Encodation current) {
  return Lanes::Load(kLaneTables.start[static_cast<int32_t>(current)]);
}

inline const float* BlockExtremes(const LookAheadIndex& index, int32_t level, int32_t block) {
  return index.extremes[kLookAheadLevelStarts[level] + block];
}

// The maxima of the lanes at the positions first .. last (first <= last), from
// the fewest blocks that cover them.
Lanes RangeExtremes(const LookAheadIndex& index, int32_t first, int32_t last);

// The exact counts of the race from pos, with `current` in force, after the
// bytes pos .. x-1.
inline Counts CountsAt(const LookAheadIndex& index, Encodation current, int32_t pos, int32_t x) {
  const int32_t* start = kCostTable.initialHundredths[static_cast<int32_t>(current)];
  const float* from = index.sums[pos];
  const float* to = index.sums[x];
  auto count = [&](int32_t j) { return start[j] + static_cast<int32_t>(to[j] - from[j]); };
  return Counts{count(kAscii), count(kC40), count(kText), count(kBase256)};
}

// Positions of the counts of LookAheadIndex.
constexpr int32_t kCountDear = 0;     // 1.33 in C40 (kCountDear + 1: in Text)
constexpr int32_t kCountDearest = 2;  // 2.66
constexpr int32_t kCountLetters = 3;

}  // namespace lookahead
}  // namespace dmfont
