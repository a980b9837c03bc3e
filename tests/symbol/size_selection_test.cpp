// SPDX-License-Identifier: MIT
// Size selection by shape: the candidate sizes of each shape by area (ties to fewer rows),
// the requested size first, and the C40/Text unlatch omission on the sizes of the shape.
#include "symbol/size_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol/size_table.h"
#include "test_state.h"

namespace {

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
