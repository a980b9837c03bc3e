// SPDX-License-Identifier: MIT
// dmfont: encodes a message as a Data Matrix symbol and writes it as font text or an image.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#  include <io.h>
#  define isatty _isatty
#  define fileno _fileno
#else
#  include <unistd.h>
#endif

#include "batch.h"
#include "help.h"
#include "messages.h"
#include "output.h"
#include "pdf.h"
#include "render.h"
#include "sizing.h"
#include "symbol.h"

namespace dmfont_cli {
namespace {

// Sensible bounds of a module: a mil is about the finest a printer resolves, an inch coarser
// than any label wants.
constexpr double kSmallestModuleMm = 0.01;
constexpr double kLargestModuleMm = kMmPerInch;
// The largest page PDF viewers take: 200 inches.
constexpr double kLargestPagePt = 14400;

struct Options {
  std::string message;
  bool haveMessage = false;
  std::string input;
  bool keepNewline = false;
  Settings settings;
  Format format = Format::kGrid;
  std::string output;
  bool batch = false;
  int jobs = 0;
  std::string fontSizeFor;  // --font-size-for: the sizing command's resolution
  std::string module;       // --module LENGTH
  std::string width;        // --width LENGTH (sizing command)
  std::string dpi;          // --dpi RESOLUTION
  std::string page;         // --page WxH
};

void Report(const std::string& message) { std::cerr << "dmfont: " << message << "\n"; }

void WriteOutput(const std::string& path, const std::string& bytes) {
  if (IsStdStream(path)) {
    WriteStdout(bytes);
  } else {
    WriteFileWhole(path, bytes);
  }
}

// The one message of a run: the argument, else the file or standard input without its line end.
std::string ReadMessage(const Options& options) {
  if (options.haveMessage) return options.message;
  std::string message = ReadAll(options.input);
  if (!options.keepNewline) {
    if (message.size() >= 2 && message.compare(message.size() - 2, 2, "\r\n") == 0) {
      message.resize(message.size() - 2);
    } else if (!message.empty() && message.back() == '\n') {
      message.pop_back();
    }
  }
  return message;
}

// Prepares one message and reports what there is to report; nullopt-like status otherwise.
int PrepareOne(const Options& options, Encoder* encoder, const std::string& message,
               Prepared* prepared) {
  Prepare(options.settings, encoder, message, "", prepared);
  std::cerr << prepared->diagnostics;
  return prepared->status;
}

int RunSingle(const Options& options) {
  const std::string message = ReadMessage(options);
  Encoder encoder;
  Prepared prepared;
  if (const int status = PrepareOne(options, &encoder, message, &prepared)) return status;
  if (options.settings.gs1Check) {
    WriteOutput(options.output, prepared.verdict);
    return kExitOk;
  }
  std::string bytes;
  try {
    bytes = Render(prepared.symbol, options.format, prepared.render);
  } catch (const PageTooSmall& e) {
    throw UsageError(e.what());
  }
  WriteOutput(options.output, bytes);
  return kExitOk;
}

// A module size within sensible bounds, or a UsageError.
std::optional<double> ParseModule(const std::string& text) {
  const std::optional<double> mm = ParseLengthMm(text);
  if (!mm) throw UsageError("bad --module '" + text + "'; use e.g. 0.5mm or 20mil");
  if (*mm < kSmallestModuleMm || *mm > kLargestModuleMm) {
    throw UsageError("--module " + text + " is out of range; use 0.01mm to 25.4mm (an inch)");
  }
  return mm;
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
    const std::string message = ReadMessage(options);
    Encoder encoder;
    Prepared prepared;
    if (const int status = PrepareOne(options, &encoder, message, &prepared)) return status;
    if (prepared.hasSymbol) symbolSize = SymbolSize{prepared.symbol.height, prepared.symbol.width};
  } else if (options.settings.request.size != 0) {
    symbolSize = SizeOf(options.settings.request.size);
  }
  if (options.module.empty() && options.width.empty()) {
    WriteOutput(options.output, SizingTable(*resolution));
    return kExitOk;
  }
  FontSizing sizing;
  if (!options.width.empty()) {
    const std::optional<double> width = ParseLengthMm(options.width);
    if (!width || *width < 0.1 || *width > 100000) {
      throw UsageError("bad --width '" + options.width + "'; use e.g. 20mm or 0.8in");
    }
    if (!symbolSize) {
      throw UsageError(
          "--width needs a message or -s ROWSxCOLS, for the symbol's width in modules");
    }
    sizing = SizingForWidth(resolution->dpi, *width, symbolSize->cols);
  } else {
    const std::optional<double> module = ParseModule(options.module);
    sizing = SizingForModule(resolution->dpi, *module);
  }
  WriteOutput(options.output,
              DescribeSizing(*resolution, sizing, symbolSize ? &*symbolSize : nullptr,
                             options.settings.render.quietZone));
  return kExitOk;
}

// --module and --dpi into the render options, for the formats that take them.
void ApplyPhysicalSize(Options* options, bool scaleGiven) {
  const Format format = options->format;
  RenderOptions& render = options->settings.render;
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
    const std::optional<double> module = ParseModule(options->module);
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

// "50x30mm", "2x1in", "144x72pt", "50mmx30mm": the page in points, or a UsageError.
std::pair<double, double> ParsePage(const std::string& text) {
  const std::string bad = "bad --page '" + text + "'; use WxH with mm, in or pt, e.g. 50x30mm";
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t x = lower.find('x');
  if (x == std::string::npos || x == 0) throw UsageError(bad);
  std::string w = lower.substr(0, x);
  const std::string h = lower.substr(x + 1);
  // A unit given once, after the height, is the width's too.
  std::string unit;
  for (size_t i = h.size(); i > 0 && std::isalpha(static_cast<unsigned char>(h[i - 1])); --i) {
    unit = h.substr(i - 1);
  }
  if (unit != "mm" && unit != "in" && unit != "pt") throw UsageError(bad);
  if (!w.empty() && std::isdigit(static_cast<unsigned char>(w.back()))) w += unit;
  const std::optional<double> wMm = ParseLengthMm(w);
  const std::optional<double> hMm = ParseLengthMm(h);
  if (!wMm || !hMm) throw UsageError(bad);
  const double wPt = *wMm / kMmPerInch * kPointsPerInch;
  const double hPt = *hMm / kMmPerInch * kPointsPerInch;
  if (wPt > kLargestPagePt || hPt > kLargestPagePt) {
    throw UsageError("--page " + text + " is larger than the 200 inches a PDF page may be");
  }
  return {wPt, hPt};
}

// The format that a file name's extension names, if any.
std::optional<Format> FormatOfName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  std::string ext;
  for (char c : path.substr(dot + 1)) {
    ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (ext == "png") return Format::kPng;
  if (ext == "svg") return Format::kSvg;
  if (ext == "html" || ext == "htm") return Format::kHtml;
  if (ext == "pdf") return Format::kPdf;
  if (ext == "pbm") return Format::kPbm;
  if (ext == "txt") return Format::kGrid;
  return std::nullopt;
}

// Format names in the order of their values.
const std::vector<std::string> kFormats = {"grid", "utf8", "svg", "png", "pbm", "html", "pdf"};
const std::vector<std::string> kShapes = {"square", "rectangle", "any"};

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

std::string SizeList() {
  std::string list;
  for (int number = 1; number <= SizeCount(); ++number) {
    list += (number > 1 ? " " : "") + SizeName(number);
  }
  return list;
}

int Main(int argc, char** argv) {
  CLI::App app{"dmfont", "dmfont"};
  app.set_help_flag();
  bool help = false;
  bool version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);

  Options options;
  Settings& settings = options.settings;
  std::string encodation = "auto";
  std::string size = "auto";
  std::string shape = "square";
  std::string format;
  CLI::Option* messageOption = app.add_option("MESSAGE", options.message);
  app.add_option("-i,--input", options.input)->excludes(messageOption);
  CLI::Option* keepOption = app.add_flag("--keep-newline", options.keepNewline);
  app.add_option("-e,--encodation", encodation);
  app.add_option("-s,--size", size);
  app.add_option("--shape", shape);
  app.add_flag("-t,--tilde", settings.request.tilde);
  app.add_flag("--utf8", settings.request.utf8);
  CLI::Option* formatOption = app.add_option("-f,--format", format);
  app.add_option("-o,--output", options.output);
  app.add_option("--scale", settings.render.scale)->check(CLI::Range(1, 100));
  app.add_option("--quiet-zone", settings.render.quietZone)->check(CLI::Range(0, 100));
  CLI::Option* batchOption =
      app.add_flag("--batch", options.batch)->excludes(messageOption)->excludes(keepOption);
  app.add_option("--jobs", options.jobs)->check(CLI::Range(1, 1024))->needs(batchOption);
  CLI::Option* moduleOption = app.add_option("--module", options.module);
  app.add_option("--dpi", options.dpi);
  app.add_option("--page", options.page);
  CLI::Option* sizingOption = app.add_option("--font-size-for", options.fontSizeFor);
  app.add_option("--width", options.width)->needs(sizingOption)->excludes(moduleOption);
  sizingOption->excludes(batchOption);
  app.add_flag("--gs1", settings.gs1);
  app.add_flag("--gs1-check", settings.gs1Check);
  app.add_flag("--gs1-convert", settings.gs1Request.convert);
  CLI::Option* stemOption = app.add_option("--dl-stem", settings.gs1Request.stem);
  app.add_flag("--gs1-unknown-ai", settings.gs1Request.allowUnknownAi);
  app.add_flag("--gs1-add-check-digit", settings.gs1Request.addCheckDigit);
  app.add_flag("--human-readable", settings.humanReadable);

  try {
    try {
      app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
      Report(e.what());
      std::cerr << "Run 'dmfont --help' for usage.\n";
      return kExitUsage;
    }
    if (help) {
      WriteStdout(HelpText());
      return kExitOk;
    }
    if (version) {
      WriteStdout(std::string("dmfont ") + DMFONT_VERSION + "\n");
      return kExitOk;
    }
    options.haveMessage = messageOption->count() > 0;
    if (settings.gs1Request.convert) settings.gs1Check = true;
    if (settings.gs1Check) settings.gs1 = true;
    if (stemOption->count() > 0 && !settings.gs1Request.convert) {
      throw UsageError("--dl-stem is for --gs1-convert");
    }
    // No message and nothing piped in: show how to give one instead of waiting for a terminal.
    if (!options.haveMessage && options.input.empty() && options.fontSizeFor.empty() &&
        isatty(fileno(stdin))) {
      std::cerr << HelpText();
      return kExitUsage;
    }
    const bool scaleGiven = app.count("--scale") > 0;

    const std::optional<int> encodationNumber = ParseEncodation(encodation);
    if (!encodationNumber) {
      std::string list;
      for (int e = 0; !EncodationName(e).empty(); ++e) {
        list += (list.empty() ? "" : ", ") + EncodationName(e);
      }
      throw UsageError("unknown encodation '" + encodation + "'; use one of: " + list +
                       ", smallest");
    }
    settings.request.encodation = *encodationNumber;
    const std::optional<Format> named = FormatOfName(OutputPattern(options.output).Expand(1));
    if (formatOption->count() > 0) {
      options.format = static_cast<Format>(Lookup(kFormats, format, "format"));
      if (named && *named != options.format && !IsStdStream(options.output)) {
        throw UsageError("-f " + format + " does not match the name '" + options.output +
                         "', which is " + kFormats[static_cast<size_t>(*named)] +
                         "; give one or the other, or a name that agrees");
      }
    } else if (named && !IsStdStream(options.output)) {
      options.format = *named;
    }
    const std::optional<int> sizeNumber = ParseSize(size);
    if (!sizeNumber) {
      throw UsageError("unknown symbol size '" + size + "'; use auto or one of: " + SizeList() +
                       " (or their numbers 1.." + std::to_string(SizeCount()) + ")");
    }
    settings.request.size = *sizeNumber;
    settings.request.shape = static_cast<Shape>(Lookup(kShapes, shape, "shape"));
    if (settings.humanReadable && !settings.gs1Check && options.format != Format::kPng &&
        options.format != Format::kSvg && options.format != Format::kHtml &&
        options.format != Format::kPdf) {
      Report(
          "warning: --human-readable prints the text under the symbol in png, svg, html and "
          "pdf only");
    }
    if (settings.request.utf8 && settings.request.encodation != 0 &&
        settings.request.encodation != kEncodationAscii) {
      throw UsageError("--utf8 takes -e auto or ascii: the ECI and the text behind it are ASCII");
    }
    if (settings.gs1 && settings.request.utf8) {
      throw UsageError("--gs1 and --utf8 exclude each other: GS1 data are ASCII");
    }
    if (!options.page.empty()) {
      if (options.format != Format::kPdf) throw UsageError("--page is for the pdf format");
      const std::pair<double, double> page = ParsePage(options.page);
      settings.render.pageWidthPt = page.first;
      settings.render.pageHeightPt = page.second;
    }
    if (!options.fontSizeFor.empty()) return RunSizing(options);
    ApplyPhysicalSize(&options, scaleGiven);
    if (options.batch) {
      const OutputPattern pattern(options.output);
      if (IsFileFormat(options.format) && options.format != Format::kPdf && !pattern.HasNumber() &&
          !settings.gs1Check) {
        throw UsageError(
            "--batch with a file format needs -o with a pattern containing {n}, e.g. -o "
            "label-{n}.png");
      }
      BatchRun run;
      run.settings = settings;
      run.format = options.format;
      run.output = options.output;
      run.jobs = options.jobs > 0
                     ? options.jobs
                     : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
      const InputBytes input(options.input);
      return RunBatch(run, input.View());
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
