// SPDX-License-Identifier: MIT
/* Prints the font grid of its argument, one line per font row. */
#include <dmfont.h>
#include <stdio.h>

int main(int argc, char **argv) {
  if (argc != 2 || DMEncode(argv[1], 0, 0, 0) == 0) return 1;
  for (int32_t row = 0; row < DMGetRows(); ++row) {
    for (int32_t col = 0; col < DMGetCols(); ++col)
      putchar(DMGetCharAt((int16_t)row, (int16_t)col));
    putchar('\n');
  }
  return 0;
}
