// The encodation look-ahead of ISO/IEC 16022: a cost race in double precision.
// Each count estimates the codewords that the bytes seen so far cost in one
// encodation; the constants are the decimal literals of the standard (0.66 is
// not two thirds) and the sums are never rounded.
//
// Invariants: no heap, no recursion; reads message[pos .. messageLength-1] only.
#include "encodation/lookahead.h"

#include "encodation/ascii.h"
#include "encodation/c40_text.h"

namespace dmfont {
namespace {

struct Costs {
  double ascii[256];
  double c40[256];
  double text[256];
};

// Swaps capitals and small letters of the lower half only, as the race does.
constexpr int32_t RaceTextMapping(int32_t b) {
  if (b >= 65 && b <= 90) return b + 32;
  if (b >= 97 && b <= 122) return b - 32;
  return b;
}

constexpr bool IsC40Basic(int32_t b) {
  return b == 32 || (b >= 48 && b <= 57) || (b >= 65 && b <= 90);
}

constexpr double C40Cost(int32_t b) {
  if (IsC40Basic(b)) return 0.66;
  if (b > 127) return 2.66;
  return 1.33;
}

constexpr Costs MakeCosts() {
  Costs costs{};
  for (int32_t b = 0; b < 256; ++b) {
    costs.ascii[b] = (b >= 48 && b <= 57) ? 0.5 : (b > 127 ? 2.0 : 1.0);
    costs.c40[b] = C40Cost(b);
    costs.text[b] = C40Cost(RaceTextMapping(b));
  }
  return costs;
}

constexpr Costs kCosts = MakeCosts();

}  // namespace

Encodation LookAhead(const EncoderState& state, Encodation current, int32_t pos) {
  double ascii = 1.0, c40 = 2.0, text = 2.0, base256 = 2.25;
  switch (current) {
    case Encodation::C40:
      c40 = 0.0;
      break;
    case Encodation::Text:
      text = 0.0;
      break;
    case Encodation::Base256:
      base256 = 0.0;
      break;
    default:
      ascii = 0.0;
      c40 = 1.0;
      text = 1.0;
      base256 = 1.25;
      break;
  }
  const uint8_t* msg = state.message;
  for (int32_t k = pos; k < state.messageLength; ++k) {
    const uint8_t b = msg[k];
    ascii += kCosts.ascii[b];
    c40 += kCosts.c40[b];
    text += kCosts.text[b];
    base256 += 1.0;
    if (k - pos < 4) continue;
    if (c40 >= ascii + 1.0 && text >= ascii + 1.0 && base256 >= ascii + 1.0) {
      return Encodation::Ascii;
    }
    if (ascii >= base256 + 1.0 || (text > base256 + 1.0 && c40 > base256 + 1.0)) {
      return Encodation::Base256;
    }
    if (ascii > text + 1.0 && c40 > text + 1.0 && base256 > text + 1.0) return Encodation::Text;
    if (ascii > c40 + 1.0 && text > c40 + 1.0 && base256 > c40 + 1.0) return Encodation::C40;
  }
  if (c40 >= ascii && text >= ascii && base256 >= ascii) return Encodation::Ascii;
  if (ascii > text && c40 > text && base256 > text) return Encodation::Text;
  if (ascii > base256 && text > base256 && c40 > base256) return Encodation::Base256;
  return Encodation::C40;
}

}  // namespace dmfont
