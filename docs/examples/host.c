// SPDX-License-Identifier: MIT
/*
 * Encodes a message with dmfont and prints its font grid, one line per row.
 *   host MESSAGE [ENCODATION [SIZE [TILDE]]]      (TILDE -1 turns tilde escapes on)
 * Build: cc host.c -I<dmfont>/include -L<dmfont>/lib -ldmfont on Linux; on Windows link
 * the import library of dmfont.dll (MinGW: libdmfont.dll.a) and keep dmfont.dll beside
 * the program. dmfont.h declares the calling convention (__stdcall on 32-bit Windows).
 * The message is passed on as the bytes it has, 8 bits per character.
 */
#include <stdio.h>
#include <stdlib.h>

#include "dmfont.h"

int main(int argc, char **argv) {
  if (argc < 2 || argc > 5) {
    fprintf(stderr, "usage: %s MESSAGE [ENCODATION [SIZE [TILDE]]]\n", argv[0]);
    return 2;
  }
  int16_t encodation = (int16_t)(argc > 2 ? atoi(argv[2]) : 0);
  int16_t size = (int16_t)(argc > 3 ? atoi(argv[3]) : 0);
  int16_t tilde = (int16_t)(argc > 4 ? atoi(argv[4]) : 0);
  if (DMEncode(argv[1], encodation, size, tilde) == 0) {
    fprintf(stderr, "the message fits no Data Matrix symbol\n");
    return 1;
  }
  int32_t rows = DMGetRows(), cols = DMGetCols();
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t col = 0; col < cols; ++col) putchar(DMGetCharAt((int16_t)row, (int16_t)col));
    putchar('\n');
  }
  return 0;
}
