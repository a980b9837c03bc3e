// SPDX-License-Identifier: MIT
/*
 * A deterministic corpus of DMEncode calls whose outcomes are printed one line each, so
 * that the Linux library and the cross-built DLL can be shown to agree call for call
 * (the look-ahead's double arithmetic must come out the same on 32-bit x86).
 */
#ifndef DMFONT_TESTS_WINDOWS_GRID_CORPUS_H
#define DMFONT_TESTS_WINDOWS_GRID_CORPUS_H

#include <stdio.h>

#include "dmfont.h"

typedef int32_t(DMFONT_CALL *DMEncodeFn)(const char *, int16_t, int16_t, int16_t);
typedef int32_t(DMFONT_CALL *DMGetRowsFn)(void);
typedef int32_t(DMFONT_CALL *DMGetColsFn)(void);
typedef int16_t(DMFONT_CALL *DMGetCharAtFn)(int16_t, int16_t);

/* The four functions, however the host got hold of them. */
typedef struct {
  DMEncodeFn encode;
  DMGetRowsFn getRows;
  DMGetColsFn getCols;
  DMGetCharAtFn getCharAt;
} DmfontApi;

/* Runs the corpus through `api` and writes one line per call to `out`. */
void DumpGridCorpus(const DmfontApi *api, FILE *out);

#endif
