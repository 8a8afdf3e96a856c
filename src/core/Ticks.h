// High-resolution clock ticks and their conversion to nanoseconds.
#pragma once

#include <cstdint>

// The monotonic clock now, in ticks.
uint64_t GetTicks();
// ticks x numerator / denominator of the clock's timebase, the multiplication modulo 2^64. The
// Linux monotonic clock counts nanoseconds, so its timebase is 1/1.
uint64_t TicksToNanoseconds(uint64_t ticks);

// A counter for timing short spans, such as one draw call, read more cheaply than GetTicks: on
// x86-64 the processor's time-stamp counter (a few times cheaper than the monotonic clock where
// that clock is paravirtual), elsewhere GetTicks itself. Only differences of two readings mean
// anything; SpanCounterToTicks turns one into the ticks of GetTicks.
#if defined(__x86_64__)
inline uint64_t ReadSpanCounter() { return __builtin_ia32_rdtsc(); }
#else
inline uint64_t ReadSpanCounter() { return GetTicks(); }
#endif
// The ticks of GetTicks that `span`, a difference of two ReadSpanCounter readings, lasted (the
// counter's rate is measured against the monotonic clock once, at the first call).
int64_t SpanCounterToTicks(uint64_t span);
