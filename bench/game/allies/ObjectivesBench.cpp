// The battle camera, the air drops' markers and the explosions on the whole engine.
//
// BM_CameraStep: the battle camera's follow and the zoom's frame step, 100 frames' worth with a
// walking focus ("ours"), against a bare position write and look-at of the camera ("reference").
// BM_DropMarkers: the marker updates of 10 drops, 100 frames' worth ("ours"), against their rays
// alone ("reference"). BM_Explosion: one explosion's clone and start in a frame ("ours") against
// the frame alone ("reference"), with the script bytes each allocates.
//
// The engine starts as korva-testhost --bundle starts it on the objectives' test level; in place
// of the NUnit run the benchmarks run, calling the managed loops of GameTests.Objectives.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int Call(const char* name, int value) { return CallBenchLoop<int>(g_Loops, name, value); }

void RunSteps(benchmark::State& state, const char* loop) {
  for (auto _ : state) benchmark::DoNotOptimize(Call(loop, 100));
}

void RunFrames(benchmark::State& state, const char* loop) {
  double bytes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Call(loop, 0));
    bytes += Call("LastBytes", 0);
  }
  state.counters["bytes_per_call"] =
      benchmark::Counter(bytes / static_cast<double>(state.iterations()));
}

void BM_CameraOurs(benchmark::State& s) { RunSteps(s, "CameraSteps"); }
void BM_CameraReference(benchmark::State& s) { RunSteps(s, "BareCamera"); }
void BM_MarkersOurs(benchmark::State& s) { RunSteps(s, "MarkerUpdates"); }
void BM_MarkersReference(benchmark::State& s) { RunSteps(s, "BareMarkerRays"); }
void BM_ExplosionOurs(benchmark::State& s) { RunFrames(s, "Explosion"); }
void BM_ExplosionReference(benchmark::State& s) { RunFrames(s, "Frame"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops =
      FindBenchLoops("ObjectiveBenchLoops", "GameTests.Objectives", "GameTests.Objectives.dll");
  if (g_Loops == nullptr) return 1;
  Call("Setup", 0);
  benchmark::RegisterBenchmark("BM_CameraStep/ours", &BM_CameraOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_CameraStep/reference", &BM_CameraReference)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_DropMarkers/ours", &BM_MarkersOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_DropMarkers/reference", &BM_MarkersReference)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_Explosion/ours", &BM_ExplosionOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_Explosion/reference", &BM_ExplosionReference)
      ->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_OBJECTIVES_BUNDLE, "GameTests.Objectives.dll");
}
