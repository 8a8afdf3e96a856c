// KorvaContext: the build and update context handed to the navigation library: its log and
// timer hooks do nothing and it reports no accumulated time.
#pragma once

#include "recastnavigation/Recast.h"

class KorvaContext : public rcContext {
 public:
  KorvaContext() : rcContext(true) {}

 protected:
  void doResetLog() override {}
  void doLog(const rcLogCategory, const char*, const int) override {}
  void doResetTimers() override {}
  void doStartTimer(const rcTimerLabel) override {}
  void doStopTimer(const rcTimerLabel) override {}
  int doGetAccumulatedTime(const rcTimerLabel) const override { return -1; }
};
