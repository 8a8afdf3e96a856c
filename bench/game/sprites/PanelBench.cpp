// Panels on the whole engine: the start of a panel over 10, 100 and 1,000 controls below 1 to 4
// levels of nested panels (the children's scan, the layer rule, the containers' acceptance and
// every object made a subject of every transition; the making of the scene is not timed). The
// cost per control is the time divided by the controls (the "per_control_ns" counter), which an
// ideal linear start keeps flat from 10 to 1,000; script bytes per start as a counter.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of UIBench.dll.

#include <benchmark/benchmark.h>

#include <chrono>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

void BM_PanelStart(benchmark::State& state) {
  const int controls = static_cast<int>(state.range(0)), depth = static_cast<int>(state.range(1));
  int64_t bytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Call("SetupPanel", controls | depth << 16);
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    bytes += Call("StartPanel", 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.PauseTiming();
    Call("ClearPanel", 0);
    state.ResumeTiming();
  }
  const double starts = state.iterations() ? double(state.iterations()) : 1;
  state.counters["per_control_ns"] = seconds * 1e9 / starts / controls;
  state.counters["bytes_per_start"] = double(bytes) / starts;
}

void RegisterBenchmarks() {
  for (int controls : {10, 100, 1000})
    for (int depth : {1, 2, 4})
      benchmark::RegisterBenchmark("BM_PanelStart", &BM_PanelStart)
          ->Args({controls, depth})
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(controls == 1000 ? 10 : 50);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("PanelBenchLoops", "", "UIBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "UIBench.dll"); }
