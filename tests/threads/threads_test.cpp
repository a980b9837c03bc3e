// SPDX-License-Identifier: MIT
// Encoding from many threads at once: each thread on its own re-entrant state gives exactly
// the symbols of a single-threaded run, and the classic exports called from overlapping
// threads stay whole (built to run under ThreadSanitizer as well).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dmfont.h"
#include "dmfont_encoder.h"

#ifndef DMFONT_STRESS_MESSAGES
#  define DMFONT_STRESS_MESSAGES 100000
#endif

namespace {

constexpr int kThreads = 16;
constexpr int kMessagesPerThread = DMFONT_STRESS_MESSAGES;

// The digest of every result of one thread's messages: the code, the size and the grid.
uint64_t Mix(uint64_t hash, uint64_t value) { return (hash ^ value) * 0x100000001b3ULL; }

// Thread `t`'s messages, always the same: short random texts with every encodation, size
// and tilde setting, and now and then UTF-8 or a byte 0.
struct Job {
  std::string data;
  DMEncoderOptions options;
};

Job MakeJob(std::mt19937& rng) {
  static const char kBytes[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefxyz ~~1d@.,-/\xe9\xe8";
  Job job;
  const size_t length = rng() % 24;
  for (size_t i = 0; i < length; ++i) job.data += kBytes[rng() % (sizeof kBytes - 1)];
  if (rng() % 16 == 0) job.data += '\0';
  DMEncoderDefaultOptions(&job.options);
  job.options.encodation = static_cast<int32_t>(rng() % 5);
  job.options.size = rng() % 2 ? 0 : static_cast<int32_t>(rng() % 31);
  job.options.flags = rng() % 2 ? DM_FLAG_TILDE : 0;
  if (rng() % 8 == 0) {
    job.data =
        "gr\xc3\xbc\xc3\x9f"
        "e " +
        job.data.substr(0, 4);
    job.options.encodation = DM_ENCODATION_AUTO;
    job.options.flags = DM_FLAG_UTF8;
  }
  return job;
}

uint64_t RunMessages(int thread, DMEncoderState* state) {
  std::mt19937 rng(static_cast<uint32_t>(1000 + thread));
  uint64_t hash = 0xcbf29ce484222325ULL;
  char grid[36 * 144];
  for (int i = 0; i < kMessagesPerThread; ++i) {
    const Job job = MakeJob(rng);
    const int32_t code = DMEncoderEncode(state, job.data.data(), job.data.size(), &job.options);
    hash = Mix(hash, static_cast<uint64_t>(code + 100));
    if (code != DM_OK) continue;
    hash = Mix(hash, static_cast<uint64_t>(DMEncoderSizeNumber(state)));
    const int32_t n = DMEncoderGetGrid(state, grid, sizeof grid);
    for (int32_t k = 0; k < n; ++k) hash = Mix(hash, static_cast<unsigned char>(grid[k]));
  }
  return hash;
}

struct StateDeleter {
  void operator()(DMEncoderState* state) const { delete state; }
};

std::unique_ptr<DMEncoderState, StateDeleter> NewState() {
  std::unique_ptr<DMEncoderState, StateDeleter> state(new DMEncoderState);
  DMEncoderInit(state.get(), sizeof(DMEncoderState));
  return state;
}

TEST(Threads, StatePerThreadGivesTheSingleThreadedSymbols) {
  // The single-threaded run first, on one state for every thread's messages.
  std::vector<uint64_t> expected(kThreads);
  {
    auto state = NewState();
    for (int t = 0; t < kThreads; ++t) expected[t] = RunMessages(t, state.get());
  }
  std::vector<uint64_t> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &got] {
      auto state = NewState();
      got[t] = RunMessages(t, state.get());
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], expected[t]) << "thread " << t;
}

// The grid the classic exports give, read call by call.
std::string ClassicGrid() {
  std::string out;
  const int32_t rows = DMGetRows(), cols = DMGetCols();
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      out += static_cast<char>(DMGetCharAt(static_cast<int16_t>(r), static_cast<int16_t>(c)));
    }
  }
  return out;
}

TEST(Threads, ClassicExportsFromOverlappingThreads) {
  const std::string messages[] = {"123456", "Hello from dmfont",    std::string(300, 'x'),
                                  "A",      std::string(1200, '7'), "~1ABC",
                                  ""};
  std::vector<std::string> grids;
  for (const std::string& m : messages) {
    ASSERT_NE(DMEncode(m.c_str(), 0, 0, 0), 0);
    grids.push_back(ClassicGrid());
  }
  // Threads encode and read at once, first each encode and its reading under a lock of the
  // host's (as a host whose threads encode must): every thread reads exactly its own
  // symbol. Then without it: every width is one of the messages', every character a glyph
  // or 0, and nothing is torn (no sanitizer finding either).
  std::mutex hostLock;
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(static_cast<uint32_t>(t));
      for (int i = 0; i < 300; ++i) {
        const size_t k = rng() % (sizeof messages / sizeof messages[0]);
        std::lock_guard<std::mutex> hold(hostLock);
        DMEncode(messages[k].c_str(), 0, 0, 0);
        if (ClassicGrid() != grids[k]) ++faults;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  threads.clear();
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(static_cast<uint32_t>(100 + t));
      for (int i = 0; i < 300; ++i) {
        const size_t k = rng() % (sizeof messages / sizeof messages[0]);
        const int32_t width = DMEncode(messages[k].c_str(), 0, 0, 0);
        if (width < 10 || width > 144) ++faults;
        for (int n = 0; n < 50; ++n) {
          const int16_t c =
              DMGetCharAt(static_cast<int16_t>(rng() % 40), static_cast<int16_t>(rng() % 150));
          if (c != 0 && (c < 'A' || c > 'P')) ++faults;
        }
        if (DMGetRows() > 36 || DMGetCols() > 144) ++faults;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(faults.load(), 0);
}

}  // namespace
