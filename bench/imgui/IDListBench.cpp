// Control id lists under a GUI whose rows change every frame (a scrolling list of 20 labelled
// buttons, hinted by their texts, one row replaced per event): each event is a layout pass and
// the event's own pass over the same controls. "ours" starts a cycle at every layout rewind (the
// pairs no lookup reached since the previous one are dropped); "reference" only rewinds, as the
// list did before. Reported: time per event and the list's entries after 10,000 events.

#include <benchmark/benchmark.h>

#include "script/GUIState.h"

namespace {

constexpr int kRows = 20;
constexpr int kEvents = 10000;

void RunEvents(benchmark::State& state, bool cycles) {
  size_t entries = 0;
  for (auto _ : state) {
    IDList list;
    for (int event = 0; event < kEvents; ++event) {
      for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0 && cycles)
          list.BeginCycle();
        else
          list.ResetIndex();
        for (int row = 0; row < kRows; ++row)
          benchmark::DoNotOptimize(list.CalculateNextFromHintList((event + row) * 37));
      }
    }
    entries = list.GetPairs().size();
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["ns_per_event"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kEvents,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_IDListChangingRows_ours(benchmark::State& state) { RunEvents(state, true); }
void BM_IDListChangingRows_reference(benchmark::State& state) { RunEvents(state, false); }

BENCHMARK(BM_IDListChangingRows_ours)
    ->Name("BM_IDListChangingRows/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IDListChangingRows_reference)
    ->Name("BM_IDListChangingRows/reference")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
