// A small non-recursive lock for critical sections of a few dozen instructions that never block
// or call back into their owner (the default allocators' statistics and ownership table): one
// atomic exchange to take it and a plain store to give it back. While the process has a single
// thread (glibc's own test, which its malloc uses the same way) no other thread can contend, and
// taking it is a plain store as well: an atomic exchange costs as much as a whole malloc/free pair.
#pragma once

#include <sys/single_threaded.h>

#include <atomic>

class SpinLock {
 public:
  SpinLock() = default;
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void Lock() {
    // Threads are only ever created by a running thread, which is then not inside this lock.
    if (__libc_single_threaded) {
      m_Locked.store(true, std::memory_order_relaxed);
      return;
    }
    if (__builtin_expect(m_Locked.exchange(true, std::memory_order_acquire), false)) LockContended();
  }
  void Unlock() { m_Locked.store(false, std::memory_order_release); }

 private:
  // Waits with reads only, so that the holder's cache line is not fought over, and yields the
  // processor once the holder seems to have been preempted.
  void LockContended();

  std::atomic<bool> m_Locked{false};
};

// Holds a spin lock for its scope.
class SpinLockHolder {
 public:
  explicit SpinLockHolder(SpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
  ~SpinLockHolder() { m_Lock.Unlock(); }
  SpinLockHolder(const SpinLockHolder&) = delete;
  SpinLockHolder& operator=(const SpinLockHolder&) = delete;

 private:
  SpinLock& m_Lock;
};
