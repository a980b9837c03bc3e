/* SPDX-License-Identifier: MIT */
/*
 * A Windows host of dmfont-gs1.dll and dmfont.dll, linked through their import libraries as a C
 * program compiled against the headers is: GS1 element strings converted, checked and encoded;
 * GS1 Digital Link URIs checked and converted both ways.
 * Prints "all checks passed" when every check holds.
 */
#include <stdio.h>
#include <string.h>

#include "dmfont.h"
#include "dmfont_gs1.h"

static int failures;

#define CHECK(cond, what)                                        \
  do {                                                           \
    if (!(cond)) {                                               \
      ++failures;                                                \
      fprintf(stderr, "FAILED line %d: %s\n", __LINE__, (what)); \
    }                                                            \
  } while (0)

int main(void) {
  const char *input = "(01)09501101530003(17)250101(10)ABC123";
  char message[128], error[160], text[128];
  int32_t n = DMGS1ToMessage(input, 0, message, sizeof message, error, sizeof error);
  CHECK(n == 34 && strcmp(message, "~101095011015300031725010110ABC123") == 0, message);
  CHECK(error[0] == '\0', error);
  CHECK(DMGS1ToHumanReadable(message, text, sizeof text) == (int32_t)strlen(input) &&
            strcmp(text, input) == 0,
        text);

  n = DMGS1ToMessage("(01)09501101530004", 0, NULL, 0, error, sizeof error);
  CHECK(n == -1 && strcmp(error, "AI (01): check digit is 4, expected 3 (position 18)") == 0,
        error);
  n = DMGS1ToMessage("(01)0950110153000", DMGS1_ADD_CHECK_DIGIT, message, sizeof message, error,
                     sizeof error);
  CHECK(n == 18 && strcmp(message, "~10109501101530003") == 0, message);

  /* GS1 Digital Link: every export, through the DLL's undecorated names. */
  {
    const char *uri = "https://id.gs1.org/01/09501101530003/10/ABC123?17=250101";
    const char *elements = "(01)09501101530003(10)ABC123(17)250101";
    char out[128];
    CHECK(DMGS1InputKind(uri) == DMGS1_KIND_DIGITAL_LINK, "DMGS1InputKind");
    CHECK(DMGS1CheckDigitalLink(uri, 0, error, sizeof error) == 0, error);
    n = DMGS1DigitalLinkToElementStrings(uri, 0, out, sizeof out, error, sizeof error);
    CHECK(n == (int32_t)strlen(elements) && strcmp(out, elements) == 0, out);
    n = DMGS1ElementStringsToDigitalLink(elements, NULL, 0, out, sizeof out, error, sizeof error);
    CHECK(n == (int32_t)strlen(uri) && strcmp(out, uri) == 0, out);
    n = DMGS1CheckDigitalLink("https://id.gs1.org/01/09501101530004", 0, error, sizeof error);
    CHECK(n == DMGS1_ERROR_INVALID &&
              strcmp(error, "AI (01): check digit is 4, expected 3 (position 36)") == 0,
          error);
  }

  /* The converted message, encoded as the docs show: ASCII, automatic size, tilde on. */
  DMGS1ToMessage(input, 0, message, sizeof message, error, sizeof error);
  CHECK(DMEncode(message, 1, 0, -1) == 20, "DMEncode width");
  for (int32_t row = 0; row < DMGetRows(); ++row) {
    for (int32_t col = 0; col < DMGetCols(); ++col) {
      putchar(DMGetCharAt((int16_t)row, (int16_t)col));
    }
    putchar('\n');
  }
  if (failures == 0) printf("all checks passed\n");
  return failures == 0 ? 0 : 1;
}
