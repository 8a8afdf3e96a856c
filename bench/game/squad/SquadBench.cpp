// The squad's behaviours on the whole engine. BM_SquadFrame: a player frame of the squad's test
// level with six soldiers wearing rank badges and thirty shown target rings ("ours") against the
// same level with its soldiers switched off and nothing marked ("empty"); the difference is the
// behaviours' share of the 16.7 ms frame. BM_BadgeUpdate: one update of each of the six badges,
// reached through delegates made once as the engine calls them ("ours"), against the badges'
// screen-point calls alone from a bare loop ("reference"). BM_RingUpdate: one update of each of
// the thirty shown rings the same way ("ours"), against the two ground rays a ring can cast,
// from a bare loop ("reference").
//
// The engine starts as korva-testhost --bundle starts it on the squad's test level; in place of
// the NUnit run the benchmarks run, calling the managed loops of GameTests.Squad.dll.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

void Run(benchmark::State& state, const char* setup, const char* loop) {
  CallBenchLoop<int>(g_Loops, setup, 0);
  RunBenchCalls(state, g_Loops, loop);
}

void BM_FrameOurs(benchmark::State& s) { Run(s, "SetupSquad", "Frames"); }
void BM_FrameEmpty(benchmark::State& s) { Run(s, "SetupNone", "Frames"); }
void BM_BadgeOurs(benchmark::State& s) { Run(s, "SetupSquad", "BadgeUpdates"); }
void BM_BadgeReference(benchmark::State& s) { Run(s, "SetupSquad", "BadgeScreenPoints"); }
void BM_RingOurs(benchmark::State& s) { Run(s, "SetupSquad", "RingUpdates"); }
void BM_RingReference(benchmark::State& s) { Run(s, "SetupSquad", "RingRays"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("SquadBenchLoops", "GameTests.Squad", "GameTests.Squad.dll");
  if (g_Loops == nullptr) return 1;
  benchmark::RegisterBenchmark("BM_SquadFrame/ours", &BM_FrameOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_SquadFrame/empty", &BM_FrameEmpty)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_BadgeUpdate/ours", &BM_BadgeOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_BadgeUpdate/reference", &BM_BadgeReference)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_RingUpdate/ours", &BM_RingOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_RingUpdate/reference", &BM_RingReference)
      ->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_SQUAD_BUNDLE, "GameTests.Squad.dll");
}
