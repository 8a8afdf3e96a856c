/*
 * Starts the engine test host with an argument list built for one managed assembly, and serves the
 * benchmarks that then run inside it. The host gets its own arguments, so the caller's command
 * line waits in two globals until RunRegisteredBenchmarks hands it to the benchmark library; that
 * call therefore has to come after a boot. Managed loops are reached through BenchEntry, which
 * turns a class, a method name and an argument count into an address that the frame and call loops
 * cast and time.
 */
#include "ManagedBenchHost.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "EngineTestHost.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

int g_BenchArgc = 0;
char** g_BenchArgv = nullptr;

// The program's own name, as the messages of a failed run give it.
const char* Program() {
  if (g_BenchArgv == nullptr) return "bench";
  const char* name = g_BenchArgv[0];
  for (const char* c = name; *c != '\0'; ++c)
    if (*c == '/') name = c + 1;
  return name;
}

int RunHost(int argc, char** argv, std::vector<std::string> front, const char* assembly) {
  g_BenchArgc = argc;
  g_BenchArgv = argv;
  front.push_back(KORVA_MANAGED_FOLDER);
  front.push_back(std::string(KORVA_MANAGED_FOLDER) + "/" + assembly);
  // These pointers refer to the characters held by `front`, so `front` must not grow or change
  // from here until the host returns. For a bundle run the list has five entries: program,
  // --bundle, the bundle, the managed folder and the assembly's path.
  std::vector<char*> host = {argv[0]};
  for (std::string& argument : front) host.push_back(argument.data());
  return RunEngineTestHost(static_cast<int>(host.size()), host.data());
}

}  // namespace

int RunManagedBenchWithoutBundle(int argc, char** argv, const char* assembly) {
  setenv("KORVA_MKDATA", KORVA_MKDATA_PROGRAM, 1);  // the empty level's writer
  return RunHost(argc, argv, {"--no-bundle"}, assembly);
}

int RunManagedBenchOnBundle(int argc, char** argv, const std::string& bundle,
                            const char* assembly) {
  return RunHost(argc, argv, {"--bundle", bundle}, assembly);
}

MonoClass* FindBenchLoops(const char* name, const char* space, const char* assembly) {
  MonoClass* loops = GetMonoManager()->FindClass(name, space);
  if (loops == nullptr) std::fprintf(stderr, "%s: %s did not load\n", Program(), assembly);
  return loops;
}

// Entries are kept once found: set-ups that read a scene value by value call the same loop a
// million times, and finding a method by name walks the class's methods with a string compare
// each.
void* BenchEntry(MonoClass* loops, const char* method, int arguments) {
  static std::map<std::tuple<MonoClass*, std::string, int>, void*> entries;
  // The argument count is part of the key, so overloads of one name with different counts keep
  // separate entries.
  auto key = std::make_tuple(loops, std::string(method), arguments);
  const auto kept = entries.find(key);
  if (kept != entries.end()) return kept->second;
  MonoMethod* found = mono_class_get_method_from_name(loops, method, arguments);
  if (found == nullptr) {
    std::fprintf(stderr, "%s: no %s.%s\n", Program(), mono_class_get_name(loops), method);
    std::abort();
  }
  void* entry = GetFastCallEntry(found);
  entries.emplace(std::move(key), entry);
  return entry;
}

int RunRegisteredBenchmarks() {
  benchmark::Initialize(&g_BenchArgc, g_BenchArgv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

void RunBenchFrames(benchmark::State& state, MonoClass* loops, const char* setup, int setupValue,
                    const char* teardown, int teardownValue) {
  CallBenchLoop<int>(loops, setup, setupValue);
  // Looked up before the loop, so the map search and string compares stay out of the timed
  // iterations.
  auto frames = reinterpret_cast<int64_t (*)(int, MonoException**)>(BenchEntry(loops, "Frames"));
  int64_t bytes = 0;
  for (auto _ : state) {
    MonoException* exception = nullptr;
    bytes += frames(1, &exception);
    if (BenchLoopFailed(state, exception)) return;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / state.iterations();
  CallBenchLoop<int>(loops, teardown, teardownValue);
}

bool RunBenchCalls(benchmark::State& state, MonoClass* loops, const char* loop) {
  auto calls = reinterpret_cast<int (*)(int, MonoException**)>(BenchEntry(loops, loop));
  // One slot serves all iterations: the first exception leaves the function, so a later call never
  // starts with an old one in it.
  MonoException* exception = nullptr;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calls(1, &exception));
    if (BenchLoopFailed(state, exception)) return false;
  }
  return true;
}
