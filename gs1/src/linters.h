// SPDX-License-Identifier: MIT
// The content checks of GS1 element strings and the bounded text writer of the diagnostics.
#ifndef DMFONT_GS1_LINTERS_H
#define DMFONT_GS1_LINTERS_H

#include <cstdint>

#include "ai_table.h"

namespace dmgs1 {

// Appends to a caller's buffer, always NUL-terminated, never beyond it; remembers an overflow.
// With size 0 it only counts.
class Writer {
 public:
  Writer(char* buffer, int32_t size)
      : buffer_(buffer), size_(buffer == nullptr || size < 0 ? 0 : size) {}

  void PutChar(char c) {
    if (length_ + 1 < size_) {
      buffer_[length_] = c;
      buffer_[length_ + 1] = '\0';
    } else {
      overflowed_ = true;
    }
    ++length_;
  }
  void Put(const char* text, int length) {
    for (int i = 0; i < length; ++i) PutChar(text[i]);
    if (length == 0 && size_ > 0 && length_ < size_) buffer_[length_] = '\0';
  }
  void Put(const char* text) {
    int n = 0;
    while (text[n] != '\0') ++n;
    Put(text, n);
  }
  void PutNumber(long value);

  int32_t length() const { return length_; }
  bool overflowed() const { return overflowed_; }

 private:
  char* buffer_;
  int32_t size_;
  int32_t length_ = 0;
  bool overflowed_ = false;
};

// Whether data[index] belongs to the character set ('N', 'X', 'Y', 'Z') of a component of
// `length` characters ('Z' allows "=" padding at its end).
bool InCharacterSet(char cset, const char* data, int length, int index);

// The GS1 mod-10 check digit of `length` digits.
char CheckDigitOf(const char* digits, int length);

// Runs one check over a component's data. On failure writes what is wrong to `problem` and
// sets `offset` to the character the message is about.
bool Lint(Linter linter, const char* data, int length, Writer& problem, int* offset);

}  // namespace dmgs1

#endif  // DMFONT_GS1_LINTERS_H
