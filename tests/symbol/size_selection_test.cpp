// SPDX-License-Identifier: MIT
// Size selection: the walk over the size table and the C40/Text unlatch omission; the
// candidate sizes of each shape by area (ties to fewer rows), the requested size first, and
// the unlatch omission on the sizes of the shape.
#include "symbol/size_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

using dmfont::kShapeAny;
using dmfont::kShapeRectangle;
using dmfont::kShapeSquare;

std::vector<std::string> Names(int32_t shape, int32_t requestedSize) {
  int32_t rows[dmfont::kMaxSizeCandidates];
  const int32_t count = dmfont::SizeCandidates(shape, requestedSize, rows);
  std::vector<std::string> names;
  for (int32_t k = 0; k < count; ++k) {
    const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[rows[k]];
    names.push_back(std::to_string(s.rows) + "x" + std::to_string(s.cols));
  }
  return names;
}

const std::vector<std::string> kSquares = {
    "10x10", "12x12", "14x14", "16x16", "18x18",   "20x20",   "22x22",   "24x24",
    "26x26", "32x32", "36x36", "40x40", "44x44",   "48x48",   "52x52",   "64x64",
    "72x72", "80x80", "88x88", "96x96", "104x104", "120x120", "132x132", "144x144"};

TEST(SizeCandidates, EachShapeByArea) {
  EXPECT_EQ(Names(kShapeSquare, -1), kSquares);
  EXPECT_EQ(Names(7, -1), kSquares);  // an unknown shape is square
  EXPECT_EQ(Names(kShapeRectangle, -1),
            (std::vector<std::string>{"8x18",  "8x32",  "12x26", "8x48",  "12x36", "8x64",
                                      "16x36", "8x80",  "20x36", "8x96",  "12x64", "16x48",
                                      "20x44", "8x120", "16x64", "26x40", "12x88", "22x48",
                                      "8x144", "24x48", "26x48", "20x64", "24x64", "26x64"}));
  EXPECT_EQ(Names(kShapeAny, -1),
            (std::vector<std::string>{
                "10x10", "8x18",  "12x12", "14x14", "8x32",    "16x16",   "12x26",   "18x18",
                "8x48",  "20x20", "12x36", "22x22", "8x64",    "16x36",   "24x24",   "8x80",
                "26x26", "20x36", "8x96",  "12x64", "16x48",   "20x44",   "8x120",   "16x64",
                "32x32", "26x40", "12x88", "22x48", "8x144",   "24x48",   "26x48",   "20x64",
                "36x36", "24x64", "40x40", "26x64", "44x44",   "48x48",   "52x52",   "64x64",
                "72x72", "80x80", "88x88", "96x96", "104x104", "120x120", "132x132", "144x144"}));
}

TEST(SizeCandidates, RequestedSizeFirst) {
  std::vector<std::string> expected = {"26x40"};
  expected.insert(expected.end(), kSquares.begin(), kSquares.end());
  EXPECT_EQ(Names(kShapeSquare, 45), expected);
  EXPECT_EQ(Names(kShapeRectangle, 0).front(), "10x10");
  EXPECT_EQ(Names(kShapeRectangle, 0).size(), 25u);
  EXPECT_EQ(Names(kShapeAny, 47).size(), 49u);
  EXPECT_EQ(Names(kShapeAny, 48).size(), 48u);  // not a row: no requested size
}

struct Selection {
  int32_t shape;
  int32_t requestedSize;
  int32_t codewords;
  std::string expected;  // "none" when no size holds them
};

TEST(SelectSymbolSize, ByShapeAndRequest) {
  const std::vector<Selection> cases = {
      {kShapeSquare, -1, 18, "18x18"},
      {kShapeRectangle, -1, 18, "8x48"},
      {kShapeAny, -1, 18, "18x18"},        // 324 modules against 8 x 48's 384
      {kShapeAny, -1, 5, "8x18"},          // a tie of 144 modules: fewer rows
      {kShapeRectangle, -1, 33, "20x36"},  // 16 x 36 and 8 x 80 hold 32
      {kShapeRectangle, -1, 45, "16x48"},  // 768 modules: 8 x 96 and 12 x 64 hold fewer
      {kShapeRectangle, -1, 118, "26x64"},
      {kShapeRectangle, -1, 119, "none"},  // no rectangle holds more than 118
      {kShapeAny, -1, 119, "44x44"},
      {kShapeSquare, 30, 18, "8x48"},   // a requested DMRE size that holds them
      {kShapeSquare, 30, 19, "20x20"},  // ... gives way to the shape's smallest
      {kShapeRectangle, 30, 19, "12x36"},
      {kShapeRectangle, 0, 4, "8x18"},  // a requested square gives way to a rectangle
      {kShapeSquare, 23, 1559, "none"},
  };
  for (const Selection& c : cases) {
    SCOPED_TRACE(std::to_string(c.shape) + ", " + std::to_string(c.requestedSize) + ", " +
                 std::to_string(c.codewords));
    auto state = dmfont_test::MakeState();
    state->requestedShape = c.shape;
    state->requestedSize = c.requestedSize;
    state->currentEncodation = dmfont::Encodation::Ascii;
    state->codewordCount = c.codewords;
    const int32_t row = dmfont::SelectSymbolSize(*state);
    if (c.expected == "none") {
      EXPECT_EQ(row, -1);
      continue;
    }
    ASSERT_GE(row, 0);
    const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[row];
    EXPECT_EQ(std::to_string(s.rows) + "x" + std::to_string(s.cols), c.expected);
    EXPECT_EQ(state->codewordCount, c.codewords);
  }
}

// Data ending in C40 with a complete triple and the unlatch, one codeword more than 8 x 48
// holds: among the rectangles that size comes first that the data fill exactly without the
// unlatch, so it is dropped there; never on the requested size itself.
TEST(SelectSymbolSize, UnlatchOmissionOnTheSizesOfTheShape) {
  for (const int32_t requested : {-1, 30}) {
    SCOPED_TRACE(requested);
    auto state = dmfont_test::MakeState();
    state->requestedShape = kShapeRectangle;
    state->requestedSize = requested;
    state->currentEncodation = dmfont::Encodation::C40;
    state->c40Leftover = 0;
    state->codewordCount = 19;
    state->codewords[18] = 254;
    const int32_t row = dmfont::SelectSymbolSize(*state);
    ASSERT_GE(row, 0);
    EXPECT_EQ(dmfont::SymbolSizeTable[row].cols, 48);
    EXPECT_EQ(dmfont::SymbolSizeTable[row].rows, 8);
    EXPECT_EQ(state->codewordCount, 18);
  }
}

}  // namespace
