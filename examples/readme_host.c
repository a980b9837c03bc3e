// SPDX-License-Identifier: MIT
#include <stdio.h>

#include "dmfont.h"

int main(void) {
  if (DMEncode("Hello from dmfont", 0, 0, 0) == 0) return 1; /* 0: fits no symbol */
  for (int32_t row = 0; row < DMGetRows(); ++row) {
    for (int32_t col = 0; col < DMGetCols(); ++col)
      putchar(DMGetCharAt((int16_t)row, (int16_t)col));
    putchar('\n'); /* print these lines in the dmfont font */
  }
  return 0;
}
