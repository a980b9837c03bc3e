// SPDX-License-Identifier: MIT
// dmfont against the Data Matrix encoders a user would pick instead, on one
// corpus in one run: zxing-cpp's writer, libdmtx ("best" and default scheme),
// and zint (default and fast mode). Every encoder writes into its own in-memory
// module matrix; nothing is written to files. dmfont's time includes reading
// the whole font grid back through DMGetCharAt, as a host does.
//
// Each benchmark is named <encoder>/<message>, reports the median time per
// encode over the repetitions and labels the symbol size it chose. At the end
// a table gives dmfont's median against the fastest peer's for every message
// (the target is at most 0.25), and the minimal encodation's (dmfont_minimal)
// against zint's default, which also searches for the shortest stream (target
// at most 0.25).
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <benchmark/benchmark.h>
#include <dmfont.h>
#include <dmfont_encoder.h>
#include <dmtx.h>
#include <unistd.h>
#include <zint.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "corpus.h"

namespace {

using dmfont::bench::CorpusMessage;

std::string SizeLabel(int width, int height) {
  return std::to_string(height) + "x" + std::to_string(width);
}

void SetSize(benchmark::State& state, int width, int height) {
  state.SetLabel(SizeLabel(width, height));
  state.counters["rows"] = height;
  state.counters["cols"] = width;
}

// dmfont's automatic choices pick square symbols only, so the symbol height
// is its width.
void BenchDmfont(benchmark::State& state, const CorpusMessage& message) {
  const char* text = message.bytes.c_str();
  int32_t width = DMEncode(text, 0, 0, 0);
  if (width == 0) {
    state.SkipWithError("DMEncode gave no symbol");
    return;
  }
  for (auto _ : state) {
    width = DMEncode(text, 0, 0, 0);
    const int32_t rows = DMGetRows();
    const int32_t cols = DMGetCols();
    uint32_t sum = 0;
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < cols; ++c) sum += uint32_t(DMGetCharAt(int16_t(r), int16_t(c)));
    }
    benchmark::DoNotOptimize(sum);
  }
  SetSize(state, width, width);
}

// dmfont's minimal encodation (the re-entrant encoder, square sizes), the grid read back
// character by character as for DMEncode.
void BenchDmfontMinimal(benchmark::State& state, const CorpusMessage& message) {
  static std::unique_ptr<DMEncoderState> encoder(new DMEncoderState);
  DMEncoderInit(encoder.get(), sizeof(DMEncoderState));
  DMEncoderOptions options;
  DMEncoderDefaultOptions(&options);
  options.encodation = DM_ENCODATION_MINIMAL;
  const char* text = message.bytes.data();
  const size_t length = message.bytes.size();
  if (DMEncoderEncode(encoder.get(), text, length, &options) != DM_OK) {
    state.SkipWithError("DMEncoderEncode gave no symbol");
    return;
  }
  for (auto _ : state) {
    DMEncoderEncode(encoder.get(), text, length, &options);
    const int32_t rows = DMEncoderFontRows(encoder.get());
    const int32_t cols = DMEncoderFontCols(encoder.get());
    uint32_t sum = 0;
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < cols; ++c) sum += uint32_t(DMEncoderCharAt(encoder.get(), r, c));
    }
    benchmark::DoNotOptimize(sum);
  }
  SetSize(state, DMEncoderWidth(encoder.get()), DMEncoderHeight(encoder.get()));
}

// zxing-cpp's std::string overload reads UTF-8; its wide overload takes each
// character as one byte value, so bytes 128..255 go in as themselves (Latin-1).
void BenchZxing(benchmark::State& state, const CorpusMessage& message) {
  std::wstring wide(message.bytes.begin(), message.bytes.end());
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = wchar_t(uint8_t(message.bytes[i]));
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::DataMatrix);
  writer.setMargin(0);
  int width = 0;
  int height = 0;
  try {
    // Size 0 x 0 asks for the smallest rendering: one pixel per module.
    ZXing::BitMatrix matrix = writer.encode(wide, 0, 0);
    width = matrix.width();
    height = matrix.height();
  } catch (const std::exception& e) {
    state.SkipWithError((std::string("zxing-cpp: ") + e.what()).c_str());
    return;
  }
  for (auto _ : state) {
    ZXing::BitMatrix matrix = writer.encode(wide, 0, 0);
    benchmark::DoNotOptimize(matrix.get(0, height - 1));
  }
  SetSize(state, width, height);
}

struct DmtxEncoderDeleter {
  void operator()(DmtxEncode* encoder) const { dmtxEncodeDestroy(&encoder); }
};
using DmtxEncoder = std::unique_ptr<DmtxEncode, DmtxEncoderDeleter>;

// libdmtx renders an image (1 pixel per module, no margin): that is its output.
// Another encode on the same encoder leaks the previous image's pixels, so
// every encode gets its own encoder, as libdmtx's own examples do.
DmtxEncoder EncodeDmtx(std::vector<unsigned char>& bytes, bool best) {
  DmtxEncoder encoder(dmtxEncodeCreate());
  if (best) dmtxEncodeSetProp(encoder.get(), DmtxPropScheme, DmtxSchemeAutoBest);
  dmtxEncodeSetProp(encoder.get(), DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(encoder.get(), DmtxPropMarginSize, 0);
  if (dmtxEncodeDataMatrix(encoder.get(), int(bytes.size()), bytes.data()) != DmtxPass) {
    encoder.reset();
  }
  return encoder;
}

void BenchDmtx(benchmark::State& state, const CorpusMessage& message, bool best) {
  std::vector<unsigned char> bytes(message.bytes.begin(), message.bytes.end());
  DmtxEncoder first = EncodeDmtx(bytes, best);
  if (!first) {
    state.SkipWithError("libdmtx: dmtxEncodeDataMatrix failed");
    return;
  }
  const int width = dmtxImageGetProp(first->image, DmtxPropWidth);
  const int height = dmtxImageGetProp(first->image, DmtxPropHeight);
  first.reset();
  for (auto _ : state) {
    DmtxEncoder encoder = EncodeDmtx(bytes, best);
    if (!encoder) {
      state.SkipWithError("libdmtx: dmtxEncodeDataMatrix failed");
      break;
    }
    benchmark::DoNotOptimize(encoder->image->pxl[0]);
  }
  SetSize(state, width, height);
}

struct ZintDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// zint's module matrix is symbol->encoded_data. ZBarcode_Clear empties it
// between encodes (an encode only sets modules); DM_SQUARE keeps its automatic
// sizes square, as dmfont's are.
void BenchZint(benchmark::State& state, const CorpusMessage& message, bool fast) {
  std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
  symbol->symbology = BARCODE_DATAMATRIX;
  symbol->input_mode = DATA_MODE | (fast ? FAST_MODE : 0);
  symbol->option_3 = DM_SQUARE;
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.bytes.data());
  const int length = int(message.bytes.size());
  int result = ZBarcode_Encode(symbol.get(), bytes, length);
  if (result >= ZINT_ERROR) {
    state.SkipWithError((std::string("zint: ") + symbol->errtxt).c_str());
    return;
  }
  const int width = symbol->width;
  const int height = symbol->rows;
  for (auto _ : state) {
    ZBarcode_Clear(symbol.get());
    symbol->input_mode = DATA_MODE | (fast ? FAST_MODE : 0);
    symbol->option_3 = DM_SQUARE;
    result = ZBarcode_Encode(symbol.get(), bytes, length);
    benchmark::DoNotOptimize(symbol->encoded_data[0][0]);
  }
  if (result >= ZINT_ERROR || symbol->width != width || symbol->rows != height) {
    state.SkipWithError("zint: repeated encodes disagree");
    return;
  }
  SetSize(state, width, height);
}

const char* const kDmfont = "dmfont";
const char* const kDmfontMinimal = "dmfont_minimal";
const std::vector<std::string> kPeers = {"zxing", "dmtx_best", "dmtx_default", "zint", "zint_fast"};

// Prints the usual console output, then dmfont's median over the fastest
// peer's median for every message.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(bool color) : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) {
        failed_.insert(run.run_name.function_name + ": " + run.error_message);
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      const std::string name = run.run_name.function_name;  // <encoder>/<message>
      const size_t slash = name.find('/');
      Entry& entry = table_[name.substr(slash + 1)][name.substr(0, slash)];
      entry.microseconds = run.GetAdjustedRealTime() * ToMicroseconds(run.time_unit);
      entry.size = run.report_label;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fprintf(out, "\nMedian time per encode in microseconds (symbol size chosen)\n");
    std::fprintf(out, "%-14s %-20s", "message", kDmfont);
    for (const std::string& peer : kPeers) std::fprintf(out, " %-20s", peer.c_str());
    std::fprintf(out, " %-13s %-36s %-20s %s\n", "fastest peer", "dmfont/fastest (target <= 0.25)",
                 kDmfontMinimal, "minimal/zint (target <= 0.25)");
    for (const std::string& message : order_) {
      auto found = table_.find(message);
      if (found == table_.end()) continue;
      const auto& row = found->second;
      std::fprintf(out, "%-14s %-20s", message.c_str(), Cell(row, kDmfont).c_str());
      const Entry* fastest = nullptr;
      std::string fastestName = "-";
      for (const std::string& peer : kPeers) {
        std::fprintf(out, " %-20s", Cell(row, peer).c_str());
        auto entry = row.find(peer);
        if (entry != row.end() &&
            (!fastest || entry->second.microseconds < fastest->microseconds)) {
          fastest = &entry->second;
          fastestName = peer;
        }
      }
      auto own = row.find(kDmfont);
      if (fastest && own != row.end()) {
        const double ratio = own->second.microseconds / fastest->microseconds;
        std::fprintf(out, " %-13s %.3f %-30s", fastestName.c_str(), ratio,
                     ratio <= 0.25 ? "met" : "NOT MET");
      } else {
        std::fprintf(out, " %-13s %-36s", fastestName.c_str(), "-");
      }
      auto minimal = row.find(kDmfontMinimal);
      auto zint = row.find("zint");
      std::fprintf(out, " %-20s", Cell(row, kDmfontMinimal).c_str());
      if (minimal != row.end() && zint != row.end()) {
        const double ratio = minimal->second.microseconds / zint->second.microseconds;
        std::fprintf(out, " %.3f %s\n", ratio, ratio <= 0.25 ? "met" : "NOT MET");
      } else {
        std::fprintf(out, " -\n");
      }
    }
    if (!failed_.empty()) {
      std::fprintf(out, "\nSkipped (the encoder refused the message):\n");
      for (const std::string& line : failed_) std::fprintf(out, "  %s\n", line.c_str());
    }
    std::fflush(out);
  }

  void SetOrder(std::vector<std::string> order) { order_ = std::move(order); }

 private:
  struct Entry {
    double microseconds = 0;
    std::string size;
  };
  using Row = std::map<std::string, Entry>;

  static double ToMicroseconds(benchmark::TimeUnit unit) {
    return 1e6 / benchmark::GetTimeUnitMultiplier(unit);
  }
  static std::string Cell(const Row& row, const std::string& encoder) {
    auto entry = row.find(encoder);
    if (entry == row.end()) return "skipped";
    char cell[64];
    std::snprintf(cell, sizeof cell, "%.3f (%s)", entry->second.microseconds,
                  entry->second.size.c_str());
    return cell;
  }

  std::map<std::string, Row> table_;
  std::vector<std::string> order_;
  std::set<std::string> failed_;  // once per benchmark, not per repetition
};

bool HasFlag(int argc, char** argv, const std::string& flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind(flag, 0) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<CorpusMessage> corpus = dmfont::bench::Corpus();
  std::vector<std::string> order;
  for (const CorpusMessage& message : corpus) {
    order.push_back(message.name);
    auto add = [&](const std::string& encoder, auto function) {
      benchmark::RegisterBenchmark((encoder + "/" + message.name).c_str(), function)
          ->Unit(benchmark::kMicrosecond);
    };
    add(kDmfont, [&message](benchmark::State& s) { BenchDmfont(s, message); });
    add(kDmfontMinimal, [&message](benchmark::State& s) { BenchDmfontMinimal(s, message); });
    add("zxing", [&message](benchmark::State& s) { BenchZxing(s, message); });
    add("dmtx_best", [&message](benchmark::State& s) { BenchDmtx(s, message, true); });
    add("dmtx_default", [&message](benchmark::State& s) { BenchDmtx(s, message, false); });
    add("zint", [&message](benchmark::State& s) { BenchZint(s, message, false); });
    add("zint_fast", [&message](benchmark::State& s) { BenchZint(s, message, true); });
  }

  // Defaults for a side-by-side run of about a minute; any of them can be
  // given on the command line instead.
  std::vector<std::string> defaults;
  if (!HasFlag(argc, argv, "--benchmark_repetitions")) {
    defaults.push_back("--benchmark_repetitions=9");
  }
  if (!HasFlag(argc, argv, "--benchmark_min_time")) defaults.push_back("--benchmark_min_time=0.05");
  // Repetitions of all benchmarks in random order, so that a change of machine
  // load does not fall on one encoder only.
  if (!HasFlag(argc, argv, "--benchmark_enable_random_interleaving")) {
    defaults.push_back("--benchmark_enable_random_interleaving=true");
  }
  if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only")) {
    defaults.push_back("--benchmark_report_aggregates_only=true");
  }
  std::vector<char*> args(argv, argv + argc);
  for (std::string& flag : defaults) args.insert(args.begin() + 1, flag.data());
  int count = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  // The console reporter given to RunSpecifiedBenchmarks does not follow
  // --benchmark_color by itself.
  const bool color = isatty(fileno(stdout)) && !HasFlag(argc, argv, "--benchmark_color=false") &&
                     !HasFlag(argc, argv, "--benchmark_color=no");
  RatioReporter reporter(color);
  reporter.SetOrder(order);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
