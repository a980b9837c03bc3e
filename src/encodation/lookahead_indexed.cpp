// SPDX-License-Identifier: MIT
// The indexed look-ahead: the answer of the reference race (lookahead.cpp) at
// every position, for the many questions one automatic encodation asks about
// one message. In the order it tries them:
//   - the last answer, for the same question asked again;
//   - the box that a long race left (lookahead_window.h): one compare;
//   - the race's first test, on the costs of its first five bytes, slid along
//     from one question to the next: a Base256 field asks after every byte, and
//     most of those questions are answered there;
//   - the race itself: its first bytes in doubles, then in exact hundredths on
//     the index (lookahead_index.h), passing over blocks where no rule can fire
//     and over the window of the last long race, with exact ties decided by the
//     recomputed double sums (lookahead_ties.h).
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

// Races this short run in doubles directly: until the index exists a race must
// be long to be worth building it for, unless many races were asked already;
// afterwards the first few tested bytes are still cheaper in doubles than on
// the index.
constexpr int32_t kDirectStepsUnindexed = 48;
constexpr int32_t kDirectStepsIndexed = 16;
constexpr int32_t kRacesBeforeIndex = 4;

Encodation Remember(LookAheadIndex& index, Encodation current, int32_t pos, Encodation answer) {
  index.lastPos = pos;
  index.lastCurrent = static_cast<int32_t>(current);
  index.lastAnswer = static_cast<int32_t>(answer);
  return answer;
}

// The highest level whose blocks include one starting at x (x > 0), or -1.
inline int32_t HighestLevelAt(int32_t x) {
  const int32_t zeros = __builtin_ctz(static_cast<uint32_t>(x));  // blocks of 4^(level + 1)
  const int32_t level = zeros / 2 - 1;
  return level < kLookAheadLevels - 1 ? level : kLookAheadLevels - 1;
}

// The race's first test, at its fifth byte (pos + 5 <= messageLength): true
// with the answer when the first rule that could hold there holds with no tie.
// The five bytes' costs slide along with questions at consecutive positions.
bool FirstTest(EncoderState& state, Encodation current, int32_t pos, Encodation& result) {
  LookAheadIndex& index = state.lookAhead;
  const uint8_t* msg = state.message;
  Quad sums;
  if (index.firstFrom >= 0 && index.firstFrom == pos - 1) {
    sums = Quad::Load(index.firstSums) + Quad::Load(kCostTable.steps[msg[pos + 4]]) -
           Quad::Load(kCostTable.steps[msg[pos - 1]]);
  } else if (index.firstFrom == pos) {
    sums = Quad::Load(index.firstSums);
  } else {
    sums = Quad::Load(kCostTable.steps[msg[pos]]);
    for (int32_t k = pos + 1; k < pos + 5; ++k) sums = sums + Quad::Load(kCostTable.steps[msg[k]]);
  }
  sums.Store(index.firstSums);
  index.firstFrom = pos;
  // With Base256 in force the ASCII and Base256 counts start at 1 and 0 and
  // stay exact in doubles: at the fifth byte the Base256 rule holds (ASCII >=
  // Base256 + 1) exactly when the five bytes cost at least 5.00 in ASCII, and
  // then the ASCII rule, tested first, cannot (it needs Base256 >= ASCII + 1).
  // So a field of bytes that are no digits is answered by one compare a byte.
  if (current == Encodation::Base256 && index.firstSums[kAscii] >= 500.0f) {
    result = Encodation::Base256;
    return true;
  }
  const Quad counts = Quad::Load(kCostTable.initialSteps[static_cast<int32_t>(current)]) + sums;
  const Lanes lanes = Lanes::PairDifferences(counts);
  const Lanes reach = Lanes::Fill(kReach);
  const uint32_t rules = PossibleRules(lanes, reach);
  if (rules == 0) return false;  // the race goes on
  const uint32_t first = rules & (0u - rules);
  if ((CertainRules(lanes, reach) & first) == 0) return false;  // a tie: the race decides
  result = RuleAnswer(first);
  return true;
}

// The race from pos, past the memos and the first test.
[[gnu::noinline]] Encodation RaceIndexed(EncoderState& state, Encodation current, int32_t pos) {
  const int32_t length = state.messageLength;
  LookAheadIndex& index = state.lookAhead;
  // Whether the first kDirectStepsUnindexed bytes were weighed in doubles.
  bool racedLong = false;
  Encodation result;
  if (!index.built) {
    if (++index.unindexedRaces <= kRacesBeforeIndex) {
      DoubleCounts counts = InitialCounts(current);
      if (RaceDoubles(state, pos, pos + kDirectStepsUnindexed, counts, result)) {
        return Remember(index, current, pos, result);
      }
      racedLong = true;
    }
    BuildIndex(state);
  }
  const int32_t direct = racedLong ? kDirectStepsUnindexed : kDirectStepsIndexed;
  // The race's lanes at x: offset + the lanes of the sums at x.
  const Lanes offset = StartDifferences(current) - DifferencesAt(index, pos);
  const Lanes need = Lanes::Fill(kReach) - offset;

  // x counts the bytes consumed: the race has weighed the bytes pos .. x-1 and
  // tests its rules from x = pos + 5 on.
  const int32_t firstTested = pos + 5;
  int32_t x = pos + direct + 1;
  const int32_t end = index.windowEnd;
  if (firstTested + kWindowWorth <= end) {
    const Lanes tested = TestedExtremes(state, firstTested, end);
    const uint32_t possible = PossibleRules(tested, need);
    uint32_t certain;
    const Lanes endLanes = DifferencesAt(index, end);
    const uint32_t atEnd = RulesAt(endLanes, need, certain);
    const uint32_t first = atEnd & (0u - atEnd);
    if (possible == 0) {
      if (end + 1 > x) x = end + 1;
    } else if ((certain & first) != 0 && (possible & ~first) == 0) {
      KeepBox(index, current, pos, tested, offset, endLanes, RuleAnswer(first));
      return Remember(index, current, pos, RuleAnswer(first));
    }
  }
  if (!racedLong && x == pos + direct + 1) {
    // Most races end within a few bytes, and a step in doubles is cheaper than
    // one on the index. A race this short leaves the window as it was.
    DoubleCounts counts = InitialCounts(current);
    if (RaceDoubles(state, pos, pos + direct, counts, result)) {
      return Remember(index, current, pos, result);
    }
  }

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
      } else if (!RaceRulesHold(
                     ExactCounts(state, current, pos, x, CountsAt(index, current, pos, x)),
                     result)) {
        ++x;
        continue;
      }
      index.windowEnd = x;
      index.boxValid = 0;
      return Remember(index, current, pos, result);
    }
    ++x;
  }
  index.windowEnd = length;
  index.boxValid = 0;
  bool tie = false;
  const Counts last = CountsAt(index, current, pos, length);
  result = EndRules(last, tie);
  if (tie) result = EndRules(ExactCounts(state, current, pos, length, last));
  return Remember(index, current, pos, result);
}

}  // namespace
}  // namespace lookahead

void BeginIndexedLookAhead(EncoderState& state) {
  LookAheadIndex& index = state.lookAhead;
  index.active = 1;
  index.built = 0;
  index.windowEnd = -1;
  index.headRun = -1;
  index.bodyStart = -1;
  index.bodyEnd = -1;
  index.boxValid = 0;
  index.lastPos = -1;
  index.firstFrom = -1;
  index.unindexedRaces = 0;
}

void EndIndexedLookAhead(EncoderState& state) { state.lookAhead.active = 0; }

Encodation LookAheadIndexed(EncoderState& state, Encodation current, int32_t pos) {
  using namespace lookahead;
  LookAheadIndex& index = state.lookAhead;
  const int32_t left = state.messageLength - pos;
  // A short message or the last bytes: the plain race reads no more than the
  // first test would.
  if (!index.active || left < 5 || state.messageLength <= kDirectStepsUnindexed) {
    return LookAhead(state, current, pos);
  }
  if (index.lastPos == pos && index.lastCurrent == static_cast<int32_t>(current)) {
    return static_cast<Encodation>(index.lastAnswer);
  }
  if (index.built && index.boxValid && index.boxCurrent == static_cast<int32_t>(current) &&
      index.boxFrom <= pos && pos + 5 <= index.windowEnd &&
      InsideBox(index, DifferencesAt(index, pos))) {
    return static_cast<Encodation>(index.boxAnswer);
  }
  Encodation result;
  if (FirstTest(state, current, pos, result)) return Remember(index, current, pos, result);
  if (left <= (index.built ? kDirectStepsIndexed : kDirectStepsUnindexed)) {
    return Remember(index, current, pos, LookAhead(state, current, pos));
  }
  return RaceIndexed(state, current, pos);
}

}  // namespace dmfont
