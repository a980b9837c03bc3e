// SPDX-License-Identifier: MIT
// The automatic encodation alone (the look-ahead's questions and the encodations
// they pick), on the benchmark corpus and on look-ahead worst cases.
//
//   dmfont_bench_lookahead [benchmark flags...]   time per EncodeAuto (Google Benchmark)
//   dmfont_bench_lookahead --once NAME...         one EncodeAuto per named message, for
//                                                 valgrind --tool=callgrind
//                                                 --toggle-collect='dmfont::EncodeAuto*'
//   dmfont_bench_lookahead --list                 the message names
//
// The worst cases: the corpus's two (lookahead1999, lookaheadruns), the long
// races of the look-ahead tests (worst1400), races of medium length from most
// positions (medium_races, medium_spaces) and 1999-byte messages of short runs
// from small alphabets that keep the four counts close, so that races run long
// and end on exact ties of the decimal sums.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "corpus.h"
#include "encodation/auto.h"
#include "interface/encoder_state.h"

namespace {

using dmfont::bench::CorpusMessage;

// Runs of 1 to maxRun equal bytes, each drawn from the alphabet.
std::string Runs(const std::string& alphabet, int maxRun, uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < 1999) {
    const char c = alphabet[random() % alphabet.size()];
    for (uint32_t n = 1 + random() % static_cast<uint32_t>(maxRun); n > 0 && text.size() < 1999;
         --n) {
      text.push_back(c);
    }
  }
  return text;
}

std::vector<CorpusMessage> Messages() {
  std::vector<CorpusMessage> messages = dmfont::bench::Corpus();
  std::string worst;
  while (worst.size() < 1400) worst += "1 1 1 12 ";
  worst.append(1999 - worst.size(), '2');
  messages.push_back({"worst1400", worst});
  // Races of 20 to 40 bytes from most positions, none longer: the body of
  // lookahead1999 cut short by digit pairs every 39 bytes.
  std::string medium;
  while (medium.size() < 1999) medium += "1 1 1 12 1 1 1 12 1 1 1 12 222222222222";
  medium.resize(1999);
  messages.push_back({"medium_races", medium});
  std::string spaces;
  while (spaces.size() < 1999) spaces += std::string(13, ' ') + std::string(28, '1');
  spaces.resize(1999);
  messages.push_back({"medium_spaces", spaces});
  messages.push_back({"ties_Aa!", Runs("Aa!", 3, 1)});
  messages.push_back({"ties_1_11", Runs("1 1 11", 3, 2)});
  messages.push_back({"ties_a!1", Runs("a!1 ", 3, 3)});
  messages.push_back({"ties_A1a", Runs("A1a", 3, 4)});
  messages.push_back({"ties_1_12_2", Runs("1 1 12 2", 40, 5)});
  messages.push_back({"ties_high", Runs(std::string("\xa0\xe9 1A", 5), 3, 6)});
  messages.push_back({"ties_high_digits", Runs("\xe9\xe9"
                                               "1",
                                               3, 7)});
  messages.push_back({"ties_A!", Runs("A!", 3, 8)});
  return messages;
}

std::unique_ptr<dmfont::EncoderState> state = std::make_unique<dmfont::EncoderState>();

void EncodeOnce(const std::string& bytes) {
  std::memcpy(state->message, bytes.data(), bytes.size());
  state->messageLength = static_cast<int32_t>(bytes.size());
  dmfont::EncodeAuto(*state, state->messageLength);
}

void BenchAuto(benchmark::State& bench, const CorpusMessage& message) {
  for (auto _ : bench) {
    EncodeOnce(message.bytes);
    benchmark::DoNotOptimize(state->codewordCount);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<CorpusMessage> messages = Messages();
  if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
    for (const auto& m : messages) std::printf("%s\n", m.name.c_str());
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--once") == 0) {
    for (int i = 2; i < argc; ++i) {
      bool found = false;
      for (const auto& m : messages) {
        if (m.name == argv[i]) {
          EncodeOnce(m.bytes);
          found = true;
        }
      }
      if (!found) {
        std::fprintf(stderr, "no message named %s\n", argv[i]);
        return 2;
      }
    }
    return 0;
  }
  for (const auto& m : messages) {
    benchmark::RegisterBenchmark(("auto/" + m.name).c_str(), BenchAuto, m);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
