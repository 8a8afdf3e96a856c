// The scripted allies, simple units, creatures and obstacles on the whole engine.
//
// BM_AllyScan: one scan of 20 scripted units (the fighter search over 10 squad members) and 20
// simple units (one sight ray per soldier) ("ours"), against the same component and distance
// tests and rays from a bare loop ("reference"). BM_AllyAlarm: one scripted unit's and one simple
// unit's alarm ("ours") against their four tag lookups alone ("reference") and against those
// lookups with the tests the alarms make of each object found, without acting ("lookups_and_tests";
// its count is checked in the set-up against the units the alarms change). All report the script
// bytes per call.
//
// BM_ChaserFrames: 30 player frames (1 s) with n chasing creatures (10, 50), each asking for a
// path to the squad once a second ("ours"), against the same requests made by one bare loop
// ("reference").
//
// BM_DemolishUpdate: a 10 x 10 crate on a 256 x 256 grid demolished until the graph is updated
// ("ours"), against the same box's region update asked for directly ("reference").
//
// The engine starts as korva-testhost --bundle starts it on the allies' test level; in place of
// the NUnit run the benchmarks run, calling the managed loops of GameTests.Allies.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

typedef int (*IntEntry)(int value, MonoException** exception);

int Call(const char* name, int value) { return CallBenchLoop<int>(g_Loops, name, value); }

void RunCalls(benchmark::State& state, const char* setup, const char* loop) {
  Call(setup, static_cast<int>(state.range(0)));
  auto calls = reinterpret_cast<IntEntry>(BenchEntry(g_Loops, loop));
  MonoException* exception = nullptr;
  double bytes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calls(1, &exception));
    if (exception != nullptr) BenchLoopRaised(g_Loops, loop, exception);
    bytes += Call("LastBytes", 0);
  }
  state.counters["bytes_per_call"] =
      benchmark::Counter(bytes / static_cast<double>(state.iterations()));
}

void RunSeconds(benchmark::State& state, const char* setup) {
  Call(setup, static_cast<int>(state.range(0)));
  Call("Frames", 30);  // the first requests answered
  for (auto _ : state) benchmark::DoNotOptimize(Call("Frames", 30));
}

void RunUpdates(benchmark::State& state, const char* loop) {
  for (auto _ : state) benchmark::DoNotOptimize(Call(loop, 0));
}

void BM_ScanOurs(benchmark::State& s) { RunCalls(s, "SetupScans", "Scans"); }
void BM_ScanReference(benchmark::State& s) { RunCalls(s, "SetupScans", "BareScans"); }
void BM_AlarmOurs(benchmark::State& s) { RunCalls(s, "SetupScans", "Alarms"); }
void BM_AlarmReference(benchmark::State& s) { RunCalls(s, "SetupScans", "AlarmLookups"); }
void BM_AlarmTests(benchmark::State& s) {
  Call("SetupScans", static_cast<int>(s.range(0)));
  Call("CheckAlarmTests", 0);
  RunCalls(s, "SetupScans", "AlarmTests");
}
void BM_ChaserOurs(benchmark::State& s) { RunSeconds(s, "SetupChasers"); }
void BM_ChaserReference(benchmark::State& s) { RunSeconds(s, "SetupBareRequests"); }
void BM_DemolishOurs(benchmark::State& s) { RunUpdates(s, "Demolish"); }
void BM_DemolishReference(benchmark::State& s) { RunUpdates(s, "DirectUpdate"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("AllyBenchLoops", "GameTests.Allies", "GameTests.Allies.dll");
  if (g_Loops == nullptr) return 1;
  Call("CountUpdates", 0);
  benchmark::RegisterBenchmark("BM_AllyScan/ours", &BM_ScanOurs)
      ->Arg(40)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AllyScan/reference", &BM_ScanReference)
      ->Arg(40)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AllyAlarm/ours", &BM_AlarmOurs)
      ->Arg(40)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AllyAlarm/reference", &BM_AlarmReference)
      ->Arg(40)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AllyAlarm/lookups_and_tests", &BM_AlarmTests)
      ->Arg(40)
      ->Unit(benchmark::kMicrosecond);
  for (int chasers : {10, 50}) {
    benchmark::RegisterBenchmark("BM_ChaserFrames/ours", &BM_ChaserOurs)
        ->Arg(chasers)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ChaserFrames/reference", &BM_ChaserReference)
        ->Arg(chasers)
        ->Unit(benchmark::kMillisecond);
  }
  Call("SetupDemolition", 0);
  benchmark::RegisterBenchmark("BM_DemolishUpdate/ours", &BM_DemolishOurs)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DemolishUpdate/reference", &BM_DemolishReference)
      ->Unit(benchmark::kMillisecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_ALLIES_BUNDLE, "GameTests.Allies.dll");
}
