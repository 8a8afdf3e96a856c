// The survival level's flow on the whole engine. BM_FlowTagQuery: the tag query of the flow's
// 1 s and 5 s checks with 200 and 2000 objects, half of them tagged ("ours"), against a managed
// loop over a cached array of the same objects comparing tags ("reference"). BM_FlowFrame: a
// frame of the level with a round's waves entering ("ours") against the same level's frame with
// the flow controller switched off ("reference"); the difference is the flow's share of a frame.
// BM_TargetMarkerFrame: the markers' share of a frame of 30 units with shown target rings over
// the ground ("ours": a frame with the markers on less the next frame with them off, the two in
// turns and each pair in the other order than the last, so that the machine's changing load
// falls on both alike; 200 pairs, as the share is a small part of each frame's time, and the
// other two variants as many rounds, so that the three names pair), the frame with the markers off
// and the rings standing still ("without_markers"), the two rays each ring casts per frame cast
// for the 30 from a managed loop ("reference", the engine's floor, a bound), and the share the
// same rings' idle step adds written out in one plain behaviour with the markers off
// ("plain_ring_steps", the same work: checked at set-up to leave the rings, their holders and
// pulses bit for bit as a frame of the markers' own step does).
//
// The engine starts as korva-testhost --bundle starts it on the survival level's copy; in place of
// the NUnit run the benchmarks run, calling the managed loops of FlowBench.dll.

#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchLoopErrors.h"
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

typedef int (*IntEntry)(int value, MonoException** exception);

// One call of loop(1) timed by the clock, in seconds; false when it threw (the benchmark is then
// marked failed). All three marker variants time themselves so that their names pair up.
bool TimedCall(benchmark::State& state, IntEntry loop, double* seconds) {
  MonoException* exception = nullptr;
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(loop(1, &exception));
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return !BenchLoopFailed(state, exception);
}

// One frame with the markers (or the plain ring steps: `steps`) on or off.
bool TimedFrame(benchmark::State& state, IntEntry frames, const char* steps, int on,
                double* seconds) {
  Call(steps, on);
  return TimedCall(state, frames, seconds);
}

void RunMarkers(benchmark::State& state, const char* loop) {
  Call("SetupMarkers", 0);
  Call("MarkersOn", 0);
  auto calls = reinterpret_cast<IntEntry>(BenchEntry(g_Loops, loop));
  for (auto _ : state) {
    double seconds = 0;
    if (!TimedCall(state, calls, &seconds)) return;
    state.SetIterationTime(seconds);
  }
}

// The share of a frame that switching `steps` on adds, from frames in pairs.
void RunShare(benchmark::State& state, const char* steps) {
  auto frames = reinterpret_cast<IntEntry>(BenchEntry(g_Loops, "MarkerFrames"));
  bool onFirst = true;
  for (auto _ : state) {
    double on = 0, off = 0;
    const bool ran =
        onFirst
            ? TimedFrame(state, frames, steps, 1, &on) && TimedFrame(state, frames, steps, 0, &off)
            : TimedFrame(state, frames, steps, 0, &off) && TimedFrame(state, frames, steps, 1, &on);
    if (!ran) return;
    onFirst = !onFirst;
    // A difference, so it may come out below zero for a pair; the mean over the run is the share.
    state.SetIterationTime(on - off);
  }
}

void BM_MarkersOurs(benchmark::State& state) {
  Call("SetupMarkers", 0);
  RunShare(state, "MarkersOn");
}

// The same work's share: the rings' idle step written out in one plain behaviour, the markers
// off; checked to leave the rings as the markers' own step does before it is timed.
void BM_MarkersPlain(benchmark::State& state) {
  Call("SetupMarkers", 0);
  if (Call("PlainRingsAgree", 0) != 0) {
    state.SkipWithError("the plain ring step does not leave the rings as the markers' step does");
    return;
  }
  Call("MarkersOn", 0);
  RunShare(state, "PlainRingsOn");
  Call("PlainRingsOn", 0);
}

void BM_TagQueryOurs(benchmark::State& s) { RunLoop(s, "QueryTags"); }
void BM_TagQueryReference(benchmark::State& s) { RunLoop(s, "LoopCached"); }
void BM_FrameOurs(benchmark::State& s) { RunFrames(s, "SetupWaves"); }
void BM_FrameReference(benchmark::State& s) { RunFrames(s, "SetupIdle"); }
void BM_MarkersWithout(benchmark::State& s) { RunMarkers(s, "MarkerFrames"); }
void BM_MarkersReference(benchmark::State& s) { RunMarkers(s, "MarkerRays"); }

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
      ->UseManualTime()
      ->Iterations(200)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/without_markers", &BM_MarkersWithout)
      ->UseManualTime()
      ->Iterations(200)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/reference", &BM_MarkersReference)
      ->UseManualTime()
      ->Iterations(200)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/plain_ring_steps", &BM_MarkersPlain)
      ->UseManualTime()
      ->Iterations(200)
      ->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_SURVIVAL_BUNDLE, "FlowBench.dll");
}
