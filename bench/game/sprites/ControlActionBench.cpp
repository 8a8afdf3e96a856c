// Radio groups and the render-texture proxy on the whole engine. Groups: a button joining one of
// its scene's ten groups after 1, 100 and 1,000 earlier scene loads of ten groups each (their
// buttons joined and went with the load), against a dictionary look-up by id; the "kept" rows
// keep the emptied groups, as a registry that never drops one would. Proxy: one pointer record
// through ControlFor and OnControlInput (a ray through the render camera, a collider ray and a
// scene ray), with the render camera on and kept off between records, against two bare
// Physics.Raycast calls. Script bytes per record as a counter.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of UIBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

constexpr int kBatch = 1000;

void BM_RadioJoinGroup(benchmark::State& state) {
  const int loads = static_cast<int>(state.range(0)), keep = static_cast<int>(state.range(1));
  state.counters["groups"] = double(Call("SetupGroups", loads | keep << 16));
  int64_t bytes = 0;
  for (auto _ : state) bytes += Call("JoinGroups", kBatch);
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["bytes_per_join"] = double(bytes) / double(state.iterations() * kBatch);
  Call("ClearGroups", 0);
}

void BM_DictionaryLookUp(benchmark::State& state) {
  Call("SetupGroups", 1);
  for (auto _ : state) Call("LookUpGroups", kBatch);
  state.SetItemsProcessed(state.iterations() * kBatch);
  Call("ClearGroups", 0);
}

void BM_ProxyRecord(benchmark::State& state) {
  if (Call("SetupProxy", static_cast<int>(state.range(0))) != 1)
    state.SkipWithError("the proxy found no control");
  int64_t bytes = 0;
  for (auto _ : state) bytes += Call("ProxyRecords", kBatch);
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["bytes_per_record"] = double(bytes) / double(state.iterations() * kBatch);
  Call("ClearProxy", 0);
}

void BM_TwoBareRays(benchmark::State& state) {
  Call("SetupProxy", 0);
  for (auto _ : state) Call("BareRays", kBatch);
  state.SetItemsProcessed(state.iterations() * kBatch);
  Call("ClearProxy", 0);
}

// The parts of a record through the proxy, for looking into its cost (see the loops' Piece).
void BM_ProxyPiece(benchmark::State& state) {
  Call("SetupProxy", 0);
  for (auto _ : state) Call("Piece", static_cast<int>(state.range(0)) | kBatch << 8);
  state.SetItemsProcessed(state.iterations() * kBatch);
  Call("ClearProxy", 0);
}

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("BM_DictionaryLookUp", &BM_DictionaryLookUp)
      ->Unit(benchmark::kMicrosecond);
  for (int keep : {0, 1})
    for (int loads : {1, 100, 1000})
      benchmark::RegisterBenchmark("BM_RadioJoinGroup", &BM_RadioJoinGroup)
          ->Args({loads, keep})
          ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TwoBareRays", &BM_TwoBareRays)->Unit(benchmark::kMicrosecond);
  for (int onDemand : {0, 1})
    benchmark::RegisterBenchmark("BM_ProxyRecord", &BM_ProxyRecord)
        ->Arg(onDemand)
        ->Unit(benchmark::kMicrosecond);
  for (int piece = 1; piece <= 5; ++piece)
    benchmark::RegisterBenchmark("BM_ProxyPiece", &BM_ProxyPiece)
        ->Arg(piece)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("ControlActionBenchLoops", "", "UIBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "UIBench.dll"); }
