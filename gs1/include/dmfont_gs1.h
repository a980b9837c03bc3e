/* SPDX-License-Identifier: MIT */
/*
 * dmfont-gs1: GS1 element strings in bracket syntax and GS1 Digital Link URIs, validated
 * against the GS1 Application Identifier syntax dictionary and converted to the tilde-escaped
 * message that DMEncode (dmfont.h) encodes with tilde escapes on; and the conversions between
 * element strings and Digital Link URIs.
 *
 *   char message[256], error[160];
 *   if (DMGS1ToMessage("(01)09501101530003(17)250101(10)ABC123", 0, message, sizeof message,
 *                      error, sizeof error) < 0) { report(error); return; }
 *   DMEncode(message, 1, 0, -1);   (ASCII encodation, automatic size, tilde escapes on)
 *
 * The functions keep no state between calls and allocate no memory; they may be called from
 * any thread. All strings are NUL-terminated 8-bit text (UTF-8 where it is text at all).
 *
 * Output buffers, for every function: `out` receives the NUL-terminated answer. With `out`
 * NULL and `outSize` 0 nothing is written and the result is the length the answer needs
 * (without its NUL): call once to measure, then with `outSize` = length + 1. `out` NULL with
 * a nonzero size, or a negative size, counts as no buffer at all (the same measuring call).
 * When a buffer is too small the result is DMGS1_ERROR_BUFFER and `out` holds "" (if it has
 * room for that). `error` (NULL or any size, a negative size as 0) receives the diagnostic,
 * cut to fit; it is "" on success, or holds a note when a check of the dictionary was not
 * applied.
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

/* Options of the converting and checking functions, to be combined with |. */
/* Let AIs not in the dictionary through (data: CSET 82, up to 90), but never an AI whose
 * digits start with an AI of the dictionary: readers would read it as that AI. */
#define DMGS1_ALLOW_UNKNOWN_AI 1
/* Append a missing csum check digit (one digit short) to element strings; not to a URI, which
 * is encoded as it stands. */
#define DMGS1_ADD_CHECK_DIGIT 2

/* Results below zero. */
#define DMGS1_ERROR_INVALID (-1) /* the input is not valid: `error` says what, where */
#define DMGS1_ERROR_BUFFER (-2)  /* `out` is too small */

/* The fixed end of the diagnostic when the only fault is an AI outside the dictionary, e.g.
 * "AI (9999): unknown Application Identifier (position 2); DMGS1_ALLOW_UNKNOWN_AI lets it
 * through". A program with an option of its own for it may replace this text with its name. */
#define DMGS1_UNKNOWN_AI_NOTE "; DMGS1_ALLOW_UNKNOWN_AI lets it through"

/* What DMGS1InputKind finds. */
#define DMGS1_KIND_NEITHER 0         /* neither form */
#define DMGS1_KIND_ELEMENT_STRINGS 1 /* starts with '(': element strings in bracket syntax */
#define DMGS1_KIND_DIGITAL_LINK 2    /* starts with "http://" or "https://" (any case) */

/* The stem used when DMGS1ElementStringsToDigitalLink is given none. */
#define DMGS1_DEFAULT_STEM "https://id.gs1.org"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Which of the two GS1 forms `input` has, by its first characters only (nothing is checked):
 * DMGS1_KIND_ELEMENT_STRINGS, DMGS1_KIND_DIGITAL_LINK or DMGS1_KIND_NEITHER (also for NULL).
 */
DMGS1_API(int32_t) DMGS1InputKind(const char *input);

/*
 * Converts element strings in bracket syntax, "(01)09501101530003(17)250101(10)ABC123", into
 * the message for DMEncode with tilde escapes on: "~1" (FNC1) first, then each AI and its data,
 * with a "~1" separator only behind an element of variable length that is not the last. In the
 * input, "\(" is a literal '(' inside data. Every element is checked: known AI, length,
 * character set, check digits and characters, dates, country and currency codes and the other
 * checks of the dictionary, and the AIs that must or must not appear together.
 *
 * A GS1 Digital Link URI (DMGS1_KIND_DIGITAL_LINK) is checked as DMGS1CheckDigitalLink checks
 * it and its message is the URI itself, each '~' doubled, for DMEncode in ASCII encodation with
 * tilde escapes on like element strings. It is plain data, no FNC1: readers report "]d1" and
 * the URI. (The URI as it stands may also be encoded with tilde escapes off in any encodation;
 * the re-entrant encoder's DM_FLAG_GS1 does so in its smallest encodation.)
 *
 * Returns the length of the message, DMGS1_ERROR_INVALID when the input is invalid (then
 * `error` says which AI, what is wrong and where, e.g. "AI (01): check digit is 4, expected 3
 * (position 18)"; positions count the input's characters from 1), or DMGS1_ERROR_BUFFER.
 */
DMGS1_API(int32_t)
DMGS1ToMessage(const char *input, int32_t options, char *out, int32_t outSize, char *error,
               int32_t errorSize);

/*
 * The converted message (as DMGS1ToMessage writes it) back in bracket syntax, for printing
 * under the symbol: "(01)09501101530003(17)250101(10)ABC123", a '(' in data written "\(".
 * For the message of a Digital Link URI, the element strings the URI carries. Returns its
 * length, DMGS1_ERROR_INVALID if `message` is not such a GS1 message (element strings must
 * start with "~1" and hold AIs of the dictionary), DMGS1_ERROR_BUFFER when `out` is too small;
 * `out` NULL with `outSize` 0 measures.
 */
DMGS1_API(int32_t) DMGS1ToHumanReadable(const char *message, char *out, int32_t outSize);

/*
 * Checks a GS1 Digital Link URI: "http://" or "https://", a domain and any path of its own
 * (the stem), then the primary key and its key qualifiers as path segments in the order the
 * syntax dictionary gives them ("dlpkey=22,10,21|235": /01/../22/../10/../21/.., one
 * alternative only), then data attributes in the query (?17=270630&3103=000195; AIs of the
 * dictionary's '?' flag). Percent-encoding is decoded (a malformed "%xx" is refused), every
 * element gets the checks of DMGS1ToMessage (check digits, dates, lengths, character sets,
 * AIs that need or exclude each other), and an AI may appear once. A GTIN (01) of 8, 12 or
 * 13 digits is read as the 14-digit GTIN with leading zeros. Query parameters whose names are
 * not all digits are not GS1 data and are ignored, as is a fragment ("#...").
 *
 * Returns 0, or DMGS1_ERROR_INVALID with `error` naming the segment or AI, what is wrong and
 * the position in the URI, e.g. for ".../01/09521234543213/21/1/10/ABC": "AI (10): key
 * qualifier out of order: after AI (21), the order is (22), (10), (21) (position 43)".
 */
DMGS1_API(int32_t)
DMGS1CheckDigitalLink(const char *uri, int32_t options, char *error, int32_t errorSize);

/*
 * The element strings a GS1 Digital Link URI carries, in bracket syntax: the primary key, its
 * qualifiers, then the data attributes in the order of the query, data percent-decoded and a
 * '(' in data written "\(": "https://id.gs1.org/01/09521234543213/10/ABC123?17=270630" gives
 * "(01)09521234543213(10)ABC123(17)270630". Returns the length, DMGS1_ERROR_INVALID (as
 * DMGS1CheckDigitalLink) or DMGS1_ERROR_BUFFER.
 */
DMGS1_API(int32_t)
DMGS1DigitalLinkToElementStrings(const char *uri, int32_t options, char *out, int32_t outSize,
                                 char *error, int32_t errorSize);

/*
 * A GS1 Digital Link URI for element strings in bracket syntax, checked as DMGS1ToMessage
 * checks them: `stem` (NULL or "" for DMGS1_DEFAULT_STEM; "http://" or "https://", a domain,
 * any path; a trailing '/' is dropped), then the first element whose AI is a Digital Link
 * primary key and those of its key qualifiers present, in their order, in the path; every
 * other element in the query in the input's order. Data are percent-encoded where a URI
 * needs it (every character but A-Z a-z 0-9 - . _ ~). Element strings without a primary key,
 * or with an element that may be neither a qualifier in the path nor a data attribute, are
 * refused. Returns the length, DMGS1_ERROR_INVALID or DMGS1_ERROR_BUFFER.
 */
DMGS1_API(int32_t)
DMGS1ElementStringsToDigitalLink(const char *input, const char *stem, int32_t options, char *out,
                                 int32_t outSize, char *error, int32_t errorSize);

#ifdef __cplusplus
}
#endif

#endif /* DMFONT_GS1_H */
