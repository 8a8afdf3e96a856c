// Frame pacing on the real clock: TimeManager::LimitFrameRate (relative sleep, then polling,
// with the cadence kept by whole slots) against clock_nanosleep to absolute slot ends. Both aim
// at the same slot of 1/rate - 0.1 ms. BM_PacingCpu's time is the CPU time burnt per frame,
// BM_PacingJitter's the standard deviation of the frame-start interval; both also report the
// mean absolute deviation from the slot and the CPU time as counters. Each frame's own work is
// a 2 ms sleep, so the CPU time is the pacing's alone.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <vector>

#include "input/TimeManager.h"
#include "platform/PlatformServices.h"

namespace {

constexpr int kFrames = 24;

double Now(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct PacingResult {
  double cpuPerFrame;   // seconds
  double jitterStddev;  // seconds
  double jitterMeanAbs;
};

template <class WaitForSlot>
PacingResult MeasurePacing(double slot, WaitForSlot wait) {
  std::vector<double> starts;
  const double cpuBefore = Now(CLOCK_THREAD_CPUTIME_ID);
  const timespec work = {0, 2000000};
  for (int frame = 0; frame <= kFrames; ++frame) {
    nanosleep(&work, nullptr);
    wait();
    starts.push_back(Now(CLOCK_MONOTONIC));
  }
  const double cpu = Now(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
  double sum = 0, sumSquares = 0, sumAbs = 0;
  for (int i = 1; i <= kFrames; ++i) {
    const double interval = starts[i] - starts[i - 1];
    sum += interval;
    sumSquares += interval * interval;
    sumAbs += std::fabs(interval - slot);
  }
  const double mean = sum / kFrames;
  return {cpu / (kFrames + 1), std::sqrt(std::fmax(0.0, sumSquares / kFrames - mean * mean)),
          sumAbs / kFrames};
}

PacingResult PaceOurs(int rate) {
  TimeManager time(kMemBaseObject, kCreateObjectLocked);
  time.LimitFrameRate(rate);  // records the first slot start
  return MeasurePacing(1.0 / rate - 0.0001, [&] { time.LimitFrameRate(rate); });
}

PacingResult PaceAbsolute(int rate) {
  const double slot = 1.0 / rate - 0.0001;
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  const long slotNanoseconds = static_cast<long>(slot * 1e9);
  return MeasurePacing(slot, [&] {
    next.tv_nsec += slotNanoseconds;
    while (next.tv_nsec >= 1000000000L) {
      next.tv_nsec -= 1000000000L;
      ++next.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
    }
  });
}

void Report(benchmark::State& state, const PacingResult& result, double iterationTime) {
  state.SetIterationTime(iterationTime);
  state.counters["cpu_us_per_frame"] = result.cpuPerFrame * 1e6;
  state.counters["jitter_stddev_us"] = result.jitterStddev * 1e6;
  state.counters["jitter_mean_abs_us"] = result.jitterMeanAbs * 1e6;
}

void BM_PacingCpu_Ours(benchmark::State& state) {
  for (auto _ : state) {
    const PacingResult result = PaceOurs(static_cast<int>(state.range(0)));
    Report(state, result, result.cpuPerFrame);
  }
}
void BM_PacingCpu_Absolute(benchmark::State& state) {
  for (auto _ : state) {
    const PacingResult result = PaceAbsolute(static_cast<int>(state.range(0)));
    Report(state, result, result.cpuPerFrame);
  }
}
void BM_PacingJitter_Ours(benchmark::State& state) {
  for (auto _ : state) {
    const PacingResult result = PaceOurs(static_cast<int>(state.range(0)));
    Report(state, result, result.jitterStddev);
  }
}
void BM_PacingJitter_Absolute(benchmark::State& state) {
  for (auto _ : state) {
    const PacingResult result = PaceAbsolute(static_cast<int>(state.range(0)));
    Report(state, result, result.jitterStddev);
  }
}

}  // namespace

#define PACING_BENCHMARK(function, name)                                                   \
  BENCHMARK(function)->Name(name)->Arg(30)->Arg(60)->Iterations(1)->UseManualTime()->Unit( \
      benchmark::kMicrosecond)
PACING_BENCHMARK(BM_PacingCpu_Ours, "BM_PacingCpu/ours");
PACING_BENCHMARK(BM_PacingCpu_Absolute, "BM_PacingCpu/clock_nanosleep");
PACING_BENCHMARK(BM_PacingJitter_Ours, "BM_PacingJitter/ours");
PACING_BENCHMARK(BM_PacingJitter_Absolute, "BM_PacingJitter/clock_nanosleep");

BENCHMARK_MAIN();
