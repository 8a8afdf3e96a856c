// Panels' transitions on the whole engine: one frame while a panel's bring-in fades m sprite
// subjects (m = 10, 100, 1,000), against one frame while the sprite layer fades the same m
// sprites without a panel. The whole frame is timed (the sprites drawn in both), so the ratio
// shows what the panel adds to a frame; the running animations as a counter.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of UIBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

constexpr int kFrames = 10;

void Run(benchmark::State& state, int reference) {
  const int m = static_cast<int>(state.range(0));
  state.counters["running"] = double(Call("Setup", m | reference << 16));
  for (auto _ : state) Call("Frames", kFrames);
  state.SetItemsProcessed(state.iterations() * kFrames);
  Call("Clear", 0);
}

void BM_PanelTransitionFrame(benchmark::State& state) { Run(state, 0); }
void BM_SpriteFadeFrame(benchmark::State& state) { Run(state, 1); }

void RegisterBenchmarks() {
  for (int m : {10, 100, 1000}) {
    benchmark::RegisterBenchmark("BM_SpriteFadeFrame", &BM_SpriteFadeFrame)
        ->Arg(m)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PanelTransitionFrame", &BM_PanelTransitionFrame)
        ->Arg(m)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("RunningTransitionBenchLoops", "", "UIBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "UIBench.dll"); }
