/*
 * Answers ticks from either the monotonic clock or a hand-moved counter, and derives seconds from
 * them. GetTimeSinceStartup fixes its start tick and tick length on first use, and ResetForTests
 * clears both so that the next call reads them afresh.
 */
#include "platform/linux/TimeSource.h"

#include <time.h>

#include <atomic>

namespace {

bool ReadMonotonicTimebase(uint32_t* numerator, uint32_t* denominator) {
  timespec resolution;
  // The resolution itself goes unused; the call only shows that the clock can be read. Ticks are
  // nanoseconds already, hence 1/1.
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) return false;
  *numerator = 1;
  *denominator = 1;
  return true;
}

std::atomic<bool> g_Virtual{false};
std::atomic<uint64_t> g_VirtualTicks{0};
uint64_t g_StartTick = 0;
double g_TickLength = 0.0;
TimeSource::ReadTimebaseFunc g_ReadTimebase = &ReadMonotonicTimebase;

}  // namespace

uint64_t TimeSource::GetTicks() {
  if (g_Virtual.load(std::memory_order_relaxed))
    return g_VirtualTicks.load(std::memory_order_relaxed);
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

double TimeSource::GetTimeSinceStartup() {
  if (g_StartTick == 0) {
    g_StartTick = GetTicks();
    uint32_t numerator = 0, denominator = 0;
    // If this fails, the tick length stays 0.0 and every result is 0 seconds. With 1/1,
    // 2,500,000,000 elapsed ticks give 2.5.
    if (g_ReadTimebase(&numerator, &denominator) && denominator != 0)
      g_TickLength = numerator * 1e-9 / denominator;
  }
  const int64_t elapsed = static_cast<int64_t>(GetTicks() - g_StartTick);
  return static_cast<double>(elapsed) * g_TickLength;
}

void TimeSource::UseVirtualClock(bool on) { g_Virtual = on; }
bool TimeSource::IsVirtual() { return g_Virtual; }
void TimeSource::SetVirtual(uint64_t ticks) { g_VirtualTicks = ticks; }
void TimeSource::Advance(uint64_t ticks) { g_VirtualTicks += ticks; }

void TimeSource::ResetForTests(ReadTimebaseFunc func) {
  g_StartTick = 0;
  g_TickLength = 0.0;
  g_ReadTimebase = func != nullptr ? func : &ReadMonotonicTimebase;
}
