#include "core/Ticks.h"

#include <chrono>

namespace {

struct Timebase {
  uint32_t numerator;
  uint32_t denominator;
};

// The monotonic clock counts nanoseconds. A constant, so that threads converting at the same
// time share it without a race.
constexpr Timebase kTimebase{1, 1};

#if defined(__x86_64__)
// Ticks per count of the time-stamp counter, measured over half a millisecond of the monotonic
// clock: its reading jitter (tens of nanoseconds) then errs the rate by well under a tenth of a
// percent.
double MeasureTicksPerCount() {
  constexpr uint64_t kCalibrationTicks = 500000;
  const uint64_t startTicks = GetTicks();
  const uint64_t startCount = ReadSpanCounter();
  uint64_t endTicks = startTicks;
  while (endTicks - startTicks < kCalibrationTicks) endTicks = GetTicks();
  const uint64_t endCount = ReadSpanCounter();
  if (endCount <= startCount) return 1.0;
  return static_cast<double>(endTicks - startTicks) / static_cast<double>(endCount - startCount);
}
#endif

}  // namespace

uint64_t GetTicks() {
  // steady_clock is CLOCK_MONOTONIC in nanoseconds on Linux.
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

uint64_t TicksToNanoseconds(uint64_t ticks) {
  return ticks * kTimebase.numerator / kTimebase.denominator;
}

int64_t SpanCounterToTicks(uint64_t span) {
  // Signed, as a difference of GetTicks readings is where they are taken.
  const int64_t counts = static_cast<int64_t>(span);
#if defined(__x86_64__)
  static const double ticksPerCount = MeasureTicksPerCount();
  const double ticks = static_cast<double>(counts) * ticksPerCount;
  return static_cast<int64_t>(ticks < 0.0 ? ticks - 0.5 : ticks + 0.5);
#else
  return counts;
#endif
}
