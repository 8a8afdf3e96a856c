// Calendar time for the player services: seconds since 1970 and since 2001-01-01 (the
// platform's reference date), and monotonic seconds. Real time by default; while the run loop's
// virtual clock is on (TimeSource), calendar time is a fixed start plus the virtual seconds, so a
// run with --virtual-time has reproducible dates. Tests set a manual time, which wins over both.
#pragma once

constexpr double kSecondsFrom1970To2001 = 978307200.0;

class WallClock {
 public:
  static double SecondsSince1970();
  static double SecondsSince2001() { return SecondsSince1970() - kSecondsFrom1970To2001; }
  // Seconds of the run loop's clock (virtual or monotonic).
  static double MonotonicSeconds();

  // Manual time for tests: calendar time stays at seconds until moved.
  static void SetManual(double secondsSince1970);
  static void AdvanceManual(double seconds);
  static void ClearManual();
};
