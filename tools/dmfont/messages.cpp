// SPDX-License-Identifier: MIT
#include "messages.h"

#include "dmfont_gs1.h"

namespace dmfont_cli {

Gs1Conversion ConvertGs1(const std::string& input, bool allowUnknownAi, bool addCheckDigit) {
  Gs1Conversion result;
  const int32_t options =
      (allowUnknownAi ? DMGS1_ALLOW_UNKNOWN_AI : 0) | (addCheckDigit ? DMGS1_ADD_CHECK_DIGIT : 0);
  char error[256];
  const int32_t length = DMGS1ToMessage(input.c_str(), options, nullptr, 0, error, sizeof error);
  if (length < 0) {
    result.error = error;
    return result;
  }
  std::string message(static_cast<size_t>(length) + 1, '\0');
  DMGS1ToMessage(input.c_str(), options, message.data(), length + 1, error, sizeof error);
  message.resize(static_cast<size_t>(length));
  result.note = error;
  std::string text(message.size() * 2 + 16, '\0');
  const int32_t textLength =
      DMGS1ToHumanReadable(message.c_str(), text.data(), static_cast<int32_t>(text.size()));
  // Unknown AIs have no human-readable form of their own: the input stands for it.
  text = textLength >= 0 ? text.substr(0, static_cast<size_t>(textLength)) : input;
  // Printed, a '(' in data is just a parenthesis.
  for (size_t at = text.find("\\("); at != std::string::npos; at = text.find("\\(", at + 1)) {
    text.erase(at, 1);
  }
  result.valid = true;
  result.message = message;
  result.humanReadable = text;
  return result;
}

std::vector<std::string> EscapesKeptAsData(const std::string& message) {
  // The library's first pass: "~dNNN", "~1", "~5" and "~6" with at least four bytes behind
  // the tilde are rewritten; everything else stays, a tilde and its letter alike.
  const size_t n = message.size();
  std::string rest;
  for (size_t i = 0; i < n;) {
    const char letter = i + 1 < n ? message[i + 1] : '\0';
    if (message[i] == '~' && i + 4 < n) {
      if (letter == '1' || letter == '5' || letter == '6') return {};  // all of it in ASCII
      if (letter == 'd') {
        rest += 'x';  // the decimal byte, data in every encodation
        i += 5;
        continue;
      }
    }
    rest += message[i++];
  }
  std::vector<std::string> escapes;
  for (size_t i = 0; i + 1 < rest.size(); ++i) {
    if (rest[i] != '~') continue;
    const char letter = rest[i + 1];
    const bool read = letter == '~' || letter == '1' || letter == '2' || letter == '3' ||
                      letter == '5' || letter == '6' || letter == '7' || letter == 'd' ||
                      (letter >= '@' && letter <= 'Z');
    if (!read) continue;
    const std::string escape = rest.substr(i, 2);
    bool seen = false;
    for (const std::string& e : escapes) seen = seen || e == escape;
    if (!seen) escapes.push_back(escape);
    ++i;  // the letter of "~~" is not a tilde of its own
  }
  return escapes;
}

std::optional<Symbol> EncodeSmallest(const std::string& message, int sizeArgument, bool tilde,
                                     int* chosen) {
  std::optional<Symbol> best;
  bool bestHasSize = false;
  for (int encodation = 0; encodation <= 4; ++encodation) {
    std::optional<Symbol> symbol = Encode(message, encodation, sizeArgument, tilde);
    if (!symbol) continue;
    const bool hasSize = sizeArgument != 0 && SizeArgumentOf(*symbol) == sizeArgument;
    bool better = !best;
    if (best) {
      if (hasSize != bestHasSize) {
        better = hasSize;
      } else {
        better = symbol->width * symbol->height < best->width * best->height;
      }
    }
    if (better) {
      best = std::move(symbol);
      bestHasSize = hasSize;
      *chosen = encodation;
    }
  }
  return best;
}

}  // namespace dmfont_cli
