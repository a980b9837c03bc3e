// SPDX-License-Identifier: MIT
/* The grid corpus through the Linux library, linked as a host links it. */
#include "dmfont.h"
#include "grid_corpus.h"

int main(void) {
  DmfontApi api = {DMEncode, DMGetRows, DMGetCols, DMGetCharAt};
  DumpGridCorpus(&api, stdout);
  return 0;
}
