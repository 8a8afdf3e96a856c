// The HUD on the whole engine: one frame with the money display (its money changing every
// frame) and the orientation watcher driving the touch input's mouse state ("ours"), against
// the same frame with neither ("empty_frame"). The difference is the HUD's share of the frame;
// a counter gives the script bytes allocated per frame.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of HudBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

void BM_HudOurs(benchmark::State& s) { RunBenchFrames(s, g_Loops, "SetupHud", 1, "SetupEmpty"); }
void BM_HudEmpty(benchmark::State& s) { RunBenchFrames(s, g_Loops, "SetupEmpty", 1, "SetupEmpty"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("HudBenchLoops", "", "HudBench.dll");
  if (g_Loops == nullptr) return 1;
  benchmark::RegisterBenchmark("BM_HudFrame/ours", &BM_HudOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_HudFrame/empty_frame", &BM_HudEmpty)
      ->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "HudBench.dll"); }
