// The encodation look-ahead of ISO/IEC 16022: a cost race in double precision.
// Each count estimates the codewords that the bytes seen so far cost in one
// encodation; the constants are the decimal literals of the standard (0.66 is
// not two thirds) and the sums are never rounded.
//
// Invariants: no heap, no recursion; reads message[pos .. messageLength-1] only.
#include "encodation/lookahead.h"

#include <algorithm>
#if defined(__SSE2__)
#  include <emmintrin.h>
#endif
#include <cstdint>
#include <cstring>

#include "encodation/ascii.h"

namespace dmfont {
namespace {

struct Costs {
  double ascii[256];
  double c40[256];
  double text[256];
  int32_t hundredths[4][256];  // the same costs as exact integers: ASCII, C40, Text, Base256
};

// Swaps capitals and small letters of the lower half only, as the race does.
constexpr int32_t RaceTextMapping(int32_t b) {
  if (b >= 65 && b <= 90) return b + 32;
  if (b >= 97 && b <= 122) return b - 32;
  return b;
}

// The bytes with a single C40 value: space, digits, capitals.
constexpr bool IsC40Basic(int32_t b) {
  return b == 32 || (b >= 48 && b <= 57) || (b >= 65 && b <= 90);
}

constexpr double C40Cost(int32_t b) {
  if (IsC40Basic(b)) return 0.66;
  if (b > 127) return 2.66;
  return 1.33;
}

constexpr int32_t C40Hundredths(int32_t b) {
  if (IsC40Basic(b)) return 66;
  if (b > 127) return 266;
  return 133;
}

constexpr Costs MakeCosts() {
  Costs costs{};
  for (int32_t b = 0; b < 256; ++b) {
    costs.ascii[b] = IsDigit(b) ? 0.5 : (b > 127 ? 2.0 : 1.0);
    costs.c40[b] = C40Cost(b);
    costs.text[b] = C40Cost(RaceTextMapping(b));
    costs.hundredths[0][b] = IsDigit(b) ? 50 : (b > 127 ? 200 : 100);
    costs.hundredths[1][b] = C40Hundredths(b);
    costs.hundredths[2][b] = C40Hundredths(RaceTextMapping(b));
    costs.hundredths[3][b] = 100;
  }
  return costs;
}

constexpr Costs kCosts = MakeCosts();

struct DoubleCounts {
  double ascii, c40, text, base256;
};

// With ASCII in force the counts start at 0, 1, 1 and 1.25; with any other
// encodation at 1, 2, 2 and 2.25, with the one in force at 0.
DoubleCounts InitialCounts(Encodation current) {
  switch (current) {
    case Encodation::C40:
      return {1.0, 0.0, 2.0, 2.25};
    case Encodation::Text:
      return {1.0, 2.0, 0.0, 2.25};
    case Encodation::Base256:
      return {1.0, 2.0, 2.0, 0.0};
    default:
      return {0.0, 1.0, 1.0, 1.25};
  }
}

// The race rules on double-precision counts, in their order; true with the
// answer when one holds.
bool RaceRulesHold(const DoubleCounts& k, Encodation& result) {
  if (k.c40 >= k.ascii + 1.0 && k.text >= k.ascii + 1.0 && k.base256 >= k.ascii + 1.0) {
    result = Encodation::Ascii;
    return true;
  }
  if (k.ascii >= k.base256 + 1.0 || (k.text > k.base256 + 1.0 && k.c40 > k.base256 + 1.0)) {
    result = Encodation::Base256;
    return true;
  }
  if (k.ascii > k.text + 1.0 && k.c40 > k.text + 1.0 && k.base256 > k.text + 1.0) {
    result = Encodation::Text;
    return true;
  }
  if (k.ascii > k.c40 + 1.0 && k.text > k.c40 + 1.0 && k.base256 > k.c40 + 1.0) {
    result = Encodation::C40;
    return true;
  }
  return false;
}

// The end-of-message rules on double-precision counts.
Encodation EndRulesDouble(const DoubleCounts& k) {
  if (k.c40 >= k.ascii && k.text >= k.ascii && k.base256 >= k.ascii) return Encodation::Ascii;
  if (k.ascii > k.text && k.c40 > k.text && k.base256 > k.text) return Encodation::Text;
  if (k.ascii > k.base256 && k.text > k.base256 && k.c40 > k.base256) return Encodation::Base256;
  return Encodation::C40;
}

// The race in double precision over the bytes pos .. limit-1, in byte order;
// true with the answer when a rule fires (from the fifth byte on).
bool RaceDoubles(const EncoderState& state, int32_t pos, int32_t limit, DoubleCounts& k,
                 Encodation& result) {
  const uint8_t* msg = state.message;
  for (int32_t x = pos; x < limit; ++x) {
    const uint8_t b = msg[x];
    k.ascii += kCosts.ascii[b];
    k.c40 += kCosts.c40[b];
    k.text += kCosts.text[b];
    k.base256 += 1.0;
    if (x - pos >= 4 && RaceRulesHold(k, result)) return true;
  }
  return false;
}

// --- Indexed race -------------------------------------------------------------
//
// The double-precision counts stay within 1e-8 of the exact decimal sums (at
// most 1999 additions of costs below 3 into counts below 8192), while distinct
// exact sums differ by at least 0.01. So every comparison of the race comes out
// as in exact decimal arithmetic, except where the exact sums tie; only there do
// the rounded doubles decide, and the race recomputes them exactly (below).

// Races this short run in doubles directly: until the index exists a race must
// be long to be worth building it for. Afterwards the index serves from the
// first tested byte on (the fifth); the four before it only add to the counts.
constexpr int32_t kDirectStepsUnindexed = 48;
constexpr int32_t kDirectStepsIndexed = 4;
constexpr int32_t kBlockShift[kLookAheadLevels] = {2, 4, 6, 8, 10};
constexpr int32_t kMargin = 100;

// Forms: C-A, T-A, B-A, T-B, C-B, C-T (A ASCII, C C40, T Text, B Base256).
struct Counts {
  int32_t a, c, t, b;
};

inline void Forms(const Counts& k, int32_t (&f)[kLookAheadForms]) {
  f[0] = k.c - k.a;
  f[1] = k.t - k.a;
  f[2] = k.b - k.a;
  f[3] = k.t - k.b;
  f[4] = k.c - k.b;
  f[5] = k.c - k.t;
}

Counts InitialHundredths(Encodation current) {
  switch (current) {
    case Encodation::C40:
      return {100, 0, 200, 225};
    case Encodation::Text:
      return {100, 200, 0, 225};
    case Encodation::Base256:
      return {100, 200, 200, 0};
    default:
      return {0, 100, 100, 125};
  }
}

void BuildIndex(EncoderState& state) {
  LookAheadIndex& index = state.lookAhead;
  const int32_t length = state.messageLength;
  for (int32_t e = 0; e < 4; ++e) index.prefix[e][0] = 0;
  for (int32_t w = 0; w < 2; ++w) index.dearBytes[w][0][0] = index.dearBytes[w][1][0] = 0;
  index.letters[0] = 0;
  for (int32_t x = 0; x < length; ++x) {
    const uint8_t b = state.message[x];
    for (int32_t e = 0; e < 4; ++e) {
      index.prefix[e][x + 1] = index.prefix[e][x] + kCosts.hundredths[e][b];
    }
    index.letters[x + 1] =
        index.letters[x] + (kCosts.hundredths[1][b] != kCosts.hundredths[2][b] ? 1 : 0);
    for (int32_t w = 0; w < 2; ++w) {
      const int32_t cost = kCosts.hundredths[1 + w][b];
      index.dearBytes[w][0][x + 1] = index.dearBytes[w][0][x] + (cost == 133 ? 1 : 0);
      index.dearBytes[w][1][x + 1] = index.dearBytes[w][1][x] + (cost == 266 ? 1 : 0);
    }
  }
  for (int32_t x = 0; x <= length; ++x) {
    int32_t f[kLookAheadForms];
    Forms({index.prefix[0][x], index.prefix[1][x], index.prefix[2][x], index.prefix[3][x]}, f);
    for (int32_t j = 0; j < kLookAheadLanes; ++j)
      index.forms[x][j] = j < kLookAheadForms ? f[j] : 0;
  }
  // Level 0 from the positions, each further level from the one below. The
  // padding lanes stay 0 and never suggest a rule.
  for (int32_t level = 0; level < kLookAheadLevels; ++level) {
    const int32_t size = 1 << kBlockShift[level];
    const int32_t blocks = (length >> kBlockShift[level]) + 1;
    for (int32_t block = 0; block < blocks; ++block) {
      int32_t* ext = index.extremes[level][block];
      for (int32_t j = 0; j < kLookAheadLanes; ++j) {
        ext[j] = j < kLookAheadForms ? INT32_MIN : 0;
        ext[kLookAheadLanes + j] = j < kLookAheadForms ? INT32_MAX : 0;
      }
      const int32_t first = block * size;
      const int32_t last = (first + size - 1 < length) ? first + size - 1 : length;
      const int32_t ratio = level == 0 ? 1 : 1 << (kBlockShift[level] - kBlockShift[level - 1]);
      const int32_t lowerBlocks = level == 0 ? 0 : (length >> kBlockShift[level - 1]) + 1;
      for (int32_t j = 0; j < kLookAheadForms; ++j) {
        int32_t high = INT32_MIN, low = INT32_MAX;
        if (level == 0) {
          for (int32_t x = first; x <= last; ++x) {
            high = index.forms[x][j] > high ? index.forms[x][j] : high;
            low = index.forms[x][j] < low ? index.forms[x][j] : low;
          }
        } else {
          for (int32_t sub = block * ratio; sub < (block + 1) * ratio && sub < lowerBlocks; ++sub) {
            const int32_t* below = index.extremes[level - 1][sub];
            high = below[j] > high ? below[j] : high;
            low = below[kLookAheadLanes + j] < low ? below[kLookAheadLanes + j] : low;
          }
        }
        ext[j] = high;
        ext[kLookAheadLanes + j] = low;
      }
    }
  }
  index.freeValid = 0;
  index.built = 1;
}

// Widens the extremes `into` by those of a block (or of one position).
inline void Widen(int32_t* into, const int32_t* highs, const int32_t* lows) {
#if defined(__SSE2__)
  // Packed 32-bit max and min need SSE4.1; with SSE2 they are a compare and a blend.
  for (int32_t half = 0; half < kLookAheadLanes; half += 4) {
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(highs + half));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lows + half));
    __m128i* top = reinterpret_cast<__m128i*>(into + half);
    __m128i* bottom = reinterpret_cast<__m128i*>(into + kLookAheadLanes + half);
    const __m128i oldTop = _mm_loadu_si128(top);
    const __m128i oldBottom = _mm_loadu_si128(bottom);
    const __m128i higher = _mm_cmpgt_epi32(high, oldTop);
    const __m128i lower = _mm_cmplt_epi32(low, oldBottom);
    _mm_storeu_si128(top,
                     _mm_or_si128(_mm_and_si128(higher, high), _mm_andnot_si128(higher, oldTop)));
    _mm_storeu_si128(bottom,
                     _mm_or_si128(_mm_and_si128(lower, low), _mm_andnot_si128(lower, oldBottom)));
  }
#else
  for (int32_t j = 0; j < kLookAheadLanes; ++j) {
    into[j] = highs[j] > into[j] ? highs[j] : into[j];
    into[kLookAheadLanes + j] =
        lows[j] < into[kLookAheadLanes + j] ? lows[j] : into[kLookAheadLanes + j];
  }
#endif
}

// Three-valued outcome of a comparison or rule: true, false, or an exact tie.
enum class Truth { False, Tie, True };

inline Truth Compare(int32_t difference) {
  return difference > 0 ? Truth::True : (difference < 0 ? Truth::False : Truth::Tie);
}

inline Truth All(Truth x, Truth y, Truth z) {
  if (x == Truth::False || y == Truth::False || z == Truth::False) return Truth::False;
  if (x == Truth::Tie || y == Truth::Tie || z == Truth::Tie) return Truth::Tie;
  return Truth::True;
}

inline Truth Either(Truth x, Truth y) {
  if (x == Truth::True || y == Truth::True) return Truth::True;
  if (x == Truth::Tie || y == Truth::Tie) return Truth::Tie;
  return Truth::False;
}

// The race rules at one position, in their order; Tie means "undecidable here".
// Returns true when the race ends, with the answer (or a tie) in `result`.
inline bool RaceStep(const Counts& k, Encodation& result, bool& tie) {
  const Truth rules[4] = {
      All(Compare(k.c - k.a - kMargin), Compare(k.t - k.a - kMargin), Compare(k.b - k.a - kMargin)),
      Either(Compare(k.a - k.b - kMargin),
             All(Compare(k.t - k.b - kMargin), Compare(k.c - k.b - kMargin), Truth::True)),
      All(Compare(k.a - k.t - kMargin), Compare(k.c - k.t - kMargin), Compare(k.b - k.t - kMargin)),
      All(Compare(k.a - k.c - kMargin), Compare(k.t - k.c - kMargin), Compare(k.b - k.c - kMargin)),
  };
  constexpr Encodation answers[4] = {Encodation::Ascii, Encodation::Base256, Encodation::Text,
                                     Encodation::C40};
  for (int32_t r = 0; r < 4; ++r) {
    if (rules[r] == Truth::False) continue;
    tie = rules[r] == Truth::Tie;
    result = answers[r];
    return true;
  }
  return false;
}

// Whether any race rule could hold, or tie, where the forms lie between given
// extremes (a block) or at given values (one position), shifted by the race's
// offsets. Bits 0-5 say form j can reach +1.00, bits 6-11 that it can reach -1.00
// (in the directions the rules compare); a table says which bit sets allow a rule.
constexpr bool RuleAllowed(uint32_t bits) {
  auto up = [&](int32_t j) { return ((bits >> j) & 1) != 0; };
  auto down = [&](int32_t j) { return ((bits >> (6 + j)) & 1) != 0; };
  // ASCII: C-A, T-A, B-A up. Base256: B-A down, or T-B and C-B up.
  // Text: T-A down, C-T up, T-B down. C40: C-A down, C-T down, C-B down.
  return (up(0) && up(1) && up(2)) || down(2) || (up(3) && up(4)) ||
         (down(1) && up(5) && down(3)) || (down(0) && down(5) && down(4));
}

struct RuleTable {
  bool allowed[1 << 12];
};

constexpr RuleTable MakeRuleTable() {
  RuleTable table{};
  for (uint32_t bits = 0; bits < (1u << 12); ++bits) table.allowed[bits] = RuleAllowed(bits);
  return table;
}

constexpr RuleTable kRuleTable = MakeRuleTable();

inline bool RulePossible(const int32_t* highs, const int32_t* lows, const int32_t* offset) {
#if defined(__SSE2__)
  const __m128i o0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offset));
  const __m128i o1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offset + 4));
  const __m128i upLimit = _mm_set1_epi32(kMargin - 1);
  const __m128i downLimit = _mm_set1_epi32(-kMargin + 1);
  const __m128i up0 = _mm_cmpgt_epi32(
      _mm_add_epi32(o0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(highs))), upLimit);
  const __m128i up1 = _mm_cmpgt_epi32(
      _mm_add_epi32(o1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(highs + 4))), upLimit);
  const __m128i down0 = _mm_cmplt_epi32(
      _mm_add_epi32(o0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lows))), downLimit);
  const __m128i down1 = _mm_cmplt_epi32(
      _mm_add_epi32(o1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lows + 4))), downLimit);
  const uint32_t ups = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(up0)) |
                                             (_mm_movemask_ps(_mm_castsi128_ps(up1)) << 4));
  const uint32_t downs = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(down0)) |
                                               (_mm_movemask_ps(_mm_castsi128_ps(down1)) << 4));
  return kRuleTable.allowed[(ups & 63) | ((downs & 63) << 6)];
#else
  uint32_t bits = 0;
  for (int32_t j = 0; j < kLookAheadForms; ++j) {
    if (offset[j] + highs[j] >= kMargin) bits |= 1u << j;
    if (offset[j] + lows[j] <= -kMargin) bits |= 1u << (6 + j);
  }
  return kRuleTable.allowed[bits];
#endif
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

// --- Exact double sums at a tie ----------------------------------------------
//
// Where the decimal sums tie, the answer depends on the rounding errors of the
// double-precision C40 and Text counts (the ASCII and Base256 counts are sums of
// multiples of 0.25 and exact). Those counts are recomputed here exactly as the
// plain race forms them, but without a step per byte: while a count stays within
// one binade [2^e, 2^(e+1)) it is a multiple of ulp = 2^(e-52), and adding a cost
// c rounds to ulp the same way whatever the count, (c / ulp rounded), unless
// c / ulp is exactly halfway (then the count's last bit decides). So a stretch
// inside a binade adds (bytes of each cost) x (rounded cost); the step that leaves
// the binade, the small counts below 2 and the halfway cases run as plain adds.

// The three C40/Text costs in units of 2^-53 (exact: scaling by a power of two).
constexpr double kUnit = 9007199254740992.0;  // 2^53
constexpr uint64_t kCostUnits[3] = {static_cast<uint64_t>(0.66 * kUnit),
                                    static_cast<uint64_t>(1.33 * kUnit),
                                    static_cast<uint64_t>(2.66 * kUnit)};

// Binade exponent of a positive normal double, and exact scaling by 2^k.
inline int32_t Exponent(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return static_cast<int32_t>((bits >> 52) & 0x7FF) - 1023;
}

// A double of binade e as its count of ulps (its significand, 2^52 <= n < 2^53)
// and back, by the bits alone.
constexpr uint64_t kHiddenBit = uint64_t{1} << 52;

inline uint64_t Ulps(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & (kHiddenBit - 1)) | kHiddenBit;
}

inline double FromUlps(uint64_t n, int32_t e) {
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
// costs of the bytes pos .. x-1 in order, exactly as the double-precision race.
// (Handed back through a reference: 32-bit x86 would return a double in an x87 register.)
void ExactCount(const EncoderState& state, int32_t which, double start, int32_t pos, int32_t x,
                double& count) {
  const int32_t startHundredths = static_cast<int32_t>(start) * 100;  // 0, 100 or 200
  const double* cost = which == 0 ? kCosts.c40 : kCosts.text;
  const int32_t* dear = state.lookAhead.dearBytes[which][0];
  const int32_t* dearer = state.lookAhead.dearBytes[which][1];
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
    const int32_t n133 = dear[x] - dear[k];
    const int32_t n266 = dearer[x] - dearer[k];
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
      const uint64_t c133 = static_cast<uint64_t>(dear[j] - dear[k]);
      const uint64_t c266 = static_cast<uint64_t>(dearer[j] - dearer[k]);
      const uint64_t c066 = static_cast<uint64_t>(j - k) - c133 - c266;
      return base + c066 * r066 + c133 * r133 + c266 * r266;
    };
    // The exact decimal sums (in hundredths) tell where the count leaves the
    // binade: every byte boundary before the first one whose decimal count
    // reaches 2^(e+1) is inside it, since the double count is within 1e-8 of the
    // decimal one and decimal counts differ by at least 0.01.
    const int32_t* hundredths = state.lookAhead.prefix[1 + which];
    const int32_t binadeEnd =
        hundredths[pos] - startHundredths + 100 * static_cast<int32_t>(uint32_t{2} << e);
    const int32_t leave = static_cast<int32_t>(
        std::lower_bound(hundredths + k + 1, hundredths + x + 1, binadeEnd) - hundredths);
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

// The double-precision counts of the race from pos after the bytes pos .. x-1.
DoubleCounts ExactCounts(const EncoderState& state, Encodation current, int32_t pos, int32_t x,
                         const Counts& hundredths) {
  const DoubleCounts start = InitialCounts(current);
  DoubleCounts counts = {hundredths.a / 100.0, 0.0, 0.0, hundredths.b / 100.0};
  ExactCount(state, 0, start.c40, pos, x, counts.c40);
  // Only letters cost differently in C40 and Text: without them the sums agree.
  const int32_t* letters = state.lookAhead.letters;
  if (start.text == start.c40 && letters[x] == letters[pos]) {
    counts.text = counts.c40;
  } else {
    ExactCount(state, 1, start.text, pos, x, counts.text);
  }
  return counts;
}

}  // namespace

Encodation LookAheadIndexed(EncoderState& state, Encodation current, int32_t pos) {
  const int32_t length = state.messageLength;
  const int32_t direct = state.lookAhead.built ? kDirectStepsIndexed : kDirectStepsUnindexed;
  if (!state.lookAhead.active || length - pos <= direct) return LookAhead(state, current, pos);
  // Short races are the common case: the first steps run in doubles directly.
  DoubleCounts counts = InitialCounts(current);
  Encodation result;
  if (direct > 4 && RaceDoubles(state, pos, pos + direct, counts, result)) return result;

  if (!state.lookAhead.built) BuildIndex(state);
  LookAheadIndex& index = state.lookAhead;
  const Counts start = InitialHundredths(current);
  const Counts base = {start.a - index.prefix[0][pos], start.c - index.prefix[1][pos],
                       start.t - index.prefix[2][pos], start.b - index.prefix[3][pos]};
  int32_t forms[kLookAheadForms];
  Forms(base, forms);
  int32_t offset[kLookAheadLanes] = {};
  for (int32_t j = 0; j < kLookAheadForms; ++j) offset[j] = forms[j];
  auto countsAt = [&](int32_t x) {
    return Counts{base.a + index.prefix[0][x], base.c + index.prefix[1][x],
                  base.t + index.prefix[2][x], base.b + index.prefix[3][x]};
  };

  // x counts the bytes consumed: the race has weighed the bytes pos .. x-1.
  int32_t x = pos + direct + 1;
  // The stretch skipped from the start, kept for the next race. It may begin
  // before this race's start: a wider stretch that allows no rule is still free.
  int32_t freeStart = x;
  int32_t free[2 * kLookAheadLanes];
  for (int32_t j = 0; j < kLookAheadLanes; ++j) {
    free[j] = j < kLookAheadForms ? INT32_MIN : 0;
    free[kLookAheadLanes + j] = j < kLookAheadForms ? INT32_MAX : 0;
  }
  if (index.freeValid && index.freeStart <= x && x < index.freeEnd &&
      !RulePossible(index.freeExtremes, index.freeExtremes + kLookAheadLanes, offset)) {
    freeStart = index.freeStart;
    for (int32_t j = 0; j < 2 * kLookAheadLanes; ++j) free[j] = index.freeExtremes[j];
    x = index.freeEnd;
  }
  bool extending = true;
  auto keepFree = [&](int32_t end) {
    if (!extending) return;
    extending = false;
    index.freeValid = 1;
    index.freeStart = freeStart;
    index.freeEnd = end < length + 1 ? end : length + 1;
    for (int32_t j = 0; j < 2 * kLookAheadLanes; ++j) index.freeExtremes[j] = free[j];
  };

  while (x <= length) {
    bool skipped = false;
    for (int32_t level = kLookAheadLevels - 1; level >= 0; --level) {
      const int32_t shift = kBlockShift[level];
      if ((x & ((1 << shift) - 1)) != 0) continue;
      const int32_t* ext = index.extremes[level][x >> shift];
      if (!RulePossible(ext, ext + kLookAheadLanes, offset)) {
        if (extending) Widen(free, ext, ext + kLookAheadLanes);
        x += 1 << shift;
        skipped = true;
        break;
      }
    }
    if (skipped) continue;
    if (!RulePossible(index.forms[x], index.forms[x], offset)) {
      if (extending) Widen(free, index.forms[x], index.forms[x]);
      ++x;
      continue;
    }
    keepFree(x);
    bool tie = false;
    const Counts at = countsAt(x);
    if (RaceStep(at, result, tie)) {
      if (!tie) return result;
      // Only the rounded double sums decide; if no rule holds after all, race on.
      if (RaceRulesHold(ExactCounts(state, current, pos, x, at), result)) return result;
    }
    ++x;
  }
  keepFree(length + 1);
  bool tie = false;
  const Counts last = countsAt(length);
  result = EndRules(last, tie);
  return tie ? EndRulesDouble(ExactCounts(state, current, pos, length, last)) : result;
}

Encodation LookAhead(const EncoderState& state, Encodation current, int32_t pos) {
  DoubleCounts counts = InitialCounts(current);
  Encodation result;
  if (RaceDoubles(state, pos, state.messageLength, counts, result)) return result;
  return EndRulesDouble(counts);
}

}  // namespace dmfont
