// The combat units on the whole engine. BM_UnitFrame: a player frame with 10 squad members and
// n enemies (20, 50, 100) walking long paths and firing at each other ("ours"), the same frame
// with as many bare objects that one loop moves with the same ground ray, step and turn per fixed
// step ("reference", the floor of that work), and the frame with neither ("empty"); the units'
// cost per fixed step is (ours - empty) / 1.67, the frame holding 1/30 s of 0.02 s steps.
// BM_GroundEffects: the units' per-frame shadow and trail placement of the same walkers at the
// slow pace ("ours") against their two bare rays each from a managed loop ("reference").
//
// BM_TargetChoice: one target decision of each of n enemies (20, 50, 100) facing 10 squad members
// beyond their sight, one ray per soldier each ("ours"), against the same rays from a bare loop
// ("reference"). BM_Alarm: one enemy's alarm over n enemies ("ours") against its three tag
// lookups alone ("reference"); both report the script bytes per call.
//
// The engine starts as korva-testhost --bundle starts it on the units' test level; in place of
// the NUnit run the benchmarks run, calling the managed loops of GameTests.Units.dll.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ManagedBenchHost.h"

namespace {

typedef int (*IntEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;
MonoClass* g_Targeting = nullptr;

IntEntry Entry(const char* name) { return reinterpret_cast<IntEntry>(BenchEntry(g_Loops, name)); }

// A managed exception ends the run with its text.
void Check(MonoException* exception) {
  if (exception == nullptr) return;
  mono_print_unhandled_exception(reinterpret_cast<MonoObject*>(exception));
  std::abort();
}

int Call(const char* name, int value) {
  MonoException* exception = nullptr;
  const int result = Entry(name)(value, &exception);
  Check(exception);
  return result;
}

void RunLoop(benchmark::State& state, const char* loop) {
  IntEntry calls = Entry(loop);
  MonoException* exception = nullptr;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calls(1, &exception));
    Check(exception);
  }
}

void RunFrames(benchmark::State& state, const char* setup) {
  Call(setup, static_cast<int>(state.range(0)));
  Call("Frames", 30);  // past the first bullets' lifetime, so frames hold a steady number of them
  RunLoop(state, "Frames");
  Call("SetupNone", 0);
}

void RunGround(benchmark::State& state, const char* loop) {
  Call("SetupUnits", static_cast<int>(state.range(0)));
  Call("SlowPace", 0);
  RunLoop(state, loop);
  Call("SetupNone", 0);
}

void RunTargeting(benchmark::State& state, const char* loop) {
  CallBenchLoop<int>(g_Targeting, "SetupTargeting", static_cast<int>(state.range(0)));
  auto calls = reinterpret_cast<IntEntry>(BenchEntry(g_Targeting, loop));
  MonoException* exception = nullptr;
  double bytes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calls(1, &exception));
    Check(exception);
    bytes += CallBenchLoop<int>(g_Targeting, "LastBytes", 0);
  }
  state.counters["bytes_per_call"] =
      benchmark::Counter(bytes / static_cast<double>(state.iterations()));
}

void BM_TargetOurs(benchmark::State& s) { RunTargeting(s, "Decisions"); }
void BM_TargetReference(benchmark::State& s) { RunTargeting(s, "BareSightRays"); }
void BM_AlarmOurs(benchmark::State& s) { RunTargeting(s, "Alarm"); }
void BM_AlarmReference(benchmark::State& s) { RunTargeting(s, "TagLookups"); }

void BM_FrameOurs(benchmark::State& s) { RunFrames(s, "SetupUnits"); }
void BM_FrameReference(benchmark::State& s) { RunFrames(s, "SetupBare"); }
void BM_FrameEmpty(benchmark::State& s) { RunFrames(s, "SetupNone"); }
void BM_GroundOurs(benchmark::State& s) { RunGround(s, "UnitFrameTicks"); }
void BM_GroundReference(benchmark::State& s) { RunGround(s, "GroundRays"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("UnitBenchLoops", "GameTests.Units", "GameTests.Units.dll");
  if (g_Loops == nullptr) return 1;
  g_Targeting = FindBenchLoops("TargetingBenchLoops", "GameTests.Units", "GameTests.Units.dll");
  if (g_Targeting == nullptr) return 1;
  for (int enemies : {20, 50, 100}) {
    benchmark::RegisterBenchmark("BM_UnitFrame/ours", &BM_FrameOurs)
        ->Arg(enemies)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_UnitFrame/reference", &BM_FrameReference)
        ->Arg(enemies)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_UnitFrame/empty", &BM_FrameEmpty)
      ->Arg(0)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_GroundEffects/ours", &BM_GroundOurs)
      ->Arg(50)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_GroundEffects/reference", &BM_GroundReference)
      ->Arg(50)
      ->Unit(benchmark::kMicrosecond);
  for (int enemies : {20, 50, 100}) {
    benchmark::RegisterBenchmark("BM_TargetChoice/ours", &BM_TargetOurs)
        ->Arg(enemies)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_TargetChoice/reference", &BM_TargetReference)
        ->Arg(enemies)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Alarm/ours", &BM_AlarmOurs)
        ->Arg(enemies)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Alarm/reference", &BM_AlarmReference)
        ->Arg(enemies)
        ->Unit(benchmark::kMicrosecond);
  }
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_UNITS_BUNDLE, "GameTests.Units.dll");
}
