// The survival level's flow on the whole engine. BM_FlowTagQuery: the tag query of the flow's
// 1 s and 5 s checks with 200 and 2000 objects, half of them tagged ("ours"), against a managed
// loop over a cached array of the same objects comparing tags ("reference"). BM_FlowFrame: a
// frame of the level with a round's waves entering ("ours") against the same level's frame with
// the flow controller switched off ("reference"); the difference is the flow's share of a frame.
// BM_TargetMarkerFrame: a frame with 30 shown target rings over the ground ("ours"), the same
// frame with the same rings drawn still ("without_markers"), and the two rays each ring casts per
// frame cast for the 30 from a managed loop ("reference", the engine's floor).
//
// The engine starts as korva-testhost --bundle starts it on the survival level's copy; in place of
// the NUnit run the benchmarks run, calling the managed loops of FlowBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int Call(const char* name, int value) { return CallBenchLoop<int>(g_Loops, name, value); }

void RunLoop(benchmark::State& state, const char* loop) {
  Call("SetupTagged", static_cast<int>(state.range(0)));
  RunBenchCalls(state, g_Loops, loop);
}

void RunFrames(benchmark::State& state, const char* setup) {
  Call(setup, 0);
  if (!RunBenchCalls(state, g_Loops, "Frames")) return;
  Call("SetupIdle", 0);
}

void RunMarkers(benchmark::State& state, int withRings, const char* loop) {
  Call("SetupMarkers", withRings);
  RunBenchCalls(state, g_Loops, loop);
}

void BM_TagQueryOurs(benchmark::State& s) { RunLoop(s, "QueryTags"); }
void BM_TagQueryReference(benchmark::State& s) { RunLoop(s, "LoopCached"); }
void BM_FrameOurs(benchmark::State& s) { RunFrames(s, "SetupWaves"); }
void BM_FrameReference(benchmark::State& s) { RunFrames(s, "SetupIdle"); }
void BM_MarkersOurs(benchmark::State& s) { RunMarkers(s, 1, "MarkerFrames"); }
void BM_MarkersWithout(benchmark::State& s) { RunMarkers(s, 0, "MarkerFrames"); }
void BM_MarkersReference(benchmark::State& s) { RunMarkers(s, 0, "MarkerRays"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("FlowBenchLoops", "", "FlowBench.dll");
  if (g_Loops == nullptr) return 1;
  for (int count : {200, 2000}) {
    benchmark::RegisterBenchmark("BM_FlowTagQuery/ours", &BM_TagQueryOurs)
        ->Arg(count)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FlowTagQuery/reference", &BM_TagQueryReference)
        ->Arg(count)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_FlowFrame/ours", &BM_FrameOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_FlowFrame/reference", &BM_FrameReference)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/ours", &BM_MarkersOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/without_markers", &BM_MarkersWithout)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/reference", &BM_MarkersReference)
      ->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_SURVIVAL_BUNDLE, "FlowBench.dll");
}
