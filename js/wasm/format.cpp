// SPDX-License-Identifier: MIT
// snprintf and vsnprintf for the module: the conversions the library's messages use (d i u x c
// s %, with the l and z sizes), so that wasi-libc's stdio, which would need WASI imports and
// add about 15 KB, stays out of the module. As the standard's: the text is cut to fit `size`
// bytes with a NUL, and the result is the length the whole text would have.
#include <stdarg.h>
#include <stddef.h>

namespace {

struct Output {
  char *out;
  size_t size;
  size_t length;
  void Put(char c) {
    if (length + 1 < size) out[length] = c;
    ++length;
  }
};

void PutUnsigned(Output &o, unsigned long long value, unsigned base) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0);
  while (n > 0) o.Put(digits[--n]);
}

}  // namespace

extern "C" {

__attribute__((visibility("hidden"))) int vsnprintf(char *out, size_t size, const char *format,
                                                    va_list args) {
  Output o{out, size, 0};
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      o.Put(*p);
      continue;
    }
    ++p;
    int longs = 0;
    bool sizeT = false;
    for (; *p == 'l' || *p == 'z'; ++p) {
      if (*p == 'l')
        ++longs;
      else
        sizeT = true;
    }
    switch (*p) {
      case 'd':
      case 'i': {
        long long v = sizeT ? static_cast<long long>(va_arg(args, long))  // ssize_t on wasm32
                      : longs >= 2 ? va_arg(args, long long)
                      : longs == 1 ? va_arg(args, long)
                                   : va_arg(args, int);
        if (v < 0) {
          o.Put('-');
          PutUnsigned(o, 0ULL - static_cast<unsigned long long>(v), 10);
        } else {
          PutUnsigned(o, static_cast<unsigned long long>(v), 10);
        }
        break;
      }
      case 'u':
      case 'x': {
        unsigned long long v = sizeT        ? va_arg(args, size_t)
                               : longs >= 2 ? va_arg(args, unsigned long long)
                               : longs == 1 ? va_arg(args, unsigned long)
                                            : va_arg(args, unsigned);
        PutUnsigned(o, v, *p == 'x' ? 16 : 10);
        break;
      }
      case 'c':
        o.Put(static_cast<char>(va_arg(args, int)));
        break;
      case 's':
        for (const char *s = va_arg(args, const char *); *s != '\0'; ++s) o.Put(*s);
        break;
      case '%':
        o.Put('%');
        break;
      default:  // not used by the library: written as it stands
        o.Put('%');
        if (*p == '\0')
          --p;
        else
          o.Put(*p);
        break;
    }
  }
  if (size > 0) out[o.length < size ? o.length : size - 1] = '\0';
  return static_cast<int>(o.length);
}

__attribute__((visibility("hidden"))) int snprintf(char *out, size_t size, const char *format,
                                                   ...) {
  va_list args;
  va_start(args, format);
  const int length = vsnprintf(out, size, format, args);
  va_end(args);
  return length;
}

}  // extern "C"
