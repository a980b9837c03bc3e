/* SPDX-License-Identifier: MIT */
/* Prints the font grid of its argument through the re-entrant encoder, one line per font
 * row; with a second argument "gs1" the argument is GS1 element strings. */
#include <dmfont_encoder.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  DMEncoderState *state = (DMEncoderState *)malloc(DMEncoderStateSize());
  DMEncoderOptions options;
  char row[160];
  int32_t r;
  if (argc < 2 || state == NULL || DMEncoderInit(state, DMEncoderStateSize()) != DM_OK) return 2;
  DMEncoderDefaultOptions(&options);
  if (argc > 2 && strcmp(argv[2], "gs1") == 0) options.flags = DM_FLAG_GS1;
  if (DMEncoderEncode(state, argv[1], strlen(argv[1]), &options) != DM_OK) {
    fprintf(stderr, "%s\n", DMEncoderErrorMessage(state));
    return 1;
  }
  for (r = 0; r < DMEncoderFontRows(state); ++r) {
    if (DMEncoderGetRow(state, r, row, sizeof row) < 0) return 3;
    puts(row);
  }
  free(state);
  return 0;
}
