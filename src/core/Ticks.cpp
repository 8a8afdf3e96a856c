#include "core/Ticks.h"

#include <chrono>

namespace {

struct Timebase {
  uint32_t numerator = 0;
  uint32_t denominator = 0;
};

// Read once on first use; a second read from a racing thread writes the same values.
Timebase g_Timebase;

}  // namespace

uint64_t GetTicks() {
  // steady_clock is CLOCK_MONOTONIC in nanoseconds on Linux.
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

uint64_t TicksToNanoseconds(uint64_t ticks) {
  if (g_Timebase.denominator == 0) {
    g_Timebase.numerator = 1;
    g_Timebase.denominator = 1;
  }
  return ticks * g_Timebase.numerator / g_Timebase.denominator;
}
