// The credits screen's list build from a 500-line credits text ("ours": parsing, key look-ups,
// row copies, texts and colours, the filler rows) against as many copies of the line row added
// to the list alone, each timed alone in manual time (one item is one build). And frames of a
// screen with one localised label whose key has no text against one whose key resolves: time per
// frame and log lines per frame (a missing key is logged once per label, not every frame).
//
// The engine starts as korva-testhost --bundle starts it on the game's generated build list; in
// place of the NUnit run the benchmarks run, calling the managed loops of CreditsBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

void RunTimed(benchmark::State& state, const char* loop) {
  for (auto _ : state) {
    const int64_t micros = CallBenchLoop<int64_t>(g_Loops, loop, 1);
    state.SetIterationTime(static_cast<double>(micros) / 1e6);
  }
  state.counters["rows"] = CallBenchLoop<int>(g_Loops, "RowCount", 0);
}

void RunLabelFrames(benchmark::State& state, int missing) {
  CallBenchLoop<int>(g_Loops, "StartLabel", missing);
  int64_t lines = 0;
  for (auto _ : state) lines += CallBenchLoop<int64_t>(g_Loops, "Frames", 1);
  state.counters["log_lines_per_frame"] = static_cast<double>(lines) / state.iterations();
  CallBenchLoop<int>(g_Loops, "StopLabel", 0);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("CreditsBenchLoops", "", "CreditsBench.dll");
  if (g_Loops == nullptr) return 1;
  if (CallBenchLoop<int>(g_Loops, "OpenCredits", 0) != 0) return 1;
  benchmark::RegisterBenchmark("BM_CreditsBuild/ours_500_lines",
                               [](benchmark::State& s) { RunTimed(s, "BuildCredits"); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_CreditsBuild/add_rows_alone",
                               [](benchmark::State& s) { RunTimed(s, "AddRowsAlone"); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_LabelFrames/missing_key", [](benchmark::State& s) {
    RunLabelFrames(s, 1);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_LabelFrames/resolving_key", [](benchmark::State& s) {
    RunLabelFrames(s, 0);
  })->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_CREDITS_BUNDLE, "CreditsBench.dll");
}
