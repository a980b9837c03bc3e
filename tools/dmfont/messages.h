// SPDX-License-Identifier: MIT
// What the tool does to a message before and around the library: GS1 element strings through
// the converter, tilde escapes that an encodation other than ASCII keeps as data, and the
// smallest symbol over every encodation.
#ifndef DMFONT_TOOLS_MESSAGES_H
#define DMFONT_TOOLS_MESSAGES_H

#include <optional>
#include <string>
#include <vector>

#include "symbol.h"

namespace dmfont_cli {

// The -e value that tries every encodation (after the library's 0..4).
constexpr int kEncodationSmallest = 5;

struct Gs1Conversion {
  bool valid = false;
  std::string message;        // for DMEncode with tilde escapes on
  std::string humanReadable;  // bracket syntax, for printing: "(01)...(10)..."
  std::string error;          // what is wrong, when not valid
  std::string note;           // a check of the dictionary that was not applied
};

// Bracket syntax "(01)09501101530003(10)ABC" through the GS1 converter.
Gs1Conversion ConvertGs1(const std::string& input, bool allowUnknownAi, bool addCheckDigit);

// The tilde escapes of `message` (tilde escapes on) that stay in it after the library's first
// pass, and so are read only by ASCII encodation: under Auto, C40, Text and Base256 they are
// data. Empty when the message holds ~1, ~5 or ~6, which make the library encode it in ASCII
// whatever encodation was asked. Each escape once, in the order met ("~2", "~~", "~A", ...).
std::vector<std::string> EscapesKeptAsData(const std::string& message);

// Encodes with every encodation (Auto, ASCII, C40, Text, Base256) and keeps the smallest
// symbol by area, ties to the earlier one (Auto first). With a size argument, the first
// encodation whose symbol has that size wins when there is one. `chosen` gets the encodation.
std::optional<Symbol> EncodeSmallest(const std::string& message, int sizeArgument, bool tilde,
                                     int* chosen);

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_MESSAGES_H
