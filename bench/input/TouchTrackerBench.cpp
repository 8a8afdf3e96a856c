// One frame of touch tracking: an event batch of ten moving touches folded into the table, then
// the frame's advance, against copying the table (the least a frame could do with it). Neither
// allocates.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "input/TouchTracker.h"

namespace {

void BM_TouchFrameOurs(benchmark::State& state) {
  TouchTracker tracker;
  tracker.screenHeight = [] { return 960.0f; };
  tracker.Start();
  std::vector<PlatformTouch> touches(10);
  std::vector<const PlatformTouch*> all;
  for (size_t i = 0; i < touches.size(); ++i) {
    touches[i].location = Vector2f(static_cast<float>(i) * 10, 100);
    all.push_back(&touches[i]);
  }
  tracker.UpdateTouches(all, all);
  tracker.Advance();
  double t = 0;
  for (auto _ : state) {
    t += 1.0 / 60;
    for (PlatformTouch& touch : touches) {
      touch.phase = 1;
      touch.previousLocation = touch.location;
      touch.location.x += 1;
      touch.timestamp = t;
    }
    tracker.UpdateTouches(all, all);
    tracker.Advance();
    benchmark::DoNotOptimize(tracker.GetTouchCount());
  }
  state.SetItemsProcessed(state.iterations() * 10);
}

void BM_TouchFrameCopy(benchmark::State& state) {
  TouchRecord from[TouchTracker::kRecordCount], to[TouchTracker::kRecordCount];
  for (auto _ : state) {
    std::memcpy(static_cast<void*>(to), from, sizeof from);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 10);
}

BENCHMARK(BM_TouchFrameOurs)->Name("BM_TouchFrame10Touches/ours");
BENCHMARK(BM_TouchFrameCopy)->Name("BM_TouchFrame10Touches/table_copy");

}  // namespace

BENCHMARK_MAIN();
