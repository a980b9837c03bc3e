// SPDX-License-Identifier: MIT
// Encodes cases read from standard input through libdmfont and prints each grid, so that the
// package tests can hold the WebAssembly module to the native library.
//
// Input, one case a line: encodation size tilde hex-bytes (the hex may be empty).
// Output, one line a case: the width DMEncode returned, then, for a symbol, the font rows
// separated by commas.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dmfont.h"

static int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int main(void) {
  static char line[8192];
  static char message[4096];
  while (fgets(line, sizeof line, stdin) != NULL) {
    int encodation = 0, size = 0, tilde = 0, used = 0;
    if (sscanf(line, "%d %d %d %n", &encodation, &size, &tilde, &used) < 3) {
      fprintf(stderr, "bad case line: %s", line);
      return 2;
    }
    size_t length = 0;
    for (const char* p = line + used; HexValue(p[0]) >= 0 && HexValue(p[1]) >= 0; p += 2) {
      if (length + 1 >= sizeof message) break;
      message[length++] = (char)(HexValue(p[0]) * 16 + HexValue(p[1]));
    }
    message[length] = '\0';
    const int32_t width = DMEncode(message, (int16_t)encodation, (int16_t)size, (int16_t)tilde);
    printf("%d", (int)width);
    if (width > 0) {
      const int32_t rows = DMGetRows();
      const int32_t cols = DMGetCols();
      for (int32_t row = 0; row < rows; ++row) {
        putchar(row == 0 ? ' ' : ',');
        for (int32_t col = 0; col < cols; ++col) putchar(DMGetCharAt((int16_t)row, (int16_t)col));
      }
    }
    putchar('\n');
  }
  return 0;
}
