// A small non-recursive lock for short critical sections that never block or call back into
// their owner (the default allocators' statistics and ownership table): one atomic operation to
// take it and one to give it back, no owner bookkeeping, and a waiter sleeps on a futex. While the
// process has a single thread (glibc's own test, which its malloc uses the same way) nobody can
// contend, and both are plain stores: an atomic operation costs about as much as a whole
// malloc/free pair.
#pragma once

#include <sys/single_threaded.h>

#include <atomic>

class FutexLock {
 public:
  FutexLock() = default;
  FutexLock(const FutexLock&) = delete;
  FutexLock& operator=(const FutexLock&) = delete;

  void Lock() {
    // Threads are only ever created by a running thread, which is then not inside this lock.
    if (__libc_single_threaded) {
      m_State.store(kLocked, std::memory_order_relaxed);
      return;
    }
    int expected = kFree;
    if (__builtin_expect(
            !m_State.compare_exchange_strong(expected, kLocked, std::memory_order_acquire), false))
      LockContended();
  }
  void Unlock() {
    if (__libc_single_threaded) {
      m_State.store(kFree, std::memory_order_relaxed);
      return;
    }
    if (__builtin_expect(m_State.exchange(kFree, std::memory_order_release) == kLockedWithWaiters,
                         false))
      WakeOne();
  }

 private:
  enum : int { kFree = 0, kLocked = 1, kLockedWithWaiters = 2 };

  void LockContended();
  void WakeOne();

  std::atomic<int> m_State{kFree};
};

// Holds a futex lock for its scope.
class FutexLockHolder {
 public:
  explicit FutexLockHolder(FutexLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
  ~FutexLockHolder() { m_Lock.Unlock(); }
  FutexLockHolder(const FutexLockHolder&) = delete;
  FutexLockHolder& operator=(const FutexLockHolder&) = delete;

 private:
  FutexLock& m_Lock;
};
