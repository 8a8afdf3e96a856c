// Progress meters and sliders on the whole engine: one value change (both parts and every layer
// cut, their UVs and vertices rebuilt; the slider also moves its knob and reports) with 0, 2 and
// 8 layer sprites, against the same sprites' truncation calls made directly.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of UIBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

constexpr int kBatch = 1000;

void Run(benchmark::State& state, const char* loop) {
  if (Call("Setup", static_cast<int>(state.range(0))) != 1)
    state.SkipWithError("the controls did not start");
  for (auto _ : state) Call(loop, kBatch);
  state.SetItemsProcessed(state.iterations() * kBatch);
  Call("Clear", 0);
}

void BM_MeterValue(benchmark::State& state) { Run(state, "MeterChanges"); }
void BM_SliderValue(benchmark::State& state) { Run(state, "SliderChanges"); }
void BM_BareTruncation(benchmark::State& state) { Run(state, "BareTruncation"); }

void RegisterBenchmarks() {
  for (int layers : {0, 2, 8}) {
    benchmark::RegisterBenchmark("BM_BareTruncation", &BM_BareTruncation)
        ->Arg(layers)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_MeterValue", &BM_MeterValue)
        ->Arg(layers)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SliderValue", &BM_SliderValue)
        ->Arg(layers)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("ValueControlBenchLoops", "", "UIBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "UIBench.dll"); }
