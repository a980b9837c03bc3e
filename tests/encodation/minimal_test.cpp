// SPDX-License-Identifier: MIT
// The minimal encodation on small item lists, for capacities that only one ending meets:
// the streams below are worked out by hand from ISO/IEC 16022 (C40 triples 1600 C1 + 40 C2 +
// C3 + 1, EDIFACT six bits a value, the 255-state randomising of Base256).
#include "encodation/minimal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Codewords = std::vector<int>;

struct Case {
  const char* label;
  std::vector<uint16_t> items;
  std::vector<int32_t> capacities;
  int32_t chosen;
  Codewords expected;  // empty: only the length is checked
  int32_t length;
};

std::vector<uint16_t> Items(const std::string& text) {
  return std::vector<uint16_t>(text.begin(), text.end());
}

std::vector<uint16_t> Join(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EncodeMinimalItems, EndingsThatOnlyTheCapacityAllows) {
  const std::vector<uint16_t> fnc1 = {dmfont::kMinimalFnc1};
  const Case cases[] = {
      // Digits pair up in ASCII; the first capacity that holds them.
      {"digits", Items("123456"), {3}, 0, {142, 164, 186}, 3},
      {"digits, second capacity", Items("1234567"), {3, 5}, 1, {142, 164, 186, 56}, 4},
      // A in ASCII, then B..J in three C40 triples that fill the symbol (no unlatch).
      {"C40 fills the symbol",
       Items("ABCDEFGHIJ"),
       {3, 5, 8},
       2,
       {66, 230, 96, 82, 115, 141, 134, 200},
       8},
      // Five triples, then the digits 45 as one ASCII codeword in the last place, unlatched
      // by the end of the symbol.
      {"ASCII behind the last triple",
       Items("HELLO WORLD 12345"),
       {12},
       0,
       {230, 134, 42, 160, 164, 229, 128, 158, 236, 32, 56, 175},
       12},
      // A and B in ASCII, then C..L with FNC1 (Shift 2, 27) in four C40 triples that fill
      // the symbol: (16 17 18) 26299 = 102, 187; (19 1 27) 30468 = 119, 4; (20 21 22) 32863 =
      // 128, 95; (23 24 25) 37786 = 147, 154.
      {"FNC1 in C40",
       Join(Join(Items("ABCDEF"), fnc1), Items("GHIJKL")),
       {11},
       0,
       {66, 67, 230, 102, 187, 119, 4, 128, 95, 147, 154},
       11},
      // The full stop in ASCII, then three EDIFACT groups of : . : . (111010 101110 ...)
      // with one codeword left behind them, where a reader is in ASCII: no unlatch.
      {"EDIFACT to the end",
       Items(".:.:.:.:.:.:."),
       {12},
       0,
       {47, 240, 234, 238, 174, 234, 238, 174, 234, 238, 174},
       11},
      {"nothing fits", Items(".:.:.:.:.:.:."), {8, 10}, -1, {}, 0},
  };
  auto work = std::make_unique<dmfont::MinimalWork>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::copy(c.items.begin(), c.items.end(), work->items);
    uint16_t codewords[2100] = {};
    int32_t count = -1;
    const int32_t chosen = dmfont::EncodeMinimalItems(
        *work, static_cast<int32_t>(c.items.size()), 0, codewords, c.capacities.data(),
        static_cast<int32_t>(c.capacities.size()), &count);
    EXPECT_EQ(chosen, c.chosen);
    if (chosen < 0) continue;
    EXPECT_EQ(count, c.length);
    if (!c.expected.empty()) {
      EXPECT_EQ(Codewords(codewords, codewords + count), c.expected);
    }
  }
}

// A Base256 field of 250 bytes or more needs two length codewords; where the data fill the
// symbol exactly without the second one, the length 0 (to the end of the symbol) serves.
TEST(EncodeMinimalItems, Base256FieldToTheEndOfTheSymbol) {
  auto work = std::make_unique<dmfont::MinimalWork>();
  for (int i = 0; i < 300; ++i) work->items[i] = 255;
  uint16_t codewords[400] = {};
  int32_t count = 0;
  const int32_t exact[] = {302};
  ASSERT_EQ(dmfont::EncodeMinimalItems(*work, 300, 0, codewords, exact, 1, &count), 0);
  EXPECT_EQ(count, 302);
  EXPECT_EQ(codewords[0], 231);
  EXPECT_EQ(codewords[1], 44);  // 0 randomised at position 2: + (149 * 2 mod 255) + 1
  const int32_t roomier[] = {303};
  ASSERT_EQ(dmfont::EncodeMinimalItems(*work, 300, 0, codewords, roomier, 1, &count), 0);
  EXPECT_EQ(count, 303);
  EXPECT_EQ(codewords[1], (250 + 44) % 256);                  // 300 / 250 + 249 = 250, randomised
  EXPECT_EQ(codewords[2], (50 + (149 * 3) % 255 + 1) % 256);  // 300 mod 250
}

}  // namespace
