/* SPDX-License-Identifier: MIT */
/*
 * dmfont-encoder: the re-entrant Data Matrix ECC200 (ISO/IEC 16022) encoder.
 *
 * The caller owns every encoder state; the library allocates nothing and keeps no
 * mutable data of its own, so any number of threads may encode at the same time, each
 * on its own state. One state must not be used by two threads at once.
 *
 *   static DMEncoderState state;            (or malloc(DMEncoderStateSize()))
 *   DMEncoderOptions options;
 *   char row[145];
 *   DMEncoderInit(&state, sizeof state);
 *   DMEncoderDefaultOptions(&options);
 *   options.encodation = DM_ENCODATION_MINIMAL;
 *   if (DMEncoderEncode(&state, "Hello", 5, &options) != DM_OK) { ... }
 *   for (r = 0; r < DMEncoderFontRows(&state); ++r) {
 *     DMEncoderGetRow(&state, r, row, sizeof row);
 *     puts(row);                            (print these lines in the dmfont font)
 *   }
 *
 * With encodation 0..4, size 0..30, shape square and no flags but DM_FLAG_TILDE, a
 * symbol is bit for bit the one DMEncode (dmfont.h) builds for the same choices.
 */
#ifndef DMFONT_ENCODER_H
#define DMFONT_ENCODER_H

#include <stddef.h>
#include <stdint.h>

#define DMFONT_ENCODER_VERSION_MAJOR 1
#define DMFONT_ENCODER_VERSION_MINOR 1
#define DMFONT_ENCODER_VERSION_PATCH 0
#define DMFONT_ENCODER_VERSION_STRING "1.1.0"
/* major * 10000 + minor * 100 + patch, as DMEncoderVersionNumber() answers */
#define DMFONT_ENCODER_VERSION_NUMBER 10100

#if defined(_WIN32)
#  if defined(_M_IX86) || defined(__i386__)
#    define DMENC_CALL __stdcall
#  else
#    define DMENC_CALL
#  endif
#  if defined(DMENC_BUILDING_DLL) || defined(DMENC_STATIC)
#    define DMENC_EXPORT
#  else
#    define DMENC_EXPORT __declspec(dllimport)
#  endif
#else
#  define DMENC_CALL
#  define DMENC_EXPORT __attribute__((visibility("default")))
#endif

/* The one export macro: linkage, visibility and calling convention. */
#define DMENC_API(type) DMENC_EXPORT type DMENC_CALL

/* Bytes of one encoder state; DMEncoderStateSize() answers the same. */
#define DMFONT_ENCODER_STATE_SIZE 524288

/* Storage for one encoder state, aligned for any member. Declare it, or allocate
 * DMEncoderStateSize() bytes with malloc; pass it to DMEncoderInit before use. */
typedef union DMEncoderState {
  unsigned char bytes[DMFONT_ENCODER_STATE_SIZE];
  double alignDouble;
  void *alignPointer;
  long alignLong;
} DMEncoderState;

/* Results and error codes: DM_OK, or one of the negative codes. */
#define DM_OK 0
#define DM_ERROR_DATA_TOO_LONG (-1)    /* the data fit no symbol of the allowed sizes */
#define DM_ERROR_MESSAGE_TOO_LONG (-2) /* more than 1999 message bytes */
#define DM_ERROR_BAD_ARGUMENT (-3)     /* a null pointer, or a state that was not initialised */
#define DM_ERROR_BAD_OPTION (-4)       /* an encodation, size, shape or flag out of range */
#define DM_ERROR_BAD_UTF8 (-5)         /* DM_FLAG_UTF8 with bytes that are not UTF-8 */
#define DM_ERROR_GS1 (-6)              /* DM_FLAG_GS1 input refused: see DMEncoderErrorMessage */
#define DM_ERROR_BUFFER_TOO_SMALL (-7) /* an output buffer too small for the answer */
#define DM_ERROR_NO_SYMBOL (-8)        /* the grid was asked for before any symbol was built */

/* Encodations. 0..4 are those of DMEncode; the others exist only here. */
#define DM_ENCODATION_AUTO 0 /* the look-ahead switching of DMEncode (ISO/IEC 16022 Annex P) */
#define DM_ENCODATION_ASCII 1
#define DM_ENCODATION_C40 2
#define DM_ENCODATION_TEXT 3
#define DM_ENCODATION_BASE256 4
#define DM_ENCODATION_X12 5
#define DM_ENCODATION_EDIFACT 6
#define DM_ENCODATION_MINIMAL 7 /* the shortest stream over all six schemes, for the symbol */
#define DM_ENCODATION_COUNT 8

/* Shapes: the sizes automatic sizing chooses among. */
#define DM_SHAPE_SQUARE 0    /* the 24 square sizes (the standard's automatic choice) */
#define DM_SHAPE_RECTANGLE 1 /* the 6 rectangles of ISO/IEC 16022 and the 18 DMRE ones */
#define DM_SHAPE_ANY 2       /* all 48 sizes */

/* Sizes: 0 automatic; 1..24 the squares 10x10 .. 144x144; 25..30 the rectangles 8x18,
 * 8x32, 12x26, 12x36, 16x36, 16x48 (the numbers of DMEncode); 31..48 the DMRE sizes
 * (ISO/IEC 21471) 8x48, 8x64, 8x80, 8x96, 8x120, 8x144, 12x64, 12x88, 16x64, 20x36,
 * 20x44, 20x64, 22x48, 24x48, 24x64, 26x40, 26x48, 26x64 (rows x columns). A requested
 * size too small for the data gives way to the smallest size of the shape that holds them. */
#define DM_SIZE_AUTO 0
#define DM_SIZE_COUNT 48

/* Flags, combined with |. */
#define DM_FLAG_TILDE 1 /* tilde escapes, as DMEncode's tilde argument -1 */
#define DM_FLAG_UTF8 2  /* the message is UTF-8 text, encoded behind ECI 26 */
#define DM_FLAG_GS1 4   /* GS1 element strings in brackets, or a GS1 Digital Link URI */
/* With DM_FLAG_GS1, gs1Options takes the DMGS1_* options of dmfont_gs1.h.
 * DM_FLAG_UTF8 and DM_FLAG_GS1 exclude each other, and both encode in ASCII (the ECI header
 * and FNC1 are ASCII codewords): they take DM_ENCODATION_AUTO or DM_ENCODATION_ASCII only.
 * With DM_FLAG_UTF8 every byte is data (a tilde too), unless DM_FLAG_TILDE is also given. */

typedef struct DMEncoderOptions {
  int32_t structSize;   /* sizeof(DMEncoderOptions); DMEncoderDefaultOptions sets it */
  int32_t encodation;   /* DM_ENCODATION_* */
  int32_t size;         /* DM_SIZE_AUTO or a size number 1..48 */
  int32_t shape;        /* DM_SHAPE_* */
  int32_t flags;        /* DM_FLAG_* */
  int32_t gs1Options;   /* DMGS1_* options, with DM_FLAG_GS1 */
  int32_t reserved[10]; /* zero */
} DMEncoderOptions;

/* What one size is. */
typedef struct DMEncoderSizeInfo {
  int32_t number;        /* 1..48, as DMEncoderOptions.size takes it */
  int32_t rows;          /* height in modules */
  int32_t cols;          /* width in modules */
  int32_t dataCodewords; /* data capacity */
  int32_t shape;         /* 0 square, 1 ISO/IEC 16022 rectangle, 2 DMRE rectangle */
  char name[8];          /* "16x48": rows x columns */
} DMEncoderSizeInfo;

#ifdef __cplusplus
extern "C" {
#endif

/* DMFONT_ENCODER_VERSION_STRING and _NUMBER of the library actually loaded. */
DMENC_API(const char *) DMEncoderVersion(void);
DMENC_API(int32_t) DMEncoderVersionNumber(void);

/* DMFONT_ENCODER_STATE_SIZE. */
DMENC_API(size_t) DMEncoderStateSize(void);

/* Makes `state` (`stateSize` bytes, at least DMEncoderStateSize()) ready for use: DM_OK,
 * DM_ERROR_BAD_ARGUMENT for a null or misaligned pointer, DM_ERROR_BUFFER_TOO_SMALL. */
DMENC_API(int32_t) DMEncoderInit(DMEncoderState *state, size_t stateSize);

/* Automatic encodation and size, square shape, no flags. */
DMENC_API(void) DMEncoderDefaultOptions(DMEncoderOptions *options);

/*
 * Encodes `length` bytes of `data` (a byte 0 is data; at most 1999 bytes) with `options`
 * (NULL: the defaults). Returns DM_OK when a symbol was built, else a negative code; then
 * the previous symbol stays readable.
 */
DMENC_API(int32_t)
DMEncoderEncode(DMEncoderState *state, const char *data, size_t length,
                const DMEncoderOptions *options);

/* The last symbol built: its size in modules, its size number, and its font grid. All 0
 * before the first symbol. */
DMENC_API(int32_t) DMEncoderWidth(const DMEncoderState *state);
DMENC_API(int32_t) DMEncoderHeight(const DMEncoderState *state);
DMENC_API(int32_t) DMEncoderSizeNumber(const DMEncoderState *state);
DMENC_API(int32_t) DMEncoderFontRows(const DMEncoderState *state);
DMENC_API(int32_t) DMEncoderFontCols(const DMEncoderState *state);

/* The font character 'A'..'P' at a font row and column; 0 outside the grid. */
DMENC_API(int32_t) DMEncoderCharAt(const DMEncoderState *state, int32_t row, int32_t col);

/* Copies font row `row` (DMEncoderFontCols() characters and a NUL) into `out`. Returns the
 * number of characters, or a negative code. */
DMENC_API(int32_t)
DMEncoderGetRow(const DMEncoderState *state, int32_t row, char *out, size_t outSize);

/* Copies the whole font grid, row after row without separators (rows x cols characters, no
 * NUL), into `out`. Returns the number of characters, or a negative code. */
DMENC_API(int32_t) DMEncoderGetGrid(const DMEncoderState *state, char *out, size_t outSize);

/* 1 when the module at a row and column is dark, 0 when light or outside the symbol. */
DMENC_API(int32_t) DMEncoderModule(const DMEncoderState *state, int32_t row, int32_t col);

/* Copies the modules, row after row, one byte each (1 dark, 0 light), into `out`. Returns
 * width x height, or a negative code. */
DMENC_API(int32_t)
DMEncoderGetModules(const DMEncoderState *state, unsigned char *out, size_t outSize);

/* The text of the last refusal of DMEncoderEncode on this state ("" when none): the reason a
 * GS1 input was refused names the AI, what is wrong and where. */
DMENC_API(const char *) DMEncoderErrorMessage(const DMEncoderState *state);

/* A short name for a result code ("ok", "data too long", ...); "unknown error" otherwise. */
DMENC_API(const char *) DMEncoderErrorName(int32_t code);

/* The sizes, for tools and bindings: DM_SIZE_COUNT; one size's facts (DM_OK, or
 * DM_ERROR_BAD_OPTION for a number outside 1..48); the number of a name such as "16x48"
 * (also "16X48"), or 0 when it names no size. */
DMENC_API(int32_t) DMEncoderSizeCount(void);
DMENC_API(int32_t) DMEncoderGetSizeInfo(int32_t number, DMEncoderSizeInfo *info);
DMENC_API(int32_t) DMEncoderFindSize(const char *name);

/* The encodations' names: "auto", "ascii", "c40", "text", "base256", "x12", "edifact",
 * "minimal"; NULL outside 0..7. DMEncoderFindEncodation answers the number of a name
 * ("smallest" is another name for minimal), or -1. */
DMENC_API(const char *) DMEncoderEncodationName(int32_t encodation);
DMENC_API(int32_t) DMEncoderFindEncodation(const char *name);

#ifdef __cplusplus
}
#endif

#endif /* DMFONT_ENCODER_H */
