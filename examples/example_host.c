// SPDX-License-Identifier: MIT
/* A minimal host: encodes a message and prints its font grid, one line per font row. */
#include <stdio.h>

#include "dmfont.h"

int main(int argc, char **argv) {
  const char *message = argc > 1 ? argv[1] : "Hello from dmfont";
  if (DMEncode(message, 0, 0, 0) == 0) {
    fprintf(stderr, "message too long for any Data Matrix symbol\n");
    return 1;
  }
  for (int32_t row = 0; row < DMGetRows(); ++row) {
    for (int32_t col = 0; col < DMGetCols(); ++col)
      putchar(DMGetCharAt((int16_t)row, (int16_t)col));
    putchar('\n');
  }
  return 0;
}
