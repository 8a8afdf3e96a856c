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
// lookups alone ("reference", a bound) and against its lookups and tests from a bare loop
// ("lookups_and_tests", checked equal to ours first); each reports the script bytes per call.
//
// BM_EnemyMix: a second of player frames (30 frames, 50 fixed steps) with 10 squad members and n
// enemies (20, 50) of the six enemy types in turn fighting within sight ("ours"), the same with
// as many bare bodies whose one loop issues the enemies' sight rays and as many path requests per
// second as "ours" made just before ("reference"), and with the squad alone ("empty"); each reports
// the path searches per second and the script bytes per frame. The enemies' cost per fixed step is
// (ours - empty) / 50. BM_AttackBytes: the script bytes of one timed attack (a heavy's strike, its
// flame, a grenadier's throw, each played out over 2.5 s) beyond as many quiet frames, those of
// its call alone, and the collections per minute.
//
// The engine starts as korva-testhost --bundle starts it on the units' test level; in place of
// the NUnit run the benchmarks run, calling the managed loops of GameTests.Units.dll.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "ManagedBenchHost.h"

namespace {

typedef int (*IntEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;
MonoClass* g_Targeting = nullptr;

int Call(const char* name, int value) { return CallBenchLoop<int>(g_Loops, name, value); }

void RunLoop(benchmark::State& state, const char* loop) { RunBenchCalls(state, g_Loops, loop); }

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
    if (BenchLoopFailed(state, exception)) return;
    bytes += CallBenchLoop<int>(g_Targeting, "LastBytes", 0);
  }
  state.counters["bytes_per_call"] =
      benchmark::Counter(bytes / static_cast<double>(state.iterations()));
}

MonoClass* g_Mix = nullptr;
// The path searches per second the mixed enemies made, by enemy count: the reference asks as often.
std::map<int, double> g_MixSearches;

void RunMix(benchmark::State& state, const char* setup) {
  const bool ours = std::string(setup) == "SetupMix";
  if (!ours) {
    CallBenchLoop<int>(g_Mix, "SetRequestRate",
                       static_cast<int>(g_MixSearches[static_cast<int>(state.range(0))] + 0.5));
  }
  CallBenchLoop<int>(g_Mix, setup, static_cast<int>(state.range(0)));
  CallBenchLoop<int>(g_Mix, "Frames", 30);  // past the first decisions, requests and bullets
  auto frames = reinterpret_cast<IntEntry>(BenchEntry(g_Mix, "Frames"));
  MonoException* exception = nullptr;
  double bytes = 0, searches = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frames(30, &exception));
    if (BenchLoopFailed(state, exception)) return;
    bytes += CallBenchLoop<int>(g_Mix, "LastBytes", 0);
    searches += CallBenchLoop<int>(g_Mix, "LastSearches", 0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes_per_frame"] = benchmark::Counter(bytes / n / 30.0);
  state.counters["searches_per_s"] = benchmark::Counter(searches / n);
  if (ours) g_MixSearches[static_cast<int>(state.range(0))] = searches / n;
  CallBenchLoop<int>(g_Mix, "SetupNone", 0);
}

// The bytes of one timed attack and the collections over its frames and as many quiet ones.
void BM_AttackBytes(benchmark::State& state) {
  CallBenchLoop<int>(g_Mix, "SetupAttacks", 0);
  auto attack = reinterpret_cast<IntEntry>(BenchEntry(g_Mix, "Attack"));
  MonoException* exception = nullptr;
  double bytes = 0, call = 0, collections = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(attack(static_cast<int>(state.range(0)), &exception));
    if (BenchLoopFailed(state, exception)) return;
    bytes += CallBenchLoop<int>(g_Mix, "LastBytes", 0);
    call += CallBenchLoop<int>(g_Mix, "LastCallBytes", 0);
    collections += CallBenchLoop<int>(g_Mix, "LastSearches", 0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes_per_attack"] = benchmark::Counter(bytes / n);
  state.counters["call_bytes"] = benchmark::Counter(call / n);
  state.counters["collections_per_min"] = benchmark::Counter(collections / n * 60.0 / 5.0);
  CallBenchLoop<int>(g_Mix, "SetupNone", 0);
}

void BM_MixOurs(benchmark::State& s) { RunMix(s, "SetupMix"); }
void BM_MixReference(benchmark::State& s) { RunMix(s, "SetupBare"); }
void BM_MixEmpty(benchmark::State& s) { RunMix(s, "SetupBare"); }

void BM_TargetOurs(benchmark::State& s) { RunTargeting(s, "Decisions"); }
void BM_TargetReference(benchmark::State& s) { RunTargeting(s, "BareSightRays"); }
void BM_AlarmOurs(benchmark::State& s) { RunTargeting(s, "Alarm"); }
void BM_AlarmReference(benchmark::State& s) { RunTargeting(s, "TagLookups"); }
// The alarm's work from a bare loop, checked first to leave what ours leaves.
void BM_AlarmTests(benchmark::State& s) {
  MonoException* exception = nullptr;
  reinterpret_cast<IntEntry>(BenchEntry(g_Targeting, "CheckAlarmTests"))(
      static_cast<int>(s.range(0)), &exception);
  if (BenchLoopFailed(s, exception)) return;
  RunTargeting(s, "AlarmTests");
}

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
  g_Mix = FindBenchLoops("EnemyMixBenchLoops", "GameTests.Units", "GameTests.Units.dll");
  if (g_Mix == nullptr) return 1;
  for (int enemies : {20, 50}) {
    benchmark::RegisterBenchmark("BM_EnemyMix/ours", &BM_MixOurs)
        ->Arg(enemies)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_EnemyMix/reference", &BM_MixReference)
        ->Arg(enemies)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_EnemyMix/empty", &BM_MixEmpty)
      ->Arg(0)
      ->Unit(benchmark::kMillisecond);
  // 0: a heavy's strike, 1: its flame, 2: a grenadier's throw.
  benchmark::RegisterBenchmark("BM_AttackBytes", &BM_AttackBytes)
      ->DenseRange(0, 2)
      ->Iterations(24)
      ->Unit(benchmark::kMillisecond);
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
    benchmark::RegisterBenchmark("BM_Alarm/lookups_and_tests", &BM_AlarmTests)
        ->Arg(enemies)
        ->Unit(benchmark::kMicrosecond);
  }
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_UNITS_BUNDLE, "GameTests.Units.dll");
}
