// SPDX-License-Identifier: MIT
// The lock of the classic exports' library-wide state: every call of DMEncode, DMGetRows,
// DMGetCols and DMGetCharAt holds it, so calls from several threads never overlap. An SRW
// lock on Windows (no dependency on a C++ thread library), a pthread mutex elsewhere; the
// WebAssembly module has no threads and no lock.
#pragma once

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#elif !defined(__wasm__)
#  include <pthread.h>
#endif

namespace dmfont {

class LibraryLock {
 public:
#if defined(_WIN32)
  void Lock() { AcquireSRWLockExclusive(&lock_); }
  void Unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
#elif !defined(__wasm__)
  void Lock() { pthread_mutex_lock(&lock_); }
  void Unlock() { pthread_mutex_unlock(&lock_); }

 private:
  pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
#else
  void Lock() {}
  void Unlock() {}
#endif
};

// Holds the lock for its scope.
class LibraryLockGuard {
 public:
  explicit LibraryLockGuard(LibraryLock& lock) : lock_(lock) { lock_.Lock(); }
  ~LibraryLockGuard() { lock_.Unlock(); }
  LibraryLockGuard(const LibraryLockGuard&) = delete;
  LibraryLockGuard& operator=(const LibraryLockGuard&) = delete;

 private:
  LibraryLock& lock_;
};

}  // namespace dmfont
