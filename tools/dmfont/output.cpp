// SPDX-License-Identifier: MIT
#include "output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dmfont_cli {

bool IsStdStream(const std::string& path) { return path.empty() || path == "-"; }

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

std::string ReadStream(std::FILE* file, const std::string& name) {
  std::string data;
  // A regular file is read into room for all of it at once.
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    data.resize(static_cast<size_t>(info.st_size));
    data.resize(std::fread(data.data(), 1, data.size(), file));
  }
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, n);
  if (std::ferror(file)) throw UsageError("cannot read " + name + ": " + std::strerror(errno));
  return data;
}

std::string SystemError(const std::string& what, const std::string& path) {
  return "cannot " + what + " '" + path + "': " + std::strerror(errno);
}

}  // namespace

std::string ReadAll(const std::string& path) {
  if (IsStdStream(path)) return ReadStream(stdin, "standard input");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw UsageError(SystemError("read", path));
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    throw UsageError("cannot read '" + path + "': it is a directory");
  }
  try {
    std::string data = ReadStream(file, "'" + path + "'");
    std::fclose(file);
    return data;
  } catch (...) {
    std::fclose(file);
    throw;
  }
}

InputBytes::InputBytes(const std::string& path) {
  const int fd = IsStdStream(path) ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      mapped_ = mapped;
      data_ = static_cast<const char*>(mapped);
      size_ = static_cast<size_t>(info.st_size);
      if (fd > 0) close(fd);
      return;
    }
  }
  if (fd > 0) close(fd);
  read_ = ReadAll(path);
  data_ = read_.data();
  size_ = read_.size();
}

InputBytes::~InputBytes() {
  if (mapped_ != nullptr) munmap(mapped_, size_);
}

void WriteStdout(const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    throw UsageError(std::string("cannot write standard output: ") + std::strerror(errno));
  }
}

namespace {

// ".NAME.PID.tmp" beside NAME: hidden, and unique to this run.
std::string TemporaryName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, base) + "." + path.substr(base) + "." + std::to_string(getpid()) + ".tmp";
}

}  // namespace

namespace {

// Writes all of `bytes` to `fd` and closes it; on failure removes `name` and throws.
void WriteAndClose(int fd, const std::string& name, const std::string& path,
                   const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string message = SystemError("write", path);
      close(fd);
      if (!name.empty()) unlink(name.c_str());
      throw UsageError(message);
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (close(fd) != 0) {
    const std::string message = SystemError("write", path);
    if (!name.empty()) unlink(name.c_str());
    throw UsageError(message);
  }
}

// The file that a write to `path` replaces: `path` itself, or, when it is a symbolic link,
// the file the link resolves to (empty when it resolves to nothing), so that the link stays.
std::string ReplacedFile(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string target(resolved);
  std::free(resolved);
  return target;
}

}  // namespace

Staged StageFile(const std::string& path, const std::string& bytes) {
  // A new file is created where it belongs: one directory operation, no rename at the end.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    WriteAndClose(fd, path, path, bytes);
    return Staged::kDirect;
  }
  if (errno != EEXIST) throw UsageError(SystemError("write", path));
  const std::string target = ReplacedFile(path);
  struct stat info;
  const bool found = !target.empty() && stat(target.c_str(), &info) == 0;
  if (found && S_ISDIR(info.st_mode)) {
    throw UsageError("cannot write '" + path + "': it is a directory");
  }
  if (!found || !S_ISREG(info.st_mode)) {
    // A device such as /dev/null, a FIFO, or a link to nothing yet: renaming a new file over
    // it would replace the node itself, so it is opened and written as it is.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw UsageError(SystemError("write", path));
    WriteAndClose(fd, std::string(), path, bytes);
    return Staged::kInPlace;
  }
  const std::string temporary = TemporaryName(target);
  fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw UsageError(SystemError("write", path));
  WriteAndClose(fd, temporary, path, bytes);
  return Staged::kTemporary;
}

void CommitFile(const std::string& path, Staged staged) {
  if (staged != Staged::kTemporary) return;
  const std::string target = ReplacedFile(path);
  const std::string temporary = TemporaryName(target);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    const std::string message = SystemError("write", path);
    unlink(temporary.c_str());
    throw UsageError(message);
  }
}

void DiscardFile(const std::string& path, Staged staged) {
  if (staged == Staged::kInPlace) return;
  unlink((staged == Staged::kDirect ? path : TemporaryName(ReplacedFile(path))).c_str());
}

void WriteFileWhole(const std::string& path, const std::string& bytes) {
  CommitFile(path, StageFile(path, bytes));
}

namespace {

// The digits of "{n:0W}" (W 1..20), 0 for "{n}", -1 for anything else.
int PaddingOf(const std::string& group) {
  if (group == "{n}") return 0;
  if (group.size() < 6 || group.size() > 7 || group.compare(0, 4, "{n:0") != 0 ||
      group.back() != '}') {
    return -1;
  }
  int width = 0;
  for (size_t i = 4; i + 1 < group.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(group[i]))) return -1;
    width = width * 10 + (group[i] - '0');
  }
  return width >= 1 && width <= 20 ? width : -1;
}

std::string GroupAt(const std::string& pattern, size_t at) {
  const size_t close = pattern.find('}', at);
  return pattern.substr(at, close == std::string::npos ? std::string::npos : close - at + 1);
}

}  // namespace

OutputPattern::OutputPattern(const std::string& pattern) : pattern_(pattern) {
  for (size_t at = pattern.find("{n"); at != std::string::npos; at = pattern.find("{n", at + 1)) {
    const std::string group = GroupAt(pattern, at);
    if (PaddingOf(group) < 0) {
      throw UsageError("bad line number '" + group + "' in -o '" + pattern +
                       "'; use {n}, or {n:05} for five digits with leading zeros");
    }
    hasNumber_ = true;
  }
}

std::string OutputPattern::Expand(long lineNumber) const {
  if (!hasNumber_) return pattern_;
  std::string out;
  for (size_t i = 0; i < pattern_.size();) {
    if (pattern_.compare(i, 2, "{n") != 0) {
      out += pattern_[i++];
      continue;
    }
    const std::string group = GroupAt(pattern_, i);
    std::string number = std::to_string(lineNumber);
    const size_t width = static_cast<size_t>(PaddingOf(group));
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    out += number;
    i += group.size();
  }
  return out;
}

}  // namespace dmfont_cli
