// SPDX-License-Identifier: MIT
// Reading the input and writing the output: standard streams, files written under a temporary
// name and renamed into place only when the whole run succeeds, and -o patterns with {n}.
#ifndef DMFONT_TOOLS_OUTPUT_H
#define DMFONT_TOOLS_OUTPUT_H

#include <stdexcept>
#include <string>
#include <string_view>

namespace dmfont_cli {

// A usage error, unreadable input or unwritable output: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool IsStdStream(const std::string& path);
bool IsDirectory(const std::string& path);

// All of a file ("-" or "": standard input). A directory or unreadable file is a UsageError.
std::string ReadAll(const std::string& path);

// All of a file ("-" or "": standard input) for reading in place: a regular file is mapped
// (its pages read in by whichever thread touches them first), anything else read. A directory
// or unreadable file is a UsageError.
class InputBytes {
 public:
  explicit InputBytes(const std::string& path);
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;
  std::string_view View() const { return {data_, size_}; }

 private:
  std::string read_;
  const char* data_ = nullptr;
  size_t size_ = 0;
  void* mapped_ = nullptr;
};

// Writes to standard output and flushes it; a UsageError when that fails.
void WriteStdout(const std::string& bytes);

// A file written in two steps, so that a run that fails leaves no output behind. StageFile
// writes `bytes` (a UsageError when it cannot): straight to `path` when no file is there yet
// (kDirect), else under a temporary name in the same directory (kTemporary), so that the file
// that is there stays as it is until CommitFile renames the new one into place. DiscardFile
// removes what StageFile wrote. The temporary name depends only on `path` and the process, so
// a caller keeps only the paths and how they were staged. A name that is a symbolic link
// stands for the file it points to; a device, FIFO or socket there is written in place
// (kInPlace: never renamed over, never removed), as `> NAME` in a shell would.
enum class Staged { kDirect, kTemporary, kInPlace };
Staged StageFile(const std::string& path, const std::string& bytes);
void CommitFile(const std::string& path, Staged staged);
void DiscardFile(const std::string& path, Staged staged);

// Stage and commit at once: an output file that appears whole or not at all.
void WriteFileWhole(const std::string& path, const std::string& bytes);

// An -o pattern with the line number: "{n}", or "{n:0W}" for W digits with leading zeros.
class OutputPattern {
 public:
  // A UsageError for a brace group that is none of those.
  explicit OutputPattern(const std::string& pattern);
  bool HasNumber() const { return hasNumber_; }
  std::string Expand(long lineNumber) const;

 private:
  std::string pattern_;
  bool hasNumber_ = false;
};

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_OUTPUT_H
