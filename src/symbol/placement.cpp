// ECC200 codeword placement (ISO/IEC 16022, placement algorithm annex): a zig-zag
// walk along diagonals that puts each codeword's eight bits in the "utah" shape,
// four special shapes where codewords meet the matrix corners, a wrap-around rule
// for modules outside the matrix, and a fixed pattern for an unfilled corner.
//
// Invariants: no heap, no recursion; the walk depends only on the matrix size.
// Entries are codewordNumber * 10 + bitNumber (bit 1 = most significant).
#include "symbol/placement.h"

namespace dmfont {
namespace {

struct Placer {
  int16_t* matrix;
  int32_t height;
  int32_t width;

  void PlaceModule(int32_t row, int32_t col, int32_t codewordNumber, int32_t bitNumber) {
    if (row < 0) {
      row += height;
      col += 4 - ((height + 4) % 8);
    }
    if (col < 0) {
      col += width;
      row += 4 - ((width + 4) % 8);
    }
    matrix[row * width + col] = static_cast<int16_t>(codewordNumber * 10 + bitNumber);
  }

  void PlaceUtah(int32_t row, int32_t col, int32_t codewordNumber) {
    PlaceModule(row - 2, col - 2, codewordNumber, 1);
    PlaceModule(row - 2, col - 1, codewordNumber, 2);
    PlaceModule(row - 1, col - 2, codewordNumber, 3);
    PlaceModule(row - 1, col - 1, codewordNumber, 4);
    PlaceModule(row - 1, col, codewordNumber, 5);
    PlaceModule(row, col - 2, codewordNumber, 6);
    PlaceModule(row, col - 1, codewordNumber, 7);
    PlaceModule(row, col, codewordNumber, 8);
  }

  // Positions (row, col) of bits 1 to 8 of the four corner shapes.
  void PlaceShape(const int32_t (&positions)[8][2], int32_t codewordNumber) {
    for (int32_t bit = 0; bit < 8; ++bit) {
      PlaceModule(positions[bit][0], positions[bit][1], codewordNumber, bit + 1);
    }
  }

  void PlaceCorner1(int32_t n) {
    const int32_t h = height, w = width;
    const int32_t shape[8][2] = {{h - 1, 0}, {h - 1, 1}, {h - 1, 2}, {0, w - 2},
                                 {0, w - 1}, {1, w - 1}, {2, w - 1}, {3, w - 1}};
    PlaceShape(shape, n);
  }

  void PlaceCorner2(int32_t n) {
    const int32_t h = height, w = width;
    const int32_t shape[8][2] = {{h - 3, 0}, {h - 2, 0}, {h - 1, 0}, {0, w - 4},
                                 {0, w - 3}, {0, w - 2}, {0, w - 1}, {1, w - 1}};
    PlaceShape(shape, n);
  }

  void PlaceCorner3(int32_t n) {
    const int32_t h = height, w = width;
    const int32_t shape[8][2] = {{h - 3, 0}, {h - 2, 0}, {h - 1, 0}, {0, w - 2},
                                 {0, w - 1}, {1, w - 1}, {2, w - 1}, {3, w - 1}};
    PlaceShape(shape, n);
  }

  void PlaceCorner4(int32_t n) {
    const int32_t h = height, w = width;
    const int32_t shape[8][2] = {{h - 1, 0}, {h - 1, w - 1}, {0, w - 3}, {0, w - 2},
                                 {0, w - 1}, {1, w - 3},     {1, w - 2}, {1, w - 1}};
    PlaceShape(shape, n);
  }

  bool Empty(int32_t row, int32_t col) const { return matrix[row * width + col] == 0; }
};

}  // namespace

void PlaceCodewords(EncoderState& state) {
  Placer p{state.mappingMatrix, state.symbol.mapRows, state.symbol.mapCols};
  const int32_t h = p.height, w = p.width;
  for (int32_t i = 0; i < h * w; ++i) p.matrix[i] = 0;

  int32_t n = 1;
  int32_t row = 4, col = 0;
  do {
    if (row == h && col == 0) p.PlaceCorner1(n++);
    if (row == h - 2 && col == 0 && w % 4 != 0) p.PlaceCorner2(n++);
    if (row == h - 2 && col == 0 && w % 8 == 4) p.PlaceCorner3(n++);
    if (row == h + 4 && col == 2 && w % 8 == 0) p.PlaceCorner4(n++);
    // Upward sweep to the top right.
    do {
      if (row < h && col >= 0 && p.Empty(row, col)) p.PlaceUtah(row, col, n++);
      row -= 2;
      col += 2;
    } while (row >= 0 && col < w);
    row += 1;
    col += 3;
    // Downward sweep to the bottom left.
    do {
      if (row >= 0 && col < w && p.Empty(row, col)) p.PlaceUtah(row, col, n++);
      row += 2;
      col -= 2;
    } while (row < h && col >= 0);
    row += 3;
    col += 1;
  } while (row < h || col < w);

  // Fixed pattern for a bottom-right corner that no codeword reached.
  if (p.Empty(h - 1, w - 1)) {
    p.matrix[(h - 1) * w + (w - 1)] = 1;
    p.matrix[(h - 2) * w + (w - 2)] = 1;
  }
}

}  // namespace dmfont
