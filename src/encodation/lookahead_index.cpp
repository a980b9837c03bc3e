// SPDX-License-Identifier: MIT
// Building and reading the index of the indexed race.
//
// Invariants: no heap, no recursion; reads message[0 .. messageLength-1] only.
#include "encodation/lookahead_index.h"

#include <cstring>

#include "core/constant_table.h"
#include "encodation/lookahead.h"

namespace dmfont {
namespace lookahead {
namespace {

// What one byte adds to the counts of LookAheadIndex, as the four 16-bit
// fields of one word in memory order.
struct CountSteps {
  uint64_t packed[256];
};

constexpr uint64_t Field(int32_t j, bool set) {
  // Memory order of the fields: little-endian words put field 0 lowest.
  return set ? uint64_t{1} << (16 * (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? j : 3 - j)) : 0;
}

constexpr CountSteps MakeCountSteps(const CostTable& costs) {
  CountSteps steps{};
  for (int32_t b = 0; b < 256; ++b) {
    const int32_t c = costs.hundredths[kC40][b], t = costs.hundredths[kText][b];
    steps.packed[b] = Field(kCountDear, c == 133) | Field(kCountDear + 1, t == 133) |
                      Field(kCountDearest, c == 266) |  // the Text cost is the same: no letter
                      Field(kCountLetters, c != t);
  }
  return steps;
}

DMFONT_CONSTANT_TABLE(CountSteps, kCountSteps, MakeCountSteps(kCostTable));

// Empty extremes allow no rule.
constexpr float kInfinity = __builtin_huge_valf();

}  // namespace

void BuildIndex(EncodationState& state, int32_t from) {
  LookAheadIndex& index = state.lookAhead;
  const int32_t length = state.messageLength;
  const uint8_t* msg = state.message;
  // The sums at every position from the origin on (the costs of the bytes
  // from the origin), and the extremes of each block of four positions (the
  // last block may end at length). The lanes follow the sums by steps. The
  // counts wait for the first far exact tie (BuildCounts).
  const int32_t origin = from & ~3;
  Quad sum = Quad::Zero();
  Lanes lanes = Lanes::Fill(0.0f);
  auto put = [&](int32_t x) { sum.Store(index.sums[x]); };
  auto step = [&](int32_t x) {
    const uint8_t b = msg[x];
    sum = sum + Quad::Load(kCostTable.steps[b]);
    lanes = lanes + Lanes::Load(kLaneTables.steps[b]);
  };
  int32_t x = origin;
  for (; x + 3 < length; x += 4) {
    put(x);
    Lanes block = lanes;
    step(x);
    for (int32_t k = 1; k < 4; ++k) {
      put(x + k);
      block = Max(block, lanes);
      step(x + k);
    }
    block.Store(index.extremes[x >> 2]);
  }
  put(x);
  Lanes block = lanes;
  for (; x < length; ++x) {
    step(x);
    put(x + 1);
    block = Max(block, lanes);
  }
  block.Store(index.extremes[length >> 2]);
  // Each higher level from the (up to) four blocks below each of its blocks
  // that start at the origin or later: a race reads only blocks that start at
  // a position it tests, past its start.
  for (int32_t level = 1; level < kLookAheadLevels; ++level) {
    const int32_t shift = kLookAheadBlockShift[level];
    const int32_t blocks = (length >> shift) + 1;
    const int32_t members = (length >> kLookAheadBlockShift[level - 1]) + 1;
    for (int32_t k = (origin + (1 << shift) - 1) >> shift; k < blocks; ++k) {
      const int32_t first = 4 * k;
      const int32_t last = members - 1 < first + 3 ? members - 1 : first + 3;
      Lanes highs = Lanes::Load(BlockExtremes(index, level - 1, first));
      for (int32_t m = first + 1; m <= last; ++m) {
        highs = Max(highs, Lanes::Load(BlockExtremes(index, level - 1, m)));
      }
      highs.Store(index.extremes[kLookAheadLevelStarts[level] + k]);
    }
  }
  index.built = 1;
  index.origin = origin;
  index.countsBuilt = 0;
  // What earlier races left is in the lanes of an earlier origin.
  index.ForgetEarlierRaces();
}

void BuildCounts(EncodationState& state) {
  LookAheadIndex& index = state.lookAhead;
  const int32_t length = state.messageLength;
  // The four 16-bit counts of a position move as one 64-bit word: no field
  // carries into the next (each stays below 2000).
  uint64_t count = 0;
  for (int32_t x = 0;; ++x) {
    std::memcpy(index.counts[x], &count, sizeof count);
    if (x == length) break;
    count += kCountSteps.packed[state.message[x]];
  }
  index.countsBuilt = 1;
}

Lanes RangeExtremes(const LookAheadIndex& index, int32_t first, int32_t last) {
  Lanes highs = Lanes::Fill(-kInfinity);
  int32_t x = first;
  while (x <= last) {
    int32_t level = kLookAheadLevels - 1;
    for (; level >= 0; --level) {
      const int32_t shift = kLookAheadBlockShift[level];
      if ((x & ((1 << shift) - 1)) == 0 && x + (1 << shift) - 1 <= last) break;
    }
    if (level < 0) {
      highs = Max(highs, DifferencesAt(index, x));
      ++x;
      continue;
    }
    highs = Max(highs, Lanes::Load(BlockExtremes(index, level, x >> kLookAheadBlockShift[level])));
    x += 1 << kLookAheadBlockShift[level];
  }
  return highs;
}

}  // namespace lookahead

#if DMFONT_TABLES_AT_FIRST_USE
void BuildLookAheadTables() {
  lookahead::kCostTableBuild();  // the others are made from it
  lookahead::kLaneTablesBuild();
  lookahead::kRuleTableBuild();
  lookahead::kCountStepsBuild();
}
#endif

}  // namespace dmfont
