// SPDX-License-Identifier: MIT
// Element strings once parsed: the AIs and their data with the input positions they came
// from, and the checks that both input forms (bracket syntax, Digital Link URI) share.
#ifndef DMFONT_GS1_ELEMENTS_H
#define DMFONT_GS1_ELEMENTS_H

#include <cstdint>

#include "ai_table.h"
#include "linters.h"

namespace dmgs1 {

constexpr int kMaxElements = 64;
constexpr int kMaxData = 2048;  // data characters of all elements together

struct Element {
  const AiEntry* entry;  // nullptr: unknown AI let through
  char ai[5];
  int aiLength;
  int aiPosition;  // 1-based position of the AI's first digit in the input
  int dataStart;   // into Parsed::data
  int dataLength;
};

struct Parsed {
  Element elements[kMaxElements];
  int count = 0;
  char data[kMaxData];
  uint16_t position[kMaxData];  // 1-based input position of each data character
  int dataLength = 0;
  bool addedCheckDigit = false;
};

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const AiEntry* FindAi(const char* ai, int length);

// "AI (xx): " and " (position n)" around a diagnostic.
void StartError(Writer& w, const Element& e);
void EndError(Writer& w, int position);

// A character of the input by name: 'A' when printable ASCII, else its code point
// ('ü' U+00FC) when `text` holds UTF-8 there, else the byte (byte 0xFC).
void PutCharacterName(Writer& w, const char* text, int length, int index);

// An AI not in the dictionary: refused unless DMGS1_ALLOW_UNKNOWN_AI, and always when its
// digits start with an AI of the dictionary or start one (readers would read that AI).
bool CheckUnknownAi(const Element& e, const char* data, int dataLength, int options, Writer& err);

// Checks the data of the last element of `p` (may append a check digit); `inputEnd` is the
// position named when the data are too short.
bool CheckElement(Parsed& p, int options, int inputEnd, Writer& err, Writer& note);

// The AIs that need or exclude each other; an AI repeated with other data.
bool CheckAssociations(const Parsed& p, Writer& err);

// Bracket syntax into `p`, every element checked (not the associations).
bool ParseElementStrings(const char* input, int options, Parsed& p, Writer& err, Writer& note);

// `p` in bracket syntax, a '(' in data written "\(".
void PutElementStrings(const Parsed& p, Writer& w);

// A Digital Link URI into `p`, every element and the associations checked (digital_link.cpp).
bool ParseDigitalLink(const char* uri, int options, Parsed& p, Writer& err, Writer& note);

// Whether `text` starts with "http://" or "https://", in any case.
bool StartsWithHttpScheme(const char* text);

// The exports' output buffers: NULL or a negative size only measure.
inline bool Measuring(const char* out, int32_t size) { return out == nullptr || size < 0; }
inline void Terminate(char* buffer, int32_t size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
}

// The result of an answer written to `w`: its length, or DMGS1_ERROR_BUFFER with `out`
// emptied and the size needed in `err`.
int32_t Finish(const Writer& w, bool measuring, char* out, int32_t outSize, Writer& err);

}  // namespace dmgs1

#endif  // DMFONT_GS1_ELEMENTS_H
