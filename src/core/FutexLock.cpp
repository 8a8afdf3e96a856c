#include "core/FutexLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The futex calls address the atomic as a plain int.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

}  // namespace

void FutexLock::LockContended() {
  // Sleep until woken; whoever takes the lock from here on marks it as having waiters, since
  // others may still sleep. No spinning first: on a loaded machine the holder may not be running,
  // and spinning then only takes its processor time.
  while (m_State.exchange(kLockedWithWaiters, std::memory_order_acquire) != kFree)
    syscall(SYS_futex, reinterpret_cast<int*>(&m_State), FUTEX_WAIT_PRIVATE, kLockedWithWaiters,
            nullptr, nullptr, 0);
}

void FutexLock::WakeOne() {
  syscall(SYS_futex, reinterpret_cast<int*>(&m_State), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
