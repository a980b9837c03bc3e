/* SPDX-License-Identifier: MIT */
/*
 * dmfont: Data Matrix ECC200 (ISO/IEC 16022) encoder for a 16-glyph barcode font.
 *
 * A host calls DMEncode once per symbol, then reads DMGetRows() x DMGetCols()
 * characters with DMGetCharAt(row, col) and prints them line by line, top line
 * first, in the dmfont barcode font. Each character 'A'..'P' draws one module
 * column four modules high: 'A' + (8*top + 4*second + 2*third + bottom), 1 = dark.
 *
 * The grid has no quiet zone: leave at least one module of white around it.
 *
 * Threads: the library keeps one library-wide symbol. Any thread may call any of the
 * four functions at any time: encodes take turns under a lock, and the getters read
 * the grid of the last DMEncode that built a symbol, from whichever thread, never a
 * half-written one. What a host must not do is read one symbol over several calls
 * while another thread may encode: DMGetRows, DMGetCols and the DMGetCharAt calls
 * after it can then belong to different symbols. A host that encodes from several
 * threads keeps each DMEncode and the reading of its grid together under a lock of its
 * own, or uses dmfont_encoder.h, where each thread encodes on its own state.
 */
#ifndef DMFONT_H
#define DMFONT_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(_M_IX86) || defined(__i386__)
#    define DMFONT_CALL __stdcall
#  else
#    define DMFONT_CALL
#  endif
#  if defined(DMFONT_BUILDING_DLL)
#    define DMFONT_EXPORT
#  elif defined(DMFONT_STATIC)
#    define DMFONT_EXPORT
#  else
#    define DMFONT_EXPORT __declspec(dllimport)
#  endif
#else
#  define DMFONT_CALL
#  define DMFONT_EXPORT __attribute__((visibility("default")))
#endif

/* The one export macro: linkage, visibility and calling convention. */
#define DMFONT_API(type) DMFONT_EXPORT type DMFONT_CALL

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Encodes `message` (a NUL-terminated string of 8-bit characters, at most
 * 1999 bytes) as a Data Matrix ECC200 symbol and builds its font grid.
 *
 * encodation: 0 automatic, 1 ASCII, 2 C40, 3 Text, 4 Base256; any other
 *             value (including negative ones) means automatic.
 * size:       0 automatic (smallest square symbol that holds the data);
 *             1..24 the square sizes 10x10 .. 144x144, 25..30 the rectangular
 *             sizes 8x18, 8x32, 12x26, 12x36, 16x36, 16x48; any other value
 *             means automatic. A requested size too small for the data gives
 *             way to the smallest square size that holds them.
 * tilde:      -1 turns tilde escapes on (~1 FNC1, ~2 structured append,
 *             ~3 reader programming, ~5/~6 macros, ~7NNNNNN ECI, ~@..~Z control
 *             characters, ~dNNN decimal byte, ~~ tilde); every other value,
 *             1 included, leaves them off.
 *
 * Returns the symbol width in modules (10..144). Returns 0 when the data fit
 * no symbol size, when the message is longer than 1999 bytes, or when it is a
 * null pointer; the previous grid then stays readable unchanged.
 * The grid stays valid until the next DMEncode that builds a symbol.
 */
DMFONT_API(int32_t) DMEncode(const char *message, int16_t encodation, int16_t size, int16_t tilde);

/* Number of font rows of the last symbol built (symbol height / 4, rounded up); 0 before any. */
DMFONT_API(int32_t) DMGetRows(void);

/* Number of font columns of the last symbol built (its width in modules); 0 before any. */
DMFONT_API(int32_t) DMGetCols(void);

/*
 * The font character ('A'..'P', as a code 65..80) at font row `row` and column
 * `col` of the last symbol built, row 0 at the top. Both arguments are taken as
 * unsigned 16-bit values; outside the grid (or before any symbol) returns 0.
 */
DMFONT_API(int16_t) DMGetCharAt(int16_t row, int16_t col);

#ifdef __cplusplus
}
#endif

#endif /* DMFONT_H */
