// SPDX-License-Identifier: MIT
// A plain timing host for the benchmark corpus, built the same way for Linux (against
// libdmfont.so) and for Windows (against dmfont.dll, run under Wine by
// scripts/bench-wine.sh), so that the two builds of the same sources can be compared.
// Each message is encoded and its whole grid read back through DMGetCharAt, as a host
// does; the median of 15 batches is printed per message, in microseconds:
//   <message name> <tab> <median us> <tab> <symbol width>
#include <dmfont.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "corpus.h"

namespace {

volatile uint32_t sink;

void EncodeAndRead(const char* message) {
  DMEncode(message, 0, 0, 0);
  const int32_t rows = DMGetRows();
  const int32_t cols = DMGetCols();
  uint32_t sum = 0;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      sum += static_cast<uint32_t>(DMGetCharAt(static_cast<int16_t>(r), static_cast<int16_t>(c)));
    }
  }
  sink = sum;
}

double MedianMicroseconds(const char* message) {
  using Clock = std::chrono::steady_clock;
  int64_t iterations = 1;
  for (;;) {
    const auto start = Clock::now();
    for (int64_t i = 0; i < iterations; ++i) EncodeAndRead(message);
    if (std::chrono::duration<double>(Clock::now() - start).count() > 0.004) break;
    iterations *= 2;
  }
  std::vector<double> batches;
  for (int b = 0; b < 15; ++b) {
    const auto start = Clock::now();
    for (int64_t i = 0; i < iterations; ++i) EncodeAndRead(message);
    batches.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                      static_cast<double>(iterations));
  }
  std::nth_element(batches.begin(), batches.begin() + 7, batches.end());
  return batches[7];
}

}  // namespace

int main() {
  for (const dmfont::bench::CorpusMessage& message : dmfont::bench::Corpus()) {
    const int32_t width = DMEncode(message.bytes.c_str(), 0, 0, 0);
    std::printf("%s\t%.3f\t%d\n", message.name.c_str(), MedianMicroseconds(message.bytes.c_str()),
                static_cast<int>(width));
    std::fflush(stdout);
  }
  return 0;
}
