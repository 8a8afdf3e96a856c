/*
 * Picks calendar time from the manual value while one is set, else from the virtual clock, else
 * from the system's real-time clock. Manual time is a value and a flag, both atomic.
 */
#include "platform/linux/WallClock.h"

#include <atomic>
#include <ctime>

#include "platform/linux/TimeSource.h"

namespace {

// 2026-01-01 00:00 UTC: where calendar time starts on the virtual clock.
constexpr double kVirtualEpoch1970 = 1767225600.0;

std::atomic<bool> g_WallManual{false};
std::atomic<double> g_WallManualSeconds{0.0};

}  // namespace

double WallClock::MonotonicSeconds() { return TimeSource::GetTicks() * 1e-9; }

double WallClock::SecondsSince1970() {
  if (g_WallManual.load()) return g_WallManualSeconds.load();
  if (TimeSource::IsVirtual()) return kVirtualEpoch1970 + MonotonicSeconds();
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

void WallClock::SetManual(double secondsSince1970) {
  // The value goes in before the flag, so a reader that sees the flag on does not pick up the
  // value from before this call.
  g_WallManualSeconds.store(secondsSince1970);
  g_WallManual.store(true);
}

void WallClock::AdvanceManual(double seconds) {
  double current = g_WallManualSeconds.load();
  // A failed exchange reloads current, so the sum is redone on the newest value and concurrent
  // advances all count.
  while (!g_WallManualSeconds.compare_exchange_weak(current, current + seconds)) {
  }
}

void WallClock::ClearManual() { g_WallManual.store(false); }
