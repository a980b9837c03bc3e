// SPDX-License-Identifier: MIT
// ECC200 codeword placement into the mapping matrix (ISO/IEC 16022 placement annex, with
// the wrap ISO/IEC 21471 adds for DMRE).
#pragma once

#include <cstdint>

namespace dmfont {
namespace placement {

// Where one codeword went: a corner shape (1 to 4), or the "utah" shape (0)
// around the reference position (row, col), bit 8 on it.
struct PlacedShape {
  int16_t row;
  int16_t col;
  int16_t corner;
};

struct MatrixPosition {
  int32_t row;
  int32_t col;
};

// Where bit `bit` (0 for bit 1, the most significant, to 7) of a shape lies in the
// height x width matrix: the utah shape around the reference (row, col), bits 1 to 8
// in three rows of two, three and three, bit 8 on the reference; or corner shape
// `corner` (1 to 4) at its fixed places. Modules outside the matrix wrap around to the
// opposite edge.
constexpr MatrixPosition ShapeModule(int32_t h, int32_t w, int32_t row, int32_t col, int32_t corner,
                                     int32_t bit) {
  constexpr int32_t kUtahRows[8] = {-2, -2, -1, -1, -1, 0, 0, 0};
  constexpr int32_t kUtahCols[8] = {-2, -1, -2, -1, 0, -2, -1, 0};
  int32_t r = 0;
  int32_t c = 0;
  switch (corner) {
    case 1: {
      const int32_t rows[8] = {h - 1, h - 1, h - 1, 0, 0, 1, 2, 3};
      const int32_t cols[8] = {0, 1, 2, w - 2, w - 1, w - 1, w - 1, w - 1};
      r = rows[bit];
      c = cols[bit];
      break;
    }
    case 2: {
      const int32_t rows[8] = {h - 3, h - 2, h - 1, 0, 0, 0, 0, 1};
      const int32_t cols[8] = {0, 0, 0, w - 4, w - 3, w - 2, w - 1, w - 1};
      r = rows[bit];
      c = cols[bit];
      break;
    }
    case 3: {
      const int32_t rows[8] = {h - 3, h - 2, h - 1, 0, 0, 1, 2, 3};
      const int32_t cols[8] = {0, 0, 0, w - 2, w - 1, w - 1, w - 1, w - 1};
      r = rows[bit];
      c = cols[bit];
      break;
    }
    case 4: {
      const int32_t rows[8] = {h - 1, h - 1, 0, 0, 0, 1, 1, 1};
      const int32_t cols[8] = {0, w - 1, w - 3, w - 2, w - 1, w - 3, w - 2, w - 1};
      r = rows[bit];
      c = cols[bit];
      break;
    }
    default:
      r = row + kUtahRows[bit];
      c = col + kUtahCols[bit];
      break;
  }
  if (r < 0) {
    r += h;
    c += 4 - ((h + 4) % 8);
  }
  if (c < 0) {
    c += w;
    r += 4 - ((w + 4) % 8);
  }
  // ISO/IEC 21471 adds this wrap: in the DMRE mapping matrices 24 x 36 and 24 x 44 the
  // column wrap carries a module below the last row, and it goes on at the top.
  if (r >= h) r -= h;
  return {r, c};
}

// The placement walk. It depends only on the matrix size, so the encoder runs it
// at compile time to tabulate every symbol size (symbol/assembly.cpp); the tests
// run it to check the walk itself.
//
// Fills `matrix` (height x width, row-major) with codewordNumber * 10 + bitNumber
// entries (bit 1 = most significant), 1 for a fixed dark module and 0 for a fixed
// light one. When `shapes` is given, entry n - 1 tells where codeword n went.
//
// Invariants: no heap, no recursion; writes exactly height x width entries.
class Placer {
 public:
  constexpr Placer(int16_t* matrix, int32_t height, int32_t width, PlacedShape* shapes = nullptr)
      : matrix_(matrix), shapes_(shapes), h_(height), w_(width) {}

  constexpr void Run() {
    for (int32_t i = 0; i < h_ * w_; ++i) matrix_[i] = 0;
    int32_t n = 1;
    int32_t row = 4, col = 0;
    do {
      if (row == h_ && col == 0) Place(0, 0, 1, n++);
      if (row == h_ - 2 && col == 0 && w_ % 4 != 0) Place(0, 0, 2, n++);
      if (row == h_ - 2 && col == 0 && w_ % 8 == 4) Place(0, 0, 3, n++);
      if (row == h_ + 4 && col == 2 && w_ % 8 == 0) Place(0, 0, 4, n++);
      // Upward sweep to the top right.
      do {
        if (row < h_ && col >= 0 && Empty(row, col)) Place(row, col, 0, n++);
        row -= 2;
        col += 2;
      } while (row >= 0 && col < w_);
      row += 1;
      col += 3;
      // Downward sweep to the bottom left.
      do {
        if (row >= 0 && col < w_ && Empty(row, col)) Place(row, col, 0, n++);
        row += 2;
        col -= 2;
      } while (row < h_ && col >= 0);
      row += 3;
      col += 1;
    } while (row < h_ || col < w_);
    // Fixed pattern for a bottom-right corner that no codeword reached.
    if (Empty(h_ - 1, w_ - 1)) {
      matrix_[(h_ - 1) * w_ + (w_ - 1)] = 1;
      matrix_[(h_ - 2) * w_ + (w_ - 2)] = 1;
    }
  }

 private:
  constexpr bool Empty(int32_t row, int32_t col) const { return matrix_[row * w_ + col] == 0; }

  // Codeword n's eight bits in the shape, recorded in `shapes`.
  constexpr void Place(int32_t row, int32_t col, int32_t corner, int32_t n) {
    if (shapes_ != nullptr) {
      shapes_[n - 1] = {static_cast<int16_t>(row), static_cast<int16_t>(col),
                        static_cast<int16_t>(corner)};
    }
    for (int32_t bit = 0; bit < 8; ++bit) {
      const MatrixPosition p = ShapeModule(h_, w_, row, col, corner, bit);
      matrix_[p.row * w_ + p.col] = static_cast<int16_t>(n * 10 + bit + 1);
    }
  }

  int16_t* matrix_;
  PlacedShape* shapes_;
  int32_t h_;
  int32_t w_;
};

}  // namespace placement
}  // namespace dmfont
