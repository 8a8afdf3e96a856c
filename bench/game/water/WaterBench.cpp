// The water surfaces. BM_WaterFrame: a player frame of the scene camera rendering a 480 x 320
// target with no water ("none", the camera's own render), with a planar surface (reflection and
// refraction, 256 x 256 each: "planar"), with tiled water of ten patches ("tiled") and with the
// tiled water also seen by a second camera ("tiled_two_cameras"); the "extra_renders" counter is
// the auxiliary and mirror cameras' renders per frame (2 for the ten patches and two cameras).
//
// The engine starts as korva-testhost --bundle starts it on the water test bundle; in place of
// the NUnit run the benchmarks run, calling the loops of GameTests.Water.dll.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

void BM_WaterFrame(benchmark::State& state) {
  CallBenchLoop<int>(g_Loops, "Setup", static_cast<int>(state.range(0)));
  int64_t renders = 0;
  for (auto _ : state) renders += CallBenchLoop<int>(g_Loops, "Frames", 1);
  state.counters["extra_renders"] = static_cast<double>(renders) / state.iterations();
  CallBenchLoop<int>(g_Loops, "Teardown", 0);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("WaterBenchLoops", "GameTests.Water", "GameTests.Water.dll");
  if (g_Loops == nullptr) return 1;
  const char* const kinds[] = {"none", "planar", "tiled", "tiled_two_cameras"};
  for (int kind = 0; kind < 4; ++kind)
    benchmark::RegisterBenchmark((std::string("BM_WaterFrame/") + kinds[kind] + "/480x320").c_str(),
                                 &BM_WaterFrame)
        ->Arg(kind)
        ->Unit(benchmark::kMillisecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_WATER_BUNDLE, "GameTests.Water.dll");
}
