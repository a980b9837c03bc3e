// SPDX-License-Identifier: MIT
// dmfont: encodes a message as a Data Matrix symbol and writes it as font text or an image.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#  include <io.h>
#  define isatty _isatty
#  define fileno _fileno
#else
#  include <unistd.h>
#endif

#include "messages.h"
#include "pdf.h"
#include "render.h"
#include "sizing.h"
#include "symbol.h"

namespace dmfont_cli {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitNoFit = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInternal = 3;

// The library copies at most this many bytes of text.
constexpr size_t kMaxMessageBytes = 1999;

constexpr const char* kNoFitMessage = "message too long for any Data Matrix symbol";
constexpr const char* kNulMessage =
    "the message contains a byte 0, which the encoder cannot take (it reads NUL-terminated "
    "strings); with -t, write that byte as ~d000";

// A usage error or unreadable input or unwritable output: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string message;
  bool haveMessage = false;
  std::string input;
  bool keepNewline = false;
  int encodation = 0;
  int sizeArgument = 0;
  bool tilde = false;
  Format format = Format::kGrid;
  std::string output;
  RenderOptions render;
  bool batch = false;
  std::string fontSizeFor;  // --font-size-for: the sizing command's resolution
  std::string module;       // --module LENGTH
  std::string width;        // --width LENGTH (sizing command)
  std::string dpi;          // --dpi RESOLUTION
  bool gs1 = false;         // --gs1: the message is GS1 element strings in bracket syntax
  bool gs1Check = false;    // --gs1-check: validate only
  bool gs1UnknownAi = false;
  bool gs1AddCheckDigit = false;
  bool humanReadable = false;  // --human-readable: the caption under the symbol
};

bool IsStdStream(const std::string& path) { return path.empty() || path == "-"; }

std::string ReadAll(const std::string& path) {
  std::string data;
  if (IsStdStream(path)) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) data.append(buffer, n);
    if (std::ferror(stdin)) throw UsageError("cannot read standard input");
    return data;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read '" + path + "': " + std::strerror(errno));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw UsageError("cannot read '" + path + "'");
  return buffer.str();
}

void DropLineEnd(std::string* text) {
  if (text->size() >= 2 && text->compare(text->size() - 2, 2, "\r\n") == 0) {
    text->resize(text->size() - 2);
  } else if (!text->empty() && text->back() == '\n') {
    text->pop_back();
  }
}

// Lines ended by LF or CR LF; a last line without an end counts, an empty rest does not.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void WriteOutput(const std::string& path, const std::string& bytes) {
  if (IsStdStream(path)) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
      throw UsageError(std::string("cannot write standard output: ") + std::strerror(errno));
    }
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw UsageError("cannot write '" + path + "': " + std::strerror(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw UsageError("cannot write '" + path + "'");
}

void Report(const std::string& message) { std::cerr << "dmfont: " << message << "\n"; }

// Encodes one message; on success says so when the requested size had to give way.
std::optional<Symbol> EncodeMessage(const Options& options, const std::string& message,
                                    const std::string& where) {
  if (message.size() > kMaxMessageBytes) {
    Report(where + "message too long: " + std::to_string(message.size()) +
           " bytes; the encoder takes at most " + std::to_string(kMaxMessageBytes));
    return std::nullopt;
  }
  int encodation = options.encodation;
  std::optional<Symbol> symbol =
      encodation == kEncodationSmallest
          ? EncodeSmallest(message, options.sizeArgument, options.tilde, &encodation)
          : Encode(message, encodation, options.sizeArgument, options.tilde);
  if (symbol && options.tilde && encodation != 1) {
    const std::vector<std::string> escapes = EscapesKeptAsData(message);
    if (!escapes.empty()) {
      std::string list;
      for (const std::string& e : escapes) list += (list.empty() ? "" : ", ") + e;
      static const char* const kNames[] = {"auto", "ascii", "c40", "text", "base256"};
      Report(where + "warning: " + list + (escapes.size() > 1 ? " are" : " is") +
             " encoded as data under -e " + kNames[encodation] +
             ": these tilde escapes take effect only in ASCII encodation; use -e ascii");
    }
  }
  if (!symbol) {
    Report(where + kNoFitMessage);
  } else if (options.sizeArgument != 0 && SizeArgumentOf(*symbol) != options.sizeArgument) {
    Report(where + "warning: the message does not fit " + SizeName(options.sizeArgument) +
           "; encoded as " + SizeName(SizeArgumentOf(*symbol)));
  }
  return symbol;
}

// The message as the library gets it and the caption under the symbol: --gs1 input converted
// (false, with the error reported, when it is invalid), else the message itself.
bool PrepareMessage(const Options& options, std::string* message, RenderOptions* render,
                    const std::string& where, std::string* humanReadable) {
  if (!options.gs1) {
    if (options.humanReadable) render->caption = *message;
    return true;
  }
  const Gs1Conversion gs1 = ConvertGs1(*message, options.gs1UnknownAi, options.gs1AddCheckDigit);
  if (!gs1.valid) {
    Report(where + gs1.error);
    return false;
  }
  if (!gs1.note.empty()) Report(where + gs1.note);
  if (options.humanReadable) render->caption = gs1.humanReadable;
  *humanReadable = gs1.humanReadable;
  *message = gs1.message;
  return true;
}

// --gs1-check: the verdict on standard output, the converted message with it.
std::string Gs1Verdict(const std::string& message, const std::string& humanReadable) {
  return "valid: " + humanReadable + "\nmessage: " + message + "\n";
}

// The one message of a run: the argument, else the file or standard input without its line end.
std::string ReadMessage(const Options& options) {
  std::string message = options.message;
  if (!options.haveMessage) {
    message = ReadAll(options.input);
    if (!options.keepNewline) DropLineEnd(&message);
  }
  if (message.find('\0') != std::string::npos) throw UsageError(kNulMessage);
  return message;
}

int RunSingle(const Options& options) {
  std::string message = ReadMessage(options);
  RenderOptions render = options.render;
  std::string humanReadable;
  if (!PrepareMessage(options, &message, &render, "", &humanReadable)) return kExitUsage;
  if (options.gs1Check) {
    WriteOutput(options.output, Gs1Verdict(message, humanReadable));
    return kExitOk;
  }
  const std::optional<Symbol> symbol = EncodeMessage(options, message, "");
  if (!symbol) return kExitNoFit;
  WriteOutput(options.output, Render(*symbol, options.format, render));
  return kExitOk;
}

std::string ExpandPattern(const std::string& pattern, int lineNumber) {
  std::string out = pattern;
  const std::string number = std::to_string(lineNumber);
  for (size_t at = out.find("{n}"); at != std::string::npos; at = out.find("{n}", at)) {
    out.replace(at, 3, number);
    at += number.size();
  }
  return out;
}

int RunBatch(const Options& options) {
  const bool filePerLine = options.output.find("{n}") != std::string::npos;
  const std::vector<std::string> lines = SplitLines(ReadAll(options.input));
  int status = kExitOk;
  std::string combined;
  bool wroteAny = false;
  // pdf without {n}: one document, a page per message.
  const bool pdfPages = options.format == Format::kPdf && !filePerLine;
  std::vector<Symbol> pages;
  std::vector<RenderOptions> pageOptions;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNumber = static_cast<int>(i) + 1;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (lines[i].find('\0') != std::string::npos) {
      Report(where + kNulMessage);
      status = kExitUsage;
      continue;
    }
    std::string message = lines[i];
    RenderOptions render = options.render;
    std::string humanReadable;
    if (!PrepareMessage(options, &message, &render, where, &humanReadable)) {
      status = kExitUsage;
      continue;
    }
    if (options.gs1Check) {
      combined += "line " + std::to_string(lineNumber) + ": " + Gs1Verdict(message, humanReadable);
      wroteAny = true;
      continue;
    }
    const std::optional<Symbol> symbol = EncodeMessage(options, message, where);
    if (!symbol) {
      status = std::max(status, kExitNoFit);
      continue;
    }
    if (pdfPages) {
      pages.push_back(*symbol);
      pageOptions.push_back(render);
      continue;
    }
    const std::string rendered = Render(*symbol, options.format, render);
    if (filePerLine) {
      WriteOutput(ExpandPattern(options.output, lineNumber), rendered);
    } else {
      combined += (wroteAny ? "\n" : "") + rendered;
    }
    wroteAny = true;
  }
  if ((!filePerLine || options.gs1Check) && wroteAny) WriteOutput(options.output, combined);
  if (!pages.empty()) {
    std::vector<PdfLabel> labels;
    for (size_t i = 0; i < pages.size(); ++i) labels.push_back({&pages[i], pageOptions[i]});
    WriteOutput(options.output, RenderPdf(labels));
  }
  return status;
}

// --font-size-for: the font size at which a module is a whole number of dots (or CSS px), or
// the table of them when neither --module nor --width is given.
int RunSizing(const Options& options) {
  const std::optional<Resolution> resolution = ParseResolution(options.fontSizeFor);
  if (!resolution) {
    throw UsageError("unknown resolution '" + options.fontSizeFor +
                     "'; use a number of dots per inch (e.g. 300dpi) or screen");
  }
  std::optional<SymbolSize> symbolSize;
  if (options.haveMessage || !options.input.empty()) {
    std::string message = ReadMessage(options);
    RenderOptions render = options.render;
    std::string humanReadable;
    if (!PrepareMessage(options, &message, &render, "", &humanReadable)) return kExitUsage;
    const std::optional<Symbol> symbol = EncodeMessage(options, message, "");
    if (!symbol) return kExitNoFit;
    symbolSize = SymbolSize{symbol->height, symbol->width};
  } else if (options.sizeArgument != 0) {
    symbolSize = kSymbolSizes[options.sizeArgument - 1];
  }
  if (options.module.empty() && options.width.empty()) {
    WriteOutput(options.output, SizingTable(*resolution));
    return kExitOk;
  }
  FontSizing sizing;
  if (!options.width.empty()) {
    const std::optional<double> width = ParseLengthMm(options.width);
    if (!width) throw UsageError("bad --width '" + options.width + "'; use e.g. 20mm or 0.8in");
    if (!symbolSize) {
      throw UsageError(
          "--width needs a message or -s ROWSxCOLS, for the symbol's width in modules");
    }
    sizing = SizingForWidth(resolution->dpi, *width, symbolSize->cols);
  } else {
    const std::optional<double> module = ParseLengthMm(options.module);
    if (!module) throw UsageError("bad --module '" + options.module + "'; use e.g. 0.5mm or 20mil");
    sizing = SizingForModule(resolution->dpi, *module);
  }
  WriteOutput(options.output,
              DescribeSizing(*resolution, sizing, symbolSize ? &*symbolSize : nullptr,
                             options.render.quietZone));
  return kExitOk;
}

// --module and --dpi into the render options, for the formats that take them.
void ApplyPhysicalSize(Options* options, bool scaleGiven) {
  const Format format = options->format;
  RenderOptions& render = options->render;
  if (!options->dpi.empty()) {
    if (format != Format::kPdf && format != Format::kPng && format != Format::kHtml) {
      throw UsageError("--dpi is for the pdf, png and html formats");
    }
    const std::optional<Resolution> dpi = ParseResolution(options->dpi);
    if (!dpi) throw UsageError("bad --dpi '" + options->dpi + "'; use e.g. 300 or 300dpi");
    render.dpi = dpi->dpi;
  }
  if (!options->module.empty()) {
    if (format != Format::kPdf && format != Format::kPng && format != Format::kHtml) {
      throw UsageError("--module is for the pdf, png and html formats");
    }
    const std::optional<double> module = ParseLengthMm(options->module);
    if (!module)
      throw UsageError("bad --module '" + options->module + "'; use e.g. 0.5mm or 20mil");
    if (*module > kMmPerInch) throw UsageError("--module of more than an inch");
    render.moduleMm = *module;
    if (format == Format::kPng) {
      if (render.dpi == 0) throw UsageError("--module with -f png needs --dpi");
      if (scaleGiven) throw UsageError("--module and --scale exclude each other");
      render.scale = SizingForModule(render.dpi, *module).dotsPerModule;
      if (render.scale > 100) {
        throw UsageError("--module " + options->module + " at --dpi " + options->dpi + " is " +
                         std::to_string(render.scale) + " pixels per module; at most 100");
      }
    }
    if (format == Format::kHtml && render.dpi == 0) {
      // On screen: the nearest whole number of CSS px.
      if (scaleGiven) throw UsageError("--module and --scale exclude each other");
      render.scale = std::min(100, SizingForModule(kCssPxPerInch, *module).dotsPerModule);
    }
  }
}

std::string SizeList() {
  std::string list;
  for (int arg = 1; arg <= 30; ++arg) list += (arg > 1 ? " " : "") + SizeName(arg);
  return list;
}

// Option names in the order of their values.
const std::vector<std::string> kEncodations = {"auto", "ascii",   "c40",
                                               "text", "base256", "smallest"};
const std::vector<std::string> kFormats = {"grid", "utf8", "svg", "png", "pbm", "html", "pdf"};

// The index of `name` in `names`, case-insensitively.
int Lookup(const std::vector<std::string>& names, const std::string& name, const char* what) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto found = std::find(names.begin(), names.end(), lower);
  if (found != names.end()) return static_cast<int>(found - names.begin());
  std::string list;
  for (const std::string& entry : names) list += (list.empty() ? "" : ", ") + entry;
  throw UsageError(std::string("unknown ") + what + " '" + name + "'; use one of: " + list);
}

int Main(int argc, char** argv) {
  CLI::App app{
      "Encodes MESSAGE as a Data Matrix ECC200 symbol and writes it as lines of the dmfont\n"
      "barcode font (grid), a terminal preview (utf8), an image (svg, png, pbm), a web\n"
      "page that prints it in the embedded font (html) or a PDF drawn in that font (pdf).",
      "dmfont"};
  app.footer(
      "The message is MESSAGE, else the contents of -i FILE, else standard input. Read from\n"
      "a file or standard input, one trailing newline (LF or CR LF) is dropped. Bytes pass\n"
      "through unchanged; a byte 0 can only be given as ~d000 with -t.\n"
      "With --batch each line is a message; for svg, png, pbm and html -o must hold {n},\n"
      "which stands for the line number (e.g. -o label-{n}.png); pdf without {n} writes one\n"
      "document with a page per message.\n"
      "Sizes for printing: dmfont --font-size-for 300dpi --module 0.5mm [MESSAGE] prints the\n"
      "font size at which a module is a whole number of dots (the em is four modules).\n"
      "Sizes: auto " +
      SizeList() +
      "\n"
      "Tilde escapes (-t): ~1, ~5, ~6 and ~dNNN work in every encodation (~1, ~5 and ~6 make\n"
      "it ASCII); ~2, ~3, ~7, ~~ and ~@, ~A..~Z take effect only with -e ascii and are data\n"
      "under auto, c40, text and base256 (dmfont warns).\n"
      "-e smallest tries every encodation and keeps the smallest symbol (ties: auto); with -s\n"
      "it keeps that size when any encodation fits it.\n"
      "GS1: --gs1 reads MESSAGE as element strings in bracket syntax, e.g.\n"
      "(01)09501101530003(17)250101(10)ABC123, checks every element against the GS1 syntax\n"
      "dictionary and encodes them (ASCII, FNC1 first, separators where needed); write a '('\n"
      "inside data as \\(.\n"
      "Exit status: 0 success; 1 a message fits no symbol or is longer than 1999 bytes; 2 bad\n"
      "usage, unreadable input, unwritable output or invalid GS1 input (nothing is written);\n"
      "3 an internal error.");
  app.set_version_flag("--version", std::string("dmfont ") + DMFONT_VERSION);

  Options options;
  std::string encodation = "auto";
  std::string size = "auto";
  std::string format = "grid";
  CLI::Option* messageOption = app.add_option("MESSAGE", options.message,
                                              "Text to encode (-- before one that starts with -)");
  app.add_option("-i,--input", options.input, "Read the message from FILE (- for stdin)")
      ->type_name("FILE")
      ->excludes(messageOption);
  CLI::Option* keepOption = app.add_flag("--keep-newline", options.keepNewline,
                                         "Keep the trailing newline of a file or stdin");
  app.add_option("-e,--encodation", encodation, "auto, ascii, c40, text, base256 or smallest")
      ->type_name("NAME")
      ->default_str("auto");
  app.add_option("-s,--size", size, "auto, ROWSxCOLS or the library's number 1..30 (see Sizes)")
      ->type_name("SIZE")
      ->default_str("auto");
  app.add_flag("-t,--tilde", options.tilde, "Process tilde escapes (~1, ~dNNN, ~~, ...)");
  app.add_option("-f,--format", format, "grid, utf8, svg, png, pbm, html or pdf")
      ->type_name("NAME")
      ->default_str("grid");
  app.add_option("-o,--output", options.output, "Write to FILE instead of stdout")
      ->type_name("FILE");
  app.add_option("--scale", options.render.scale, "Pixels per module (png, pbm, svg, html)")
      ->check(CLI::Range(1, 100))
      ->capture_default_str();
  app.add_option("--quiet-zone", options.render.quietZone, "Light margin in modules (not for grid)")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  app.add_flag("--batch", options.batch, "One message per input line")
      ->excludes(messageOption)
      ->excludes(keepOption);
  CLI::Option* moduleOption =
      app.add_option("--module", options.module,
                     "Module size, e.g. 0.5mm or 20mil (pdf: default 0.5mm; "
                     "png with --dpi; html; --font-size-for)")
          ->type_name("LENGTH");
  app.add_option("--dpi", options.dpi,
                 "Printer resolution: png records it, pdf and html make a module whole dots")
      ->type_name("DPI");
  CLI::Option* sizingOption =
      app.add_option("--font-size-for", options.fontSizeFor,
                     "Print the font size at which a module is whole dots of RESOLUTION (e.g. "
                     "300dpi, or screen for CSS px), for --module or --width (neither: the table)")
          ->type_name("RESOLUTION");
  app.add_option(
         "--width", options.width,
         "With --font-size-for: the widest symbol wanted, e.g. 20mm (needs a message or -s)")
      ->type_name("LENGTH")
      ->needs(sizingOption)
      ->excludes(moduleOption);
  sizingOption->excludes("--batch");
  app.add_flag("--gs1", options.gs1,
               "MESSAGE is GS1 element strings in bracket syntax: check, convert, encode");
  app.add_flag("--gs1-check", options.gs1Check,
               "Only check the GS1 element strings and print the verdict (implies --gs1)");
  app.add_flag("--gs1-unknown-ai", options.gs1UnknownAi,
               "Let AIs that the dictionary does not know through (data: CSET 82, up to 90)");
  app.add_flag("--gs1-add-check-digit", options.gs1AddCheckDigit,
               "Append the check digit of a GS1 key given one digit short");
  app.add_flag("--human-readable", options.humanReadable,
               "Print the text under the symbol (png, svg, html, pdf); with --gs1 the (AI) form");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    Report(e.what());
    std::cerr << "Run 'dmfont --help' for usage.\n";
    return kExitUsage;
  }
  options.haveMessage = messageOption->count() > 0;
  if (options.gs1Check) options.gs1 = true;
  // No message and nothing piped in: show how to give one instead of waiting for a terminal.
  if (!options.haveMessage && options.input.empty() && options.fontSizeFor.empty() &&
      isatty(fileno(stdin))) {
    std::cerr << app.help();
    return kExitUsage;
  }
  const bool scaleGiven = app.count("--scale") > 0;

  try {
    options.encodation = Lookup(kEncodations, encodation, "encodation");
    options.format = static_cast<Format>(Lookup(kFormats, format, "format"));
    const std::optional<int> sizeArgument = ParseSize(size);
    if (!sizeArgument) {
      throw UsageError("unknown symbol size '" + size + "'; use auto or one of: " + SizeList());
    }
    options.sizeArgument = *sizeArgument;
    if (options.humanReadable && !options.gs1Check && options.format != Format::kPng &&
        options.format != Format::kSvg && options.format != Format::kHtml &&
        options.format != Format::kPdf) {
      Report(
          "warning: --human-readable prints the text under the symbol in png, svg, html and "
          "pdf only");
    }
    if (options.gs1) {
      // FNC1 first: the library encodes GS1 data in ASCII with tilde escapes on.
      options.tilde = true;
      if (options.encodation != kEncodationSmallest) options.encodation = 1;
    }
    if (!options.fontSizeFor.empty()) return RunSizing(options);
    ApplyPhysicalSize(&options, scaleGiven);
    if (options.batch) {
      if (IsFileFormat(options.format) && options.format != Format::kPdf &&
          options.output.find("{n}") == std::string::npos) {
        throw UsageError(
            "--batch with a file format needs -o with a pattern containing {n}, e.g. -o "
            "label-{n}.png");
      }
      return RunBatch(options);
    }
    if (IsBinary(options.format) && IsStdStream(options.output) && isatty(fileno(stdout))) {
      throw UsageError(
          "refusing to write binary image data to a terminal; use -o FILE or redirect the "
          "output");
    }
    return RunSingle(options);
  } catch (const UsageError& e) {
    Report(e.what());
    return kExitUsage;
  }
}

}  // namespace
}  // namespace dmfont_cli

int main(int argc, char** argv) {
  try {
    return dmfont_cli::Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "dmfont: " << e.what() << "\n";
    return dmfont_cli::kExitInternal;
  }
}
