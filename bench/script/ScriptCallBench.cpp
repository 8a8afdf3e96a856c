// Cost of calling a managed method from native code: through mono_runtime_invoke (boxed result),
// through a direct entry (mono_method_get_unmanaged_thunk, what the host uses for enumerator
// steps) and, as the floor, a plain C++ virtual call doing the same work. And the start-up time
// of the runtime with the engine assembly, measured in a fresh process each time against a
// bare runtime start in the same way.

#include <benchmark/benchmark.h>
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/Log.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

// Runs in two roles that main picks from the command line. The parent sets up one runtime, leaves
// a managed counter and its method in the globals below, and then runs the benchmarks, so
// StartRuntimeForCalls must come before them. A start-up benchmark launches this same executable
// as a child, which starts and stops a runtime once and answers with its exit status. A new
// process is needed because Mono can't be started again in a process after mono_jit_cleanup.
extern char** environ;

namespace {

std::string g_BaseFolder;
std::string g_Executable;
uint32_t g_Counter = 0;  // GC handle of the managed enumerator
MonoMethod* g_MoveNext = nullptr;

void Quiet(const char*, void*) {}

// The same work as the managed Counter.MoveNext.
class NativeCounter {
 public:
  explicit NativeCounter(int count) : m_Remaining(count) {}
  virtual ~NativeCounter() = default;
  // The old value is compared, so a count of 2 gives true, true, false.
  __attribute__((noinline)) virtual bool MoveNext() { return m_Remaining-- > 0; }

 private:
  int m_Remaining;
};

std::string MakeBundleFolder() {
  // mkdtemp replaces the X characters in place, so the string must be writable and afterwards
  // holds the real path. The link avoids copying the assemblies, and remove_all in main deletes
  // the link without following it.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/korva-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  std::filesystem::create_directory_symlink(std::string(KORVA_BINARY_DIR) + "/managed",
                                            pattern + "/Managed");
  return pattern;
}

int RunEngineStartup(const std::string& baseFolder) {
  SetConsoleObserver(&Quiet, nullptr);
  const std::string managed = baseFolder + "/Managed";
  if (!InitializeMono({managed}, managed)) return 1;
  MonoManager manager(baseFolder);
  // Registered before the load and unregistered before CleanupMono, because the manager is a local
  // of this function.
  SetMonoManager(&manager);
  manager.SetAssemblyNames({"KorvaEngine.dll"});
  manager.AwakeFromLoad();
  const bool loaded = manager.GetAssemblyImage(0) != nullptr;
  SetMonoManager(nullptr);
  CleanupMono();
  return loaded ? 0 : 1;
}

int RunBareStartup() {
  mono_set_dirs(nullptr, nullptr);
  mono_config_parse(nullptr);
  MonoDomain* domain = mono_jit_init_version("Bare", "v4.0.30319");
  mono_jit_cleanup(domain);
  return 0;
}

void SpawnStartup(benchmark::State& state, const char* mode) {
  for (auto _ : state) {
    // The child sees four arguments, which is the count main tests for, so the folder is passed in
    // bare mode too.
    const char* arguments[] = {g_Executable.c_str(), "--startup-child", mode, g_BaseFolder.c_str(),
                               nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, g_Executable.c_str(), nullptr, nullptr,
                    const_cast<char* const*>(arguments), environ) != 0) {
      state.SkipWithError("cannot start the child process");
      return;
    }
    int status = 0;
    // Waiting inside the timed loop makes an iteration cover process creation, the runtime's start
    // and stop, and exit. Both modes carry the process cost, so their difference is the engine's
    // share.
    waitpid(child, &status, 0);
    // A child killed by a signal has not exited normally, so it counts as a failure as well.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the child process failed");
      return;
    }
  }
}

void BM_StartupEngine(benchmark::State& state) { SpawnStartup(state, "engine"); }
void BM_StartupBare(benchmark::State& state) { SpawnStartup(state, "bare"); }

void BM_CallThunk(benchmark::State& state) {
  // The thunk takes the instance first and the exception slot last.
  typedef MonoBoolean (*MoveNextEntry)(MonoObject*, MonoException**);
  MoveNextEntry entry = reinterpret_cast<MoveNextEntry>(GetFastCallEntry(g_MoveNext));
  MonoObject* counter = mono_gchandle_get_target(g_Counter);
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(entry(counter, &exception));
  }
}

void BM_CallRuntimeInvoke(benchmark::State& state) {
  MonoObject* counter = mono_gchandle_get_target(g_Counter);
  for (auto _ : state) {
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(g_MoveNext, counter, nullptr, &exception);
    // The bool comes back inside an object and has to be unboxed, a step the thunk doesn't need.
    benchmark::DoNotOptimize(*static_cast<MonoBoolean*>(mono_object_unbox(result)));
  }
}

void BM_CallVirtual(benchmark::State& state) {
  NativeCounter* counter = new NativeCounter(1 << 30);
  benchmark::DoNotOptimize(counter);
  for (auto _ : state) {
    benchmark::DoNotOptimize(counter);  // no devirtualisation: the object is opaque each time
    benchmark::DoNotOptimize(counter->MoveNext());
  }
  delete counter;
}

BENCHMARK(BM_CallThunk)->Name("BM_ManagedCall/ours")->MinTime(0.1);
BENCHMARK(BM_CallRuntimeInvoke)->Name("BM_ManagedCall/runtime_invoke")->MinTime(0.1);
BENCHMARK(BM_CallVirtual)->Name("BM_ManagedCall/cpp_virtual")->MinTime(0.1);
// A fixed count keeps the library from choosing its own, as each iteration costs a whole process.
BENCHMARK(BM_StartupEngine)
    ->Name("BM_RuntimeStartup/ours")
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupBare)
    ->Name("BM_RuntimeStartup/bare_jit_init")
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

bool StartRuntimeForCalls() {
  SetConsoleObserver(&Quiet, nullptr);
  const std::string managed = g_BaseFolder + "/Managed";
  if (!InitializeMono({managed}, managed)) return false;
  // Static, so that the registered manager outlives this function.
  static MonoManager manager(g_BaseFolder);
  SetMonoManager(&manager);
  manager.SetAssemblyNames({"KorvaEngine.dll", "", "KorvaScriptFixtures.dll"});
  manager.AwakeFromLoad();
  MonoClass* counterClass = manager.FindClass("Counter", "KorvaScriptFixtures");
  if (counterClass == nullptr) return false;
  // mono_object_new runs no constructor, so it is invoked by hand below, with the int passed by
  // address.
  MonoObject* counter = mono_object_new(mono_domain_get(), counterClass);
  int count = 1 << 30;
  void* arguments[] = {&count};
  MonoObject* exception = nullptr;
  mono_runtime_invoke(mono_class_get_method_from_name(counterClass, ".ctor", 1), counter, arguments,
                      &exception);
  // The handle keeps the counter alive between benchmarks, when no native local refers to it.
  g_Counter = mono_gchandle_new(counter, 0);
  g_MoveNext = mono_class_get_method_from_name(counterClass, "MoveNext", 0);
  SetConsoleObserver(nullptr, nullptr);
  return g_MoveNext != nullptr && exception == nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first so that a child neither makes a folder nor starts the parent's runtime.
  if (argc == 4 && std::strcmp(argv[1], "--startup-child") == 0) {
    return std::strcmp(argv[2], "engine") == 0 ? RunEngineStartup(argv[3]) : RunBareStartup();
  }
  // posix_spawn doesn't search PATH, so it needs the full path.
  g_Executable = std::filesystem::canonical("/proc/self/exe").string();
  g_BaseFolder = MakeBundleFolder();
  if (!StartRuntimeForCalls()) {
    std::fprintf(stderr, "korva_script_bench: the runtime did not start\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  mono_gchandle_free(g_Counter);
  CleanupMono();
  std::error_code ignored;
  // With the error code overload, a failed removal doesn't throw and the exit status stays 0.
  std::filesystem::remove_all(g_BaseFolder, ignored);
  return 0;
}
