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
