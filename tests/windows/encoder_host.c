/* SPDX-License-Identifier: MIT */
/*
 * A Windows host of dmfont-encoder.dll, linked through its import library as a C program
 * compiled against dmfont_encoder.h is: two states at once, explicit lengths, UTF-8 and GS1
 * input, the refusals and the size names. Prints "all checks passed" when every check holds.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dmfont_encoder.h"

static int failures;

#define CHECK(cond, what)                                        \
  do {                                                           \
    if (!(cond)) {                                               \
      ++failures;                                                \
      fprintf(stderr, "FAILED line %d: %s\n", __LINE__, (what)); \
    }                                                            \
  } while (0)

int main(void) {
  DMEncoderState *a = (DMEncoderState *)malloc(DMEncoderStateSize());
  DMEncoderState *b = (DMEncoderState *)malloc(DMEncoderStateSize());
  DMEncoderOptions options;
  DMEncoderSizeInfo info;
  char row[160];
  int32_t r;
  CHECK(a != NULL && b != NULL, "malloc");
  if (a == NULL || b == NULL) return 1;
  CHECK(strcmp(DMEncoderVersion(), DMFONT_ENCODER_VERSION_STRING) == 0, DMEncoderVersion());
  CHECK(DMEncoderEncode(a, "x", 1, NULL) == DM_ERROR_BAD_ARGUMENT, "state not initialised");
  CHECK(DMEncoderInit(a, DMEncoderStateSize()) == DM_OK, "init a");
  CHECK(DMEncoderInit(b, DMEncoderStateSize()) == DM_OK, "init b");

  DMEncoderDefaultOptions(&options);
  CHECK(DMEncoderEncode(a, "123456", 6, &options) == DM_OK, "encode a");
  options.encodation = DM_ENCODATION_ASCII;
  options.size = DMEncoderFindSize("8x18");
  CHECK(options.size == 25, "size 8x18");
  CHECK(DMEncoderEncode(b, "A\0B", 3, &options) == DM_OK, "encode b");
  CHECK(DMEncoderWidth(a) == 10 && DMEncoderHeight(a) == 10, "a is 10x10");
  CHECK(DMEncoderWidth(b) == 18 && DMEncoderHeight(b) == 8, "b is 8x18");
  for (r = 0; r < DMEncoderFontRows(a); ++r) {
    CHECK(DMEncoderGetRow(a, r, row, sizeof row) == 10, "row of a");
    puts(row);
  }
  CHECK(DMEncoderGetRow(a, 0, row, sizeof row) == 10 && strcmp(row, "PHIAMBNHIF") == 0, row);
  CHECK(DMEncoderCharAt(b, 0, 0) == 'P', "b's corner");

  DMEncoderDefaultOptions(&options);
  options.flags = DM_FLAG_UTF8;
  CHECK(DMEncoderEncode(a,
                        "gr\xc3\xbc\xc3\x9f"
                        "e",
                        7, &options) == DM_OK,
        "UTF-8");
  CHECK(DMEncoderEncode(a, "\xc3", 1, &options) == DM_ERROR_BAD_UTF8, "bad UTF-8");
  options.flags = DM_FLAG_GS1;
  CHECK(DMEncoderEncode(a, "(01)09501101530003(17)250101(10)ABC123", 38, &options) == DM_OK,
        DMEncoderErrorMessage(a));
  CHECK(DMEncoderWidth(a) == 20, "GS1 symbol width");
  CHECK(DMEncoderGetRow(a, 0, row, sizeof row) == 20 && strcmp(row, "PEJBOEPFIEJFICICJGMF") == 0,
        row);
  CHECK(DMEncoderEncode(a, "(01)09501101530004", 18, &options) == DM_ERROR_GS1, "GS1 refused");
  CHECK(
      strcmp(DMEncoderErrorMessage(a), "AI (01): check digit is 4, expected 3 (position 18)") == 0,
      DMEncoderErrorMessage(a));
  CHECK(strcmp(DMEncoderErrorName(DM_ERROR_GS1), "GS1 input refused") == 0, "error name");
  CHECK(DMEncoderGetSizeInfo(30, &info) == DM_OK && strcmp(info.name, "16x48") == 0, info.name);
  CHECK(DMEncoderFindEncodation("smallest") == DM_ENCODATION_MINIMAL, "smallest");
  CHECK(strcmp(DMEncoderEncodationName(4), "base256") == 0, "base256");
  free(a);
  free(b);
  if (failures == 0) printf("all checks passed\n");
  return failures == 0 ? 0 : 1;
}
