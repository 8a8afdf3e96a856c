// The platform's real-time clock: a monotonic tick counter (CLOCK_MONOTONIC in nanoseconds, or a
// virtual clock that tests and --virtual-time runs move by hand) and seconds since the first
// call, computed from the start tick and the tick length read from the timebase.
#pragma once

#include <cstdint>

// The environment variable ("1") through which a player or test host running its frames on the
// virtual clock tells the scripts so.
inline constexpr char kVirtualTimeVariable[] = "KORVA_VIRTUAL_TIME";

class TimeSource {
 public:
  // The timebase: tick length = numerator × 1e-9 / denominator seconds. False when unreadable.
  using ReadTimebaseFunc = bool (*)(uint32_t* numerator, uint32_t* denominator);

  // Ticks of the current clock (the virtual one while it is on).
  static uint64_t GetTicks();
  // Seconds since the first call: 0 on the first call, never going backwards, 0 on every call
  // when the timebase could not be read.
  static double GetTimeSinceStartup();

  // The virtual clock: while on, GetTicks answers its value (nanoseconds) and only SetVirtual
  // and Advance move it.
  static void UseVirtualClock(bool on);
  static bool IsVirtual();
  static void SetVirtual(uint64_t ticks);
  static void Advance(uint64_t ticks);

  // For tests: forget the start tick and the tick length, and read the timebase with func
  // (null: the monotonic clock's 1/1).
  static void ResetForTests(ReadTimebaseFunc func);
};
