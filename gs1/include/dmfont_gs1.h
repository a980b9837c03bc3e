/* SPDX-License-Identifier: MIT */
/*
 * dmfont-gs1: GS1 element strings in bracket syntax, validated against the GS1 Application
 * Identifier syntax dictionary and converted to the tilde-escaped message that DMEncode
 * (dmfont.h) encodes with tilde escapes on.
 *
 *   char message[256], error[160];
 *   if (DMGS1ToMessage("(01)09501101530003(17)250101(10)ABC123", 0, message, sizeof message,
 *                      error, sizeof error) < 0) { report(error); return; }
 *   DMEncode(message, 1, 0, -1);   (ASCII encodation, automatic size, tilde escapes on)
 *
 * The functions keep no state between calls and allocate no memory; they may be called from
 * any thread. All strings are NUL-terminated 8-bit text.
 */
#ifndef DMFONT_GS1_H
#define DMFONT_GS1_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(_M_IX86) || defined(__i386__)
#    define DMGS1_CALL __stdcall
#  else
#    define DMGS1_CALL
#  endif
#  if defined(DMGS1_BUILDING_DLL) || defined(DMGS1_STATIC)
#    define DMGS1_EXPORT
#  else
#    define DMGS1_EXPORT __declspec(dllimport)
#  endif
#elif defined(__wasm__)
#  define DMGS1_CALL
#  define DMGS1_EXPORT __attribute__((visibility("default")))
#else
#  define DMGS1_CALL
#  define DMGS1_EXPORT __attribute__((visibility("default")))
#endif

/* The one export macro: linkage, visibility and calling convention. */
#define DMGS1_API(type) DMGS1_EXPORT type DMGS1_CALL

/* Options of DMGS1ToMessage, to be combined with |. */
#define DMGS1_ALLOW_UNKNOWN_AI \
  1 /* let AIs not in the dictionary through (data: CSET 82, up to 90) */
#define DMGS1_ADD_CHECK_DIGIT 2 /* append a missing csum check digit (one digit short) */

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Converts element strings in bracket syntax, "(01)09501101530003(17)250101(10)ABC123", into
 * the message for DMEncode with tilde escapes on: "~1" (FNC1) first, then each AI and its data,
 * with a "~1" separator only behind an element of variable length that is not the last. In the
 * input, "\(" is a literal '(' inside data. Every element is checked: known AI, length,
 * character set, check digits and characters, dates, country and currency codes and the other
 * checks of the dictionary, and the AIs that must or must not appear together.
 *
 * Returns the length of the message written to `out` (NUL-terminated), -1 when the input is
 * invalid (then `error` says which AI, what is wrong and where, e.g. "AI (01): check digit is 4,
 * expected 3 (position 17)"), or -2 when `out` is too small. `out` may be NULL with `outSize` 0
 * to only validate; the result is then the length the message needs. On success `error` is
 * empty, or holds a note when a check of the dictionary was not applied. `error` may be NULL.
 */
DMGS1_API(int32_t)
DMGS1ToMessage(const char *input, int32_t options, char *out, int32_t outSize, char *error,
               int32_t errorSize);

/*
 * The converted message (as DMGS1ToMessage writes it) back in bracket syntax, for printing
 * under the symbol: "(01)09501101530003(17)250101(10)ABC123", a '(' in data written "\(".
 * Returns its length (NUL-terminated in `out`), -1 if `message` is not such a GS1 message (it
 * must start with "~1" and hold AIs of the dictionary), -2 when `out` is too small.
 */
DMGS1_API(int32_t) DMGS1ToHumanReadable(const char *message, char *out, int32_t outSize);

#ifdef __cplusplus
}
#endif

#endif /* DMFONT_GS1_H */
