// SPDX-License-Identifier: MIT
// GS1 element strings: bracket syntax in, validated against the generated AI table, out as the
// tilde-escaped message for DMEncode; and the message back in bracket syntax.
//
// No heap, no exceptions, no library calls: every buffer is a fixed array on the stack, so the
// same code builds for a freestanding WebAssembly module.
#include <cstddef>
#include <cstdint>

#include "ai_table.h"
#include "dmfont_gs1.h"
#include "elements.h"
#include "linters.h"

namespace dmgs1 {
namespace {

constexpr int kUnknownMaxData = 90;  // data of an AI let through without a table entry

// A component for AIs that are not in the table (DMGS1_ALLOW_UNKNOWN_AI).
constexpr Component kUnknownComponent = {'X', 1, kUnknownMaxData, 0, {}};

const Component* ComponentsOf(const Element& e, int* count);

}  // namespace

const AiEntry* FindAi(const char* ai, int length) {
  int value = 0;
  for (int i = 0; i < length; ++i) value = value * 10 + (ai[i] - '0');
  for (int i = 0; i < kAiTableSize; ++i) {
    const AiEntry& e = kAiTable[i];
    if (e.digits == length && value >= e.first && value <= e.last) return &e;
  }
  return nullptr;
}

namespace {

// The AI at the front of a message: the table's AIs are prefix-free, so at most one matches.
const AiEntry* FindAiPrefix(const char* text, int* length) {
  for (int n = 2; n <= 4; ++n) {
    for (int i = 0; i < n; ++i) {
      if (!IsDigit(text[i])) return nullptr;
    }
    if (const AiEntry* e = FindAi(text, n)) {
      *length = n;
      return e;
    }
  }
  return nullptr;
}

}  // namespace

void StartError(Writer& w, const Element& e) {
  w.Put("AI (");
  w.Put(e.ai, e.aiLength);
  w.Put("): ");
}

void EndError(Writer& w, int position) {
  w.Put(" (position ");
  w.PutNumber(position);
  w.Put(")");
}

void PutCharacterName(Writer& w, const char* text, int length, int index) {
  const auto byte = static_cast<unsigned char>(text[index]);
  if (byte >= 0x20 && byte < 0x7f) {
    w.PutChar('\'');
    w.PutChar(text[index]);
    w.PutChar('\'');
    return;
  }
  // A UTF-8 sequence: its lead byte, then continuation bytes 10xxxxxx; no overlong form,
  // no surrogate, nothing beyond U+10FFFF.
  int count = byte >= 0xc2 && byte <= 0xdf   ? 1
              : byte >= 0xe0 && byte <= 0xef ? 2
              : byte >= 0xf0 && byte <= 0xf4 ? 3
                                             : 0;
  uint32_t code = count == 1 ? byte & 0x1f : count == 2 ? byte & 0x0f : byte & 0x07;
  bool valid = count > 0 && index + count < length + 1;
  for (int k = 1; valid && k <= count; ++k) {
    const auto next = static_cast<unsigned char>(text[index + k]);
    valid = index + k < length && (next & 0xc0) == 0x80;
    code = (code << 6) | (next & 0x3f);
  }
  valid = valid && !(count == 2 && code < 0x800) && !(code >= 0xd800 && code <= 0xdfff) &&
          !(count == 3 && (code < 0x10000 || code > 0x10ffff));
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (byte < 0x80 || valid) {
    if (valid) {
      w.PutChar('\'');
      w.Put(&text[index], count + 1);
      w.Put("' (");
    }
    const uint32_t value = byte < 0x80 ? byte : code;
    w.Put("U+");
    int top = 12;  // four hex digits at least, as many as the value has
    while ((value >> (top + 4)) != 0) top += 4;
    for (int shift = top; shift >= 0; shift -= 4) {
      w.PutChar(kHex[(value >> shift) & 0xf]);
    }
    if (valid) w.PutChar(')');
    return;
  }
  w.Put("byte 0x");
  w.PutChar(kHex[byte >> 4]);
  w.PutChar(kHex[byte & 0xf]);
}

namespace {

const char* CsetName(char cset) {
  switch (cset) {
    case 'N':
      return "digits";
    case 'X':
      return "CSET 82";
    case 'Y':
      return "CSET 39";
    default:
      return "CSET 64";
  }
}

void PutLengths(Writer& w, int minimum, int maximum) {
  if (minimum == maximum) {
    w.PutNumber(minimum);
  } else {
    w.PutNumber(minimum);
    w.Put(" to ");
    w.PutNumber(maximum);
  }
}

}  // namespace

bool CheckElement(Parsed& p, int options, int inputEnd, Writer& err, Writer& note) {
  Element& e = p.elements[p.count - 1];
  int componentCount = 0;
  const Component* components = ComponentsOf(e, &componentCount);
  int minimum = 0;
  int maximum = 0;
  for (int i = 0; i < componentCount; ++i) {
    if (!components[i].optional) minimum += components[i].minLength;
    maximum += components[i].maxLength;
  }

  int at = 0;  // into the element's data
  for (int i = 0; i < componentCount; ++i) {
    const Component& c = components[i];
    int remaining = e.dataLength - at;
    if (remaining == 0 && c.optional) break;
    int take = remaining < c.maxLength ? remaining : c.maxLength;
    if (take < c.minLength) {
      bool csum = false;
      for (Linter l : c.linters) csum = csum || l == Linter::kCsum;
      const bool endsHere = at + take == e.dataLength;
      if ((options & DMGS1_ADD_CHECK_DIGIT) && csum && endsHere && take == c.minLength - 1 &&
          p.dataLength < kMaxData) {
        bool digits = true;
        for (int k = 0; k < take; ++k) digits = digits && IsDigit(p.data[e.dataStart + at + k]);
        if (digits) {
          const int end = e.dataStart + e.dataLength;
          p.data[end] = CheckDigitOf(&p.data[e.dataStart + at], take);
          p.position[end] = static_cast<uint16_t>(inputEnd);
          ++p.dataLength;
          ++e.dataLength;
          ++take;
          remaining = take;
          p.addedCheckDigit = true;
        }
      }
      if (take < c.minLength) {
        StartError(err, e);
        err.Put("data too short: ");
        err.PutNumber(e.dataLength);
        err.Put(e.dataLength == 1 ? " character, needs " : " characters, needs ");
        PutLengths(err, minimum, maximum);
        EndError(err, inputEnd);
        return false;
      }
    }
    const char* d = &p.data[e.dataStart + at];
    for (int k = 0; k < take; ++k) {
      if (!InCharacterSet(c.cset, d, take, k)) {
        StartError(err, e);
        err.Put("character ");
        PutCharacterName(err, &p.data[e.dataStart], e.dataLength, at + k);
        err.Put(" is not allowed (");
        err.Put(CsetName(c.cset));
        err.Put(")");
        EndError(err, p.position[e.dataStart + at + k]);
        return false;
      }
    }
    for (Linter l : c.linters) {
      if (l == Linter::kNone) continue;
      if (IsUncheckedLinter(l)) {
        if (note.length() == 0) {
          note.Put("note: AI (");
          note.Put(e.ai, e.aiLength);
          note.Put("): the ");
          note.Put(kLinterNames[static_cast<int>(l)]);
          note.Put(" check is not implemented; length and character set only");
        }
        continue;
      }
      int offset = 0;
      Writer problem = err;  // the message is written behind the AI prefix
      StartError(problem, e);
      if (!Lint(l, d, take, problem, &offset)) {
        EndError(problem, p.position[e.dataStart + at + offset]);
        err = problem;
        return false;
      }
    }
    at += take;
  }
  if (at < e.dataLength) {
    StartError(err, e);
    err.Put("data too long: ");
    err.PutNumber(e.dataLength);
    err.Put(" characters, at most ");
    err.PutNumber(maximum);
    EndError(err, p.position[e.dataStart + at]);
    return false;
  }
  return true;
}

bool CheckUnknownAi(const Element& e, const char* data, int dataLength, int options, Writer& err) {
  // Its own digits starting with a known AI: (0109) reads as (01) and "09...".
  for (int n = 2; n < e.aiLength; ++n) {
    if (FindAi(e.ai, n) != nullptr) {
      StartError(err, e);
      err.Put("not in the dictionary, and readers would read it as AI (");
      err.Put(e.ai, n);
      err.Put(") with data '");
      err.Put(e.ai + n, e.aiLength - n);
      err.Put(data, dataLength < 8 ? dataLength : 8);
      err.Put(dataLength > 8 ? "...'" : "'");
      EndError(err, e.aiPosition);
      return false;
    }
  }
  // Its digits starting a known AI: (42) and "2..." reads as (422).
  for (int n = e.aiLength + 1; n <= 4; ++n) {
    for (int i = 0; i < kAiTableSize; ++i) {
      const AiEntry& known = kAiTable[i];
      if (known.digits != n) continue;
      long scale = 1;
      for (int k = e.aiLength; k < n; ++k) scale *= 10;
      long prefix = 0;
      for (int k = 0; k < e.aiLength; ++k) prefix = prefix * 10 + (e.ai[k] - '0');
      if (known.last / scale < prefix || known.first / scale > prefix) continue;
      StartError(err, e);
      err.Put("not in the dictionary, and its digits begin longer AIs such as (");
      long value = known.first / scale == prefix ? known.first : prefix * scale;
      char digits[4];
      for (int k = n - 1; k >= 0; --k, value /= 10) digits[k] = static_cast<char>('0' + value % 10);
      err.Put(digits, n);
      err.Put("), which readers would read in its place");
      EndError(err, e.aiPosition);
      return false;
    }
  }
  if (!(options & DMGS1_ALLOW_UNKNOWN_AI)) {
    StartError(err, e);
    err.Put("unknown Application Identifier");
    EndError(err, e.aiPosition);
    err.Put(DMGS1_UNKNOWN_AI_NOTE);
    return false;
  }
  return true;
}

bool ParseElementStrings(const char* input, int options, Parsed& p, Writer& err, Writer& note) {
  int i = 0;
  if (input[0] != '(') {
    err.Put("the input must start with an AI in parentheses, e.g. (01) (position 1)");
    return false;
  }
  while (input[i] != '\0') {
    // input[i] is '('.
    if (p.count == kMaxElements) {
      err.Put("more than ");
      err.PutNumber(kMaxElements);
      err.Put(" element strings");
      EndError(err, i + 1);
      return false;
    }
    Element& e = p.elements[p.count];
    e.aiPosition = i + 2;
    e.aiLength = 0;
    int j = i + 1;
    while (input[j] != ')' && input[j] != '\0') {
      if (!IsDigit(input[j]) || e.aiLength == 4) {
        err.Put("an AI is 2 to 4 digits in parentheses");
        EndError(err, j + 1);
        return false;
      }
      e.ai[e.aiLength++] = input[j++];
    }
    e.ai[e.aiLength] = '\0';
    if (input[j] != ')') {
      err.Put("the '(' is not closed");
      EndError(err, i + 1);
      return false;
    }
    if (e.aiLength < 2) {
      err.Put("an AI is 2 to 4 digits in parentheses");
      EndError(err, i + 1);
      return false;
    }
    e.entry = FindAi(e.ai, e.aiLength);
    // The data run to the next unescaped '(' or the end; "\(" is a literal '('.
    j += 1;
    e.dataStart = p.dataLength;
    e.dataLength = 0;
    while (input[j] != '\0' && input[j] != '(') {
      if (p.dataLength >= kMaxData - 1) {
        err.Put("the input is too long");
        EndError(err, j + 1);
        return false;
      }
      if (input[j] == '\\' && input[j + 1] == '(') ++j;
      p.position[p.dataLength] = static_cast<uint16_t>(j + 1 > 65535 ? 65535 : j + 1);
      p.data[p.dataLength++] = input[j++];
      ++e.dataLength;
    }
    ++p.count;
    if (e.entry == nullptr &&
        !CheckUnknownAi(e, &p.data[e.dataStart], e.dataLength, options, err)) {
      return false;
    }
    if (e.dataLength == 0) {
      StartError(err, e);
      err.Put("no data");
      EndError(err, j + 1);
      return false;
    }
    if (!CheckElement(p, options, j + 1, err, note)) return false;
    i = j;
  }
  return true;
}

namespace {

bool SameText(const char* a, int aLength, const char* b, int bLength) {
  if (aLength != bLength) return false;
  for (int i = 0; i < aLength; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// "31nn" style pattern against an AI: 'n' stands for any digit.
bool Matches(const char* pattern, int patternLength, const Element& e) {
  if (patternLength != e.aiLength) return false;
  for (int i = 0; i < patternLength; ++i) {
    if (pattern[i] != 'n' && pattern[i] != e.ai[i]) return false;
  }
  return true;
}

bool AnyMatch(const Parsed& p, const char* pattern, int length, int except) {
  for (int k = 0; k < p.count; ++k) {
    if (k != except && Matches(pattern, length, p.elements[k])) return true;
  }
  return false;
}

// One rule list of kRules, e.g. "01+21,03+21": from `text` to the next space or NUL.
int RuleLength(const char* text) {
  int n = 0;
  while (text[n] != ' ' && text[n] != '\0') ++n;
  return n;
}

void PutRuleAlternatives(Writer& w, const char* list, int length, const char* join) {
  int altCount = 1;
  for (int i = 0; i < length; ++i) altCount += list[i] == ',';
  int alt = 0;
  w.Put("(");
  for (int i = 0; i < length; ++i) {
    if (list[i] == ',') {
      ++alt;
      w.Put(")");
      w.Put(alt == altCount - 1 ? join : ", ");
      w.Put("(");
    } else if (list[i] == '+') {
      w.Put(") with (");
    } else {
      w.PutChar(list[i]);
    }
  }
  w.Put(")");
}

}  // namespace

bool CheckAssociations(const Parsed& p, Writer& err) {
  for (int a = 0; a < p.count; ++a) {
    const Element& e = p.elements[a];
    for (int b = 0; b < a; ++b) {
      const Element& f = p.elements[b];
      if (SameText(e.ai, e.aiLength, f.ai, f.aiLength) &&
          !SameText(&p.data[e.dataStart], e.dataLength, &p.data[f.dataStart], f.dataLength)) {
        StartError(err, e);
        err.Put("appears again with different data");
        EndError(err, e.aiPosition);
        return false;
      }
    }
  }
  for (int a = 0; a < p.count; ++a) {
    const Element& e = p.elements[a];
    if (e.entry == nullptr) continue;
    for (const char* rule = &kRules[e.entry->rules]; *rule != '\0';) {
      const char kind = *rule++;
      const int length = RuleLength(rule);
      if (kind == 'r') {
        // Satisfied when every AI of one alternative is present.
        bool satisfied = false;
        for (int start = 0; start < length && !satisfied;) {
          int end = start;
          while (end < length && rule[end] != ',') ++end;
          bool all = true;
          for (int part = start; part < end;) {
            int partEnd = part;
            while (partEnd < end && rule[partEnd] != '+') ++partEnd;
            all = all && AnyMatch(p, rule + part, partEnd - part, -1);
            part = partEnd + 1;
          }
          satisfied = all;
          start = end + 1;
        }
        if (!satisfied) {
          StartError(err, e);
          err.Put("needs ");
          PutRuleAlternatives(err, rule, length, " or ");
          err.Put(" in the same message");
          EndError(err, e.aiPosition);
          return false;
        }
      } else {
        // No other AI may match any pattern of the list; an AI never excludes itself.
        for (int start = 0; start < length;) {
          int end = start;
          while (end < length && rule[end] != ',') ++end;
          for (int k = 0; k < p.count; ++k) {
            const Element& f = p.elements[k];
            if (SameText(f.ai, f.aiLength, e.ai, e.aiLength)) continue;
            if (Matches(rule + start, end - start, f)) {
              StartError(err, e);
              err.Put("cannot be used together with AI (");
              err.Put(f.ai, f.aiLength);
              err.Put(")");
              EndError(err, f.aiPosition);
              return false;
            }
          }
          start = end + 1;
        }
      }
      rule += length;
      if (*rule == ' ') ++rule;
    }
  }
  return true;
}

void PutElementStrings(const Parsed& p, Writer& w) {
  for (int k = 0; k < p.count; ++k) {
    const Element& e = p.elements[k];
    w.PutChar('(');
    w.Put(e.ai, e.aiLength);
    w.PutChar(')');
    for (int i = 0; i < e.dataLength; ++i) {
      if (p.data[e.dataStart + i] == '(') w.PutChar('\\');
      w.PutChar(p.data[e.dataStart + i]);
    }
  }
}

namespace {

const Component* ComponentsOf(const Element& e, int* count) {
  if (e.entry == nullptr) {
    *count = 1;
    return &kUnknownComponent;
  }
  *count = e.entry->componentCount;
  return &kComponents[e.entry->componentStart];
}

}  // namespace
}  // namespace dmgs1

int32_t dmgs1::Finish(const Writer& w, bool measuring, char* out, int32_t outSize, Writer& err) {
  if (!measuring && w.overflowed()) {
    Terminate(out, outSize);
    err.Put("the output buffer is too small: the answer needs ");
    err.PutNumber(w.length() + 1);
    err.Put(" bytes");
    return DMGS1_ERROR_BUFFER;
  }
  return w.length();
}

extern "C" DMGS1_API(int32_t) DMGS1ToMessage(const char* input, int32_t options, char* out,
                                             int32_t outSize, char* error, int32_t errorSize) {
  using namespace dmgs1;
  Terminate(out, outSize);
  Terminate(error, errorSize);
  Writer err(error, errorSize);
  if (input == nullptr) {
    err.Put("no input");
    return DMGS1_ERROR_INVALID;
  }
  Parsed p;
  char noteBuffer[160];
  Writer note(noteBuffer, sizeof noteBuffer);
  const bool measuring = Measuring(out, outSize);
  Writer w(measuring ? nullptr : out, outSize);
  if (StartsWithHttpScheme(input)) {
    // A Digital Link URI is plain data: the URI itself, a tilde doubled.
    if (!ParseDigitalLink(input, options, p, err, note)) return DMGS1_ERROR_INVALID;
    for (int i = 0; input[i] != '\0'; ++i) {
      if (input[i] == '~') w.PutChar('~');
      w.PutChar(input[i]);
    }
  } else {
    if (!ParseElementStrings(input, options, p, err, note) || !CheckAssociations(p, err)) {
      return DMGS1_ERROR_INVALID;
    }
    // "~1" first, a "~1" separator behind each element of variable length but the last.
    w.Put("~1");
    for (int k = 0; k < p.count; ++k) {
      const Element& e = p.elements[k];
      w.Put(e.ai, e.aiLength);
      for (int i = 0; i < e.dataLength; ++i) {
        const char c = p.data[e.dataStart + i];
        if (c == '~') w.PutChar('~');
        w.PutChar(c);
      }
      const bool predefined = e.entry != nullptr && e.entry->predefinedLength;
      if (!predefined && k + 1 < p.count) w.Put("~1");
    }
  }
  const int32_t result = Finish(w, measuring, out, outSize, err);
  if (result >= 0) err.Put(noteBuffer, note.length());
  return result;
}

namespace {

// The element strings of a Digital Link URI's message (its tildes doubled).
int32_t DigitalLinkHumanReadable(const char* message, dmgs1::Writer& w) {
  using namespace dmgs1;
  char uri[2 * kMaxData];
  int n = 0;
  for (int i = 0; message[i] != '\0'; ++i, ++n) {
    if (n + 1 >= static_cast<int>(sizeof uri)) return DMGS1_ERROR_INVALID;
    if (message[i] == '~' && message[++i] != '~') return DMGS1_ERROR_INVALID;
    uri[n] = message[i];
  }
  uri[n] = '\0';
  Parsed p;
  Writer none(nullptr, 0);
  if (!ParseDigitalLink(uri, DMGS1_ALLOW_UNKNOWN_AI, p, none, none)) return DMGS1_ERROR_INVALID;
  PutElementStrings(p, w);
  return 0;
}

}  // namespace

extern "C" DMGS1_API(int32_t)
    DMGS1ToHumanReadable(const char* message, char* out, int32_t outSize) {
  using namespace dmgs1;
  Terminate(out, outSize);
  const bool measuring = Measuring(out, outSize);
  Writer w(measuring ? nullptr : out, outSize);
  Writer none(nullptr, 0);
  if (message != nullptr && StartsWithHttpScheme(message)) {
    if (DigitalLinkHumanReadable(message, w) < 0) return DMGS1_ERROR_INVALID;
    return Finish(w, measuring, out, outSize, none);
  }
  if (message == nullptr || message[0] != '~' || message[1] != '1') return DMGS1_ERROR_INVALID;
  int i = 2;
  if (message[i] == '\0') return -1;
  while (message[i] != '\0') {
    int aiLength = 0;
    const AiEntry* entry = FindAiPrefix(&message[i], &aiLength);
    if (entry == nullptr) {
      Terminate(out, outSize);
      return -1;
    }
    w.PutChar('(');
    w.Put(&message[i], aiLength);
    w.PutChar(')');
    i += aiLength;
    int fixed = -1;  // data length of an AI of predefined length
    if (entry->predefinedLength) {
      fixed = 0;
      for (int k = 0; k < entry->componentCount; ++k) {
        fixed += kComponents[entry->componentStart + k].maxLength;
      }
    }
    int count = 0;
    while (message[i] != '\0' && count != fixed) {
      if (message[i] == '~') {
        if (message[i + 1] == '1') break;
        if (message[i + 1] != '~') {
          Terminate(out, outSize);
          return -1;  // an escape that the converter never writes
        }
        ++i;
      }
      if (message[i] == '(') w.PutChar('\\');
      w.PutChar(message[i++]);
      ++count;
    }
    if (count == 0 || (fixed >= 0 && count != fixed)) {
      Terminate(out, outSize);
      return -1;
    }
    if (message[i] == '~' && message[i + 1] == '1') {
      i += 2;
      if (message[i] == '\0') {
        Terminate(out, outSize);
        return -1;
      }
    }
  }
  return Finish(w, measuring, out, outSize, none);
}
