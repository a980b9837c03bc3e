// SPDX-License-Identifier: MIT
// The lines go out in chunks: a worker takes the next chunk, prepares and renders its lines
// into a slot of a ring, and the main thread takes the slots in order, reports each line's
// diagnostics and appends its output. Files of a {n} pattern are written by the workers as
// StageFile writes them and committed once every line is done; when one cannot be written,
// every file the run wrote is removed again and the files it would have replaced stay.
#include "batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>

#include "pdf.h"

namespace dmfont_cli {

namespace {

// Lines per chunk: enough work to keep the hand-over rare, a text output small enough to stay
// in the allocator's ordinary blocks.
constexpr size_t kChunkLines = 256;

// The line at `at` of `text` into `line` (without LF or CR LF); the offset of the next.
size_t NextLine(std::string_view text, size_t at, std::string* line) {
  const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
  const size_t end = found != nullptr
                         ? static_cast<size_t>(static_cast<const char*>(found) - text.data())
                         : text.size();
  size_t length = end - at;
  if (length > 0 && text[at + length - 1] == '\r') --length;
  line->assign(text.data() + at, length);
  return end + 1;
}

// The offset of every kChunkLines-th line, and the number of lines.
std::vector<size_t> ChunkStarts(std::string_view text, size_t* lineCount) {
  std::vector<size_t> starts;
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    if (lines % kChunkLines == 0) starts.push_back(at);
    const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
    at = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) + 1
                          : text.size();
  }
  *lineCount = lines;
  return starts;
}

// A chunk's results, gathered by the worker that did it: the main thread only appends them.
// Its storage goes back and forth between a worker and a slot, so that no chunk allocates
// once the first few are done (and no thread frees what another allocated).
struct ChunkResult {
  int status = kExitOk;
  bool anyOutput = false;
  std::string diagnostics;      // the lines' reports, in order
  std::string bytes;            // the lines' text output, separators included
  std::vector<Prepared> pages;  // pdf pages: the prepared lines themselves

  void Clear() {
    status = kExitOk;
    anyOutput = false;
    diagnostics.clear();
    bytes.clear();
    pages.clear();
  }
};

// Each slot has its own conditions, so that a hand-over wakes only the thread it concerns.
struct Slot {
  ChunkResult result;
  bool ready = false;
  std::condition_variable filled;  // the main thread waits for the chunk in it
  std::condition_variable freed;   // a worker waits for the chunk before it to be taken
};

class Pipeline {
 public:
  Pipeline(const BatchRun& run, std::string_view text)
      : run_(run),
        text_(text),
        chunkStarts_(ChunkStarts(text, &lineCount_)),
        pattern_(run.output),
        filePerLine_(pattern_.HasNumber() && !run.settings.gs1Check),
        pdfPages_(run.format == Format::kPdf && !filePerLine_ && !run.settings.gs1Check),
        streaming_(IsStdStream(run.output) && !pdfPages_ && !filePerLine_),
        chunks_(chunkStarts_.size()),
        ring_(static_cast<size_t>(run.jobs) * 4 + 4),
        staged_(static_cast<size_t>(run.jobs)) {}

  int Run() {
    std::vector<std::thread> workers;
    for (int i = 0; i < run_.jobs; ++i) workers.emplace_back([this, i] { Work(i); });
    try {
      Consume();
    } catch (const UsageError& e) {
      Abort(e.what(), kExitUsage);
    }
    for (std::thread& t : workers) t.join();
    if (!fatal_.empty()) {
      Discard();
      std::fprintf(stderr, "dmfont: %s\n", fatal_.c_str());
      return fatalStatus_;
    }
    try {
      Finish();
    } catch (const UsageError& e) {
      Discard();
      std::fprintf(stderr, "dmfont: %s\n", e.what());
      return kExitUsage;
    }
    return status_;
  }

 private:
  void Work(int worker) {
    try {
      Encoder encoder;
      Prepared prepared;  // reused from line to line, and its storage with it
      std::string line;
      ChunkResult result;
      for (;;) {
        const size_t chunk = next_.fetch_add(1);
        if (chunk >= chunks_ || abort_.load()) return;
        Slot& slot = ring_[chunk % ring_.size()];
        {
          std::unique_lock<std::mutex> lock(mutex_);
          // The slot is free once the chunk a ring's length before it has been taken.
          slot.freed.wait(lock, [&] { return consumed_ + ring_.size() > chunk || abort_.load(); });
          if (abort_.load()) return;
        }
        result.Clear();
        const size_t first = chunk * kChunkLines;
        const size_t end = std::min(lineCount_, first + kChunkLines);
        size_t at = chunkStarts_[chunk];
        for (size_t i = first; i < end && !abort_.load(); ++i) {
          at = NextLine(text_, at, &line);
          DoLine(&encoder, i, line, &prepared, &result, worker);
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          std::swap(slot.result, result);  // the slot's taken storage comes back
          slot.ready = true;
        }
        slot.filled.notify_one();  // the main thread is the one that waits
      }
    } catch (const UsageError& e) {
      Abort(e.what(), kExitUsage);
    } catch (const std::exception& e) {
      Abort(e.what(), kExitInternal);
    }
  }

  void DoLine(Encoder* encoder, size_t index, const std::string& line, Prepared* prepared,
              ChunkResult* result, int worker) {
    const long number = static_cast<long>(index) + 1;
    char where[32];
    std::snprintf(where, sizeof where, "line %ld: ", number);
    Prepare(run_.settings, encoder, line, where, prepared);
    if (prepared->hasSymbol && !run_.settings.gs1Check) {
      try {
        if (pdfPages_) {
          CheckPdfLabel({&prepared->symbol, prepared->render});
        } else if (filePerLine_) {
          const Staged staged = StageFile(pattern_.Expand(number),
                                          Render(prepared->symbol, run_.format, prepared->render));
          staged_[static_cast<size_t>(worker)].push_back({number, staged});
        }
      } catch (const PageTooSmall& e) {
        prepared->diagnostics += std::string("dmfont: ") + where + e.what() + "\n";
        prepared->status = kExitUsage;
        prepared->hasSymbol = false;
      }
    }
    result->diagnostics += prepared->diagnostics;
    result->status = std::max(result->status, prepared->status);
    result->anyOutput = result->anyOutput || prepared->hasSymbol || !prepared->verdict.empty();
    if (run_.settings.gs1Request.convert) {
      // One converted line per input line, an empty one for a line that failed.
      result->bytes += prepared->verdict.empty() ? "\n" : prepared->verdict;
    } else if (run_.settings.gs1Check) {
      if (!prepared->verdict.empty()) result->bytes += where + prepared->verdict;
    } else if (pdfPages_) {
      result->pages.push_back(*prepared);
    } else if (!filePerLine_) {
      // A block per line, one empty line between blocks: a line that failed leaves an empty
      // block, so that block n is always line n.
      if (index > 0) result->bytes += '\n';
      if (prepared->hasSymbol) {
        if (run_.format == Format::kGrid) {
          for (const std::string& row : prepared->symbol.grid) {
            result->bytes += row;
            result->bytes += '\n';
          }
        } else {
          result->bytes += Render(prepared->symbol, run_.format, prepared->render);
        }
      }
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
    for (Slot& slot : ring_) {
      slot.freed.notify_all();
      slot.filled.notify_all();
    }
  }

  void Consume() {
    for (size_t chunk = 0; chunk < chunks_; ++chunk) {
      Slot& slot = ring_[chunk % ring_.size()];
      {
        std::unique_lock<std::mutex> lock(mutex_);
        slot.filled.wait(lock, [&] { return slot.ready || abort_.load(); });
        if (abort_.load()) return;
      }
      // No worker touches a ready slot until it is marked taken.
      ChunkResult& result = slot.result;
      if (!result.diagnostics.empty()) std::fputs(result.diagnostics.c_str(), stderr);
      status_ = std::max(status_, result.status);
      anyOutput_ = anyOutput_ || result.anyOutput;
      if (streaming_ && anyOutput_) {
        // Standard output as it comes, from the first line that gave output on.
        if (!combined_.empty()) {
          WriteStdout(combined_);
          combined_.clear();
        }
        WriteStdout(result.bytes);
      } else {
        combined_ += result.bytes;
      }
      for (Prepared& page : result.pages) pages_.push_back(std::move(page));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.ready = false;
        ++consumed_;
      }
      slot.freed.notify_all();  // the worker of the chunk a ring's length later, if it waits
    }
  }

  void Finish() {
    if (filePerLine_) {
      // The files that replace others: a name taken by a directory is the one rename that
      // would fail after others succeeded, so those are looked for first.
      ForEachStaged([this](long n, Staged staged) {
        if (staged != Staged::kTemporary) return;
        const std::string path = pattern_.Expand(n);
        if (IsDirectory(path)) throw UsageError("cannot write '" + path + "': it is a directory");
      });
      ForEachStaged([this](long n, Staged staged) { CommitFile(pattern_.Expand(n), staged); });
      return;
    }
    std::string bytes;
    if (pdfPages_) {
      std::vector<PdfLabel> labels;
      for (const Prepared& page : pages_) {
        labels.push_back({page.hasSymbol ? &page.symbol : nullptr, page.render});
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
    for (const std::vector<std::pair<long, Staged>>& list : staged_) {
      for (const std::pair<long, Staged>& file : list) f(file.first, file.second);
    }
  }

  void Discard() {
    ForEachStaged([this](long n, Staged staged) { DiscardFile(pattern_.Expand(n), staged); });
  }

  const BatchRun& run_;
  const std::string_view text_;
  size_t lineCount_ = 0;
  const std::vector<size_t> chunkStarts_;  // the offset of each chunk's first line
  const OutputPattern pattern_;
  const bool filePerLine_;
  const bool pdfPages_;
  const bool streaming_;  // text to standard output, written chunk by chunk
  const size_t chunks_;
  std::vector<Slot> ring_;
  // The line numbers of the files staged, and how, by worker.
  std::vector<std::vector<std::pair<long, Staged>>> staged_;

  std::atomic<size_t> next_{0};
  std::atomic<bool> abort_{false};
  std::mutex mutex_;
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

int RunBatch(const BatchRun& run, std::string_view text) {
  Pipeline pipeline(run, text);
  return pipeline.Run();
}

}  // namespace dmfont_cli
