// SPDX-License-Identifier: MIT
// The costs of the encodation look-ahead, in one table. Each cost is written
// once, as an exact number of hundredths; the double that the race adds is that
// number divided by 100.0. IEEE division rounds correctly, so the quotient is
// the double nearest the decimal value, the same double as the decimal literal
// of ISO/IEC 16022 (66 / 100.0 == 0.66, which is not two thirds): the
// static_asserts below hold every cost to its literal.
#pragma once

#include <cstdint>

#include "core/constant_table.h"
#include "core/types.h"
#include "encodation/ascii.h"

namespace dmfont {
namespace lookahead {

// The counts, in the order of the cost rows: ASCII, C40, Text, Base256.
constexpr int32_t kAscii = 0, kC40 = 1, kText = 2, kBase256 = 3;

// The bytes with a single C40 value: space, digits, capitals.
constexpr bool IsC40Basic(int32_t b) {
  return b == 32 || (b >= 48 && b <= 57) || (b >= 65 && b <= 90);
}

// Swaps capitals and small letters of the lower half only, as the race does.
constexpr int32_t SwapCase(int32_t b) {
  if (b >= 65 && b <= 90) return b + 32;
  if (b >= 97 && b <= 122) return b - 32;
  return b;
}

constexpr int32_t AsciiHundredths(int32_t b) { return IsDigit(b) ? 50 : (b > 127 ? 200 : 100); }

constexpr int32_t C40Hundredths(int32_t b) {
  if (IsC40Basic(b)) return 66;
  if (b > 127) return 266;
  return 133;
}

struct CostTable {
  int32_t hundredths[4][256];  // ASCII, C40, Text, Base256
  double costs[4][256];        // the same, hundredths / 100.0
  float steps[256][4];         // the same hundredths by byte, for the index's vector adds
  // The initial counts by the encodation in force (Auto is never asked).
  int32_t initialHundredths[5][4];
  double initial[5][4];
  float initialSteps[5][4];  // the same hundredths, for vector adds
};

constexpr CostTable MakeCostTable() {
  CostTable table{};
  for (int32_t b = 0; b < 256; ++b) {
    table.hundredths[kAscii][b] = AsciiHundredths(b);
    table.hundredths[kC40][b] = C40Hundredths(b);
    table.hundredths[kText][b] = C40Hundredths(SwapCase(b));
    table.hundredths[kBase256][b] = 100;
    for (int32_t row = 0; row < 4; ++row) {
      table.steps[b][row] = static_cast<float>(table.hundredths[row][b]);
    }
  }
  // With ASCII in force the counts start at 0, 1, 1 and 1.25; with any other
  // encodation at 1, 2, 2 and 2.25, with the one in force at 0.
  for (int32_t e = 0; e < 5; ++e) {
    const bool ascii =
        e == static_cast<int32_t>(Encodation::Ascii) || e == static_cast<int32_t>(Encodation::Auto);
    int32_t* start = table.initialHundredths[e];
    start[kAscii] = ascii ? 0 : 100;
    start[kC40] = ascii ? 100 : 200;
    start[kText] = ascii ? 100 : 200;
    start[kBase256] = ascii ? 125 : 225;
    if (!ascii) start[e - 1] = 0;  // C40 2 -> kC40 1, Text 3 -> 2, Base256 4 -> 3
  }
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t b = 0; b < 256; ++b) table.costs[row][b] = table.hundredths[row][b] / 100.0;
    for (int32_t e = 0; e < 5; ++e) {
      table.initial[e][row] = table.initialHundredths[e][row] / 100.0;
      table.initialSteps[e][row] = static_cast<float>(table.initialHundredths[e][row]);
    }
  }
  return table;
}

inline DMFONT_CONSTANT_TABLE(CostTable, kCostTable, MakeCostTable());

// Every double is the decimal literal of the standard.
constexpr bool EveryCostIsItsLiteral(const CostTable& table) {
  for (int32_t b = 0; b < 256; ++b) {
    const double a = table.costs[kAscii][b];
    if (a != 0.5 && a != 1.0 && a != 2.0) return false;
    for (int32_t row = kC40; row <= kText; ++row) {
      const double c = table.costs[row][b];
      if (c != 0.66 && c != 1.33 && c != 2.66) return false;
    }
    if (table.costs[kBase256][b] != 1.0) return false;
  }
  return true;
}

// A few costs and initial counts by name, as the standard lists them.
constexpr bool CostsAreTheStandards(const CostTable& t) {
  return EveryCostIsItsLiteral(t) && t.costs[kAscii][int{'7'}] == 0.5 &&
         t.costs[kAscii][int{'A'}] == 1.0 && t.costs[kAscii][200] == 2.0 &&
         t.costs[kC40][int{'A'}] == 0.66 && t.costs[kC40][int{'a'}] == 1.33 &&
         t.costs[kC40][200] == 2.66 && t.costs[kText][int{'a'}] == 0.66 &&
         t.costs[kText][int{'A'}] == 1.33 && t.costs[kText][233] == 2.66 &&
         t.costs[kBase256][0] == 1.0 && t.initial[1][kBase256] == 1.25 &&
         t.initial[2][kBase256] == 2.25 && t.initial[3][kC40] == 2.0 &&
         t.initial[4][kBase256] == 0.0 && t.initial[2][kC40] == 0.0 && t.initial[3][kText] == 0.0 &&
         t.initial[1][kAscii] == 0.0 && t.initial[4][kAscii] == 1.0;
}
static_assert(CostsAreTheStandards(MakeCostTable()));

}  // namespace lookahead
}  // namespace dmfont
