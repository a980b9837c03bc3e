// SPDX-License-Identifier: MIT
// The lines go out in chunks: a worker takes the next chunk, prepares and renders its lines
// into a slot of a ring, and the main thread takes the slots in order, reports each line's
// diagnostics and appends its output. Files of a {n} pattern are written by the workers under
// temporary names and renamed into place once every line is done, so that a file that cannot
// be written leaves no output behind.
#include "batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "pdf.h"

namespace dmfont_cli {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

namespace {

constexpr size_t kChunkLines = 64;

struct LineResult {
  Prepared prepared;
  std::string bytes;    // the rendered output (not for pdf pages or file patterns)
  bool staged = false;  // a file of the pattern written under its temporary name
};

struct Slot {
  std::vector<LineResult> results;
  bool ready = false;
};

class Pipeline {
 public:
  Pipeline(const BatchRun& run, const std::vector<std::string>& lines)
      : run_(run),
        lines_(lines),
        pattern_(run.output),
        filePerLine_(pattern_.HasNumber() && !run.settings.gs1Check),
        pdfPages_(run.format == Format::kPdf && !filePerLine_ && !run.settings.gs1Check),
        chunks_((lines.size() + kChunkLines - 1) / kChunkLines),
        ring_(static_cast<size_t>(run.jobs) * 4 + 4),
        staged_(static_cast<size_t>(run.jobs)) {}

  int Run() {
    std::vector<std::thread> workers;
    for (int i = 0; i < run_.jobs; ++i) workers.emplace_back([this, i] { Work(i); });
    Consume();
    for (std::thread& t : workers) t.join();
    if (!fatal_.empty()) {
      ForEachStaged([this](long n) { DiscardFile(pattern_.Expand(n)); });
      std::fprintf(stderr, "dmfont: %s\n", fatal_.c_str());
      return fatalStatus_;
    }
    try {
      Finish();
    } catch (const UsageError& e) {
      ForEachStaged([this](long n) { DiscardFile(pattern_.Expand(n)); });
      std::fprintf(stderr, "dmfont: %s\n", e.what());
      return kExitUsage;
    }
    return status_;
  }

 private:
  void Work(int worker) {
    try {
      Encoder encoder;
      for (;;) {
        const size_t chunk = next_.fetch_add(1);
        if (chunk >= chunks_ || abort_.load()) return;
        Slot& slot = ring_[chunk % ring_.size()];
        {
          std::unique_lock<std::mutex> lock(mutex_);
          // The slot is free once the chunk a ring's length before it has been taken.
          freed_.wait(lock, [&] { return consumed_ + ring_.size() > chunk || abort_.load(); });
          if (abort_.load()) return;
        }
        const size_t first = chunk * kChunkLines;
        const size_t end = std::min(lines_.size(), first + kChunkLines);
        std::vector<LineResult> results(end - first);
        for (size_t i = first; i < end && !abort_.load(); ++i) {
          DoLine(&encoder, i, &results[i - first], worker);
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          slot.results = std::move(results);
          slot.ready = true;
        }
        filled_.notify_all();
      }
    } catch (const UsageError& e) {
      Abort(e.what(), kExitUsage);
    } catch (const std::exception& e) {
      Abort(e.what(), kExitInternal);
    }
  }

  void DoLine(Encoder* encoder, size_t index, LineResult* result, int worker) {
    const long number = static_cast<long>(index) + 1;
    Prepare(run_.settings, encoder, lines_[index], "line " + std::to_string(number) + ": ",
            &result->prepared);
    const Prepared& prepared = result->prepared;
    if (!prepared.symbol) return;
    std::string bytes;
    try {
      if (pdfPages_) {
        CheckPdfLabel({&*prepared.symbol, prepared.render});
        return;
      }
      bytes = Render(*prepared.symbol, run_.format, prepared.render);
    } catch (const PageTooSmall& e) {
      result->prepared.diagnostics +=
          "dmfont: line " + std::to_string(number) + ": " + e.what() + "\n";
      result->prepared.status = kExitUsage;
      result->prepared.symbol.reset();
      return;
    }
    if (filePerLine_) {
      StageFile(pattern_.Expand(number), bytes);
      staged_[static_cast<size_t>(worker)].push_back(number);
      result->staged = true;
    } else {
      result->bytes = std::move(bytes);
    }
  }

  void Abort(const std::string& message, int status) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (fatal_.empty()) {
        fatal_ = message;
        fatalStatus_ = status;
      }
      abort_.store(true);
    }
    freed_.notify_all();
    filled_.notify_all();
  }

  void Consume() {
    for (size_t chunk = 0; chunk < chunks_; ++chunk) {
      Slot& slot = ring_[chunk % ring_.size()];
      std::vector<LineResult> results;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        filled_.wait(lock, [&] { return slot.ready || abort_.load(); });
        if (abort_.load()) return;
        results = std::move(slot.results);
        slot.ready = false;
        ++consumed_;
      }
      freed_.notify_all();
      for (size_t i = 0; i < results.size(); ++i) Take(chunk * kChunkLines + i, &results[i]);
    }
  }

  // One line's results, in input order.
  void Take(size_t index, LineResult* result) {
    Prepared& prepared = result->prepared;
    if (!prepared.diagnostics.empty()) std::fputs(prepared.diagnostics.c_str(), stderr);
    status_ = std::max(status_, prepared.status);
    anyOutput_ = anyOutput_ || prepared.symbol || !prepared.verdict.empty();
    if (run_.settings.gs1Request.convert) {
      // One converted line per input line, an empty one for a line that failed.
      combined_ += prepared.verdict.empty() ? "\n" : prepared.verdict;
      return;
    }
    if (run_.settings.gs1Check) {
      if (!prepared.verdict.empty()) {
        combined_ += "line " + std::to_string(index + 1) + ": " + prepared.verdict;
      }
      return;
    }
    if (pdfPages_) {
      pages_.push_back(std::move(prepared));
      return;
    }
    if (filePerLine_) return;
    // A block per line, one empty line between blocks: a line that failed leaves an empty
    // block, so that block n is always line n.
    if (index > 0) combined_ += '\n';
    combined_ += result->bytes;
  }

  void Finish() {
    if (filePerLine_) {
      // A name taken by a directory is the one rename that would fail after others succeeded.
      ForEachStaged([this](long n) {
        const std::string path = pattern_.Expand(n);
        if (IsDirectory(path)) throw UsageError("cannot write '" + path + "': it is a directory");
      });
      // The renames on the workers' threads, each its own files.
      std::vector<std::thread> committers;
      std::vector<std::string> errors(staged_.size());
      for (size_t w = 0; w < staged_.size(); ++w) {
        committers.emplace_back([this, w, &errors] {
          for (long n : staged_[w]) {
            try {
              CommitFile(pattern_.Expand(n));
            } catch (const UsageError& e) {
              if (errors[w].empty()) errors[w] = e.what();
            }
          }
        });
      }
      for (std::thread& t : committers) t.join();
      for (const std::string& e : errors) {
        if (!e.empty()) throw UsageError(e);
      }
      return;
    }
    std::string bytes;
    if (pdfPages_) {
      std::vector<PdfLabel> labels;
      for (const Prepared& page : pages_) {
        labels.push_back({page.symbol ? &*page.symbol : nullptr, page.render});
      }
      if (anyOutput_) bytes = RenderPdf(labels);
    } else {
      bytes.swap(combined_);
    }
    // Nothing at all when every line failed.
    if (!anyOutput_) return;
    if (IsStdStream(run_.output)) {
      WriteStdout(bytes);
    } else {
      WriteFileWhole(run_.output, bytes);
    }
  }

  template <typename F>
  void ForEachStaged(F f) {
    for (const std::vector<long>& list : staged_) {
      for (long n : list) f(n);
    }
  }

  const BatchRun& run_;
  const std::vector<std::string>& lines_;
  const OutputPattern pattern_;
  const bool filePerLine_;
  const bool pdfPages_;
  const size_t chunks_;
  std::vector<Slot> ring_;
  std::vector<std::vector<long>> staged_;  // line numbers of the files staged, by worker

  std::atomic<size_t> next_{0};
  std::atomic<bool> abort_{false};
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable freed_;
  size_t consumed_ = 0;
  std::string fatal_;
  int fatalStatus_ = kExitUsage;

  // The main thread's.
  int status_ = kExitOk;
  bool anyOutput_ = false;
  std::string combined_;
  std::vector<Prepared> pages_;
};

}  // namespace

int RunBatch(const BatchRun& run, const std::vector<std::string>& lines) {
  Pipeline pipeline(run, lines);
  return pipeline.Run();
}

}  // namespace dmfont_cli
