// The touch controls on the whole engine: a frame of two joysticks and the walker under five
// moving fingers ("ours") against the same objects with an empty Update ("empty_update") and with
// the character controller's move alone ("move_only"); a frame of the tap-to-move controller
// under a two-finger twist against an empty Update. A counter gives the script bytes allocated
// per frame.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of ControlsBench.dll.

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
    std::fprintf(stderr, "korva_controls_bench: no ControlsBenchLoops.%s\n", name);
    std::abort();
  }
  return GetFastCallEntry(method);
}

void RunFrames(benchmark::State& state, const char* setup, int mode) {
  MonoException* exception = nullptr;
  reinterpret_cast<IntEntry>(Entry(setup))(mode, &exception);
  if (exception != nullptr) std::abort();
  LongEntry frames = reinterpret_cast<LongEntry>(Entry("Frames"));
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes += frames(1, &exception);
    if (exception != nullptr) std::abort();
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / state.iterations();
  reinterpret_cast<IntEntry>(Entry("Teardown"))(0, &exception);
}

void BM_JoysticksOurs(benchmark::State& s) { RunFrames(s, "SetupJoysticks", 0); }
void BM_JoysticksEmpty(benchmark::State& s) { RunFrames(s, "SetupJoysticks", 1); }
void BM_JoysticksMove(benchmark::State& s) { RunFrames(s, "SetupJoysticks", 2); }
void BM_GestureOurs(benchmark::State& s) { RunFrames(s, "SetupGesture", 0); }
void BM_GestureEmpty(benchmark::State& s) { RunFrames(s, "SetupGesture", 1); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = GetMonoManager()->FindClass("ControlsBenchLoops", "");
  if (g_Loops == nullptr) {
    std::fprintf(stderr, "korva_controls_bench: ControlsBench.dll did not load\n");
    return 1;
  }
  const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
      {"BM_JoysticksFrame/ours", &BM_JoysticksOurs},
      {"BM_JoysticksFrame/empty_update", &BM_JoysticksEmpty},
      {"BM_JoysticksFrame/move_only", &BM_JoysticksMove},
      {"BM_GestureFrame/ours", &BM_GestureOurs},
      {"BM_GestureFrame/empty_update", &BM_GestureEmpty},
  };
  for (const auto& run : runs)
    benchmark::RegisterBenchmark(run.first, run.second)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&g_BenchArgc, g_BenchArgv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

int main(int argc, char** argv) {
  g_BenchArgc = argc;
  g_BenchArgv = argv;
  std::string managed = KORVA_MANAGED_FOLDER;
  std::string assembly = managed + "/ControlsBench.dll";
  setenv("KORVA_MKDATA", KORVA_MKDATA_PROGRAM, 1);  // the empty level's writer
  std::vector<char*> host = {argv[0], const_cast<char*>("--no-bundle"), managed.data(),
                             assembly.data()};
  return RunEngineTestHost(static_cast<int>(host.size()), host.data());
}
