// SPDX-License-Identifier: MIT
// Encodes cases read from standard input through the native libraries and prints each grid, so
// that the package tests can hold the WebAssembly module to them.
//
// Input, one case a line, the hex possibly empty:
//   encodation size tilde hex               libdmfont's DMEncode
//   E encodation size shape flags hex       libdmfont-encoder's DMEncoderEncode
// Output, one line a case: the width DMEncode returned (the result code of DMEncoderEncode
// when it is not DM_OK), then, for a symbol, the font rows separated by commas.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dmfont.h"
#include "dmfont_encoder.h"

static int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static size_t ReadHex(const char* p, char* out, size_t capacity) {
  size_t length = 0;
  for (; HexValue(p[0]) >= 0 && HexValue(p[1]) >= 0; p += 2) {
    if (length + 1 >= capacity) break;
    out[length++] = (char)(HexValue(p[0]) * 16 + HexValue(p[1]));
  }
  return length;
}

static DMEncoderState state;

static void PrintEncoderCase(const char* line) {
  DMEncoderOptions options;
  static char message[4096];
  static char row[160];
  int used = 0;
  DMEncoderDefaultOptions(&options);
  if (sscanf(line, "E %d %d %d %d %n", &options.encodation, &options.size, &options.shape,
             &options.flags, &used) < 4) {
    fprintf(stderr, "bad case line: %s", line);
    exit(2);
  }
  const size_t length = ReadHex(line + used, message, sizeof message);
  const int32_t status = DMEncoderEncode(&state, message, length, &options);
  if (status != DM_OK) {
    printf("%d\n", (int)status);
    return;
  }
  printf("%d", (int)DMEncoderWidth(&state));
  for (int32_t r = 0; r < DMEncoderFontRows(&state); ++r) {
    DMEncoderGetRow(&state, r, row, sizeof row);
    printf("%c%s", r == 0 ? ' ' : ',', row);
  }
  putchar('\n');
}

int main(void) {
  static char line[8192];
  static char message[4096];
  if (DMEncoderInit(&state, sizeof state) != DM_OK) return 3;
  while (fgets(line, sizeof line, stdin) != NULL) {
    if (line[0] == 'E') {
      PrintEncoderCase(line);
      continue;
    }
    int encodation = 0, size = 0, tilde = 0, used = 0;
    if (sscanf(line, "%d %d %d %n", &encodation, &size, &tilde, &used) < 3) {
      fprintf(stderr, "bad case line: %s", line);
      return 2;
    }
    const size_t length = ReadHex(line + used, message, sizeof message);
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
