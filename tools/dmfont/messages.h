// SPDX-License-Identifier: MIT
// What the tool does to one message before and around the library: GS1 input through the
// converter, the encoding with its warnings, the caption; the same for a single message and for
// every line of a batch, on any thread.
#ifndef DMFONT_TOOLS_MESSAGES_H
#define DMFONT_TOOLS_MESSAGES_H

#include <optional>
#include <string>
#include <vector>

#include "render.h"
#include "symbol.h"

namespace dmfont_cli {

constexpr int kExitOk = 0;
constexpr int kExitNoFit = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInternal = 3;

// The library takes at most this many message bytes.
constexpr size_t kMaxMessageBytes = 1999;

struct Gs1Request {
  bool allowUnknownAi = false;
  bool addCheckDigit = false;
  bool convert = false;  // also the other form (a Digital Link URI of element strings)
  std::string stem;      // the URI's stem; empty: the converter's default
};

struct Gs1Conversion {
  bool valid = false;
  bool digitalLink = false;   // the input is a GS1 Digital Link URI
  std::string message;        // element strings: for the encoder with tilde escapes on; a URI
                              // as it stands
  std::string humanReadable;  // bracket syntax, for printing: "(01)...(10)..."
  std::string other;          // the other form: a URI's element strings, or with `convert`
                              // the URI of element strings
  std::string error;          // what is wrong, when not valid
  std::string note;           // a check of the dictionary that was not applied
};

// Element strings in bracket syntax, "(01)09501101530003(10)ABC", or a GS1 Digital Link URI,
// told apart by their start, through the GS1 converter; the bracket form for printing only when
// `readable`.
Gs1Conversion ConvertGs1(const std::string& input, const Gs1Request& request, bool readable);

// The tilde escapes of `message` (tilde escapes on) that stay in it after the library's first
// pass, and so are read only by ASCII encodation: under Auto, C40, Text and Base256 they are
// data. Empty when the message holds ~1, ~5 or ~6, which make the library encode it in ASCII
// whatever encodation was asked. Each escape once, in the order met ("~2", "~~", "~A", ...).
std::vector<std::string> EscapesKeptAsData(const std::string& message);

// What every message of a run is done with.
struct Settings {
  EncodeRequest request;
  bool gs1 = false;            // the message is GS1 element strings
  bool gs1Check = false;       // only check them and print the verdict
  Gs1Request gs1Request;       // with gs1Request.convert: only print the other form
  bool humanReadable = false;  // the caption under the symbol
  RenderOptions render;
};

// One message done: its exit status, what to report on standard error (whole lines), and the
// symbol with the options to render it (or, with --gs1-check, the verdict to print).
struct Prepared {
  int status = kExitOk;
  std::string diagnostics;
  bool hasSymbol = false;
  Symbol symbol;
  RenderOptions render;
  std::string verdict;
};

// `where` prefixes every report ("line 7: " in a batch). `out` may be reused from message to
// message: its storage is kept.
void Prepare(const Settings& settings, Encoder* encoder, const std::string& input,
             const std::string& where, Prepared* out);

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_MESSAGES_H
