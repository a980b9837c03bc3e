// SPDX-License-Identifier: MIT
// Exact ties of the indexed race, and the end-of-message rules on exact sums.
//
// The ASCII and Base256 counts are sums of multiples of 0.25 below 8192, exact
// in doubles. The C40 and Text counts are not: they are recomputed here. While
// a count stays within one binade [2^e, 2^(e+1)) it is a multiple of
// ulp = 2^(e-52), and adding a cost c rounds to ulp the same way whatever the
// count: (c / ulp rounded), unless c / ulp is exactly halfway (then the count's
// last bit decides). So a stretch inside a binade adds (bytes of each cost) x
// (rounded cost); the step that leaves the binade, the small counts below 2 and
// the halfway cases run as plain adds. Only three such halfway cases exist:
// 0.66 below 2, 1.33 in [16,32) and 2.66 in [32,64).
//
// Invariants: no heap, no recursion.
#include "encodation/lookahead_ties.h"

#include <cstring>

#include "encodation/lookahead_costs.h"
#include "encodation/lookahead_index.h"

namespace dmfont {
namespace lookahead {
namespace {

// Three-valued outcome of a comparison or rule: true, false, or an exact tie.
enum class Truth { False, Tie, True };

Truth Compare(int32_t difference) {
  return difference > 0 ? Truth::True : (difference < 0 ? Truth::False : Truth::Tie);
}

Truth All(Truth x, Truth y, Truth z) {
  if (x == Truth::False || y == Truth::False || z == Truth::False) return Truth::False;
  if (x == Truth::Tie || y == Truth::Tie || z == Truth::Tie) return Truth::Tie;
  return Truth::True;
}

// The three C40/Text costs in units of 2^-53 (exact: scaling by a power of two).
constexpr double kUnit = 9007199254740992.0;  // 2^53
// The costs are the table's: hundredths / 100.0.
constexpr uint64_t CostUnits(int32_t b) {
  return static_cast<uint64_t>(C40Hundredths(b) / 100.0 * kUnit);
}
constexpr uint64_t kCostUnits[3] = {CostUnits('A'), CostUnits('a'), CostUnits(200)};

// Binade exponent of a positive normal double.
int32_t Exponent(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return static_cast<int32_t>((bits >> 52) & 0x7FF) - 1023;
}

// A double of binade e as its count of ulps (its significand, 2^52 <= n < 2^53)
// and back, by the bits alone.
constexpr uint64_t kHiddenBit = uint64_t{1} << 52;

uint64_t Ulps(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & (kHiddenBit - 1)) | kHiddenBit;
}

double FromUlps(uint64_t n, int32_t e) {
  const uint64_t bits = (static_cast<uint64_t>(e + 1023) << 52) | (n & (kHiddenBit - 1));
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

constexpr bool Halfway(uint64_t units, int32_t e) {
  return (units & ((uint64_t{2} << e) - 1)) == (uint64_t{1} << e);
}

// The cost rounded to the ulp of binade e, in ulps (not halfway).
constexpr uint64_t RoundedCost(uint64_t units, int32_t e) {
  return (units + (uint64_t{1} << e)) >> (e + 1);
}

// The count that starts at `start` and adds the C40 (which 0) or Text (which 1)
// costs of the bytes pos .. x-1 in order, exactly as the reference race.
// (Handed back through a reference: 32-bit x86 would return a double in an x87 register.)
void ExactCount(const EncodationState& state, int32_t which, double start, int32_t pos, int32_t x,
                double& count) {
  const int32_t startHundredths = static_cast<int32_t>(start) * 100;  // 0, 100 or 200
  const double* cost = kCostTable.costs[kC40 + which];
  const LookAheadIndex& index = state.lookAhead;
  auto dear = [&](int32_t j) { return static_cast<int32_t>(index.counts[j][kCountDear + which]); };
  auto dearer = [&](int32_t j) { return static_cast<int32_t>(index.counts[j][kCountDearest]); };
  auto hundredths = [&](int32_t j) { return static_cast<int32_t>(index.sums[j][kC40 + which]); };
  const uint8_t* msg = state.message;
  double v = start;
  int32_t k = pos;
  while (k < x) {
    if (v < 2.0) {
      v += cost[msg[k]];
      ++k;
      continue;
    }
    const int32_t e = Exponent(v);
    const int32_t n133 = dear(x) - dear(k);
    const int32_t n266 = dearer(x) - dearer(k);
    const int32_t n066 = (x - k) - n133 - n266;
    if ((n066 > 0 && Halfway(kCostUnits[0], e)) || (n133 > 0 && Halfway(kCostUnits[1], e)) ||
        (n266 > 0 && Halfway(kCostUnits[2], e))) {
      v += cost[msg[k]];
      ++k;
      continue;
    }
    const uint64_t r066 = RoundedCost(kCostUnits[0], e);
    const uint64_t r133 = RoundedCost(kCostUnits[1], e);
    const uint64_t r266 = RoundedCost(kCostUnits[2], e);
    const uint64_t base = Ulps(v);
    auto ulpsTo = [&](int32_t j) {
      const uint64_t c133 = static_cast<uint64_t>(dear(j) - dear(k));
      const uint64_t c266 = static_cast<uint64_t>(dearer(j) - dearer(k));
      const uint64_t c066 = static_cast<uint64_t>(j - k) - c133 - c266;
      return base + c066 * r066 + c133 * r133 + c266 * r266;
    };
    // The exact decimal sums (in hundredths) tell where the count leaves the
    // binade: every byte boundary before the first one whose decimal count
    // reaches 2^(e+1) is inside it, since the double count is within 1e-8 of the
    // decimal one and decimal counts differ by at least 0.01.
    const int32_t binadeEnd =
        hundredths(pos) - startHundredths + 100 * static_cast<int32_t>(uint32_t{2} << e);
    // The first boundary in k+1 .. x at or past it (x + 1 when none is).
    int32_t low = k + 1, high = x + 1;
    while (low < high) {
      const int32_t mid = low + (high - low) / 2;
      if (hundredths(mid) < binadeEnd) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    const int32_t leave = low;
    if (leave > x) {
      count = FromUlps(ulpsTo(x), e);
      return;
    }
    // Jump to the last boundary inside, then add the byte that reaches the end.
    if (leave - 1 > k) v = FromUlps(ulpsTo(leave - 1), e);
    v += cost[msg[leave - 1]];
    k = leave;
  }
  count = v;
}

}  // namespace

DoubleCounts ExactCounts(EncodationState& state, Encodation current, int32_t pos, int32_t x,
                         const Counts& exact) {
  if (!state.lookAhead.countsBuilt) BuildCounts(state);
  const DoubleCounts start = InitialCounts(current);
  DoubleCounts counts = {exact.a / 100.0, 0.0, 0.0, exact.b / 100.0};
  ExactCount(state, 0, start.c40, pos, x, counts.c40);
  // Only letters cost differently in C40 and Text: without them the sums agree.
  const LookAheadIndex& index = state.lookAhead;
  if (start.text == start.c40 &&
      index.counts[x][kCountLetters] == index.counts[pos][kCountLetters]) {
    counts.text = counts.c40;
  } else {
    ExactCount(state, 1, start.text, pos, x, counts.text);
  }
  return counts;
}

Encodation EndRules(const Counts& k, bool& tie) {
  const Truth ascii = All(Compare(k.c - k.a), Compare(k.t - k.a), Compare(k.b - k.a));
  const Truth text = All(Compare(k.a - k.t), Compare(k.c - k.t), Compare(k.b - k.t));
  const Truth base256 = All(Compare(k.a - k.b), Compare(k.t - k.b), Compare(k.c - k.b));
  tie = false;
  if (ascii != Truth::False) {
    tie = ascii == Truth::Tie;
    return Encodation::Ascii;
  }
  if (text != Truth::False) {
    tie = text == Truth::Tie;
    return Encodation::Text;
  }
  if (base256 != Truth::False) {
    tie = base256 == Truth::Tie;
    return Encodation::Base256;
  }
  return Encodation::C40;
}

}  // namespace lookahead
}  // namespace dmfont
