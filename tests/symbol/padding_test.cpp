// SPDX-License-Identifier: MIT
// Padding: the first pad 129, then the pads of the 253-state randomiser, to the capacity.
#include "symbol/padding.h"

#include <gtest/gtest.h>

#include "symbol/size_table.h"
#include "test_state.h"

namespace {

using dmfont_test::Codewords;
using dmfont_test::Padded;
using dmfont_test::ReferenceRandomise253;

TEST(Randomise253, KnownValues) {
  EXPECT_EQ(dmfont::Randomise253(129, 2), 175);
  EXPECT_EQ(dmfont::Randomise253(129, 3), 70);
  EXPECT_EQ(dmfont::Randomise253(129, 4), 220);
  EXPECT_EQ(dmfont::Randomise253(129, 5), 115);
  EXPECT_EQ(dmfont::Randomise253(129, 8), 56);
  // The wrap at 254: 104 + 150 stays 254, 105 + 150 becomes 1.
  EXPECT_EQ(dmfont::Randomise253(104, 1), 254);
  EXPECT_EQ(dmfont::Randomise253(105, 1), 1);
  for (int position = 1; position <= 1558; ++position) {
    const int got = dmfont::Randomise253(129, position);
    ASSERT_EQ(got, ReferenceRandomise253(129, position)) << position;
    ASSERT_GE(got, 1);
    ASSERT_LE(got, 254);
  }
}

TEST(PadCodewords, FillsTheCapacity) {
  struct PadCase {
    int sizeIndex;
    Codewords data;
    Codewords expected;
  };
  const std::vector<PadCase> cases = {
      {0, {}, {129, 175, 70}},
      {0, {66}, {66, 129, 70}},
      {0, {142, 164, 186}, {142, 164, 186}},
      {24, {66}, {66, 129, 70, 220, 115}},
      {2, {66, 67, 68, 69, 70, 71}, {66, 67, 68, 69, 70, 71, 129, 56}},
      {23, Codewords(1000, 66), Padded(Codewords(1000, 66), 1558)},
  };
  for (const PadCase& c : cases) {
    SCOPED_TRACE(c.sizeIndex);
    auto state = dmfont_test::MakeState();
    dmfont_test::UseSize(*state, c.sizeIndex);
    for (size_t i = 0; i < c.data.size(); ++i) state->codewords[i] = c.data[i];
    state->codewordCount = static_cast<int32_t>(c.data.size());
    dmfont::PadCodewords(*state);
    EXPECT_EQ(state->codewordCount, dmfont::SymbolSizeTable[c.sizeIndex].dataCodewords);
    EXPECT_EQ(dmfont_test::CodewordsOf(*state), c.expected);
  }
}

}  // namespace
