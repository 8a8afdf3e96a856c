// The barracks shop's list refill on a tab change: the seven training items ("ours": the list
// emptied, four rows instantiated, each slot's icon material loaded, price looked up and two
// markers scaled) against as many plain Instantiate calls of the row prefabs, once cold (the
// first training refill of the run, its icon materials not loaded before) and then warm; each
// timed alone in manual time (one item is one refill). And frames of a swipe carousel being
// dragged against the same frames with the carousel switched off: time and bytes per frame.
//
// The engine starts as korva-testhost --bundle starts it on the game's generated build list with
// the carousel scenes appended; in place of the NUnit run the benchmarks run, calling the
// managed loops of ShopBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

void RunTimed(benchmark::State& state, const char* loop) {
  for (auto _ : state) {
    const int64_t micros = CallBenchLoop<int64_t>(g_Loops, loop, 1);
    state.SetIterationTime(static_cast<double>(micros) / 1e6);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("ShopBenchLoops", "", "ShopBench.dll");
  if (g_Loops == nullptr) return 1;
  if (CallBenchLoop<int>(g_Loops, "OpenShop", 0) != 0) return 1;
  const int64_t cold = CallBenchLoop<int64_t>(g_Loops, "Refill", 1);
  benchmark::RegisterBenchmark("BM_ShopRefill/ours_cold", [cold](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(cold);
    s.counters["cold_ms"] = static_cast<double>(cold) / 1000.0;
  })->Iterations(1);
  benchmark::RegisterBenchmark("BM_ShopRefill/ours_warm",
                               [](benchmark::State& s) { RunTimed(s, "Refill"); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ShopRefill/plain_instantiate",
                               [](benchmark::State& s) { RunTimed(s, "PlainInstantiate"); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_CarouselDrag/ours", [](benchmark::State& s) {
    RunBenchFrames(s, g_Loops, "StartDrag", 1, "EndDrag");
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_CarouselDrag/carousel_off", [](benchmark::State& s) {
    RunBenchFrames(s, g_Loops, "StartDrag", 0, "EndDrag");
  })->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_SHOP_BUNDLE, "ShopBench.dll");
}
