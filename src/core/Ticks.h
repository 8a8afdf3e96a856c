// High-resolution clock ticks and their conversion to nanoseconds.
#pragma once

#include <cstdint>

// The monotonic clock now, in ticks.
uint64_t GetTicks();
// ticks x numerator / denominator of the clock's timebase, the multiplication modulo 2^64. The
// Linux monotonic clock counts nanoseconds, so its timebase is 1/1.
uint64_t TicksToNanoseconds(uint64_t ticks);
