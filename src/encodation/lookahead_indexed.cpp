// SPDX-License-Identifier: MIT
// The indexed look-ahead: the answer of the reference race (lookahead.cpp) at
// every position, for the many questions one automatic encodation asks about
// one message. In the order it tries them:
//   - the box that a long race left (lookahead_window.h): one compare;
//   - the race's first test, on the costs of its first five bytes: a Base256
//     field asks after every byte, and most of those questions are answered
//     there;
//   - the race itself: on from the first test's counts in exact hundredths, a
//     byte at a time on its twelve lanes, then, for a race that runs long, on
//     the index (lookahead_index.h), built by the first such race, passing over
//     blocks where no rule can fire and over the window of the last long race.
//     An exact tie is decided by the reference's own doubles at that position:
//     added byte by byte near the race's start, else recomputed from the
//     index's counts (lookahead_ties.h).
// docs/lookahead.md gives the argument that every answer is the reference's.
//
// Invariants: no heap, no recursion; reads message[0 .. messageLength-1] only.
#include "encodation/lookahead.h"
#include "encodation/lookahead_costs.h"
#include "encodation/lookahead_index.h"
#include "encodation/lookahead_reference.h"
#include "encodation/lookahead_rules.h"
#include "encodation/lookahead_ties.h"
#include "encodation/lookahead_window.h"

namespace dmfont {
namespace lookahead {
namespace {

// A window shorter than this saves less than checking it costs: the race tests
// its few positions itself.
constexpr int32_t kWindowWorth = 16;

// Past its first test a race goes on on its lanes, a byte at a time, from the
// lanes the first test left: most races end within a few bytes, and a step on
// the lanes costs less than one on the index. Before the index exists a race
// runs so for up to kLaneStepsUnindexed bytes and builds the index only when
// it runs longer; once the index exists, or once the races before it have
// stepped as many bytes as the message has (many races of medium
// length, which the index answers in fewer steps), kLaneStepsIndexed bytes.
constexpr int32_t kLaneStepsUnindexed = 48;
constexpr int32_t kLaneStepsIndexed = 16;
constexpr int32_t kLaneBudget = 1;

// A tie of the indexed race this close to its start is decided on doubles
// added byte by byte (the reference's own additions), as long as such
// additions stay within kTieAddBudget per byte of the message; a farther one
// on the doubles recomputed from the index's counts.
constexpr int32_t kTieAdds = 128;
constexpr int32_t kTieAddBudget = 2;

// The highest level whose blocks include one starting at x (x > 0), or -1.
inline int32_t HighestLevelAt(int32_t x) {
  const int32_t zeros = __builtin_ctz(static_cast<uint32_t>(x));  // blocks of 4^(level + 1)
  const int32_t level = zeros / 2 - 1;
  return level < kLookAheadLevels - 1 ? level : kLookAheadLevels - 1;
}

// The reference's doubles of one race from pos, added on, byte by byte as the
// reference adds them, only as far as its ties ask.
struct TieSums {
  int32_t at = -1;      // the bytes pos .. at-1 are added (-1: none yet)
  DoubleCounts counts;  // set at the first tie
};

// At a position x of the race from pos (the bytes pos .. x-1 weighed) where
// the first rule that could hold ties in hundredths: the reference's doubles
// there decide, true with the answer when a rule holds in them.
[[gnu::noinline]] bool TieDecides(const EncodationState& state, Encodation current, int32_t pos,
                                  int32_t x, TieSums& sums, Encodation& result) {
  if (sums.at < 0) {
    sums.counts = InitialCounts(current);
    sums.at = pos;
  }
  AddCosts(state, sums.at, x, sums.counts);
  sums.at = x;
  return RaceRulesHold(sums.counts, result);
}

// The rules at one position on the race's lanes: true with the answer when
// one fires there.
inline bool FiresAt(const EncodationState& state, Encodation current, int32_t pos, int32_t x,
                    const Lanes& lanes, TieSums& sums, Encodation& result) {
  const Lanes reach = Lanes::Fill(kReach);
  const uint32_t rules = PossibleRules(lanes, reach);
  if (rules == 0) return false;
  const uint32_t first = rules & (0u - rules);
  if ((CertainRules(lanes, reach) & first) != 0) {
    result = RuleAnswer(first);
    return true;
  }
  return TieDecides(state, current, pos, x, sums, result);
}

// The costs of the five bytes from pos on (pos + 5 <= messageLength), for the
// race's first test, at its fifth byte: five table reads and no branch (sliding
// them along from the previous question costs a branch that the order of the
// questions makes hard to predict).
inline Quad FirstSums(const EncodationState& state, int32_t pos) {
  const uint8_t* msg = state.message + pos;
  auto cost = [&](int32_t k) { return Quad::Load(kCostTable.steps[msg[k]]); };
  return (cost(0) + cost(1)) + (cost(2) + cost(3)) + cost(4);
}

// The race's first test, at its fifth byte, from the five bytes' costs: true
// with the answer when a rule fires there, else false with the race's lanes
// there.
bool FirstTest(const EncodationState& state, Encodation current, int32_t pos, const Quad& sums,
               Lanes& lanes, Encodation& result) {
  const Quad counts = Quad::Load(kCostTable.initialSteps[static_cast<int32_t>(current)]) + sums;
  lanes = Lanes::PairDifferences(counts);
  TieSums tie;
  return FiresAt(state, current, pos, pos + 5, lanes, tie, result);
}

// The race from pos on its lanes: `lanes` are those at x, where no rule fired;
// steps and tests the positions after x up to limit (at most messageLength).
// True with the answer where a rule fires; else false, x then being limit.
[[gnu::always_inline]] inline bool RaceLanes(const EncodationState& state, Encodation current,
                                             int32_t pos, int32_t& x, int32_t limit, Lanes lanes,
                                             Encodation& result) {
  const uint8_t* msg = state.message;
  TieSums sums;
  for (int32_t at = x; at < limit;) {
    lanes = lanes + Lanes::Load(kLaneTables.steps[msg[at]]);
    ++at;
    if (FiresAt(state, current, pos, at, lanes, sums, result)) {
      x = at;
      return true;
    }
  }
  x = limit;
  return false;
}

// A tie of the indexed race at x: near the race's start, while the message's
// budget of such additions lasts, on the doubles added byte by byte; else on
// the doubles recomputed from the index's counts (which the first such tie
// builds).
bool TieHolds(EncodationState& state, Encodation current, int32_t pos, int32_t x, TieSums& sums,
              Encodation& result) {
  LookAheadIndex& index = state.lookAhead;
  const int32_t adds = x - (sums.at < 0 ? pos : sums.at);
  if (x - pos <= kTieAdds && index.tieAdds + adds <= kTieAddBudget * state.messageLength) {
    index.tieAdds += adds;
    return TieDecides(state, current, pos, x, sums, result);
  }
  return RaceRulesHold(ExactCounts(state, current, pos, x, CountsAt(index, current, pos, x)),
                       result);
}

// The race from pos past its first steps: `lanes` are its lanes at x, the last
// position tested (pos + 5 <= x <= messageLength). On the index it checks the
// window of the last long race first (which may answer at once, or tell that
// nothing fires before its end); a race that has only had its first test then
// steps on its lanes for a few bytes; then it goes on in exact hundredths on
// the index, passing over blocks where no rule is possible.
[[gnu::noinline]] Encodation RaceIndexed(EncodationState& state, Encodation current, int32_t pos,
                                         int32_t x, const Lanes& lanes) {
  const int32_t length = state.messageLength;
  LookAheadIndex& index = state.lookAhead;
  Encodation result;
  // The index from this race's start on; a question before its origin (not
  // from the automatic encodation, which asks at rising positions) builds it
  // again.
  if (!index.built || pos < index.origin) BuildIndex(state, pos);
  // The race's lanes at x: offset + the lanes of the sums at x.
  const Lanes offset = StartDifferences(current) - DifferencesAt(index, pos);
  const Lanes need = Lanes::Fill(kReach) - offset;

  const int32_t firstTested = pos + 5;
  const int32_t end = index.windowEnd;
  bool passed = false;  // whether the window showed that nothing fires up to its end
  if (firstTested + kWindowWorth <= end) {
    const Lanes tested = TestedExtremes(state, firstTested, end);
    const uint32_t possible = PossibleRules(tested, need);
    uint32_t certain;
    const Lanes endLanes = DifferencesAt(index, end);
    const uint32_t atEnd = RulesAt(endLanes, need, certain);
    const uint32_t first = atEnd & (0u - atEnd);
    if (possible == 0) {
      if (end > x) x = end;
      passed = true;
    } else if ((certain & first) != 0 && (possible & ~first) == 0) {
      KeepBox(index, current, pos, tested, offset, endLanes, RuleAnswer(first));
      return RuleAnswer(first);
    }
  }
  if (!passed && x == firstTested) {
    // Most races end within a few bytes. A race this short leaves the window
    // as it was.
    const int32_t limit = x + kLaneStepsIndexed < length ? x + kLaneStepsIndexed : length;
    if (RaceLanes(state, current, pos, x, limit, lanes, result)) {
      return result;
    }
  }

  // x is now the next position to test.
  ++x;
  TieSums sums;
  while (x <= length) {
    // The largest block that starts at x (x is a multiple of its size), then
    // the smaller ones, as long as no rule is possible anywhere in them.
    bool skipped = false;
    for (int32_t level = HighestLevelAt(x); level >= 0; --level) {
      const int32_t shift = kLookAheadBlockShift[level];
      if (PossibleRules(Lanes::Load(BlockExtremes(index, level, x >> shift)), need) == 0) {
        x += 1 << shift;
        skipped = true;
        break;
      }
    }
    if (skipped) continue;
    uint32_t certain;
    const uint32_t rules = RulesAt(DifferencesAt(index, x), need, certain);
    if (rules != 0) {
      // The first rule that holds or ties; at a tie only the rounded double sums
      // decide, and if no rule holds after all the race goes on.
      const uint32_t first = rules & (0u - rules);
      if ((certain & first) != 0) {
        result = RuleAnswer(first);
      } else if (!TieHolds(state, current, pos, x, sums, result)) {
        ++x;
        continue;
      }
      index.windowEnd = x;
      index.boxValid = 0;
      return result;
    }
    ++x;
  }
  index.windowEnd = length;
  index.boxValid = 0;
  bool tie = false;
  const Counts last = CountsAt(index, current, pos, length);
  result = EndRules(last, tie);
  if (tie) result = EndRules(ExactCounts(state, current, pos, length, last));
  return result;
}

// The question past the box and the Base256 shortcut: the first test, then
// the race.
[[gnu::noinline]] Encodation Race(EncodationState& state, Encodation current, int32_t pos,
                                  const Quad sums) {
  LookAheadIndex& index = state.lookAhead;
  const int32_t length = state.messageLength;
  Encodation result;
  Lanes lanes;
  if (FirstTest(state, current, pos, sums, lanes, result)) {
    return result;
  }
  int32_t x = pos + 5;
  if (!index.built) {
    const int32_t steps =
        index.laneSteps > kLaneBudget * length ? kLaneStepsIndexed : kLaneStepsUnindexed;
    const int32_t limit = pos + steps < length ? pos + steps : length;
    const bool fired = RaceLanes(state, current, pos, x, limit, lanes, result);
    index.laneSteps += x - pos;
    if (fired) return result;
    if (limit == length) {
      // The bytes ran out: the end rules, on the reference's doubles.
      DoubleCounts counts = InitialCounts(current);
      AddCosts(state, pos, length, counts);
      return EndRules(counts);
    }
  }
  return RaceIndexed(state, current, pos, x, lanes);
}

}  // namespace
}  // namespace lookahead

void BeginIndexedLookAhead(EncodationState& state) {
  LookAheadIndex& index = state.lookAhead;
  index.active = 1;
  index.built = 0;
  index.ForgetEarlierRaces();
  index.laneSteps = 0;
  index.tieAdds = 0;
}

void EndIndexedLookAhead(EncodationState& state) { state.lookAhead.active = 0; }

Encodation LookAheadIndexed(EncodationState& state, Encodation current, int32_t pos) {
  using namespace lookahead;
  LookAheadIndex& index = state.lookAhead;
  const int32_t length = state.messageLength;
  // A short message or the last bytes: the plain race reads no more than the
  // first test would.
  if (!index.active || length - pos < 5 || length <= kLaneStepsUnindexed) {
    return LookAhead(state, current, pos);
  }
  if (index.boxValid && index.boxCurrent == static_cast<int32_t>(current) && index.boxFrom <= pos &&
      pos + 5 <= index.windowEnd && InsideBox(index, DifferencesAt(index, pos))) {
    return static_cast<Encodation>(index.boxAnswer);
  }
  const Quad sums = FirstSums(state, pos);
  // With Base256 in force the ASCII and Base256 counts start at 1 and 0 and
  // stay exact in doubles: at the fifth byte the Base256 rule holds (ASCII >=
  // Base256 + 1) exactly when the five bytes cost at least 5.00 in ASCII, and
  // then the ASCII rule, tested first, cannot (it needs Base256 >= ASCII + 1).
  // So a field of bytes that are no digits is answered by one compare a byte.
  float costs[4];
  sums.Store(costs);
  if (current == Encodation::Base256 && costs[kAscii] >= 500.0f) {
    return Encodation::Base256;
  }
  return Race(state, current, pos, sums);
}

}  // namespace dmfont
