#include "utilities/Ticks.h"

#include <time.h>

namespace {

struct Timebase {
  uint32_t numerator = 0;
  uint32_t denominator = 0;
};

// Read once on first use; a second read from a racing thread writes the same values.
Timebase g_Timebase;

}  // namespace

uint64_t GetTicks() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t TicksToNanoseconds(uint64_t ticks) {
  if (g_Timebase.denominator == 0) {
    g_Timebase.numerator = 1;
    g_Timebase.denominator = 1;
  }
  return ticks * g_Timebase.numerator / g_Timebase.denominator;
}
