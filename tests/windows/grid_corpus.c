// SPDX-License-Identifier: MIT
#include "grid_corpus.h"

#include <string.h>

enum { kCalls = 3000, kMaxMessage = 1999 };

/* xorshift32: the same sequence on every platform. */
static uint32_t NextRandom(uint32_t *state) {
  uint32_t x = *state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return *state = x;
}

static uint32_t Below(uint32_t *state, uint32_t bound) { return NextRandom(state) % bound; }

/* Character classes that push the automatic encodation towards each of its choices. */
static unsigned char RandomByte(uint32_t *state, int charClass) {
  static const char kC40[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
  static const char kText[] = "abcdefghijklmnopqrstuvwxyz0123456789 ";
  static const char kC40Shifts[] = "AZ09*>!,.:\r\t ";
  switch (charClass) {
    case 0:
      return (unsigned char)('0' + Below(state, 10));
    case 1:
      return (unsigned char)kC40[Below(state, sizeof kC40 - 1)];
    case 2:
      return (unsigned char)kText[Below(state, sizeof kText - 1)];
    case 3:
      return (unsigned char)(32 + Below(state, 95));
    case 4:
      return (unsigned char)(128 + Below(state, 128));
    case 5:
      return (unsigned char)kC40Shifts[Below(state, sizeof kC40Shifts - 1)];
    default:
      return (unsigned char)(1 + Below(state, 255));
  }
}

/* Tilde escapes, well-formed and not, for calls with tilde processing on. */
static const char *const kEscapes[] = {
    "~~",    "~1",    "~2",    "~3", "~5", "~6", "~7", "~7000123",
    "~d065", "~d255", "~d999", "~@", "~M", "~Z", "~",  "~2\x01\x03\x41\x42"};

static size_t MakeMessage(uint32_t *state, char *message) {
  size_t limit;
  uint32_t lengthClass = Below(state, 20);
  if (lengthClass < 12) {
    limit = 1 + Below(state, 40);
  } else if (lengthClass < 17) {
    limit = 41 + Below(state, 160);
  } else if (lengthClass < 19) {
    limit = 201 + Below(state, 600);
  } else {
    limit = 801 + Below(state, kMaxMessage - 800);
  }
  size_t length = 0;
  while (length < limit) {
    if (Below(state, 8) == 0) {
      const char *escape = kEscapes[Below(state, sizeof kEscapes / sizeof kEscapes[0])];
      size_t n = strlen(escape);
      if (length + n > limit) break;
      memcpy(message + length, escape, n);
      length += n;
      continue;
    }
    int charClass = (int)Below(state, 7);
    size_t run = 1 + Below(state, Below(state, 4) == 0 ? 60 : 12);
    for (size_t i = 0; i < run && length < limit; ++i) {
      message[length++] = (char)RandomByte(state, charClass);
    }
  }
  message[length] = '\0';
  return length;
}

void DumpGridCorpus(const DmfontApi *api, FILE *out) {
  static const int16_t kEncodations[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, -1, 255};
  static const int16_t kTildes[] = {0, 0, 1, -1, -1};
  static char message[kMaxMessage + 1];
  uint32_t state = 0x2545F491u;
  for (int call = 0; call < kCalls; ++call) {
    MakeMessage(&state, message);
    int16_t encodation = kEncodations[Below(&state, sizeof kEncodations / sizeof kEncodations[0])];
    int16_t tilde = kTildes[Below(&state, sizeof kTildes / sizeof kTildes[0])];
    uint32_t sizeChoice = Below(&state, 10);
    int16_t size = sizeChoice < 5    ? 0
                   : sizeChoice < 8  ? (int16_t)(1 + Below(&state, 30))
                   : sizeChoice == 8 ? 31
                                     : -1;

    int32_t width = api->encode(message, encodation, size, tilde);
    int32_t rows = api->getRows();
    int32_t cols = api->getCols();
    /* FNV-1a over the grid, row by row, then the answers just outside it. */
    uint64_t hash = 14695981039346656037u;
    for (int32_t row = 0; row < rows; ++row) {
      for (int32_t col = 0; col < cols; ++col) {
        hash = (hash ^ (uint16_t)api->getCharAt((int16_t)row, (int16_t)col)) * 1099511628211u;
      }
    }
    hash = (hash ^ (uint16_t)api->getCharAt((int16_t)rows, 0)) * 1099511628211u;
    hash = (hash ^ (uint16_t)api->getCharAt(0, (int16_t)cols)) * 1099511628211u;
    fprintf(out, "%d enc=%d size=%d tilde=%d -> %ld %ldx%ld %08lx%08lx\n", call, encodation, size,
            tilde, (long)width, (long)rows, (long)cols, (unsigned long)(hash >> 32),
            (unsigned long)(hash & 0xFFFFFFFFu));
  }
}
