// The UI manager on the whole engine. Poll and dispatch: a player frame with the manager over
// held fingers (1, 5, 11) seen through 1-3 UI cameras, 10 to 10,000 colliders (half of them
// controls) and 0-3 pointer listeners ("ours"), against a frame in which one behaviour makes the
// same touches x cameras ray casts bare ("bare_raycasts") and an empty frame ("empty_frame"); the
// script bytes allocated per frame as a counter; fingers held still over world boxes separately.
// Set-up without a manager: the frame in which 1,000 controls ask for the manager in Start,
// against the same frame sharing one search. The keyboard step: FirstDifference over changed
// texts of 10 to 10^4 characters against string.CompareOrdinal of the same texts.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of UIBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

typedef int64_t (*LongEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;

LongEntry Entry(const char* name) { return reinterpret_cast<LongEntry>(BenchEntry(g_Loops, name)); }

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

enum Runs { kManager = 0, kBareCasts = 1, kNothing = 2 };

// The poll scene a set-up made, kept while the same case runs again: the library runs a case's
// function once for each round count it tries, and a scene of 10,000 colliders took seconds to
// make for a few hundred milliseconds of timed frames. Frames with the fingers held still leave
// the scene as they found it.
constexpr int kNoScene = -1;
int g_KeptPoll = kNoScene;

void DropKeptPoll() {
  if (g_KeptPoll == kNoScene) return;
  Call("ClearAll", 0);
  g_KeptPoll = kNoScene;
}

// Arguments: touches, cameras, colliders, listeners.
void RunPoll(benchmark::State& state, int runs, bool overWorld) {
  const int touches = static_cast<int>(state.range(0)), cameras = static_cast<int>(state.range(1));
  const int colliders = static_cast<int>(state.range(2)),
            listeners = static_cast<int>(state.range(3));
  const int setup = touches | cameras << 8 | (colliders / 10) << 12 | listeners << 24 | runs << 27 |
                    (overWorld ? 1 : 0) << 29;
  if (g_KeptPoll != setup) {
    DropKeptPoll();
    Call("SetupPoll", setup);
    g_KeptPoll = setup;
  }
  LongEntry frames = Entry("Frames");
  int64_t bytes = 0;
  for (auto _ : state) {
    MonoException* exception = nullptr;
    bytes += frames(1, &exception);
    if (BenchLoopFailed(state, exception)) {
      DropKeptPoll();
      return;
    }
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / state.iterations();
  state.counters["ray_casts"] = touches * cameras;
}

void BM_PollOurs(benchmark::State& s) { RunPoll(s, kManager, false); }
void BM_PollBare(benchmark::State& s) { RunPoll(s, kBareCasts, false); }
void BM_PollEmpty(benchmark::State& s) { RunPoll(s, kNothing, false); }
void BM_PollOverWorldOurs(benchmark::State& s) { RunPoll(s, kManager, true); }
void BM_PollOverWorldBare(benchmark::State& s) { RunPoll(s, kBareCasts, true); }

// One frame in which 1,000 new controls start; their making is not timed.
void RunAskers(benchmark::State& state, int reference) {
  DropKeptPoll();
  LongEntry frames = Entry("Frames");
  for (auto _ : state) {
    state.PauseTiming();
    Call("SetupAskers", 1000 | reference << 16);
    state.ResumeTiming();
    MonoException* exception = nullptr;
    frames(1, &exception);
    if (BenchLoopFailed(state, exception)) return;
    state.PauseTiming();
    Call("ClearAll", 0);
    state.ResumeTiming();
  }
}

void BM_StartWithoutManagerOurs(benchmark::State& s) { RunAskers(s, 0); }
void BM_StartWithoutManagerOneSearch(benchmark::State& s) { RunAskers(s, 1); }

constexpr int kTextCalls = 1000;

void RunTexts(benchmark::State& state, const char* loop) {
  DropKeptPoll();
  Call("SetupTexts", static_cast<int>(state.range(0)));
  LongEntry entry = Entry(loop);
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(entry(kTextCalls, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetItemsProcessed(state.iterations() * kTextCalls);
}

void BM_FirstDifferenceOurs(benchmark::State& s) { RunTexts(s, "FirstDifference"); }
void BM_FirstDifferenceCompareOrdinal(benchmark::State& s) { RunTexts(s, "CompareOrdinal"); }

void PollCases(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMicrosecond)->MinTime(0.2);
  for (int touches : {1, 5, 11}) benchmark->Args({touches, 1, 100, 0});
  for (int cameras : {2, 3}) benchmark->Args({5, cameras, 100, 0});
  for (int colliders : {10, 1000, 10000}) benchmark->Args({5, 1, colliders, 0});
  for (int listeners : {1, 3}) benchmark->Args({5, 1, 100, listeners});
  benchmark->Args({11, 3, 10000, 3});
}

void RegisterBenchmarks() {
  PollCases(benchmark::RegisterBenchmark("BM_UIPoll/ours", &BM_PollOurs));
  PollCases(benchmark::RegisterBenchmark("BM_UIPoll/bare_raycasts", &BM_PollBare));
  PollCases(benchmark::RegisterBenchmark("BM_UIPoll/empty_frame", &BM_PollEmpty));
  for (auto* b :
       {benchmark::RegisterBenchmark("BM_UIPollOverWorld/ours", &BM_PollOverWorldOurs),
        benchmark::RegisterBenchmark("BM_UIPollOverWorld/bare_raycasts", &BM_PollOverWorldBare)})
    b->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Args({5, 1, 100, 0})->Args({11, 1, 1000, 0});
  benchmark::RegisterBenchmark("BM_StartWithoutManager/ours", &BM_StartWithoutManagerOurs)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(30);
  benchmark::RegisterBenchmark("BM_StartWithoutManager/one_search_per_frame",
                               &BM_StartWithoutManagerOneSearch)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(30);
  for (int length : {10, 100, 1000, 10000}) {
    benchmark::RegisterBenchmark("BM_FirstDifference/ours", &BM_FirstDifferenceOurs)->Arg(length);
    benchmark::RegisterBenchmark("BM_FirstDifference/compare_ordinal",
                                 &BM_FirstDifferenceCompareOrdinal)
        ->Arg(length);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("UIBenchLoops", "", "UIBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  const int status = RunRegisteredBenchmarks();
  DropKeptPoll();
  return status;
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "UIBench.dll"); }
