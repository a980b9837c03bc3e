// SPDX-License-Identifier: MIT
#include "messages.h"

#include "caption.h"
#include "dmfont_gs1.h"

namespace dmfont_cli {

namespace {

// A converter's answer, in a buffer on the stack or, when that is too small, measured first
// and then written: false with the error when the input is refused.
template <typename Call>
bool Answer(Call call, std::string* out, std::string* error) {
  char text[256] = "";
  char buffer[2048];
  int32_t length =
      call(buffer, static_cast<int32_t>(sizeof buffer), text, static_cast<int32_t>(sizeof text));
  if (length >= 0) {
    out->assign(buffer, static_cast<size_t>(length));
    error->assign(text);
    return true;
  }
  if (length != DMGS1_ERROR_BUFFER) {
    error->assign(text);
    return false;
  }
  length = call(nullptr, 0, text, static_cast<int32_t>(sizeof text));
  if (length < 0) {
    error->assign(text);
    return false;
  }
  out->assign(static_cast<size_t>(length) + 1, '\0');
  call(out->data(), length + 1, text, static_cast<int32_t>(sizeof text));
  out->resize(static_cast<size_t>(length));
  error->assign(text);
  return true;
}

// The converter's diagnostics name its option; the tool's is --gs1-unknown-ai.
std::string ToolWords(std::string text) {
  const std::string note = DMGS1_UNKNOWN_AI_NOTE;
  const size_t at = text.find(note);
  if (at != std::string::npos) text.replace(at, note.size(), "; --gs1-unknown-ai lets it through");
  return text;
}

// Printed, a '(' in data is just a parenthesis.
std::string Printed(std::string text) {
  for (size_t at = text.find("\\("); at != std::string::npos; at = text.find("\\(", at + 1)) {
    text.erase(at, 1);
  }
  return text;
}

}  // namespace

Gs1Conversion ConvertGs1(const std::string& input, const Gs1Request& request, bool readable) {
  Gs1Conversion result;
  const int32_t options = (request.allowUnknownAi ? DMGS1_ALLOW_UNKNOWN_AI : 0) |
                          (request.addCheckDigit ? DMGS1_ADD_CHECK_DIGIT : 0);
  const char* text = input.c_str();
  std::string error;
  result.digitalLink = DMGS1InputKind(text) == DMGS1_KIND_DIGITAL_LINK;
  if (result.digitalLink) {
    // The URI is encoded as it stands, as plain data; the element strings it carries are what
    // is printed under it and its other form.
    std::string elements;
    const bool ok = Answer(
        [&](char* out, int32_t size, char* e, int32_t eSize) {
          return DMGS1DigitalLinkToElementStrings(text, options, out, size, e, eSize);
        },
        &elements, &error);
    if (!ok) {
      result.error = ToolWords(error);
      return result;
    }
    result.note = ToolWords(error);
    result.message = input;
    result.humanReadable = Printed(elements);
    result.other = elements;
    result.valid = true;
    return result;
  }
  const bool ok =
      Answer([&](char* out, int32_t size, char* e,
                 int32_t eSize) { return DMGS1ToMessage(text, options, out, size, e, eSize); },
             &result.message, &error);
  if (!ok) {
    result.error = ToolWords(error);
    if (DMGS1InputKind(text) == DMGS1_KIND_NEITHER) {
      result.error += "; --gs1 takes element strings or a GS1 Digital Link URI (https://...)";
    }
    return result;
  }
  result.note = ToolWords(error);
  if (readable) {
    std::string text;
    std::string ignored;
    // Unknown AIs have no human-readable form of their own: the input stands for it.
    if (!Answer([&](char* out, int32_t size, char*,
                    int32_t) { return DMGS1ToHumanReadable(result.message.c_str(), out, size); },
                &text, &ignored)) {
      text = input;
    }
    result.humanReadable = Printed(text);
  }
  if (request.convert) {
    const char* stem = request.stem.empty() ? nullptr : request.stem.c_str();
    if (!Answer(
            [&](char* out, int32_t size, char* e, int32_t eSize) {
              return DMGS1ElementStringsToDigitalLink(text, stem, options, out, size, e, eSize);
            },
            &result.other, &error)) {
      result.error = ToolWords(error);
      return result;
    }
  }
  result.valid = true;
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

namespace {

constexpr const char* kNoFitMessage = "message too long for any Data Matrix symbol";

void Report(Prepared* out, const std::string& where, const std::string& text) {
  out->diagnostics += "dmfont: " + where + text + "\n";
}

}  // namespace

void Prepare(const Settings& settings, Encoder* encoder, const std::string& input,
             const std::string& where, Prepared* out) {
  out->status = kExitOk;
  out->diagnostics.clear();
  out->verdict.clear();
  out->hasSymbol = false;
  out->render.caption.clear();
  out->render = settings.render;
  EncodeRequest request = settings.request;
  std::string message = input;
  std::string caption;
  if (settings.gs1) {
    if (input.find('\0') != std::string::npos) {
      Report(out, where, "GS1 element strings hold no byte 0");
      out->status = kExitUsage;
      return;
    }
    const Gs1Conversion gs1 =
        ConvertGs1(input, settings.gs1Request, settings.humanReadable || settings.gs1Check);
    if (!gs1.valid) {
      Report(out, where, gs1.error);
      out->status = kExitUsage;
      return;
    }
    if (!gs1.note.empty()) Report(out, where, gs1.note);
    if (settings.gs1Request.convert) {
      out->verdict = gs1.other + "\n";
      return;
    }
    if (settings.gs1Check) {
      out->verdict =
          gs1.digitalLink
              ? "valid: " + gs1.message + "\nelement strings: " + gs1.humanReadable + "\n"
              : "valid: " + gs1.humanReadable + "\nmessage: " + gs1.message + "\n";
      return;
    }
    message = gs1.message;
    caption = gs1.humanReadable;
    if (gs1.digitalLink) {
      // Plain data (readers report ]d1), in the shortest encoding unless another is asked.
      request.tilde = false;
      if (request.encodation == 0) request.encodation = kEncodationMinimal;
    } else {
      // FNC1 first: GS1 data go in ASCII with tilde escapes on, as the library encodes them.
      request.tilde = true;
      request.encodation = kEncodationAscii;
    }
  } else {
    if (settings.humanReadable) {
      caption = settings.request.utf8 ? CleanUtf8(input) : Latin1ToUtf8(input);
    }
  }
  if (message.size() > kMaxMessageBytes) {
    Report(out, where,
           "message too long: " + std::to_string(message.size()) +
               " bytes; the encoder takes at most " + std::to_string(kMaxMessageBytes));
    out->status = kExitNoFit;
    return;
  }
  if (request.utf8 && !IsUtf8(message)) {
    Report(out, where, "--utf8: the message is not UTF-8");
    out->status = kExitUsage;
    return;
  }
  Symbol& symbol = out->symbol;
  const EncodeStatus status = encoder->Encode(message, request, &symbol);
  if (status == EncodeStatus::kBadUtf8) {
    Report(out, where, "--utf8: the message is not UTF-8");
    out->status = kExitUsage;
    return;
  }
  if (status != EncodeStatus::kOk) {
    Report(out, where, kNoFitMessage);
    out->status = kExitNoFit;
    return;
  }
  // The minimal encodation reads the escapes as ASCII does.
  if (request.tilde && request.encodation != kEncodationAscii &&
      request.encodation != kEncodationMinimal && !settings.gs1) {
    const std::vector<std::string> escapes = EscapesKeptAsData(message);
    if (!escapes.empty()) {
      std::string list;
      for (const std::string& e : escapes) list += (list.empty() ? "" : ", ") + e;
      Report(out, where,
             "warning: " + list + (escapes.size() > 1 ? " are" : " is") +
                 " encoded as data under -e " + EncodationName(request.encodation) +
                 ": these tilde escapes take effect only in ASCII encodation; use -e ascii");
    }
  }
  if (request.size != 0 && symbol.sizeNumber != request.size) {
    Report(out, where,
           "warning: the message does not fit " + SizeName(request.size) + "; encoded as " +
               SizeName(symbol.sizeNumber));
  }
  if (settings.humanReadable) out->render.caption = caption;
  out->hasSymbol = true;
}

}  // namespace dmfont_cli
