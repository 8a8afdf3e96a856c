/*
 * Waits for a contended spin lock, pausing the processor between the first 128 tries and yielding
 * to the scheduler after that.
 */
#include "core/SpinLock.h"

#include <sched.h>

namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void SpinLock::LockContended() {
  for (unsigned spins = 0;; ++spins) {
    // Another waiter may win between the load and the exchange; the loop then goes on.
    if (!m_Locked.load(std::memory_order_relaxed) && !m_Locked.exchange(true, std::memory_order_acquire))
      return;
    if (spins < 128)
      CpuRelax();
    else
      sched_yield();
  }
}
