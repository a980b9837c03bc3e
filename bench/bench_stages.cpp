// SPDX-License-Identifier: MIT
// Where the time of one encode goes: every stage of the pipeline timed on its own,
// for a small, a medium and a 144 x 144 symbol (or the messages named on the
// command line), each printed beside a floor estimate for that stage.
//
//   dmfont_bench_stages [corpus message names...]
//
// Every stage is run on the state that the stages before it left, many times in
// a row (each stage gives the same result when run again on its own output), and
// the median of 15 batches is reported. The floors count the least work a stage
// must do, in cycles of this machine (measured by a chain of dependent adds):
//   tilde preprocessing   the message read and written once, 16 bytes a cycle
//   data encodation       one cycle per message byte
//   size and padding      the walk over the size table and one cycle per pad
//   Reed-Solomon          one cycle per 16 products (16-byte table lookups)
//   placement, assembly   one cycle per two modules of the symbol
//   font grid             one cycle per font character
//   reading the grid      four cycles per character read through the getter
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corpus.h"
#include "dmfont.h"
#include "encodation/auto.h"
#include "encodation/tilde.h"
#include "font/font_grid.h"
#include "interface/api.h"
#include "interface/encode_pipeline.h"
#include "interface/encoder_state.h"
#include "symbol/assembly.h"
#include "symbol/padding.h"
#include "symbol/reed_solomon.h"
#include "symbol/size_selection.h"
#include "symbol/size_table.h"

namespace {

using Clock = std::chrono::steady_clock;

dmfont::EncoderState state;
volatile uint32_t sink;

// Median over batches of the time of one call of `work`, in nanoseconds.
template <typename Work>
double MedianNanoseconds(Work&& work) {
  // Iterations per batch: enough for about half a millisecond.
  int64_t iterations = 1;
  for (;;) {
    const auto start = Clock::now();
    for (int64_t i = 0; i < iterations; ++i) work();
    const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    if (elapsed > 5e5 || iterations > (int64_t{1} << 30)) break;
    iterations *= 2;
  }
  std::vector<double> batches;
  for (int b = 0; b < 15; ++b) {
    const auto start = Clock::now();
    for (int64_t i = 0; i < iterations; ++i) work();
    batches.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                      static_cast<double>(iterations));
  }
  std::nth_element(batches.begin(), batches.begin() + 7, batches.end());
  return batches[7];
}

// Nanoseconds per cycle: a chain of dependent adds runs at one add per cycle. The
// fastest of many short runs, so that a busy machine does not slow the clock down.
double NanosecondsPerCycle() {
  constexpr int64_t kAdds = 1 << 20;
  double best = 1e9;
  for (int run = 0; run < 200; ++run) {
    uint64_t x = 0;
    const auto start = Clock::now();
    for (int64_t i = 0; i < kAdds; ++i) {
      x += static_cast<uint64_t>(i);
      asm volatile("" : "+r"(x));
    }
    const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    sink = static_cast<uint32_t>(x);
    best = std::min(best, elapsed / kAdds);
  }
  return best;
}

struct Stage {
  const char* name;
  double nanoseconds;
  double floorCycles;
};

std::vector<Stage> MeasureStages(const std::string& message) {
  const int32_t width = DMEncode(message.c_str(), 0, 0, 0);
  if (width == 0) return {};
  const auto load = [&] {
    std::memcpy(state.message, message.c_str(), message.size() + 1);
    state.requestedEncodation = dmfont::Encodation::Auto;
    state.requestedSize = -1;
    state.processTilde = 1;
  };
  load();
  std::vector<Stage> stages;
  const double bytes = static_cast<double>(message.size());

  // Tilde preprocessing: the corpus has no escapes, so the rewrite leaves the
  // message as it was and can run again.
  stages.push_back({"tilde preprocessing", MedianNanoseconds([&] {
                      dmfont::PreprocessTilde(state, static_cast<int32_t>(message.size()));
                    }),
                    bytes / 16});
  state.processTilde = 0;

  const auto encode = [&] {
    state.codewordCount = 0;
    state.readPos = 0;
    dmfont::EncodeAuto(state, state.messageLength);
  };
  stages.push_back({"data encodation", MedianNanoseconds(encode), bytes});
  encode();

  // Size selection may drop an unlatch: restore the data's end before each run.
  const int32_t n = state.codewordCount;
  const uint16_t last[2] = {state.codewords[n >= 2 ? n - 2 : 0],
                            state.codewords[n - 1 > 0 ? n - 1 : 0]};
  int32_t sizeIndex = -1;
  const auto sizeAndPad = [&] {
    state.codewordCount = n;
    if (n >= 2) state.codewords[n - 2] = last[0];
    if (n >= 1) state.codewords[n - 1] = last[1];
    sizeIndex = dmfont::SelectSymbolSize(state);
    state.symbol = dmfont::SymbolSizeTable[sizeIndex];
    state.sizeNumber = sizeIndex + 1;
    dmfont::PadCodewords(state);
  };
  sizeAndPad();
  const dmfont::SymbolSpec spec = state.symbol;
  stages.push_back(
      {"size selection, padding", MedianNanoseconds(sizeAndPad), 30.0 + (spec.dataCodewords - n)});

  // Reed-Solomon keeps the data at the front of the stream, so it can run again.
  double vectors = 0;
  for (int32_t b = 0; b < spec.blockCount; ++b) {
    const int32_t data = spec.rows == 144 && b > 7 ? spec.dataPerBlock - 1 : spec.dataPerBlock;
    vectors += data * ((spec.eccPerBlock + 15) / 16);
  }
  stages.push_back(
      {"Reed-Solomon", MedianNanoseconds([&] { dmfont::AddErrorCorrection(state); }), vectors});
  dmfont::AddErrorCorrection(state);

  const double modules = static_cast<double>(spec.rows) * spec.cols;
  stages.push_back({"placement, assembly",
                    MedianNanoseconds([&] { dmfont::AssembleSymbol(state); }), modules / 2});
  dmfont::AssembleSymbol(state);

  const double characters = static_cast<double>((spec.rows + 3) / 4) * spec.cols;
  stages.push_back(
      {"font grid", MedianNanoseconds([&] { dmfont::BuildFontGrid(state); }), characters});
  dmfont::BuildFontGrid(state);

  stages.push_back({"reading the grid", MedianNanoseconds([&] {
                      const int32_t rows = dmfont::GetRows(state);
                      const int32_t cols = dmfont::GetCols(state);
                      uint32_t sum = 0;
                      for (int32_t r = 0; r < rows; ++r) {
                        for (int32_t c = 0; c < cols; ++c) {
                          sum += static_cast<uint32_t>(dmfont::GetCharAt(
                              state, static_cast<int16_t>(r), static_cast<int16_t>(c)));
                        }
                      }
                      sink = sum;
                    }),
                    4 * characters});

  // The whole encode through the exports, the grid read as a host reads it.
  stages.push_back({"whole DMEncode + reading", MedianNanoseconds([&] {
                      DMEncode(message.c_str(), 0, 0, 0);
                      const int32_t rows = DMGetRows();
                      const int32_t cols = DMGetCols();
                      uint32_t sum = 0;
                      for (int32_t r = 0; r < rows; ++r) {
                        for (int32_t c = 0; c < cols; ++c) {
                          sum += static_cast<uint32_t>(
                              DMGetCharAt(static_cast<int16_t>(r), static_cast<int16_t>(c)));
                        }
                      }
                      sink = sum;
                    }),
                    0});
  return stages;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names = {"digits6", "caps500", "bytes1500"};
  if (argc > 1) names.assign(argv + 1, argv + argc);
  const double nsPerCycle = NanosecondsPerCycle();
  std::printf(
      "Per-stage time of one encode, median of 15 batches (ns); floor = the least work\n"
      "of the stage at %.2f GHz (see bench_stages.cpp for what each floor counts)\n",
      1.0 / nsPerCycle);
  for (const std::string& name : names) {
    const dmfont::bench::CorpusMessage* found = nullptr;
    const std::vector<dmfont::bench::CorpusMessage> corpus = dmfont::bench::Corpus();
    for (const auto& message : corpus) {
      if (message.name == name) found = &message;
    }
    if (found == nullptr) {
      std::fprintf(stderr, "no corpus message named %s\n", name.c_str());
      return 2;
    }
    const std::vector<Stage> stages = MeasureStages(found->bytes);
    if (stages.empty()) {
      std::fprintf(stderr, "%s gave no symbol\n", name.c_str());
      return 1;
    }
    std::printf("\n%s: %zu bytes, %dx%d\n", name.c_str(), found->bytes.size(), state.symbol.rows,
                state.symbol.cols);
    std::printf("  %-26s %12s %12s %8s\n", "stage", "time (ns)", "floor (ns)", "x floor");
    double total = 0;
    double floorTotal = 0;
    for (const Stage& stage : stages) {
      if (stage.floorCycles > 0) {
        const double floor = stage.floorCycles * nsPerCycle;
        total += stage.nanoseconds;
        floorTotal += floor;
        std::printf("  %-26s %12.1f %12.1f %8.1f\n", stage.name, stage.nanoseconds, floor,
                    stage.nanoseconds / floor);
      } else {
        std::printf("  %-26s %12.1f\n", stage.name, stage.nanoseconds);
      }
    }
    std::printf("  %-26s %12.1f %12.1f %8.1f\n", "sum of the stages", total, floorTotal,
                total / floorTotal);
  }
  return 0;
}
