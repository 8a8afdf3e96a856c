// Item lists on the whole engine: a scroll step of lists of 10 to 10,000 sprite entries and of 10
// to 100,000 items with nothing to draw through a window of five (visibility from the guessed
// index, the edge items clipped, items crossing the window shown or hidden), the same lists with
// every item left shown; appends at 100 and 10,000 items, an insertion and removal at the front, a
// removal and append at the end, and a clear and refill, against List<T>'s insertion and removal at
// the front.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of UIBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

constexpr int kScrollBatch = 100;

// The list a set-up made, kept while nothing changes it: the library runs a benchmark's function
// again for each round count it tries and for each repetition, and a list of 100,000 items takes
// far longer to make than its timed scroll steps. Scroll steps go back and forth over the first 50
// items and leave the list as it was, so a list is made again only for another size or kind. The
// bare insertion and removal works on a plain List<T> of the list's items alone and leaves it as
// it was, so its contents are kept too.
struct KeptList {
  const char* setup = nullptr;
  int argument = 0;
};
KeptList g_Kept;

void DropKeptList() {
  if (g_Kept.setup == nullptr) return;
  Call("Clear", 0);
  g_Kept = {};
}

bool KeepList(const char* setup, int argument) {
  if (g_Kept.setup == setup && g_Kept.argument == argument) return true;
  DropKeptList();
  if (Call(setup, argument) != 1) {
    Call("Clear", 0);
    return false;
  }
  g_Kept = {setup, argument};
  return true;
}

constexpr const char* kScrollSetup = "Setup";
constexpr const char* kContentsSetup = "SetupContents";

void Scroll(benchmark::State& state, int showAll) {
  const int items = static_cast<int>(state.range(0));
  if (!KeepList(kScrollSetup, items | (showAll << 24))) {
    state.SkipWithError("the list did not fill");
    return;
  }
  for (auto _ : state) Call("ScrollSteps", kScrollBatch);
  state.SetItemsProcessed(state.iterations() * kScrollBatch);
}

void BM_ScrollStep(benchmark::State& state) { Scroll(state, 0); }
void BM_ScrollStepShowAll(benchmark::State& state) { Scroll(state, 1); }
void BM_ScrollStepBareItems(benchmark::State& state) { Scroll(state, 2); }
void BM_ScrollStepBareItemsShowAll(benchmark::State& state) { Scroll(state, 3); }

// Appends run on entries made beforehand: 64 per iteration, at most 40 iterations.
constexpr int kAppendIterations = 40;

void BM_Append(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  DropKeptList();
  Call("SetupContents", items | (kAppendIterations << 24));
  for (auto _ : state) Call("Append", 64);
  state.SetItemsProcessed(state.iterations() * 64);
  Call("Clear", 0);
}

// The contents operations do not leave a list as they found it for the next (a list worked on
// by one is slower for the others), so each of their runs makes its own.
void Contents(benchmark::State& state, const char* loop, int batch) {
  const int items = static_cast<int>(state.range(0));
  DropKeptList();
  Call("SetupContents", items | (1 << 24));
  for (auto _ : state) Call(loop, batch);
  state.SetItemsProcessed(state.iterations() * batch);
  Call("Clear", 0);
}

void BM_InsertAndRemoveFront(benchmark::State& state) {
  Contents(state, "InsertAndRemoveFront", 4);
}
void BM_RemoveAndAppendLast(benchmark::State& state) { Contents(state, "RemoveAndAppendLast", 4); }
void BM_ClearAndRefill(benchmark::State& state) { Contents(state, "ClearAndRefill", 1); }
void BM_BareInsertAndRemoveFront(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  KeepList(kContentsSetup, items | (1 << 24));
  for (auto _ : state) Call("BareInsertAndRemoveFront", 1000);
  state.SetItemsProcessed(state.iterations() * 1000);
}

void RegisterBenchmarks() {
  // A hundred thousand sprite entries outgrow the machine's memory; the largest lists are of
  // items with nothing to draw.
  for (int items : {10, 1000, 10000}) {
    benchmark::RegisterBenchmark("BM_ScrollStep", &BM_ScrollStep)
        ->Arg(items)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ScrollStepShowAll", &BM_ScrollStepShowAll)
        ->Arg(items)
        ->Unit(benchmark::kMicrosecond);
  }
  for (int items : {10, 1000, 100000}) {
    benchmark::RegisterBenchmark("BM_ScrollStepBareItems", &BM_ScrollStepBareItems)
        ->Arg(items)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ScrollStepBareItemsShowAll", &BM_ScrollStepBareItemsShowAll)
        ->Arg(items)
        ->Unit(benchmark::kMicrosecond);
  }
  for (int items : {100, 10000})
    benchmark::RegisterBenchmark("BM_Append", &BM_Append)
        ->Arg(items)
        ->Iterations(kAppendIterations)
        ->Unit(benchmark::kMicrosecond);
  for (int items : {100, 1000, 10000}) {
    benchmark::RegisterBenchmark("BM_InsertAndRemoveFront", &BM_InsertAndRemoveFront)
        ->Arg(items)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RemoveAndAppendLast", &BM_RemoveAndAppendLast)
        ->Arg(items)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ClearAndRefill", &BM_ClearAndRefill)
        ->Arg(items)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_BareInsertAndRemoveFront", &BM_BareInsertAndRemoveFront)
        ->Arg(items)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("ItemListBenchLoops", "", "UIBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  const int status = RunRegisteredBenchmarks();
  DropKeptList();
  return status;
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "UIBench.dll"); }
