// The script mesh merge. BM_ScriptMerge: MeshMerger.Merge of 10 or 100 parts of 1000 vertices
// (every channel, one strip each) as one strip or as triangle lists, with the script bytes it
// allocates per merge; BM_EngineCombine: the engine's own mesh combiner (Mesh.CombineMeshes)
// on the same parts; BM_VertexBytesMemcpy: memcpy of the 72 bytes per vertex a merge reads and
// writes (positions, normals, tangents, two coordinate sets, colours as floats).
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the loops of GameTests.SceneMeshes.dll.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

void Run(benchmark::State& state, const char* loop, int value) {
  CallBenchLoop<int>(g_Loops, "Setup", static_cast<int>(state.range(0)));
  int64_t bytes = 0;
  for (auto _ : state) bytes += CallBenchLoop<int>(g_Loops, loop, value);
  state.counters["bytes_per_merge"] = static_cast<double>(bytes) / state.iterations();
  state.counters["vertices"] = static_cast<double>(state.range(0)) * 1000;
  CallBenchLoop<int>(g_Loops, "Teardown", 0);
}

void BM_ScriptMergeStrip(benchmark::State& state) { Run(state, "ScriptMerge", 1); }
void BM_ScriptMergeList(benchmark::State& state) { Run(state, "ScriptMerge", 0); }
void BM_EngineCombine(benchmark::State& state) { Run(state, "EngineCombine", 0); }

void BM_VertexBytesMemcpy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1000 * 72;
  std::vector<unsigned char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops =
      FindBenchLoops("MeshMergeBenchLoops", "GameTests.SceneMeshes", "GameTests.SceneMeshes.dll");
  if (g_Loops == nullptr) return 1;
  for (auto* b : {benchmark::RegisterBenchmark("BM_ScriptMerge/strip", &BM_ScriptMergeStrip),
                  benchmark::RegisterBenchmark("BM_ScriptMerge/list", &BM_ScriptMergeList),
                  benchmark::RegisterBenchmark("BM_EngineCombine", &BM_EngineCombine),
                  benchmark::RegisterBenchmark("BM_VertexBytesMemcpy", &BM_VertexBytesMemcpy)})
    b->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "GameTests.SceneMeshes.dll");
}
