// SPDX-License-Identifier: MIT
// Fuzzes the GS1 converter's exports: every entry point with the input as text, options from
// the first byte, and buffers of every size (exact-size heap copies, so that a write or read
// past one is caught by AddressSanitizer). What must hold:
// - results are a length, DMGS1_ERROR_INVALID or DMGS1_ERROR_BUFFER; the measuring call gives
//   the same length, and a buffer one byte short gives DMGS1_ERROR_BUFFER and "";
// - outputs are NUL-terminated within their buffers, diagnostics too;
// - element strings: message -> human readable -> message gives the message again;
// - Digital Link: URI -> element strings -> URI -> element strings gives the same elements, and
//   element strings -> URI -> element strings gives the element strings in path order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dmfont_gs1.h"

namespace {

#define FUZZ_CHECK(condition, ...)                               \
  do {                                                           \
    if (!(condition)) {                                          \
      std::fprintf(stderr, "fuzz_gs1: %s failed: ", #condition); \
      std::fprintf(stderr, __VA_ARGS__);                         \
      std::fprintf(stderr, "\n");                                \
      std::abort();                                              \
    }                                                            \
  } while (0)

// An exactly sized buffer on the heap.
struct Buffer {
  explicit Buffer(size_t size) : bytes(size == 0 ? nullptr : new char[size]), size(size) {
    if (size) std::memset(bytes, 'x', size);
  }
  ~Buffer() { delete[] bytes; }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  bool Terminated() const { return size == 0 || std::memchr(bytes, '\0', size) != nullptr; }
  char* bytes;
  size_t size;
};

using Convert = int32_t (*)(const std::string& input, int32_t options, char* out, int32_t outSize,
                            char* error, int32_t errorSize);

// Runs one converter with a measuring call, the exact buffer, one byte short, and a short
// diagnostic; returns the answer ("" when refused) and its status.
std::string Check(Convert convert, const std::string& input, int32_t options, int32_t* status,
                  size_t errorSize) {
  const int32_t measured = convert(input, options, nullptr, 0, nullptr, 0);
  FUZZ_CHECK(measured >= 0 || measured == DMGS1_ERROR_INVALID, "measured %d", measured);
  FUZZ_CHECK(convert(input, options, nullptr, 77, nullptr, -3) == measured, "NULL out");
  *status = measured;
  Buffer error(errorSize);
  if (measured < 0) {
    Buffer out(8);
    const int32_t n =
        convert(input, options, out.bytes, 8, error.bytes, static_cast<int32_t>(errorSize));
    FUZZ_CHECK(n == DMGS1_ERROR_INVALID, "refused then %d", n);
    FUZZ_CHECK(out.bytes[0] == '\0' && error.Terminated(), "refused output");
    return std::string();
  }
  Buffer exact(static_cast<size_t>(measured) + 1);
  const int32_t n = convert(input, options, exact.bytes, measured + 1, error.bytes,
                            static_cast<int32_t>(errorSize));
  FUZZ_CHECK(n == measured, "length %d, measured %d", n, measured);
  FUZZ_CHECK(std::strlen(exact.bytes) == static_cast<size_t>(n) && error.Terminated(), "NUL");
  Buffer shortBuffer(static_cast<size_t>(measured));
  const int32_t s = convert(input, options, shortBuffer.bytes, measured, nullptr, 0);
  FUZZ_CHECK(s == DMGS1_ERROR_BUFFER, "one byte short: %d", s);
  FUZZ_CHECK(measured == 0 || shortBuffer.bytes[0] == '\0', "short buffer not emptied");
  return std::string(exact.bytes, static_cast<size_t>(n));
}

int32_t ToMessage(const std::string& input, int32_t options, char* out, int32_t outSize,
                  char* error, int32_t errorSize) {
  return DMGS1ToMessage(input.c_str(), options, out, outSize, error, errorSize);
}

int32_t ToHumanReadable(const std::string& input, int32_t, char* out, int32_t outSize, char*,
                        int32_t) {
  return DMGS1ToHumanReadable(input.c_str(), out, outSize);
}

int32_t ToElementStrings(const std::string& input, int32_t options, char* out, int32_t outSize,
                         char* error, int32_t errorSize) {
  return DMGS1DigitalLinkToElementStrings(input.c_str(), options, out, outSize, error, errorSize);
}

std::string gStem;

// Bracket syntax split into its elements, sorted: "(17)1(01)2" -> {"(01)2", "(17)1"}.
std::vector<std::string> SortedElements(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(' && (i == 0 || text[i - 1] != '\\')) out.emplace_back();
    if (!out.empty()) out.back() += text[i];
  }
  std::sort(out.begin(), out.end());
  return out;
}

int32_t ToDigitalLink(const std::string& input, int32_t options, char* out, int32_t outSize,
                      char* error, int32_t errorSize) {
  return DMGS1ElementStringsToDigitalLink(input.c_str(), gStem.empty() ? nullptr : gStem.c_str(),
                                          options, out, outSize, error, errorSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t options = data[0] & 3;
  const size_t errorSize = (data[0] >> 2) & 63;  // 0 .. 63, short diagnostics included
  // The text up to a NUL; after a NUL byte, a stem for the URIs written.
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = strnlen(text, size - 1);
  const std::string input(text, length);
  gStem = length + 1 < size - 1
              ? std::string(text + length + 1, strnlen(text + length + 1, size - 2 - length))
              : std::string();

  const int32_t kind = DMGS1InputKind(input.c_str());
  FUZZ_CHECK(kind >= DMGS1_KIND_NEITHER && kind <= DMGS1_KIND_DIGITAL_LINK, "kind %d", kind);
  Buffer check(errorSize);
  const int32_t verdict =
      DMGS1CheckDigitalLink(input.c_str(), options, check.bytes, static_cast<int32_t>(errorSize));
  FUZZ_CHECK(verdict == 0 || verdict == DMGS1_ERROR_INVALID, "check %d", verdict);
  FUZZ_CHECK(check.Terminated(), "check diagnostic");

  int32_t status = 0;
  const std::string message = Check(ToMessage, input, options, &status, errorSize);
  int32_t hrStatus = 0;
  Check(ToHumanReadable, input, 0, &hrStatus, 0);
  if (status >= 0) {
    const std::string human = Check(ToHumanReadable, message, 0, &hrStatus, 0);
    if (kind == DMGS1_KIND_DIGITAL_LINK) {
      // A URI's message reads as the URI's element strings.
      int32_t esStatus = 0;
      const std::string elements =
          Check(ToElementStrings, input, DMGS1_ALLOW_UNKNOWN_AI, &esStatus, 0);
      FUZZ_CHECK(hrStatus >= 0 && human == elements, "%s: %s, not %s", input.c_str(), human.c_str(),
                 elements.c_str());
    } else if (hrStatus >= 0) {
      // Message -> human readable -> message.
      int32_t again = 0;
      const std::string message2 = Check(ToMessage, human, options, &again, errorSize);
      FUZZ_CHECK(message2 == message, "message %s -> %s -> %s", message.c_str(), human.c_str(),
                 message2.c_str());
    } else {
      // Only an AI outside the dictionary has no human-readable form.
      FUZZ_CHECK(options & DMGS1_ALLOW_UNKNOWN_AI, "no human-readable form of %s", message.c_str());
    }
  }

  // URI -> element strings -> URI -> element strings.
  int32_t esStatus = 0;
  const std::string elements = Check(ToElementStrings, input, options, &esStatus, errorSize);
  FUZZ_CHECK((esStatus >= 0) == (verdict == 0), "check and conversion disagree");
  if (esStatus >= 0) {
    FUZZ_CHECK(kind == DMGS1_KIND_DIGITAL_LINK && status >= 0, "kind %d, message %d", kind, status);
    int32_t uriStatus = 0;
    const std::string uri = Check(ToDigitalLink, elements, options, &uriStatus, errorSize);
    if (uriStatus >= 0) {
      // The same elements, in the order of the written URI (qualifiers of the query moved into
      // the path); that URI written again is itself.
      int32_t backStatus = 0;
      const std::string back = Check(ToElementStrings, uri, options, &backStatus, errorSize);
      FUZZ_CHECK(SortedElements(back) == SortedElements(elements), "%s -> %s -> %s -> %s",
                 input.c_str(), elements.c_str(), uri.c_str(), back.c_str());
      int32_t again = 0;
      FUZZ_CHECK(Check(ToDigitalLink, back, options, &again, errorSize) == uri, "%s -> %s -> %s",
                 elements.c_str(), uri.c_str(), back.c_str());
    } else {
      // Only a stem of the input's own can be refused.
      FUZZ_CHECK(!gStem.empty(), "elements %s of %s refused", elements.c_str(), input.c_str());
    }
  }

  // Element strings -> URI -> element strings: the same elements, the key's first.
  int32_t uriStatus = 0;
  const std::string uri = Check(ToDigitalLink, input, options, &uriStatus, errorSize);
  if (uriStatus >= 0) {
    int32_t backStatus = 0;
    const std::string back = Check(ToElementStrings, uri, options, &backStatus, errorSize);
    FUZZ_CHECK(backStatus >= 0, "written URI %s refused", uri.c_str());
    int32_t again = 0;
    FUZZ_CHECK(Check(ToDigitalLink, back, options, &again, errorSize) == uri, "%s -> %s -> %s",
               input.c_str(), uri.c_str(), back.c_str());
  }
  return 0;
}
