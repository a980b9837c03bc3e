// SPDX-License-Identifier: MIT
// GS1 Digital Link URIs (GS1 Digital Link URI syntax): the stem, the primary key and its key
// qualifiers in the path, data attributes in the query. Parsed into element strings and
// checked like them; element strings written back as a URI.
//
// The roles come from the AI table: a primary key (the dictionary's dlpkey) with its qualifier
// sequences, and the AIs allowed as data attributes (its '?' flag).
#include <cstdint>

#include "ai_table.h"
#include "dmfont_gs1.h"
#include "elements.h"
#include "linters.h"

namespace dmgs1 {
namespace {

constexpr int kMaxSegments = 128;

struct Segment {
  int start;  // index into the URI
  int length;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool IsHex(char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); }

int HexValue(char c) { return IsDigit(c) ? c - '0' : Lower(c) - 'a' + 10; }

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// RFC 3986: unreserved, gen-delims, sub-delims and '%'.
bool IsUriCharacter(char c) {
  if (IsUnreserved(c)) return true;
  for (const char* s = ":/?#[]@!$&'()*+,;=%"; *s != '\0'; ++s) {
    if (*s == c) return true;
  }
  return false;
}

int SchemeLength(const char* text) {
  const char* https = "https://";
  int n = 0;
  while (n < 8 && text[n] != '\0' && Lower(text[n]) == https[n]) ++n;
  if (n == 8) return 8;
  // "http://": the first four letters, then "://".
  if (n == 4 && text[4] == ':' && text[5] == '/' && text[6] == '/') return 7;
  return 0;
}

int Length(const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

// The characters of a URI (or a stem): URI characters only, each '%' with two hex digits.
bool CheckUriCharacters(const char* text, int length, const char* what, Writer& err) {
  for (int i = 0; i < length; ++i) {
    if (!IsUriCharacter(text[i])) {
      err.Put("character ");
      PutCharacterName(err, text, length, i);
      err.Put(" is not allowed in ");
      err.Put(what);
      err.Put(" (percent-encode it)");
      EndError(err, i + 1);
      return false;
    }
    if (text[i] == '%' && !(i + 2 < length && IsHex(text[i + 1]) && IsHex(text[i + 2]))) {
      err.Put("malformed percent-encoding: '%' needs two hex digits");
      EndError(err, i + 1);
      return false;
    }
  }
  return true;
}

// A path segment or query name that is an AI: 2 to 4 digits.
bool IsAiText(const char* text, int length) {
  if (length < 2 || length > 4) return false;
  for (int i = 0; i < length; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

const AiEntry* AiOf(const char* uri, const Segment& s) {
  return IsAiText(uri + s.start, s.length) ? FindAi(uri + s.start, s.length) : nullptr;
}

bool IsKey(const AiEntry* e) { return e != nullptr && (e->link & kDigitalLinkKey); }

void PutAi(Writer& w, const char* ai, int length) {
  w.Put("AI (");
  w.Put(ai, length);
  w.Put(")");
}

// Where `ai` stands in the primary key's qualifier sequences "22,10,21|235": the index of
// its alternative and its place in it, or false.
bool FindQualifier(const char* sequences, const char* ai, int aiLength, int* alternative,
                   int* place) {
  int alt = 0;
  int index = 0;
  for (const char* s = sequences; *s != '\0';) {
    int n = 0;
    while (IsDigit(s[n])) ++n;
    if (n == aiLength) {
      bool same = true;
      for (int k = 0; k < n; ++k) same = same && s[k] == ai[k];
      if (same) {
        *alternative = alt;
        *place = index;
        return true;
      }
    }
    s += n;
    if (*s == ',') {
      ++index;
      ++s;
    } else if (*s == '|') {
      ++alt;
      index = 0;
      ++s;
    }
  }
  return false;
}

// Appends an element whose AI and data are URI text: the data percent-decoded.
bool AddElement(Parsed& p, const char* uri, const Segment& ai, const Segment& value,
                const AiEntry* entry, int options, Writer& err, Writer& note) {
  if (p.count == kMaxElements) {
    err.Put("more than ");
    err.PutNumber(kMaxElements);
    err.Put(" element strings");
    EndError(err, ai.start + 1);
    return false;
  }
  Element& e = p.elements[p.count];
  e.entry = entry;
  e.aiLength = ai.length;
  for (int k = 0; k < ai.length; ++k) e.ai[k] = uri[ai.start + k];
  e.ai[ai.length] = '\0';
  e.aiPosition = ai.start + 1;
  e.dataStart = p.dataLength;
  e.dataLength = 0;
  for (int i = value.start; i < value.start + value.length; ++i) {
    if (p.dataLength >= kMaxData - 1) {
      err.Put("the URI is too long");
      EndError(err, i + 1);
      return false;
    }
    char c = uri[i];
    p.position[p.dataLength] = static_cast<uint16_t>(i + 1 > 65535 ? 65535 : i + 1);
    if (c == '%') {  // two hex digits behind it: checked with the URI's characters
      c = static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    }
    p.data[p.dataLength++] = c;
    ++e.dataLength;
  }
  // A GTIN-8, GTIN-12 or GTIN-13 stands in the URI as it is; its element string has 14 digits.
  bool digits = e.aiLength == 2 && e.ai[0] == '0' && e.ai[1] == '1';
  for (int i = 0; digits && i < e.dataLength; ++i) digits = IsDigit(p.data[e.dataStart + i]);
  if (digits && (e.dataLength == 8 || e.dataLength == 12 || e.dataLength == 13) &&
      p.dataLength + 14 - e.dataLength < kMaxData) {
    const int pad = 14 - e.dataLength;
    for (int i = e.dataLength - 1; i >= 0; --i) {
      p.data[e.dataStart + pad + i] = p.data[e.dataStart + i];
      p.position[e.dataStart + pad + i] = p.position[e.dataStart + i];
    }
    for (int i = 0; i < pad; ++i) {
      p.data[e.dataStart + i] = '0';
      p.position[e.dataStart + i] = p.position[e.dataStart + pad];
    }
    p.dataLength += pad;
    e.dataLength += pad;
  }
  ++p.count;
  for (int k = 0; k + 1 < p.count; ++k) {
    const Element& f = p.elements[k];
    bool same = f.aiLength == e.aiLength;
    for (int i = 0; same && i < e.aiLength; ++i) same = f.ai[i] == e.ai[i];
    if (same) {
      StartError(err, e);
      err.Put("appears twice in the URI");
      EndError(err, e.aiPosition);
      return false;
    }
  }
  if (entry == nullptr && !CheckUnknownAi(e, &p.data[e.dataStart], e.dataLength, options, err)) {
    return false;
  }
  if (e.dataLength == 0) {
    StartError(err, e);
    err.Put("no data");
    EndError(err, value.start + 1);
    return false;
  }
  return CheckElement(p, options, value.start + value.length + 1, err, note);
}

// The primary key and its qualifiers at the end of the path: from the right, AI/value pairs
// of qualifiers up to the first pair whose AI is a primary key. Returns the segment index of
// the key's AI, or -1 with the fault in `err`.
int FindPrimaryKey(const char* uri, const Segment* segments, int count, int pathStart,
                   Writer& err) {
  for (int k = count - 2; k >= 0; k -= 2) {
    const AiEntry* e = AiOf(uri, segments[k]);
    if (IsKey(e)) return k;
    if (e == nullptr) break;
  }
  const Segment& last = segments[count - 1];
  if (count >= 1 && AiOf(uri, last) != nullptr) {
    PutAi(err, uri + last.start, last.length);
    err.Put(": no value behind it in the path");
    EndError(err, last.start + last.length + 1);
    return -1;
  }
  if (count >= 2 && AiOf(uri, segments[count - 2]) != nullptr) {
    const Segment& s = segments[count - 2];
    PutAi(err, uri + s.start, s.length);
    err.Put(": a key qualifier or attribute without a primary key before it in the path");
    EndError(err, s.start + 1);
    return -1;
  }
  err.Put("no GS1 primary key in the path, e.g. /01/ and a GTIN");
  EndError(err, pathStart + 1);
  return -1;
}

// The qualifiers behind the primary key: each in the key's sequences, one alternative only,
// in its order.
bool CheckQualifiers(const char* uri, const Segment* segments, int count, int key,
                     const AiEntry* keyEntry, Writer& err) {
  const char* sequences = &kQualifiers[keyEntry->qualifiers];
  const Segment& keyAi = segments[key];
  int alternative = -1;
  int place = -1;
  const Segment* previous = nullptr;
  for (int k = key + 2; k + 1 < count; k += 2) {
    const Segment& s = segments[k];
    const char* ai = uri + s.start;
    int alt = 0;
    int at = 0;
    if (!FindQualifier(sequences, ai, s.length, &alt, &at)) {
      PutAi(err, ai, s.length);
      err.Put(" is not a key qualifier of ");
      PutAi(err, uri + keyAi.start, keyAi.length);
      err.Put(sequences[0] == '\0' ? ", which takes none" : "");
      err.Put(AiOf(uri, s) != nullptr && (AiOf(uri, s)->link & kDigitalLinkAttribute)
                  ? "; a data attribute goes in the query"
                  : "");
      EndError(err, s.start + 1);
      return false;
    }
    if (alternative >= 0 && alt != alternative) {
      PutAi(err, ai, s.length);
      err.Put(" cannot follow ");
      PutAi(err, uri + previous->start, previous->length);
      err.Put(": they belong to different qualifier sequences of ");
      PutAi(err, uri + keyAi.start, keyAi.length);
      EndError(err, s.start + 1);
      return false;
    }
    if (at <= place) {
      PutAi(err, ai, s.length);
      err.Put(at == place ? ": key qualifier repeated" : ": key qualifier out of order: after ");
      if (at != place) PutAi(err, uri + previous->start, previous->length);
      err.Put(", the order is ");
      // The alternative's sequence, e.g. 22, 10, 21.
      int index = 0;
      for (const char* q = sequences; *q != '\0'; ++q) {
        if (*q == '|') {
          ++index;
          continue;
        }
        if (index != alt) continue;
        if (*q == ',') {
          err.Put(", ");
        } else {
          if (q == sequences || q[-1] == ',' || q[-1] == '|') err.PutChar('(');
          err.PutChar(*q);
          if (!IsDigit(q[1])) err.PutChar(')');
        }
      }
      EndError(err, s.start + 1);
      return false;
    }
    alternative = alt;
    place = at;
    previous = &s;
  }
  return true;
}

}  // namespace

bool StartsWithHttpScheme(const char* text) { return SchemeLength(text) > 0; }

bool ParseDigitalLink(const char* uri, int options, Parsed& p, Writer& err, Writer& note) {
  // The URI is the data as it stands: a check digit cannot be added to it.
  options &= ~DMGS1_ADD_CHECK_DIGIT;
  const int scheme = SchemeLength(uri);
  if (scheme == 0) {
    err.Put("a Digital Link URI starts with http:// or https:// (position 1)");
    return false;
  }
  const int total = Length(uri);
  if (total >= 65535) {
    err.Put("the URI is too long");
    return false;
  }
  if (!CheckUriCharacters(uri, total, "a URI", err)) return false;
  int end = 0;  // the fragment is not part of the data
  while (end < total && uri[end] != '#') ++end;
  int query = scheme;
  while (query < end && uri[query] != '?') ++query;
  int path = scheme;
  while (path < query && uri[path] != '/') ++path;
  if (path == scheme) {
    err.Put("no domain after the scheme");
    EndError(err, scheme + 1);
    return false;
  }

  Segment segments[kMaxSegments];
  int count = 0;
  for (int i = path; i < query;) {
    // uri[i] is '/'.
    if (count == kMaxSegments) {
      err.Put("more than ");
      err.PutNumber(kMaxSegments);
      err.Put(" path segments");
      EndError(err, i + 1);
      return false;
    }
    int j = i + 1;
    while (j < query && uri[j] != '/') ++j;
    segments[count++] = {i + 1, j - i - 1};
    i = j;
  }
  if (count == 0) {
    err.Put("no GS1 primary key in the path, e.g. /01/ and a GTIN");
    EndError(err, path + 1);
    return false;
  }
  const Segment& last = segments[count - 1];
  if (last.length == 0 && count > 1) {
    err.Put("the path ends with '/'");
    EndError(err, last.start);
    return false;
  }
  const int key = FindPrimaryKey(uri, segments, count, path, err);
  if (key < 0) return false;
  const AiEntry* keyEntry = AiOf(uri, segments[key]);
  if (!CheckQualifiers(uri, segments, count, key, keyEntry, err)) return false;
  for (int k = key; k + 1 < count; k += 2) {
    if (!AddElement(p, uri, segments[k], segments[k + 1], AiOf(uri, segments[k]), options, err,
                    note)) {
      return false;
    }
  }

  // The query: name=value pairs between '&'; names of digits are AIs, others not GS1 data.
  for (int i = query + 1; i < end;) {
    int j = i;
    while (j < end && uri[j] != '&') ++j;
    int equals = i;
    while (equals < j && uri[equals] != '=') ++equals;
    const Segment name = {i, equals - i};
    const Segment value = {equals + 1 < j ? equals + 1 : j, equals + 1 < j ? j - equals - 1 : 0};
    bool digits = name.length > 0;
    for (int k = 0; k < name.length; ++k) digits = digits && IsDigit(uri[name.start + k]);
    if (digits) {
      if (!IsAiText(uri + name.start, name.length)) {
        err.Put("query parameter '");
        err.Put(uri + name.start, name.length);
        err.Put("' is not an AI: an AI is 2 to 4 digits");
        EndError(err, name.start + 1);
        return false;
      }
      const AiEntry* entry = FindAi(uri + name.start, name.length);
      if (entry != nullptr && !(entry->link & kDigitalLinkAttribute)) {
        PutAi(err, uri + name.start, name.length);
        bool qualifier = false;
        for (int k = 0; k < kAiTableSize && !qualifier; ++k) {
          int alt = 0;
          int at = 0;
          qualifier = (kAiTable[k].link & kDigitalLinkKey) &&
                      FindQualifier(&kQualifiers[kAiTable[k].qualifiers], uri + name.start,
                                    name.length, &alt, &at);
        }
        err.Put(qualifier ? " is a key qualifier: it goes in the path behind its primary key"
                          : " is not allowed as a data attribute");
        EndError(err, name.start + 1);
        return false;
      }
      if (!AddElement(p, uri, name, value, entry, options, err, note)) return false;
    }
    i = j + 1;
  }
  return CheckAssociations(p, err);
}

}  // namespace dmgs1

extern "C" DMGS1_API(int32_t) DMGS1InputKind(const char* input) {
  if (input == nullptr) return DMGS1_KIND_NEITHER;
  if (input[0] == '(') return DMGS1_KIND_ELEMENT_STRINGS;
  return dmgs1::StartsWithHttpScheme(input) ? DMGS1_KIND_DIGITAL_LINK : DMGS1_KIND_NEITHER;
}

extern "C" DMGS1_API(int32_t)
    DMGS1CheckDigitalLink(const char* uri, int32_t options, char* error, int32_t errorSize) {
  return DMGS1DigitalLinkToElementStrings(uri, options, nullptr, 0, error, errorSize) < 0
             ? DMGS1_ERROR_INVALID
             : 0;
}

extern "C" DMGS1_API(int32_t)
    DMGS1DigitalLinkToElementStrings(const char* uri, int32_t options, char* out, int32_t outSize,
                                     char* error, int32_t errorSize) {
  using namespace dmgs1;
  Terminate(out, outSize);
  Terminate(error, errorSize);
  Writer err(error, errorSize);
  if (uri == nullptr) {
    err.Put("no input");
    return DMGS1_ERROR_INVALID;
  }
  Parsed p;
  char noteBuffer[160];
  Writer note(noteBuffer, sizeof noteBuffer);
  if (!ParseDigitalLink(uri, options, p, err, note)) return DMGS1_ERROR_INVALID;
  const bool measuring = Measuring(out, outSize);
  Writer w(measuring ? nullptr : out, outSize);
  PutElementStrings(p, w);
  const int32_t result = Finish(w, measuring, out, outSize, err);
  if (result >= 0) err.Put(noteBuffer, note.length());
  return result;
}

namespace {

void PutEncoded(dmgs1::Writer& w, const char* data, int length) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (dmgs1::IsUnreserved(data[i])) {
      w.PutChar(data[i]);
    } else {
      w.PutChar('%');
      w.PutChar(kHex[c >> 4]);
      w.PutChar(kHex[c & 0xf]);
    }
  }
}

bool SameAi(const dmgs1::Element& a, const dmgs1::Element& b) {
  if (a.aiLength != b.aiLength) return false;
  for (int i = 0; i < a.aiLength; ++i) {
    if (a.ai[i] != b.ai[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" DMGS1_API(int32_t)
    DMGS1ElementStringsToDigitalLink(const char* input, const char* stem, int32_t options,
                                     char* out, int32_t outSize, char* error, int32_t errorSize) {
  using namespace dmgs1;
  Terminate(out, outSize);
  Terminate(error, errorSize);
  Writer err(error, errorSize);
  if (input == nullptr) {
    err.Put("no input");
    return DMGS1_ERROR_INVALID;
  }
  if (stem == nullptr || stem[0] == '\0') stem = DMGS1_DEFAULT_STEM;
  int stemLength = Length(stem);
  const int scheme = SchemeLength(stem);
  if (scheme == 0) {
    err.Put("the stem must start with http:// or https:// (stem position 1)");
    return DMGS1_ERROR_INVALID;
  }
  if (!CheckUriCharacters(stem, stemLength, "the stem", err)) return DMGS1_ERROR_INVALID;
  for (int i = 0; i < stemLength; ++i) {
    if (stem[i] == '?' || stem[i] == '#') {
      err.Put("the stem cannot hold a query or a fragment");
      EndError(err, i + 1);
      return DMGS1_ERROR_INVALID;
    }
  }
  while (stemLength > scheme && stem[stemLength - 1] == '/') --stemLength;
  if (stemLength == scheme || stem[scheme] == '/') {
    err.Put("the stem has no domain");
    EndError(err, scheme + 1);
    return DMGS1_ERROR_INVALID;
  }

  Parsed p;
  char noteBuffer[160];
  Writer note(noteBuffer, sizeof noteBuffer);
  if (!ParseElementStrings(input, options, p, err, note) || !CheckAssociations(p, err)) {
    return DMGS1_ERROR_INVALID;
  }
  int key = -1;
  for (int k = 0; k < p.count && key < 0; ++k) {
    if (p.elements[k].entry != nullptr && (p.elements[k].entry->link & kDigitalLinkKey)) key = k;
  }
  if (key < 0) {
    err.Put("no AI that is a Digital Link primary key, e.g. (01) or (00)");
    EndError(err, 1);
    return DMGS1_ERROR_INVALID;
  }
  const Element& keyElement = p.elements[key];
  const char* sequences = &kQualifiers[keyElement.entry->qualifiers];

  // The alternative sequence that takes the most qualifiers that only the path can carry (no
  // data attribute), then the most qualifiers; the first on a tie. The others go in the query.
  int role[kMaxElements];  // -1 query, -2 left out (a repeat), else place in the path
  int alternatives = 1;
  for (const char* q = sequences; *q != '\0'; ++q) alternatives += *q == '|';
  int best = 0;
  int bestScore = -1;
  for (int alt = 0; alt < alternatives; ++alt) {
    int score = 0;
    for (int k = 0; k < p.count; ++k) {
      const Element& e = p.elements[k];
      int a = 0;
      int at = 0;
      if (k != key && FindQualifier(sequences, e.ai, e.aiLength, &a, &at) && a == alt) {
        score += (e.entry->link & kDigitalLinkAttribute) ? 1 : kMaxElements + 1;
      }
    }
    if (score > bestScore) {
      best = alt;
      bestScore = score;
    }
  }
  for (int k = 0; k < p.count; ++k) {
    const Element& e = p.elements[k];
    role[k] = -1;
    bool repeat = false;
    for (int j = 0; j < k; ++j) repeat = repeat || SameAi(p.elements[j], e);
    int a = 0;
    int at = 0;
    if (repeat) {
      role[k] = -2;  // the same data again (CheckAssociations refused other data)
    } else if (k == key) {
      role[k] = 0;
    } else if (FindQualifier(sequences, e.ai, e.aiLength, &a, &at) && a == best) {
      role[k] = 1 + at;
    } else if (e.entry != nullptr && !(e.entry->link & kDigitalLinkAttribute)) {
      StartError(err, e);
      err.Put("can be neither a key qualifier of (");
      err.Put(keyElement.ai, keyElement.aiLength);
      err.Put(") here nor a data attribute of a Digital Link URI");
      EndError(err, e.aiPosition);
      return DMGS1_ERROR_INVALID;
    }
  }

  const bool measuring = Measuring(out, outSize);
  Writer w(measuring ? nullptr : out, outSize);
  w.Put(stem, stemLength);
  for (int place = 0; place < 1 + 16; ++place) {
    for (int k = 0; k < p.count; ++k) {
      if (role[k] != place) continue;
      const Element& e = p.elements[k];
      w.PutChar('/');
      w.Put(e.ai, e.aiLength);
      w.PutChar('/');
      PutEncoded(w, &p.data[e.dataStart], e.dataLength);
    }
  }
  bool first = true;
  for (int k = 0; k < p.count; ++k) {
    if (role[k] != -1) continue;
    const Element& e = p.elements[k];
    w.PutChar(first ? '?' : '&');
    first = false;
    w.Put(e.ai, e.aiLength);
    w.PutChar('=');
    PutEncoded(w, &p.data[e.dataStart], e.dataLength);
  }
  const int32_t result = Finish(w, measuring, out, outSize, err);
  if (result >= 0) err.Put(noteBuffer, note.length());
  return result;
}
