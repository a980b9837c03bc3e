// SPDX-License-Identifier: MIT
/*
 * A Windows host of dmfont.dll, the way office macros and report designers use it: it loads
 * the DLL by name at run time and calls the exports through its own declarations.
 *
 *   dmfont_windows_host.exe            checks the exports and the worked examples
 *   dmfont_windows_host.exe --corpus   prints the grid corpus (compared with the Linux library)
 */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "dmfont.h"
#include "grid_corpus.h"

#ifndef DMFONT_EXPECTED_VERSION
#  error "DMFONT_EXPECTED_VERSION (major, minor, patch) must be defined"
#endif

static int failures;

#define CHECK(cond, ...)                             \
  do {                                               \
    if (!(cond)) {                                   \
      ++failures;                                    \
      fprintf(stderr, "FAILED line %d: ", __LINE__); \
      fprintf(stderr, __VA_ARGS__);                  \
      fputc('\n', stderr);                           \
    }                                                \
  } while (0)

static const char *const kExportNames[4] = {"DMEncode", "DMGetRows", "DMGetCols", "DMGetCharAt"};

/* Looks every export up by name and by ordinal; both must give the same address. */
static int BindExports(HMODULE library, DmfontApi *api) {
  FARPROC found[4];
  for (int i = 0; i < 4; ++i) {
    FARPROC byName = GetProcAddress(library, kExportNames[i]);
    FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCEA(i + 1));
    CHECK(byName != NULL, "%s not exported by name", kExportNames[i]);
    CHECK(byOrdinal != NULL, "ordinal %d not exported", i + 1);
    CHECK(byName == byOrdinal, "%s and ordinal %d differ", kExportNames[i], i + 1);
    found[i] = byName;
  }
  CHECK(GetProcAddress(library, MAKEINTRESOURCEA(5)) == NULL, "ordinal 5 is exported");
  /* Decorated stdcall names and the entry point stay private. */
  static const char *const kPrivateNames[] = {"DMEncode@16",  "_DMEncode@16", "DMGetCharAt@8",
                                              "_DMGetRows@0", "DllMain",      "DllMain@12"};
  for (size_t i = 0; i < sizeof kPrivateNames / sizeof kPrivateNames[0]; ++i) {
    CHECK(GetProcAddress(library, kPrivateNames[i]) == NULL, "%s is exported", kPrivateNames[i]);
  }
  if (!found[0] || !found[1] || !found[2] || !found[3]) return 0;
  /* void (*)(void) converts to and from any function pointer type without a warning. */
  api->encode = (DMEncodeFn)(void (*)(void))found[0];
  api->getRows = (DMGetRowsFn)(void (*)(void))found[1];
  api->getCols = (DMGetColsFn)(void (*)(void))found[2];
  api->getCharAt = (DMGetCharAtFn)(void (*)(void))found[3];
  return 1;
}

static void ReadGrid(const DmfontApi *api, char *grid, size_t capacity) {
  size_t used = 0;
  for (int32_t row = 0; row < api->getRows(); ++row) {
    for (int32_t col = 0; col < api->getCols(); ++col) {
      if (used + 2 < capacity) grid[used++] = (char)api->getCharAt((int16_t)row, (int16_t)col);
    }
    if (used + 2 < capacity) grid[used++] = '\n';
  }
  grid[used] = '\0';
}

typedef struct {
  const char *label;
  const char *message;
  int16_t encodation, size, tilde;
  int32_t width, rows, cols;
  const char *grid; /* NULL: only the dimensions are checked */
} WorkedExample;

static const WorkedExample kExamples[] = {
    {"123456, automatic", "123456", 0, 0, 0, 10, 3, 10, "PHIAMBNHIF\nPLDBCDNEEF\nMEEMMMEMEE\n"},
    {"A in 8 x 18", "A", 1, 25, 0, 18, 2, 18, "PEIFNDKFNDPGLBJEPF\nPDLFBJNNHDFHNPFDFF\n"},
    {"ABCD asking for 10 x 10 gives way to 12 x 12", "ABCD", 1, 1, 0, 12, 3, 12, NULL},
    {"A, ASCII, automatic size", "A", 1, 0, 0, 10, 3, 10, NULL},
    {"16 x 48", "dmfont", 0, 30, 0, 48, 4, 48, NULL},
    {"144 x 144", "A", 1, 24, 0, 144, 36, 144, NULL},
};

static void CheckWorkedExamples(const DmfontApi *api) {
  static char grid[36 * 145 + 1];
  for (size_t i = 0; i < sizeof kExamples / sizeof kExamples[0]; ++i) {
    const WorkedExample *e = &kExamples[i];
    int32_t width = api->encode(e->message, e->encodation, e->size, e->tilde);
    CHECK(width == e->width, "%s: width %ld", e->label, (long)width);
    CHECK(api->getRows() == e->rows, "%s: %ld rows", e->label, (long)api->getRows());
    CHECK(api->getCols() == e->cols, "%s: %ld cols", e->label, (long)api->getCols());
    if (e->grid) {
      ReadGrid(api, grid, sizeof grid);
      CHECK(strcmp(grid, e->grid) == 0, "%s: grid\n%s", e->label, grid);
    }
    CHECK(api->getCharAt(0, 0) == 'P', "%s: top left is not the finder edge", e->label);
    CHECK(api->getCharAt((int16_t)e->rows, 0) == 0, "%s: row %ld answers", e->label, (long)e->rows);
    CHECK(api->getCharAt(0, (int16_t)e->cols) == 0, "%s: col %ld answers", e->label, (long)e->cols);
    CHECK(api->getCharAt(-1, 0) == 0 && api->getCharAt(0, -1) == 0, "%s: -1 answers", e->label);
  }
}

/* 1600 letters A in ASCII fit no size: the call gives 0 and the previous grid stays. */
static void CheckNoFitKeepsGrid(const DmfontApi *api) {
  static char before[64], after[64];
  static char tooLong[1601];
  CHECK(api->encode("A", 1, 1, 0) == 10, "A in 10 x 10");
  ReadGrid(api, before, sizeof before);
  memset(tooLong, 'A', 1600);
  tooLong[1600] = '\0';
  CHECK(api->encode(tooLong, 1, 0, 0) == 0, "1600 x A in ASCII fits a symbol");
  CHECK(api->getRows() == 3 && api->getCols() == 10, "no-fit changed the grid size to %ldx%ld",
        (long)api->getRows(), (long)api->getCols());
  ReadGrid(api, after, sizeof after);
  CHECK(strcmp(before, after) == 0, "no-fit changed the grid:\n%s", after);
  CHECK(api->getCharAt(3, 0) == 0 && api->getCharAt(0, 10) == 0 && api->getCharAt(-1, -1) == 0,
        "outside the grid answers");
}

/*
 * The arguments are 16-bit: a caller that leaves garbage above them in its 32-bit argument
 * slots (or registers) must get the same answers.
 */
static void CheckWideArgumentSlots(const DmfontApi *api) {
  typedef int32_t(DMFONT_CALL * WideEncode)(const char *, int32_t, int32_t, int32_t);
  typedef int16_t(DMFONT_CALL * WideCharAt)(int32_t, int32_t);
  WideEncode encode = (WideEncode)(void (*)(void))api->encode;
  WideCharAt charAt = (WideCharAt)(void (*)(void))api->getCharAt;
  CHECK(encode("A", 0x70001, 0x50019, 0x30000) == 18, "upper bits of the arguments are read");
  CHECK(charAt(0x10000, 0x7FFF0000) == 'P', "upper bits of the row or column are read");
  CHECK(charAt(0x10002, 0) == 0, "row 2 of 8 x 18");
}

#if defined(__i386__)
/*
 * stdcall: the callee removes its own arguments. CallMeasuringStack pushes `count` 32-bit
 * arguments, calls `function` and reports how far ESP moved across the call (0 when the
 * callee popped exactly what was pushed); it then restores ESP itself, so a wrong
 * convention is reported rather than crashing the host.
 *   int32_t CallMeasuringStack(const void *function, const uint32_t *args, int32_t count,
 *                              int32_t *espMoved);   (cdecl)
 */
__asm__(
    ".text\n"
    ".globl _CallMeasuringStack\n"
    "_CallMeasuringStack:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 12(%ebp), %esi\n"
    "  movl 16(%ebp), %ecx\n"
    "  movl %esp, %edi\n"
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  decl %ecx\n"
    "  pushl (%esi,%ecx,4)\n"
    "  jmp 1b\n"
    "2:\n"
    "  call *8(%ebp)\n"
    "  movl %esp, %ecx\n"
    "  subl %edi, %ecx\n"
    "  movl 20(%ebp), %edx\n"
    "  movl %ecx, (%edx)\n"
    "  movl %edi, %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");
int32_t CallMeasuringStack(const void *function, const uint32_t *args, int32_t count,
                           int32_t *espMoved);

static void CheckStdcall(const DmfontApi *api) {
  static const char kMessage[] = "123456";
  const struct {
    const char *name;
    const void *function;
    uint32_t args[4];
    int32_t count;
    int32_t result;
    int32_t resultMask; /* a 16-bit result leaves the upper half of EAX undefined */
  } calls[] = {
      {"DMEncode", (const void *)api->encode, {(uint32_t)(uintptr_t)kMessage, 0, 0, 0}, 4, 10, -1},
      {"DMGetRows", (const void *)api->getRows, {0}, 0, 3, -1},
      {"DMGetCols", (const void *)api->getCols, {0}, 0, 10, -1},
      {"DMGetCharAt", (const void *)api->getCharAt, {2, 9}, 2, 'E', 0xFFFF},
  };
  for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
    int32_t moved = -1;
    int32_t result = CallMeasuringStack(calls[i].function, calls[i].args, calls[i].count, &moved) &
                     calls[i].resultMask;
    CHECK(moved == 0, "%s left %ld bytes of its arguments on the stack", calls[i].name,
          (long)-moved);
    CHECK(result == calls[i].result, "%s answered %ld through a stdcall call", calls[i].name,
          (long)result);
  }
}
#endif

/* The DLL's version resource carries the project version. */
static void CheckVersionResource(HMODULE library) {
  static const unsigned kExpected[3] = {DMFONT_EXPECTED_VERSION};
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(library, path, sizeof path);
  CHECK(length > 0 && length < sizeof path, "GetModuleFileName");
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  CHECK(size > 0, "no version resource in %s", path);
  if (size == 0) return;
  void *info = malloc(size);
  VS_FIXEDFILEINFO *fixed = NULL;
  UINT fixedSize = 0;
  if (info && GetFileVersionInfoA(path, 0, size, info) &&
      VerQueryValueA(info, "\\", (void **)&fixed, &fixedSize) && fixedSize >= sizeof *fixed) {
    CHECK(HIWORD(fixed->dwFileVersionMS) == kExpected[0] &&
              LOWORD(fixed->dwFileVersionMS) == kExpected[1] &&
              HIWORD(fixed->dwFileVersionLS) == kExpected[2],
          "file version %u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
          HIWORD(fixed->dwFileVersionLS));
    CHECK(fixed->dwFileType == VFT_DLL, "file type %lu", (unsigned long)fixed->dwFileType);
  } else {
    CHECK(0, "version resource unreadable");
  }
  free(info);
}

static DWORD WINAPI IdleThread(LPVOID unused) {
  (void)unused;
  return 0;
}

int main(int argc, char **argv) {
  int corpus = argc > 1 && strcmp(argv[1], "--corpus") == 0;
  _setmode(_fileno(stdout), _O_BINARY);

  HMODULE library = LoadLibraryA("dmfont.dll");
  if (!library) {
    fprintf(stderr, "LoadLibrary(dmfont.dll) failed: error %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  DmfontApi api;
  if (!BindExports(library, &api)) return 1;
  if (corpus) {
    DumpGridCorpus(&api, stdout);
    return fflush(stdout) == 0 ? 0 : 1;
  }

  CHECK(api.getRows() == 0 && api.getCols() == 0 && api.getCharAt(0, 0) == 0,
        "a grid before any encode");
#if defined(__i386__)
  CheckStdcall(&api);
#endif
  CheckWorkedExamples(&api);
  CheckNoFitKeepsGrid(&api);
  CheckWideArgumentSlots(&api);
  CheckVersionResource(library);

  /* DllMain sees thread attach and detach and the unload; a fresh load starts from zero. */
  int32_t rowsBefore = api.getRows(), colsBefore = api.getCols();
  HANDLE thread = CreateThread(NULL, 0, IdleThread, NULL, 0, NULL);
  CHECK(thread != NULL, "CreateThread");
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  CHECK(api.getRows() == rowsBefore && api.getCols() == colsBefore,
        "the grid changed when a thread came and went");
  CHECK(FreeLibrary(library), "FreeLibrary");
  library = LoadLibraryA("dmfont.dll");
  CHECK(library != NULL, "LoadLibrary after FreeLibrary");
  if (library && BindExports(library, &api)) {
    CHECK(api.getRows() == 0 && api.getCols() == 0, "the state survived an unload");
    CHECK(FreeLibrary(library), "FreeLibrary");
  }

  if (failures) {
    printf("%d checks failed\n", failures);
    return 1;
  }
  printf("dmfont.dll (%s): all checks passed\n", sizeof(void *) == 4 ? "32-bit" : "64-bit");
  return 0;
}
