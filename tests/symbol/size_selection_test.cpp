// SPDX-License-Identifier: MIT
// Size selection: the walk over the size table and the C40/Text unlatch omission.
#include "symbol/size_selection.h"

#include <gtest/gtest.h>

#include "symbol/size_table.h"
#include "test_state.h"

namespace {

using dmfont::Encodation;
using dmfont_test::Codewords;

TEST(SelectSymbolSize, WalkAndUnlatchOmission) {
  struct SelectCase {
    const char* label;
    Codewords data;
    Encodation current;
    int32_t leftover;
    int32_t requestedSize;
    int32_t expectedIndex;
    Codewords expectedData;  // codewords after selection
  };
  const Codewords abc = {230, 89, 233, 254};
  const Codewords aToJ = {230, 89, 233, 109, 36, 128, 95, 254, 75};
  const Codewords abcdef = {230, 89, 233, 109, 36, 254};
  const Codewords elevenEndingInUnlatch = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 254};
  const std::vector<SelectCase> cases = {
      {"empty", {}, Encodation::Ascii, 0, -1, 0, {}},
      {"fits 10 x 10", {1, 2, 3}, Encodation::Ascii, 0, -1, 0, {1, 2, 3}},
      {"needs 12 x 12", {1, 2, 3, 4}, Encodation::Ascii, 0, -1, 1, {1, 2, 3, 4}},
      {"C40 unlatch dropped", abc, Encodation::C40, 0, -1, 0, {230, 89, 233}},
      {"Text unlatch dropped", {239, 89, 233, 254}, Encodation::Text, 0, -1, 0, {239, 89, 233}},
      {"last ASCII codeword over the unlatch",
       aToJ,
       Encodation::C40,
       1,
       -1,
       2,
       {230, 89, 233, 109, 36, 128, 95, 75}},
      {"no omission after two leftover values",
       {230, 89, 217, 254},
       Encodation::C40,
       2,
       -1,
       1,
       {230, 89, 217, 254}},
      {"no omission after two leftover values ending in 254, 254",
       {230, 12, 254, 254},
       Encodation::C40,
       2,
       -1,
       1,
       {230, 12, 254, 254}},
      {"no omission without an unlatch in place",
       {230, 89, 233, 253},
       Encodation::C40,
       0,
       -1,
       1,
       {230, 89, 233, 253}},
      {"no omission with the unlatch elsewhere",
       {230, 254, 66, 67},
       Encodation::C40,
       1,
       -1,
       1,
       {230, 254, 66, 67}},
      {"no omission in ASCII",
       {230, 89, 233, 254},
       Encodation::Ascii,
       0,
       -1,
       1,
       {230, 89, 233, 254}},
      {"no omission in Base256",
       {230, 89, 233, 254},
       Encodation::Base256,
       0,
       -1,
       1,
       {230, 89, 233, 254}},
      {"requested size that holds the data", {1, 2, 3}, Encodation::Ascii, 0, 29, 29, {1, 2, 3}},
      {"requested size exactly full",
       {1, 2, 3, 4, 5},
       Encodation::Ascii,
       0,
       24,
       24,
       {1, 2, 3, 4, 5}},
      {"requested size keeps the unlatch", abc, Encodation::C40, 0, 1, 1, abc},
      {"requested rectangle gives way to a square",
       abcdef,
       Encodation::C40,
       0,
       24,
       1,
       {230, 89, 233, 109, 36}},
      {"too small request, plain walk",
       {1, 2, 3, 4, 5, 6},
       Encodation::Ascii,
       0,
       24,
       2,
       {1, 2, 3, 4, 5, 6}},
      // The 8 x 32 row holds 10: the omission is not tried on a requested row.
      {"omission not tried on the requested row", elevenEndingInUnlatch, Encodation::C40, 0, 25, 3,
       elevenEndingInUnlatch},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = dmfont_test::MakeState();
    for (size_t i = 0; i < c.data.size(); ++i) state->codewords[i] = c.data[i];
    state->codewordCount = static_cast<int32_t>(c.data.size());
    state->currentEncodation = c.current;
    state->c40Leftover = c.leftover;
    state->requestedSize = c.requestedSize;
    EXPECT_EQ(dmfont::SelectSymbolSize(*state), c.expectedIndex);
    EXPECT_EQ(dmfont_test::CodewordsOf(*state), c.expectedData);
  }
}

TEST(SelectSymbolSize, LargestSymbol) {
  struct LargeCase {
    const char* label;
    int n;
    Encodation current;
    int32_t leftover;
    int lastCodewords;  // 1: ends ...254; 2: ends ...254, x
    int32_t expectedIndex;
  };
  const std::vector<LargeCase> cases = {
      {"1558 codewords", 1558, Encodation::Ascii, 0, 0, 23},
      {"1559 ASCII codewords", 1559, Encodation::Ascii, 0, 0, -1},
      {"1559 ending in a triple and the unlatch", 1559, Encodation::C40, 0, 1, 23},
      {"1559 ending in the unlatch and an ASCII codeword", 1559, Encodation::Text, 1, 2, 23},
      {"1559 ending after two leftover values", 1559, Encodation::C40, 2, 1, -1},
      {"1560 ending in the unlatch", 1560, Encodation::C40, 0, 1, -1},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto state = dmfont_test::MakeState();
    for (int i = 0; i < c.n; ++i) state->codewords[i] = 66;
    if (c.lastCodewords == 1) state->codewords[c.n - 1] = 254;
    if (c.lastCodewords == 2) state->codewords[c.n - 2] = 254;
    state->codewordCount = c.n;
    state->currentEncodation = c.current;
    state->c40Leftover = c.leftover;
    state->requestedSize = -1;
    EXPECT_EQ(dmfont::SelectSymbolSize(*state), c.expectedIndex);
    if (c.expectedIndex == 23 && c.n == 1559) {
      EXPECT_EQ(state->codewordCount, 1558);
      for (int i = 0; i < 1558; ++i) ASSERT_EQ(state->codewords[i], 66) << i;
    }
  }
}

}  // namespace
