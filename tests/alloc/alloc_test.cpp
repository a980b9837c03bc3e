// SPDX-License-Identifier: MIT
// DMEncode and the getters allocate no memory: every allocation function is
// interposed and counts its calls while a flag is set.
//
// AddressSanitizer brings its own allocator and intercepts the same functions,
// so in a sanitizer build the interposers are left out and the test is skipped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "dmfont.h"

#if defined(__SANITIZE_ADDRESS__)
#  define DMFONT_TEST_ASAN 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define DMFONT_TEST_ASAN 1
#  endif
#endif

// External linkage, so that the compiler cannot move the flag's stores across
// the calls into the library, which may reach the interposers.
bool counting = false;
long allocationCalls = 0;

#if !defined(DMFONT_TEST_ASAN)

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* ptr);

void* malloc(size_t size) {
  if (counting) ++allocationCalls;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  if (counting) ++allocationCalls;
  return __libc_calloc(count, size);
}
void* realloc(void* ptr, size_t size) {
  if (counting) ++allocationCalls;
  return __libc_realloc(ptr, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  if (counting) ++allocationCalls;
  return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
  if (counting) ++allocationCalls;
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (counting) ++allocationCalls;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* ptr) {
  if (counting && ptr != nullptr) ++allocationCalls;
  __libc_free(ptr);
}
}  // extern "C"

namespace {

void* CountedNew(std::size_t size) {
  if (counting) ++allocationCalls;
  void* p = __libc_malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* CountedAlignedNew(std::size_t size, std::align_val_t alignment) {
  if (counting) ++allocationCalls;
  void* p = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void CountedDelete(void* ptr) {
  if (counting && ptr != nullptr) ++allocationCalls;
  __libc_free(ptr);
}

}  // namespace

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return CountedAlignedNew(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAlignedNew(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return CountedAlignedNew(size, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return CountedAlignedNew(size, a);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, std::size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }
void operator delete(void* p, std::align_val_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountedDelete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { CountedDelete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  CountedDelete(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  CountedDelete(p);
}

#endif  // !DMFONT_TEST_ASAN

namespace {

#if !defined(DMFONT_TEST_ASAN)
struct Call {
  std::string message;
  int16_t encodation;
  int16_t size;
  int16_t tilde;
};

std::vector<Call> Calls() {
  std::vector<Call> calls;
  std::string mixed;
  for (int i = 0; mixed.size() < 1999; ++i) {
    const char* runs[] = {"HELLO WORLD ", "12345678", "lower case ", "\xE9\xF0\xA1\x80\xFF", "!?#"};
    mixed += runs[i % 5];
  }
  mixed.resize(1999);
  std::string binary;
  for (int i = 0; i < 1555; ++i) binary += static_cast<char>(1 + (i * 97) % 255);
  const std::string messages[] = {
      "",
      "123456",
      "A",
      "Hello, World",
      std::string(1999, 'Q'),
      std::string(1999, 'q'),
      std::string(1500, '7'),
      std::string(1558, 'x'),
      binary,
      mixed,
      std::string(1600, 'A'),  // ASCII: no fit
      std::string(30, '\xE8') + "ABC",
  };
  for (const std::string& m : messages) {
    for (int16_t encodation = 0; encodation <= 4; ++encodation) {
      for (int16_t size : {0, 1, 24, 25, 30}) calls.push_back({m, encodation, size, 0});
    }
  }
  const std::string tilde[] = {"~10103453120000011110ABC~117210101",
                               "~5ABCDEF",
                               "~6~d065BCD",
                               "~2\x21\x05\x07Hello",
                               "~3HELLO",
                               "~7000026\xC3\xA9t\xC3\xA9",
                               "A~d065~d200~@~A~Z~~",
                               "ABC~1",
                               "~"};
  for (const std::string& m : tilde) {
    for (int16_t encodation = 0; encodation <= 4; ++encodation) {
      calls.push_back({m, encodation, 0, -1});
    }
  }
  return calls;
}
#endif

TEST(Allocation, EncodeAndGettersAllocateNothing) {
#if defined(DMFONT_TEST_ASAN)
  GTEST_SKIP() << "AddressSanitizer owns the allocation functions in this build";
#else
  // The interposers must see allocations, or the test proves nothing.
  counting = true;
  void* (*volatile allocate)(size_t) = &malloc;
  void (*volatile release)(void*) = &free;
  release(allocate(16));
  void* (*volatile newFn)(std::size_t) = static_cast<void* (*)(std::size_t)>(&::operator new);
  void (*volatile deleteFn)(void*) = static_cast<void (*)(void*)>(&::operator delete);
  deleteFn(newFn(16));
  counting = false;
  ASSERT_EQ(allocationCalls, 4);

  const std::vector<Call> calls = Calls();
  std::string tooLong(2500, 'A');
  for (const Call& call : calls) {
    allocationCalls = 0;
    counting = true;
    const int32_t width = DMEncode(call.message.c_str(), call.encodation, call.size, call.tilde);
    const int32_t rows = DMGetRows();
    const int32_t cols = DMGetCols();
    int32_t sum = 0;
    for (int16_t r = 0; r <= rows; ++r) {
      for (int16_t c = 0; c <= cols; ++c) sum += DMGetCharAt(r, c);
    }
    counting = false;
    EXPECT_EQ(allocationCalls, 0) << "message of " << call.message.size() << " bytes, encodation "
                                  << call.encodation << ", size " << call.size << ", tilde "
                                  << call.tilde << " (width " << width << ", sum " << sum << ")";
  }
  allocationCalls = 0;
  counting = true;
  const int32_t refused = DMEncode(tooLong.c_str(), 0, 0, 0);
  const int32_t none = DMEncode(nullptr, 0, 0, 0);
  counting = false;
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(allocationCalls, 0);
#endif
}

}  // namespace
