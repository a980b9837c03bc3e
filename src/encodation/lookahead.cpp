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
// true with the answer when a rule fires (from the fifth byte on). Inlined
// everywhere, so that the counts stay in registers.
[[gnu::always_inline]] inline bool RaceDoubles(const EncoderState& state, int32_t pos,
                                               int32_t limit, DoubleCounts& k, Encodation& result) {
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

// A window shorter than this saves less than checking it costs: the race tests
// its few positions itself.
constexpr int32_t kWindowWorth = 16;

// Races this short run in doubles directly: until the index exists a race must
// be long to be worth building it for; afterwards the first few tested bytes
// are still cheaper in doubles than on the index.
constexpr int32_t kDirectStepsUnindexed = 48;
constexpr int32_t kDirectStepsIndexed = 8;
constexpr int32_t kBlockShift[kLookAheadLevels] = {2, 4, 6, 8, 10};
constexpr int32_t kMargin = 100;

// Forms: C-A, T-A, B-A, T-B, C-B, C-T (A ASCII, C C40, T Text, B Base256).
struct Counts {
  int32_t a, c, t, b;
};

constexpr void Forms(const Counts& k, float* f) {
  f[0] = static_cast<float>(k.c - k.a);
  f[1] = static_cast<float>(k.t - k.a);
  f[2] = static_cast<float>(k.b - k.a);
  f[3] = static_cast<float>(k.t - k.b);
  f[4] = static_cast<float>(k.c - k.b);
  f[5] = static_cast<float>(k.c - k.t);
  f[6] = f[7] = 0.0f;
}

constexpr Counts InitialHundredths(Encodation current) {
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

// Positions of the sums of LookAheadIndex.
constexpr int32_t kSumAscii = 0, kSumC40 = 1, kSumBase256 = 3, kSumLetters = 4, kSumDear = 5,
                  kSumDearest = 7;

// What one byte adds to each sum and to each form.
struct ByteSteps {
  int32_t sums[256][kLookAheadSums];
  float forms[256][kLookAheadLanes];
};

constexpr ByteSteps MakeByteSteps() {
  ByteSteps steps{};
  for (int32_t b = 0; b < 256; ++b) {
    const int32_t a = kCosts.hundredths[0][b], c = kCosts.hundredths[1][b];
    const int32_t t = kCosts.hundredths[2][b], base256 = kCosts.hundredths[3][b];
    int32_t* sum = steps.sums[b];
    sum[kSumAscii] = a;
    sum[kSumC40] = c;
    sum[kSumC40 + 1] = t;
    sum[kSumBase256] = base256;
    sum[kSumLetters] = c != t ? 1 : 0;
    sum[kSumDear] = c == 133 ? 1 : 0;
    sum[kSumDear + 1] = t == 133 ? 1 : 0;
    sum[kSumDearest] = c == 266 ? 1 : 0;  // the Text cost is the same: no letter
    Forms({a, c, t, base256}, steps.forms[b]);
  }
  return steps;
}

constexpr ByteSteps kByteSteps = MakeByteSteps();

// The forms of the initial counts, by the encodation in force.
struct StartForms {
  float forms[5][kLookAheadLanes];
};

constexpr StartForms MakeStartForms() {
  StartForms start{};
  for (int32_t e = 0; e < 5; ++e)
    Forms(InitialHundredths(static_cast<Encodation>(e)), start.forms[e]);
  return start;
}

constexpr StartForms kStartForms = MakeStartForms();

// Eight lanes of forms (or extremes), with packed arithmetic where SSE2 has it.
inline void SubtractLanes(float* out, const float* x, const float* y) {
#if defined(__SSE2__)
  _mm_storeu_ps(out, _mm_sub_ps(_mm_loadu_ps(x), _mm_loadu_ps(y)));
  _mm_storeu_ps(out + 4, _mm_sub_ps(_mm_loadu_ps(x + 4), _mm_loadu_ps(y + 4)));
#else
  for (int32_t j = 0; j < kLookAheadLanes; ++j) out[j] = x[j] - y[j];
#endif
}

// Empty extremes: the highs at -inf and the lows at +inf allow no rule.
constexpr float kInfinity = __builtin_huge_valf();

#if !defined(__SSE2__)
// Without SSE2 the lanes go one by one.
inline void AddLanes(float* out, const float* x, const float* y) {
  for (int32_t j = 0; j < kLookAheadLanes; ++j) out[j] = x[j] + y[j];
}

inline void ClearExtremes(float* into) {
  for (int32_t j = 0; j < kLookAheadLanes; ++j) {
    into[j] = -kInfinity;
    into[kLookAheadLanes + j] = kInfinity;
  }
}
#endif

// Widens the extremes `into` by those of a block (or of one position).
inline void Widen(float* into, const float* highs, const float* lows) {
#if defined(__SSE2__)
  for (int32_t half = 0; half < kLookAheadLanes; half += 4) {
    _mm_storeu_ps(into + half, _mm_max_ps(_mm_loadu_ps(into + half), _mm_loadu_ps(highs + half)));
    _mm_storeu_ps(
        into + kLookAheadLanes + half,
        _mm_min_ps(_mm_loadu_ps(into + kLookAheadLanes + half), _mm_loadu_ps(lows + half)));
  }
#else
  for (int32_t j = 0; j < kLookAheadLanes; ++j) {
    into[j] = highs[j] > into[j] ? highs[j] : into[j];
    into[kLookAheadLanes + j] =
        lows[j] < into[kLookAheadLanes + j] ? lows[j] : into[kLookAheadLanes + j];
  }
#endif
}

// The extremes of a level's blocks from the (up to) four blocks each below.
void CombineLevel(LookAheadIndex& index, int32_t level, int32_t length) {
  const int32_t blocks = (length >> kBlockShift[level]) + 1;
  const int32_t members = (length >> kBlockShift[level - 1]) + 1;
  for (int32_t block = 0; block < blocks; ++block) {
    const int32_t first = block * 4;
    const int32_t count = members - first < 4 ? members - first : 4;
    float* ext = index.extremes[level][block];
    const float* below = index.extremes[level - 1][first];
#if defined(__SSE2__)
    __m128 high0 = _mm_loadu_ps(below), high1 = _mm_loadu_ps(below + 4);
    __m128 low0 = _mm_loadu_ps(below + 8), low1 = _mm_loadu_ps(below + 12);
    for (int32_t m = 1; m < count; ++m) {
      below += 2 * kLookAheadLanes;
      high0 = _mm_max_ps(high0, _mm_loadu_ps(below));
      high1 = _mm_max_ps(high1, _mm_loadu_ps(below + 4));
      low0 = _mm_min_ps(low0, _mm_loadu_ps(below + 8));
      low1 = _mm_min_ps(low1, _mm_loadu_ps(below + 12));
    }
    _mm_storeu_ps(ext, high0);
    _mm_storeu_ps(ext + 4, high1);
    _mm_storeu_ps(ext + 8, low0);
    _mm_storeu_ps(ext + 12, low1);
#else
    ClearExtremes(ext);
    for (int32_t m = 0; m < count; ++m, below += 2 * kLookAheadLanes) {
      Widen(ext, below, below + kLookAheadLanes);
    }
#endif
  }
}

void BuildIndex(EncoderState& state) {
  LookAheadIndex& index = state.lookAhead;
  const int32_t length = state.messageLength;
  const uint8_t* msg = state.message;
  // The sums and forms at every position, and the extremes of each block of four
  // positions (the last block may end at length).
#if defined(__SSE2__)
  // The running sums and the block's extremes stay in registers.
  __m128i sum0 = _mm_setzero_si128(), sum1 = _mm_setzero_si128();
  __m128 form0 = _mm_setzero_ps(), form1 = _mm_setzero_ps();
  __m128 high0 = form0, high1 = form1, low0 = form0, low1 = form1;
  for (int32_t x = 0;; ++x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index.sums[x]), sum0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index.sums[x] + 4), sum1);
    _mm_storeu_ps(index.forms[x], form0);
    _mm_storeu_ps(index.forms[x] + 4, form1);
    if ((x & 3) == 0) {
      high0 = low0 = form0;
      high1 = low1 = form1;
    } else {
      high0 = _mm_max_ps(high0, form0);
      high1 = _mm_max_ps(high1, form1);
      low0 = _mm_min_ps(low0, form0);
      low1 = _mm_min_ps(low1, form1);
    }
    if ((x & 3) == 3 || x == length) {
      float* ext = index.extremes[0][x >> 2];
      _mm_storeu_ps(ext, high0);
      _mm_storeu_ps(ext + 4, high1);
      _mm_storeu_ps(ext + 8, low0);
      _mm_storeu_ps(ext + 12, low1);
    }
    if (x == length) break;
    const int32_t* sumStep = kByteSteps.sums[msg[x]];
    const float* formStep = kByteSteps.forms[msg[x]];
    sum0 = _mm_add_epi32(sum0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sumStep)));
    sum1 = _mm_add_epi32(sum1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sumStep + 4)));
    form0 = _mm_add_ps(form0, _mm_loadu_ps(formStep));
    form1 = _mm_add_ps(form1, _mm_loadu_ps(formStep + 4));
  }
#else
  for (int32_t j = 0; j < kLookAheadSums; ++j) index.sums[0][j] = 0;
  for (int32_t j = 0; j < kLookAheadLanes; ++j) index.forms[0][j] = 0.0f;
  for (int32_t x = 0; x < length; ++x) {
    const uint8_t b = msg[x];
    for (int32_t j = 0; j < kLookAheadSums; ++j) {
      index.sums[x + 1][j] = index.sums[x][j] + kByteSteps.sums[b][j];
    }
    AddLanes(index.forms[x + 1], index.forms[x], kByteSteps.forms[b]);
  }
  for (int32_t x = 0; x <= length; ++x) {
    float* ext = index.extremes[0][x >> 2];
    if ((x & 3) == 0) ClearExtremes(ext);
    Widen(ext, index.forms[x], index.forms[x]);
  }
#endif
  for (int32_t level = 1; level < kLookAheadLevels; ++level) CombineLevel(index, level, length);
  index.windowEnd = -1;
  index.boxValid = 0;
  index.headRun = -1;
  index.bodyEnd = -1;
  index.lastPos = -1;
  index.built = 1;
}

// The highest level whose blocks include one starting at x (x > 0), or -1.
inline int32_t HighestLevelAt(int32_t x) {
  const int32_t zeros = __builtin_ctz(static_cast<uint32_t>(x));  // blocks of 4^(level + 1)
  const int32_t level = zeros / 2 - 1;
  return level < kLookAheadLevels - 1 ? level : kLookAheadLevels - 1;
}

// The extremes of the forms at the positions first .. last, from the fewest
// blocks that cover them.
void RangeExtremes(const LookAheadIndex& index, int32_t first, int32_t last, float* into) {
  // The highs and lows of each block or position covered, in turn.
  auto each = [&](auto&& widen) {
    int32_t x = first;
    while (x <= last) {
      int32_t level = kLookAheadLevels - 1;
      for (; level >= 0; --level) {
        const int32_t shift = kBlockShift[level];
        if ((x & ((1 << shift) - 1)) == 0 && x + (1 << shift) - 1 <= last) break;
      }
      if (level < 0) {
        widen(index.forms[x], index.forms[x]);
        ++x;
        continue;
      }
      const float* ext = index.extremes[level][x >> kBlockShift[level]];
      widen(ext, ext + kLookAheadLanes);
      x += 1 << kBlockShift[level];
    }
  };
#if defined(__SSE2__)
  __m128 high0 = _mm_set1_ps(-kInfinity), high1 = high0;
  __m128 low0 = _mm_set1_ps(kInfinity), low1 = low0;
  each([&](const float* highs, const float* lows) {
    high0 = _mm_max_ps(high0, _mm_loadu_ps(highs));
    high1 = _mm_max_ps(high1, _mm_loadu_ps(highs + 4));
    low0 = _mm_min_ps(low0, _mm_loadu_ps(lows));
    low1 = _mm_min_ps(low1, _mm_loadu_ps(lows + 4));
  });
  _mm_storeu_ps(into, high0);
  _mm_storeu_ps(into + 4, high1);
  _mm_storeu_ps(into + kLookAheadLanes, low0);
  _mm_storeu_ps(into + kLookAheadLanes + 4, low1);
#else
  ClearExtremes(into);
  each([&](const float* highs, const float* lows) { Widen(into, highs, lows); });
#endif
}

// The extremes of the forms at the positions first .. end (end at least first):
// those from first to the end of its run of kLookAheadRun positions, kept for
// every position of the run, and those of the body behind, kept for one window
// end.
const float* TestedExtremes(LookAheadIndex& index, int32_t length, int32_t first, int32_t end,
                            float* into) {
  const int32_t run = first / kLookAheadRun;
  if (index.headRun != run) {
    // The run's suffix extremes, from its last position back.
    index.headRun = run;
    const int32_t runFirst = run * kLookAheadRun;
    const int32_t runLast =
        runFirst + kLookAheadRun - 1 < length ? runFirst + kLookAheadRun - 1 : length;
#if defined(__SSE2__)
    __m128 high0 = _mm_set1_ps(-kInfinity), high1 = high0;
    __m128 low0 = _mm_set1_ps(kInfinity), low1 = low0;
    for (int32_t x = runLast; x >= runFirst; --x) {
      const __m128 form0 = _mm_loadu_ps(index.forms[x]), form1 = _mm_loadu_ps(index.forms[x] + 4);
      high0 = _mm_max_ps(high0, form0);
      high1 = _mm_max_ps(high1, form1);
      low0 = _mm_min_ps(low0, form0);
      low1 = _mm_min_ps(low1, form1);
      float* ext = index.headExtremes[x - runFirst];
      _mm_storeu_ps(ext, high0);
      _mm_storeu_ps(ext + 4, high1);
      _mm_storeu_ps(ext + 8, low0);
      _mm_storeu_ps(ext + 12, low1);
    }
#else
    float* next = nullptr;
    for (int32_t x = runLast; x >= runFirst; --x) {
      float* ext = index.headExtremes[x - runFirst];
      if (next == nullptr) {
        ClearExtremes(ext);
      } else {
        std::memcpy(ext, next, sizeof index.headExtremes[0]);
      }
      Widen(ext, index.forms[x], index.forms[x]);
      next = ext;
    }
#endif
  }
  const float* head = index.headExtremes[first - run * kLookAheadRun];
  const int32_t bodyStart = (run + 1) * kLookAheadRun;
  if (end < bodyStart) return head;  // the run reaches past end: a wider set is safe
  if (index.bodyStart != bodyStart || index.bodyEnd != end) {
    index.bodyStart = bodyStart;
    index.bodyEnd = end;
    RangeExtremes(index, bodyStart, end, index.bodyExtremes);
  }
  std::memcpy(into, head, sizeof index.headExtremes[0]);
  Widen(into, index.bodyExtremes, index.bodyExtremes + kLookAheadLanes);
  return into;
}

// Which race rules could hold, or tie, where the forms lie between given
// extremes (a block) or at given values (one position), shifted by the race's
// offsets. Bits 0-5 say form j can reach +1.00, bits 6-11 that it can reach -1.00
// (in the directions the rules compare); a table maps each bit set to the rules
// it allows, one bit per rule in the order the race tests them.
constexpr uint32_t kAsciiRule = 1, kBase256Rule = 2, kTextRule = 4, kC40Rule = 8;

constexpr Encodation RuleAnswer(uint32_t rule) {
  return rule == kAsciiRule     ? Encodation::Ascii
         : rule == kBase256Rule ? Encodation::Base256
         : rule == kTextRule    ? Encodation::Text
                                : Encodation::C40;
}

constexpr uint8_t RulesAllowed(uint32_t bits) {
  auto up = [&](int32_t j) { return ((bits >> j) & 1) != 0; };
  auto down = [&](int32_t j) { return ((bits >> (6 + j)) & 1) != 0; };
  // ASCII: C-A, T-A, B-A up. Base256: B-A down, or T-B and C-B up.
  // Text: T-A down, C-T up, T-B down. C40: C-A down, C-T down, C-B down.
  return static_cast<uint8_t>(((up(0) && up(1) && up(2)) ? kAsciiRule : 0) |
                              ((down(2) || (up(3) && up(4))) ? kBase256Rule : 0) |
                              ((down(1) && up(5) && down(3)) ? kTextRule : 0) |
                              ((down(0) && down(5) && down(4)) ? kC40Rule : 0));
}

struct RuleTable {
  uint8_t allowed[1 << 12];
};

constexpr RuleTable MakeRuleTable() {
  RuleTable table{};
  for (uint32_t bits = 0; bits < (1u << 12); ++bits) table.allowed[bits] = RulesAllowed(bits);
  return table;
}

constexpr RuleTable kRuleTable = MakeRuleTable();

constexpr float kReach = static_cast<float>(kMargin);

// The rules that could hold or tie: a form reaching +-1.00 exactly counts.
inline uint32_t PossibleRules(const float* highs, const float* lows, const float* offset) {
#if defined(__SSE2__)
  const __m128 o0 = _mm_loadu_ps(offset), o1 = _mm_loadu_ps(offset + 4);
  const __m128 up = _mm_set1_ps(kReach), down = _mm_set1_ps(-kReach);
  const uint32_t ups = static_cast<uint32_t>(
      _mm_movemask_ps(_mm_cmpge_ps(_mm_add_ps(o0, _mm_loadu_ps(highs)), up)) |
      (_mm_movemask_ps(_mm_cmpge_ps(_mm_add_ps(o1, _mm_loadu_ps(highs + 4)), up)) << 4));
  const uint32_t downs = static_cast<uint32_t>(
      _mm_movemask_ps(_mm_cmple_ps(_mm_add_ps(o0, _mm_loadu_ps(lows)), down)) |
      (_mm_movemask_ps(_mm_cmple_ps(_mm_add_ps(o1, _mm_loadu_ps(lows + 4)), down)) << 4));
  return kRuleTable.allowed[(ups & 63) | ((downs & 63) << 6)];
#else
  uint32_t bits = 0;
  for (int32_t j = 0; j < kLookAheadForms; ++j) {
    if (offset[j] + highs[j] >= kReach) bits |= 1u << j;
    if (offset[j] + lows[j] <= -kReach) bits |= 1u << (6 + j);
  }
  return kRuleTable.allowed[bits];
#endif
}

// At one position: the rules that could hold or tie, and in `certain` those
// that hold with every form past +-1.00 (no tie).
inline uint32_t RulesAt(const float* form, const float* offset, uint32_t& certain) {
#if defined(__SSE2__)
  const __m128 v0 = _mm_add_ps(_mm_loadu_ps(offset), _mm_loadu_ps(form));
  const __m128 v1 = _mm_add_ps(_mm_loadu_ps(offset + 4), _mm_loadu_ps(form + 4));
  const __m128 up = _mm_set1_ps(kReach), down = _mm_set1_ps(-kReach);
  auto mask = [](__m128 lo, __m128 hi) {
    return static_cast<uint32_t>(_mm_movemask_ps(lo) | (_mm_movemask_ps(hi) << 4)) & 63;
  };
  const uint32_t ups = mask(_mm_cmpge_ps(v0, up), _mm_cmpge_ps(v1, up));
  const uint32_t downs = mask(_mm_cmple_ps(v0, down), _mm_cmple_ps(v1, down));
  const uint32_t strictUps = mask(_mm_cmpgt_ps(v0, up), _mm_cmpgt_ps(v1, up));
  const uint32_t strictDowns = mask(_mm_cmplt_ps(v0, down), _mm_cmplt_ps(v1, down));
  certain = kRuleTable.allowed[strictUps | (strictDowns << 6)];
  return kRuleTable.allowed[ups | (downs << 6)];
#else
  uint32_t bits = 0, strict = 0;
  for (int32_t j = 0; j < kLookAheadForms; ++j) {
    const float v = offset[j] + form[j];
    if (v >= kReach) bits |= 1u << j;
    if (v <= -kReach) bits |= 1u << (6 + j);
    if (v > kReach) strict |= 1u << j;
    if (v < -kReach) strict |= 1u << (6 + j);
  }
  certain = kRuleTable.allowed[strict];
  return kRuleTable.allowed[bits];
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
  const auto& sums = state.lookAhead.sums;
  auto dear = [&](int32_t j) { return sums[j][kSumDear + which]; };
  auto dearer = [&](int32_t j) { return sums[j][kSumDearest]; };
  auto hundredths = [&](int32_t j) { return sums[j][kSumC40 + which]; };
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

// The double-precision counts of the race from pos after the bytes pos .. x-1.
DoubleCounts ExactCounts(const EncoderState& state, Encodation current, int32_t pos, int32_t x,
                         const Counts& hundredths) {
  const DoubleCounts start = InitialCounts(current);
  DoubleCounts counts = {hundredths.a / 100.0, 0.0, 0.0, hundredths.b / 100.0};
  ExactCount(state, 0, start.c40, pos, x, counts.c40);
  // Only letters cost differently in C40 and Text: without them the sums agree.
  const auto& sums = state.lookAhead.sums;
  if (start.text == start.c40 && sums[x][kSumLetters] == sums[pos][kSumLetters]) {
    counts.text = counts.c40;
  } else {
    ExactCount(state, 1, start.text, pos, x, counts.text);
  }
  return counts;
}

// Whether every form lies strictly inside the box.
inline bool InsideBox(const float* form, const float* low, const float* high) {
#if defined(__SSE2__)
  const __m128 f0 = _mm_loadu_ps(form), f1 = _mm_loadu_ps(form + 4);
  const __m128 inside0 =
      _mm_and_ps(_mm_cmpgt_ps(f0, _mm_loadu_ps(low)), _mm_cmplt_ps(f0, _mm_loadu_ps(high)));
  const __m128 inside1 =
      _mm_and_ps(_mm_cmpgt_ps(f1, _mm_loadu_ps(low + 4)), _mm_cmplt_ps(f1, _mm_loadu_ps(high + 4)));
  return _mm_movemask_ps(_mm_and_ps(inside0, inside1)) == 15;
#else
  for (int32_t j = 0; j < kLookAheadLanes; ++j) {
    if (!(form[j] > low[j] && form[j] < high[j])) return false;
  }
  return true;
#endif
}

// After a race from pos took its answer from the window: the box of forms at a
// later start (with the same encodation in force) inside which the answer is
// the same. Each form j of the race from a start q is start_j - forms[q]_j plus
// forms[x]_j, so keeping the outcome of one comparison bounds forms[q]_j on one
// side. Kept are, for each rule the window excluded, the comparison with the
// most room that excluded it (a form that could not reach +-1.00 still cannot),
// and those that made the answer certain at the window's end (a form past
// +-1.00 stays past). The positions a later start tests are among those of pos,
// and the rule table is monotone, so inside the box nothing else can happen.
void KeepBox(LookAheadIndex& index, Encodation current, int32_t pos, const float* tested,
             const float* offset, Encodation answer) {
  const float* start = kStartForms.forms[static_cast<int32_t>(current)];
  const float* atEnd = index.forms[index.windowEnd];
  float* low = index.boxLow;
  float* high = index.boxHigh;
  for (int32_t j = 0; j < kLookAheadLanes; ++j) {
    low[j] = -kInfinity;
    high[j] = kInfinity;
  }
  // Comparison c < 6 is "form c reaches +1.00", c >= 6 "form c - 6 reaches -1.00".
  auto room = [&](int32_t c) {
    return c < 6 ? kReach - (offset[c] + tested[c])
                 : offset[c - 6] + tested[kLookAheadLanes + c - 6] + kReach;
  };
  auto keepExcluded = [&](int32_t c) {
    if (c < 6) {
      const float bound = start[c] + tested[c] - kReach;
      low[c] = bound > low[c] ? bound : low[c];
    } else {
      const float bound = start[c - 6] + tested[kLookAheadLanes + c - 6] + kReach;
      high[c - 6] = bound < high[c - 6] ? bound : high[c - 6];
    }
  };
  auto keepRoomiest = [&](const int32_t(&choices)[3], int32_t count) {
    int32_t best = choices[0];
    for (int32_t k = 1; k < count; ++k) best = room(choices[k]) > room(best) ? choices[k] : best;
    keepExcluded(best);
  };
  auto keepCertain = [&](int32_t c) {
    if (c < 6) {
      const float bound = start[c] + atEnd[c] - kReach;
      high[c] = bound < high[c] ? bound : high[c];
    } else {
      const float bound = start[c - 6] + atEnd[c - 6] + kReach;
      low[c - 6] = bound > low[c - 6] ? bound : low[c - 6];
    }
  };
  // The comparisons of each rule, as RulesAllowed reads them.
  constexpr int32_t kAscii[3] = {0, 1, 2}, kText[3] = {7, 5, 9}, kC40[3] = {6, 11, 10};
  constexpr int32_t kBase256Pair[3] = {3, 4, 0}, kBase256Alone = 8;
  if (answer != Encodation::Ascii) keepRoomiest(kAscii, 3);
  if (answer != Encodation::Base256) {
    keepExcluded(kBase256Alone);
    keepRoomiest(kBase256Pair, 2);
  }
  if (answer != Encodation::Text) keepRoomiest(kText, 3);
  if (answer != Encodation::C40) keepRoomiest(kC40, 3);
  switch (answer) {
    case Encodation::Ascii:
      for (int32_t c : kAscii) keepCertain(c);
      break;
    case Encodation::Text:
      for (int32_t c : kText) keepCertain(c);
      break;
    case Encodation::C40:
      for (int32_t c : kC40) keepCertain(c);
      break;
    default:
      if (offset[2] + atEnd[2] < -kReach) {
        keepCertain(kBase256Alone);
      } else {
        keepCertain(3);
        keepCertain(4);
      }
      break;
  }
  index.boxValid = 1;
  index.boxCurrent = static_cast<int32_t>(current);
  index.boxFrom = pos;
  index.boxAnswer = static_cast<int32_t>(answer);
}

// The indexed race itself, from the first question on this message (which
// builds the index) or past the memos; kept apart so that the memos' path stays
// short.
[[gnu::noinline]] Encodation RaceIndexed(EncoderState& state, Encodation current, int32_t pos) {
  const int32_t length = state.messageLength;
  const bool wasIndexed = state.lookAhead.built != 0;
  const int32_t direct = wasIndexed ? kDirectStepsIndexed : kDirectStepsUnindexed;
  Encodation result;
  if (!wasIndexed) {
    // Until the index exists a race must be long to be worth building it for.
    DoubleCounts counts = InitialCounts(current);
    if (RaceDoubles(state, pos, pos + direct, counts, result)) return result;
    BuildIndex(state);
  }
  LookAheadIndex& index = state.lookAhead;
  auto answer = [&](Encodation e) {
    index.lastPos = pos;
    index.lastCurrent = static_cast<int32_t>(current);
    index.lastAnswer = static_cast<int32_t>(e);
    return e;
  };
  // The race's counts at x: the initial ones plus the sums of the bytes pos .. x-1;
  // its forms: offset + forms[x].
  auto countsAt = [&](int32_t x) {
    const Counts start = InitialHundredths(current);
    const int32_t* from = index.sums[pos];
    const int32_t* to = index.sums[x];
    return Counts{start.a + to[kSumAscii] - from[kSumAscii], start.c + to[kSumC40] - from[kSumC40],
                  start.t + to[kSumC40 + 1] - from[kSumC40 + 1],
                  start.b + to[kSumBase256] - from[kSumBase256]};
  };
  float offset[kLookAheadLanes];
  SubtractLanes(offset, kStartForms.forms[static_cast<int32_t>(current)], index.forms[pos]);

  // x counts the bytes consumed: the race has weighed the bytes pos .. x-1 and
  // tests its rules from x = pos + 5 on.
  const int32_t firstTested = pos + 5;
  int32_t x = pos + direct + 1;
  const int32_t end = index.windowEnd;
  if (firstTested + kWindowWorth <= end) {
    // Where the last long race ended: when the extremes of the positions up to
    // there allow no rule, this race goes on behind; when they allow only the
    // rule that holds there, with no tie, this race ends with it, there or before.
    float extremes[2 * kLookAheadLanes];
    const float* tested = TestedExtremes(index, length, firstTested, end, extremes);
    const uint32_t possible = PossibleRules(tested, tested + kLookAheadLanes, offset);
    uint32_t certain;
    const uint32_t atEnd = RulesAt(index.forms[end], offset, certain);
    const uint32_t first = atEnd & (0u - atEnd);
    if (possible == 0) {
      if (end + 1 > x) x = end + 1;
    } else if ((certain & first) != 0 && (possible & ~first) == 0) {
      KeepBox(index, current, pos, tested, offset, RuleAnswer(first));
      return answer(RuleAnswer(first));
    }
  }
  if (wasIndexed && x == pos + direct + 1) {
    // Most races end within a few bytes, and a step in doubles is cheaper than
    // one on the index. A race this short leaves the window as it was.
    DoubleCounts counts = InitialCounts(current);
    if (RaceDoubles(state, pos, pos + direct, counts, result)) return answer(result);
  }

  while (x <= length) {
    // The largest block that starts at x (x is a multiple of its size), then
    // the smaller ones, as long as no rule is possible anywhere in them.
    bool skipped = false;
    for (int32_t level = HighestLevelAt(x); level >= 0; --level) {
      const int32_t shift = kBlockShift[level];
      const float* ext = index.extremes[level][x >> shift];
      if (PossibleRules(ext, ext + kLookAheadLanes, offset) == 0) {
        x += 1 << shift;
        skipped = true;
        break;
      }
    }
    if (skipped) continue;
    uint32_t certain;
    const uint32_t rules = RulesAt(index.forms[x], offset, certain);
    if (rules != 0) {
      // The first rule that holds or ties; at a tie only the rounded double sums
      // decide, and if no rule holds after all the race goes on.
      const uint32_t first = rules & (0u - rules);
      if ((certain & first) != 0) {
        result = RuleAnswer(first);
      } else if (!RaceRulesHold(ExactCounts(state, current, pos, x, countsAt(x)), result)) {
        ++x;
        continue;
      }
      index.windowEnd = x;
      index.boxValid = 0;
      return answer(result);
    }
    ++x;
  }
  index.windowEnd = length;
  index.boxValid = 0;
  bool tie = false;
  const Counts last = countsAt(length);
  result = EndRules(last, tie);
  return answer(tie ? EndRulesDouble(ExactCounts(state, current, pos, length, last)) : result);
}

}  // namespace

Encodation LookAheadIndexed(EncoderState& state, Encodation current, int32_t pos) {
  const LookAheadIndex& index = state.lookAhead;
  const int32_t direct = index.built ? kDirectStepsIndexed : kDirectStepsUnindexed;
  if (!index.active || state.messageLength - pos <= direct) return LookAhead(state, current, pos);
  if (index.built) {
    if (index.lastPos == pos && index.lastCurrent == static_cast<int32_t>(current)) {
      return static_cast<Encodation>(index.lastAnswer);
    }
    if (index.boxValid && index.boxCurrent == static_cast<int32_t>(current) &&
        index.boxFrom <= pos && pos + 5 <= index.windowEnd &&
        InsideBox(index.forms[pos], index.boxLow, index.boxHigh)) {
      return static_cast<Encodation>(index.boxAnswer);
    }
  }
  return RaceIndexed(state, current, pos);
}

Encodation LookAhead(const EncoderState& state, Encodation current, int32_t pos) {
  DoubleCounts counts = InitialCounts(current);
  Encodation result;
  if (RaceDoubles(state, pos, state.messageLength, counts, result)) return result;
  return EndRulesDouble(counts);
}

}  // namespace dmfont
