// SPDX-License-Identifier: MIT
// Fuzzes the exported functions with every combination of arguments and checks
// what must hold for any symbol: the result is 0 or a symbol width; the grid
// has the rows and columns of that size, only the characters 'A'..'P', the
// solid left edge and the alternating right edge; a call that builds no symbol
// leaves the previous grid as it was; messages of 2000 bytes or more are
// refused; and the output depends on the arguments alone (a fresh encoder
// state gives the same grid), with a requested size honoured whenever a
// larger or equal square would be.
#include <dmfont.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "interface/api.h"
#include "interface/encoder_state.h"

namespace {

using dmfont::fuzz::FindShape;
using dmfont::fuzz::FuzzInput;
using dmfont::fuzz::kSymbolShapes;
using dmfont::fuzz::SymbolShape;

#define FUZZ_CHECK(condition, ...)                                                          \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n  ", #condition, __FILE__, __LINE__); \
      std::fprintf(stderr, __VA_ARGS__);                                                    \
      std::fprintf(stderr, "\n");                                                           \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

struct Grid {
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<int16_t> chars;
  bool operator==(const Grid& other) const {
    return rows == other.rows && cols == other.cols && chars == other.chars;
  }
};

Grid ReadExportedGrid() {
  Grid grid;
  grid.rows = DMGetRows();
  grid.cols = DMGetCols();
  for (int32_t r = 0; r < grid.rows; ++r) {
    for (int32_t c = 0; c < grid.cols; ++c) {
      grid.chars.push_back(DMGetCharAt(int16_t(r), int16_t(c)));
    }
  }
  return grid;
}

Grid ReadStateGrid(const dmfont::EncoderState& state) {
  Grid grid;
  grid.rows = dmfont::GetRows(state);
  grid.cols = dmfont::GetCols(state);
  for (int32_t r = 0; r < grid.rows; ++r) {
    for (int32_t c = 0; c < grid.cols; ++c) {
      grid.chars.push_back(dmfont::GetCharAt(state, int16_t(r), int16_t(c)));
    }
  }
  return grid;
}

void CheckGrid(const Grid& grid, int32_t width) {
  FUZZ_CHECK(grid.cols == width, "width %d, grid columns %d", width, grid.cols);
  const SymbolShape* shape = FindShape(grid.cols, grid.rows);
  FUZZ_CHECK(shape != nullptr, "no symbol size is %d wide with %d font rows", grid.cols, grid.rows);
  const bool twoRowLastLine = shape->rows % 4 == 2;
  for (int32_t r = 0; r < grid.rows; ++r) {
    const bool last = r == grid.rows - 1;
    for (int32_t c = 0; c < grid.cols; ++c) {
      const int16_t ch = grid.chars[size_t(r * grid.cols + c)];
      FUZZ_CHECK(ch >= 'A' && ch <= 'P', "character %d at row %d column %d", ch, r, c);
    }
    // The finder's solid left edge; the timing pattern's right edge starts
    // light at the top and alternates.
    const int16_t left = grid.chars[size_t(r * grid.cols)];
    const int16_t right = grid.chars[size_t(r * grid.cols + grid.cols - 1)];
    const int16_t wantLeft = last && twoRowLastLine ? 'M' : 'P';
    const int16_t wantRight = last && twoRowLastLine ? 'E' : 'F';
    FUZZ_CHECK(left == wantLeft, "row %d of %dx%d: left edge %c", r, shape->rows, shape->cols,
               left);
    FUZZ_CHECK(right == wantRight, "row %d of %dx%d: right edge %c", r, shape->rows, shape->cols,
               right);
  }
  // Outside the grid the getter answers 0 (arguments taken as unsigned 16-bit).
  FUZZ_CHECK(DMGetCharAt(int16_t(grid.rows), 0) == 0, "character below the grid");
  FUZZ_CHECK(DMGetCharAt(0, int16_t(grid.cols)) == 0, "character right of the grid");
  FUZZ_CHECK(DMGetCharAt(-1, -1) == 0, "character at (-1, -1)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput in = dmfont::fuzz::ParseFuzzInput(data, size);
  const char* message = in.message.data();

  // A grid to keep when this call builds none.
  if (DMGetRows() == 0) FUZZ_CHECK(DMEncode("123456", 0, 0, 0) == 10, "first symbol");
  const Grid before = ReadExportedGrid();

  const int32_t width = DMEncode(message, in.encodation, in.size, in.tilde);
  const Grid after = ReadExportedGrid();
  if (in.length >= 2000) {
    FUZZ_CHECK(width == 0, "a message of %zu bytes gave width %d", in.length, width);
  }
  if (width == 0) {
    FUZZ_CHECK(after == before, "a call without a symbol changed the grid");
    return 0;
  }
  bool isWidth = false;
  for (const SymbolShape& shape : kSymbolShapes) isWidth = isWidth || shape.cols == width;
  FUZZ_CHECK(isWidth, "result %d is no symbol width", width);
  CheckGrid(after, width);

  // Same arguments, fresh (zero) state: same symbol. The state is large, so
  // it lives on the heap.
  static std::unique_ptr<dmfont::EncoderState> fresh(new dmfont::EncoderState());
  std::memset(fresh.get(), 0, sizeof(dmfont::EncoderState));
  FUZZ_CHECK(dmfont::EncodeMessage(*fresh, message, in.encodation, in.size, in.tilde) == width,
             "a fresh state gave another width");
  FUZZ_CHECK(ReadStateGrid(*fresh) == after, "a fresh state gave another grid");

  // Automatic sizing picks squares. A requested size is used, or gives way to
  // what automatic sizing picks; a square at least as large as that one always
  // holds the data, so it is never given up.
  const SymbolShape* shape = FindShape(after.cols, after.rows);
  const bool requested = in.size >= 1 && in.size <= 30;
  if (!requested) {
    FUZZ_CHECK(shape->rows == shape->cols, "automatic size %dx%d", shape->rows, shape->cols);
    return 0;
  }
  const SymbolShape& wanted = kSymbolShapes[in.size - 1];
  if (shape->rows == wanted.rows && shape->cols == wanted.cols) return 0;
  std::memset(fresh.get(), 0, sizeof(dmfont::EncoderState));
  const int32_t autoWidth = dmfont::EncodeMessage(*fresh, message, in.encodation, 0, in.tilde);
  FUZZ_CHECK(autoWidth == width && dmfont::GetRows(*fresh) == after.rows,
             "size %d gave %dx%d, automatic sizing %d wide", in.size, shape->rows, shape->cols,
             autoWidth);
  FUZZ_CHECK(wanted.rows != wanted.cols || wanted.cols < width,
             "requested %dx%d given up for %dx%d", wanted.rows, wanted.cols, shape->rows,
             shape->cols);
  return 0;
}
