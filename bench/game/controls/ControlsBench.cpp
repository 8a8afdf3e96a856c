// The touch controls on the whole engine: a frame of two joysticks and the walker under five
// moving fingers ("ours") against the same objects with an empty Update ("empty_update") and with
// the character controller's move alone ("move_only"); a frame of the tap-to-move controller
// under a two-finger twist against an empty Update. A counter gives the script bytes allocated
// per frame.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of ControlsBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

void RunFrames(benchmark::State& state, const char* setup, int mode) {
  RunBenchFrames(state, g_Loops, setup, mode, "Teardown");
}

void BM_JoysticksOurs(benchmark::State& s) { RunFrames(s, "SetupJoysticks", 0); }
void BM_JoysticksEmpty(benchmark::State& s) { RunFrames(s, "SetupJoysticks", 1); }
void BM_JoysticksMove(benchmark::State& s) { RunFrames(s, "SetupJoysticks", 2); }
void BM_GestureOurs(benchmark::State& s) { RunFrames(s, "SetupGesture", 0); }
void BM_GestureEmpty(benchmark::State& s) { RunFrames(s, "SetupGesture", 1); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("ControlsBenchLoops", "", "ControlsBench.dll");
  if (g_Loops == nullptr) return 1;
  const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
      {"BM_JoysticksFrame/ours", &BM_JoysticksOurs},
      {"BM_JoysticksFrame/empty_update", &BM_JoysticksEmpty},
      {"BM_JoysticksFrame/move_only", &BM_JoysticksMove},
      {"BM_GestureFrame/ours", &BM_GestureOurs},
      {"BM_GestureFrame/empty_update", &BM_GestureEmpty},
  };
  for (const auto& run : runs)
    benchmark::RegisterBenchmark(run.first, run.second)->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "ControlsBench.dll");
}
