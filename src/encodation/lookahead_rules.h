// SPDX-License-Identifier: MIT
// The race rules on the lanes of the indexed race. A race from pos, at a
// position x, compares the pairwise differences of its counts with +-1.00; in
// hundredths its lane j (lanes.h: the six differences C-A, T-A, B-A, T-B, C-B,
// C-T of the counts A ASCII, C C40, T Text, B Base256, then the same negated) is
// offset_j + difference_j(sums at x), the offset being the lanes of the initial
// counts minus those of the sums at pos. A lane that reaches 100 allows the
// comparisons that need it; a table maps the twelve bits to the rules they
// allow, so the same test serves one position (the lanes there) and a block of
// positions (the lane-wise maxima over the block).
#pragma once

#include <cstdint>

#include "core/constant_table.h"
#include "core/types.h"
#include "encodation/lanes.h"

namespace dmfont {
namespace lookahead {

// One bit per rule, in the order the race tests them.
constexpr uint32_t kAsciiRule = 1, kBase256Rule = 2, kTextRule = 4, kC40Rule = 8;

constexpr Encodation RuleAnswer(uint32_t rule) {
  return rule == kAsciiRule     ? Encodation::Ascii
         : rule == kBase256Rule ? Encodation::Base256
         : rule == kTextRule    ? Encodation::Text
                                : Encodation::C40;
}

// The lanes of each comparison, as the rules read them: lane j < 6 is "difference
// j reaches +1.00", lane j >= 6 "difference j - 6 reaches -1.00".
constexpr int32_t kAsciiLanes[3] = {0, 1, 2};  // C-A, T-A, B-A up
constexpr int32_t kBase256Alone = 8;           // B-A down,
constexpr int32_t kBase256Pair[2] = {3, 4};    // or T-B and C-B up
constexpr int32_t kTextLanes[3] = {7, 5, 9};   // T-A down, C-T up, T-B down
constexpr int32_t kC40Lanes[3] = {6, 11, 10};  // C-A down, C-T down, C-B down

constexpr uint8_t RulesAllowed(uint32_t bits) {
  auto all = [&](const int32_t(&lanes)[3]) {
    return ((bits >> lanes[0]) & (bits >> lanes[1]) & (bits >> lanes[2]) & 1) != 0;
  };
  const bool base256 = ((bits >> kBase256Alone) & 1) != 0 ||
                       ((bits >> kBase256Pair[0]) & (bits >> kBase256Pair[1]) & 1) != 0;
  return static_cast<uint8_t>((all(kAsciiLanes) ? kAsciiRule : 0) | (base256 ? kBase256Rule : 0) |
                              (all(kTextLanes) ? kTextRule : 0) | (all(kC40Lanes) ? kC40Rule : 0));
}

struct RuleTable {
  uint8_t allowed[1 << kLaneCount];
};

constexpr RuleTable MakeRuleTable() {
  RuleTable table{};
  for (uint32_t bits = 0; bits <= kAllLanes; ++bits) table.allowed[bits] = RulesAllowed(bits);
  return table;
}

inline DMFONT_CONSTANT_TABLE(RuleTable, kRuleTable, MakeRuleTable());

// The margin of the race rules, in hundredths.
constexpr float kReach = 100.0f;

// The rules that could hold or tie (a lane reaching 100 exactly counts) where
// the lanes are at most `highs`, for a race whose lanes need `need` = 100 -
// offset to reach (exact: integers below 2^24).
inline uint32_t PossibleRules(const Lanes& highs, const Lanes& need) {
  return kRuleTable.allowed[AtLeast(highs, need)];
}

// At one position: the rules that hold with every lane past 100 (no tie).
inline uint32_t CertainRules(const Lanes& lanes, const Lanes& need) {
  return kRuleTable.allowed[Above(lanes, need)];
}

// At one position: the rules that could hold or tie, and in `certain` those
// that hold with every lane past 100 (no tie).
inline uint32_t RulesAt(const Lanes& lanes, const Lanes& need, uint32_t& certain) {
  certain = CertainRules(lanes, need);
  return PossibleRules(lanes, need);
}

// Integer counts in hundredths: the exact decimal sums of the race.
struct Counts {
  int32_t a, c, t, b;  // ASCII, C40, Text, Base256
};

// The end-of-message rules on exact sums; `tie` says the answer rests on an
// equality, which only the rounded double sums can decide.
Encodation EndRules(const Counts& k, bool& tie);

}  // namespace lookahead
}  // namespace dmfont
