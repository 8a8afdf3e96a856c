// The HUD on the whole engine: one frame with the money display (its money changing every
// frame) and the orientation watcher driving the touch input's mouse state ("ours"), against
// the same frame with neither ("empty_frame"). The difference is the HUD's share of the frame;
// a counter gives the script bytes allocated per frame.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of HudBench.dll.

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineTestHost.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

typedef int64_t (*LongEntry)(int value, MonoException** exception);
typedef int (*IntEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;
int g_BenchArgc = 0;
char** g_BenchArgv = nullptr;

void* Entry(const char* name) {
  MonoMethod* method = mono_class_get_method_from_name(g_Loops, name, 1);
  if (method == nullptr) {
    std::fprintf(stderr, "korva_hud_bench: no HudBenchLoops.%s\n", name);
    std::abort();
  }
  return GetFastCallEntry(method);
}

void RunFrames(benchmark::State& state, const char* setup) {
  MonoException* exception = nullptr;
  reinterpret_cast<IntEntry>(Entry(setup))(1, &exception);
  if (exception != nullptr) std::abort();
  LongEntry frames = reinterpret_cast<LongEntry>(Entry("Frames"));
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes += frames(1, &exception);
    if (exception != nullptr) std::abort();
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / state.iterations();
  reinterpret_cast<IntEntry>(Entry("SetupEmpty"))(0, &exception);
}

void BM_HudOurs(benchmark::State& s) { RunFrames(s, "SetupHud"); }
void BM_HudEmpty(benchmark::State& s) { RunFrames(s, "SetupEmpty"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = GetMonoManager()->FindClass("HudBenchLoops", "");
  if (g_Loops == nullptr) {
    std::fprintf(stderr, "korva_hud_bench: HudBench.dll did not load\n");
    return 1;
  }
  benchmark::RegisterBenchmark("BM_HudFrame/ours", &BM_HudOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_HudFrame/empty_frame", &BM_HudEmpty)
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&g_BenchArgc, g_BenchArgv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

int main(int argc, char** argv) {
  g_BenchArgc = argc;
  g_BenchArgv = argv;
  std::string managed = KORVA_MANAGED_FOLDER;
  std::string assembly = managed + "/HudBench.dll";
  setenv("KORVA_MKDATA", KORVA_MKDATA_PROGRAM, 1);  // the empty level's writer
  std::vector<char*> host = {argv[0], const_cast<char*>("--no-bundle"), managed.data(),
                             assembly.data()};
  return RunEngineTestHost(static_cast<int>(host.size()), host.data());
}
