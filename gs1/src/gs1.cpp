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
#include "linters.h"

namespace dmgs1 {
namespace {

constexpr int kMaxElements = 64;
constexpr int kMaxData = 2048;       // data characters of all elements together
constexpr int kUnknownMaxData = 90;  // data of an AI let through without a table entry

// A component for AIs that are not in the table (DMGS1_ALLOW_UNKNOWN_AI).
constexpr Component kUnknownComponent = {'X', 1, kUnknownMaxData, 0, {}};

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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const AiEntry* FindAi(const char* ai, int length) {
  int value = 0;
  for (int i = 0; i < length; ++i) value = value * 10 + (ai[i] - '0');
  for (int i = 0; i < kAiTableSize; ++i) {
    const AiEntry& e = kAiTable[i];
    if (e.digits == length && value >= e.first && value <= e.last) return &e;
  }
  return nullptr;
}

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

const Component* ComponentsOf(const Element& e, int* count) {
  if (e.entry == nullptr) {
    *count = 1;
    return &kUnknownComponent;
  }
  *count = e.entry->componentCount;
  return &kComponents[e.entry->componentStart];
}

// Writes "AI (xx): " to the diagnostic.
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

// Checks the data of the element just parsed (the last one of `p`); may append a check digit.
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
        err.Put("character '");
        err.PutChar(d[k]);
        err.Put("' is not allowed (");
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

// Parses and checks the bracket syntax into `p`.
bool Parse(const char* input, int options, Parsed& p, Writer& err, Writer& note) {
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
    if (e.entry == nullptr && !(options & DMGS1_ALLOW_UNKNOWN_AI)) {
      StartError(err, e);
      err.Put("unknown Application Identifier");
      EndError(err, e.aiPosition);
      return false;
    }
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

void Terminate(char* buffer, int32_t size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
}

}  // namespace
}  // namespace dmgs1

extern "C" DMGS1_API(int32_t) DMGS1ToMessage(const char* input, int32_t options, char* out,
                                             int32_t outSize, char* error, int32_t errorSize) {
  using namespace dmgs1;
  Terminate(out, outSize);
  Terminate(error, errorSize);
  Writer err(error, errorSize);
  if (input == nullptr) {
    err.Put("no input");
    return -1;
  }
  Parsed p;
  char noteBuffer[160];
  Writer note(noteBuffer, sizeof noteBuffer);
  if (!Parse(input, options, p, err, note) || !CheckAssociations(p, err)) return -1;

  // "~1" first, a "~1" separator behind each element of variable length but the last.
  const bool measureOnly = out == nullptr && outSize == 0;
  char dummy[1];
  Writer w(measureOnly ? dummy : out, measureOnly ? 0 : outSize);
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
  if (!measureOnly && w.overflowed()) {
    Terminate(out, outSize);
    err.Put("the output buffer is too small: the message needs ");
    err.PutNumber(w.length() + 1);
    err.Put(" bytes");
    return -2;
  }
  err.Put(noteBuffer, note.length());
  return w.length();
}

extern "C" DMGS1_API(int32_t)
    DMGS1ToHumanReadable(const char* message, char* out, int32_t outSize) {
  using namespace dmgs1;
  Terminate(out, outSize);
  if (message == nullptr || message[0] != '~' || message[1] != '1') return -1;
  Writer w(out, outSize);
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
  if (w.overflowed()) {
    Terminate(out, outSize);
    return -2;
  }
  return w.length();
}
