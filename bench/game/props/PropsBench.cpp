// The props' per-hit and per-frame paths on the whole engine, each against a same-run reference.
// BM_MarkPoolFrame: a frame with four 64-mark rings growing in ("ours") against a frame with one
// idle behaviour ("reference"). BM_SpawnMark: one mark placed ("ours", with the bytes a placement
// allocates as "bytes_per_call") against one ray of the same length ("reference", a bound) and
// against the same placement in plain code ("plain_placement", checked equal to ours first).
// BM_Destruction: a lethal hit on a recorded wall up to its queued graph update ("ours") against
// cloning the replacement alone ("reference"). BM_ProximityGather: the gather over 1,000 and
// 10,000 objects ("ours") against the scene query alone ("reference") and against the query with
// the gather's tests of each object and its collider switched off, from a bare loop
// ("query_and_tests", its count checked against the gather's in the set-up). BM_ProximityWakeUp:
// the frames until one of 50, 500 or 5,000 controlled objects that came near is awake (its counter
// "frames"; the switch tests five a frame, so about n / 5 at worst). BM_VolumeRamps: a
// frame with 50 ramps ("ours") against 50 plain waits ("reference"). BM_DelayedTweens: 1,000
// delayed tweens started and their first frame ("start/ours") against 1,000 plain routines
// ("start/reference", a bound: one component) and against 1,000 plain components on the host,
// each with a start routine waiting out the delay ("start/plain_components", the same components
// and waits; both leaving 1,000 waiting is checked first), then frames while they wait
// ("wait/..."). BM_StartupDecision: the
// start-up loader's choice ("ours") against the cloud binding's calls alone ("reference").
//
// The engine starts as korva-testhost --bundle starts it on the props' level; in place of the
// NUnit run the benchmarks run, calling the loops of GameTests.Props.dll.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "ManagedBenchHost.h"

namespace {

typedef int (*IntEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;

IntEntry Entry(const char* name) { return reinterpret_cast<IntEntry>(BenchEntry(g_Loops, name)); }

int Call(const char* name, int value) { return CallBenchLoop<int>(g_Loops, name, value); }

void Repeat(benchmark::State& state, const char* loop, int value) {
  IntEntry calls = Entry(loop);
  MonoException* exception = nullptr;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calls(value, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
}

void BM_MarkFrames(benchmark::State& state, int withRings) {
  Call("SetupMarks", withRings);
  IntEntry frames = Entry("Frames");
  MonoException* exception = nullptr;
  for (auto _ : state) {
    if (withRings != 0) {
      state.PauseTiming();
      Call("KeepGrowing", 4);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(frames(1, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
}

void BM_MarkPoolOurs(benchmark::State& s) { BM_MarkFrames(s, 1); }
void BM_MarkPoolReference(benchmark::State& s) { BM_MarkFrames(s, 0); }

void BM_SpawnMarkOurs(benchmark::State& s) {
  Call("SetupMarks", 1);
  Repeat(s, "SpawnMarks", 1);
  s.counters["bytes_per_call"] = Call("SpawnMarkBytes", 1000) / 1000.0;
}

void BM_SpawnMarkReference(benchmark::State& s) { Repeat(s, "Rays", 1); }

// The same placements in plain code, checked first to leave what ours leaves.
void BM_SpawnMarkPlain(benchmark::State& s) {
  MonoException* exception = nullptr;
  Entry("CheckPlainSpawnMarks")(200, &exception);
  if (BenchLoopFailed(s, exception)) return;
  Repeat(s, "PlainSpawnMarks", 1);
}

void BM_Destruction(benchmark::State& state, const char* loop) {
  const int batch = 200;
  Call("SetupWalls", batch);
  IntEntry step = Entry(loop);
  MonoException* exception = nullptr;
  for (auto _ : state) {
    if (Call("WallsLeft", 0) == 0) {
      state.PauseTiming();
      Call("SetupWalls", batch);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(step(1, &exception));
    if (BenchLoopFailed(state, exception)) return;
    if (loop[0] == 'C') {  // CloneReplacements
      state.PauseTiming();
      Call("DestroyWalls", 1);  // keeps the two runs' scenes alike
      state.ResumeTiming();
    }
  }
  Call("ClearAll", 0);
}

void BM_DestructionOurs(benchmark::State& s) { BM_Destruction(s, "DestroyWalls"); }
void BM_DestructionReference(benchmark::State& s) { BM_Destruction(s, "CloneReplacements"); }

void BM_GatherOurs(benchmark::State& s) {
  Call("SetupGather", static_cast<int>(s.range(0)));
  Repeat(s, "Gather", 1);
  Call("ClearAll", 0);
}

void BM_GatherReference(benchmark::State& s) {
  Call("SetupGather", static_cast<int>(s.range(0)));
  Repeat(s, "QueryOnly", 1);
  Call("ClearAll", 0);
}

void BM_GatherTests(benchmark::State& s) {
  Call("SetupGather", static_cast<int>(s.range(0)));
  Call("CheckQueryAndTests", 0);
  Repeat(s, "QueryAndTests", 1);
  Call("ClearAll", 0);
}

// Frames, not time: the counter is what the benchmark reports.
void BM_WakeUp(benchmark::State& s) {
  Call("SetupLatency", static_cast<int>(s.range(0)));
  IntEntry wake = Entry("WakeUpFrames");
  MonoException* exception = nullptr;
  double frames = 0, worst = 0;
  for (auto _ : s) {
    const int taken = wake(0, &exception);
    if (BenchLoopFailed(s, exception)) return;
    frames += taken;
    worst = std::max(worst, static_cast<double>(taken));
  }
  s.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  s.counters["worst_frames"] = worst;
  Call("ClearAll", 0);
}

void BM_RampFrames(benchmark::State& s, int ramps) {
  Call("SetupRamps", ramps);
  Repeat(s, "Frames", 1);
  Call("ClearAll", 0);
}

void BM_RampsOurs(benchmark::State& s) { BM_RampFrames(s, 1); }
void BM_RampsReference(benchmark::State& s) { BM_RampFrames(s, 0); }

void BM_TweenStart(benchmark::State& state, int tweens) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(Call("StartDelayed", tweens));
    state.PauseTiming();
    Call("ClearAll", 0);
    state.ResumeTiming();
  }
}

void BM_TweenStartOurs(benchmark::State& s) { BM_TweenStart(s, 1); }
void BM_TweenStartReference(benchmark::State& s) { BM_TweenStart(s, 0); }

// The same components and waits without the tweens' tables: the check first that both leave
// as many components waiting.
void BM_TweenStartPlainComponents(benchmark::State& state) {
  if (Call("CheckDelayedStarts", 0) != 1) {
    state.SkipWithError("the plain components and the tweens leave other counts waiting");
    return;
  }
  BM_TweenStart(state, 2);
}

void BM_TweenWait(benchmark::State& s, int tweens) {
  Call("StartDelayed", tweens);
  Repeat(s, "Frames", 1);
  Call("ClearAll", 0);
}

void BM_TweenWaitOurs(benchmark::State& s) { BM_TweenWait(s, 1); }
void BM_TweenWaitReference(benchmark::State& s) { BM_TweenWait(s, 0); }

void BM_DecisionOurs(benchmark::State& s) {
  Call("SetupCloud", 0);
  Repeat(s, "Decide", 1);
}

void BM_DecisionReference(benchmark::State& s) {
  Call("SetupCloud", 0);
  Repeat(s, "BindingCalls", 1);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("PropsBenchLoops", "GameTests.Props", "GameTests.Props.dll");
  if (g_Loops == nullptr) return 1;
  const benchmark::TimeUnit us = benchmark::kMicrosecond;
  benchmark::RegisterBenchmark("BM_MarkPoolFrame/ours", &BM_MarkPoolOurs)->Unit(us);
  benchmark::RegisterBenchmark("BM_MarkPoolFrame/reference", &BM_MarkPoolReference)->Unit(us);
  benchmark::RegisterBenchmark("BM_SpawnMark/ours", &BM_SpawnMarkOurs)->Unit(us);
  benchmark::RegisterBenchmark("BM_SpawnMark/reference", &BM_SpawnMarkReference)->Unit(us);
  benchmark::RegisterBenchmark("BM_SpawnMark/plain_placement", &BM_SpawnMarkPlain)->Unit(us);
  // Fixed iteration counts where each timed step needs untimed work of its own (new walls every
  // 200 hits, the clearing after each start): left to choose, the library times a 10 us hit a
  // hundred thousand times, and the set-ups between took most of a quarter of an hour.
  benchmark::RegisterBenchmark("BM_Destruction/ours", &BM_DestructionOurs)
      ->Iterations(2000)
      ->Unit(us);
  benchmark::RegisterBenchmark("BM_Destruction/reference", &BM_DestructionReference)
      ->Iterations(2000)
      ->Unit(us);
  for (int count : {1000, 10000}) {
    benchmark::RegisterBenchmark("BM_ProximityGather/ours", &BM_GatherOurs)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ProximityGather/reference", &BM_GatherReference)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ProximityGather/query_and_tests", &BM_GatherTests)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond);
  }
  for (int count : {50, 500, 5000})
    benchmark::RegisterBenchmark("BM_ProximityWakeUp", &BM_WakeUp)
        ->Arg(count)
        ->Iterations(count < 5000 ? 20 : 5)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_VolumeRamps/ours", &BM_RampsOurs)->Unit(us);
  benchmark::RegisterBenchmark("BM_VolumeRamps/reference", &BM_RampsReference)->Unit(us);
  benchmark::RegisterBenchmark("BM_DelayedTweens/start/ours", &BM_TweenStartOurs)
      ->Iterations(10)
      ->Unit(us);
  benchmark::RegisterBenchmark("BM_DelayedTweens/start/reference", &BM_TweenStartReference)
      ->Iterations(10)
      ->Unit(us);
  benchmark::RegisterBenchmark("BM_DelayedTweens/start/plain_components",
                               &BM_TweenStartPlainComponents)
      ->Iterations(10)
      ->Unit(us);
  benchmark::RegisterBenchmark("BM_DelayedTweens/wait/ours", &BM_TweenWaitOurs)->Unit(us);
  benchmark::RegisterBenchmark("BM_DelayedTweens/wait/reference", &BM_TweenWaitReference)->Unit(us);
  benchmark::RegisterBenchmark("BM_StartupDecision/ours", &BM_DecisionOurs)->Unit(us);
  benchmark::RegisterBenchmark("BM_StartupDecision/reference", &BM_DecisionReference)->Unit(us);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_PROPS_BUNDLE, "GameTests.Props.dll");
}
