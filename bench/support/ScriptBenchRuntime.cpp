/*
 * Runs benchmarks on a script runtime started from a temporary folder. The folder links to the
 * built assemblies, the runtime starts on that link, and a manager loads the named assemblies
 * before findLoops runs. The status starts at 1 and becomes 0 only after the benchmarks have run.
 */
#include "ScriptBenchRuntime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/Log.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

void Quiet(const char*, void*) {}

const char* ProgramName(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c)
    if (*c == '/') name = c + 1;
  return name;
}

}  // namespace

int RunScriptOnlyBenchmarks(int argc, char** argv, const std::vector<std::string>& assemblies,
                            bool (*findLoops)(MonoManager& manager)) {
  std::string base = std::filesystem::temp_directory_path().string() + "/korva-bench-XXXXXX";
  // mkdtemp writes the final name over the X characters, so `base` is usable as a path only after
  // this call.
  if (mkdtemp(base.data()) == nullptr) return 1;
  std::filesystem::create_directory_symlink(std::string(KORVA_BINARY_DIR) + "/managed",
                                            base + "/Managed");
  // The runtime's start-up chatter stays out of the benchmark output.
  SetConsoleObserver(&Quiet, nullptr);
  const std::string managed = base + "/Managed";
  int status = 1;
  if (InitializeMono({managed}, managed)) {
    {
      // The inner block destroys the manager before CleanupMono takes down the runtime it works
      // on.
      MonoManager manager(base);
      SetMonoManager(&manager);
      manager.SetAssemblyNames(assemblies);
      manager.AwakeFromLoad();
      const bool found = findLoops(manager);
      SetConsoleObserver(nullptr, nullptr);
      if (!found) {
        std::fprintf(stderr, "%s: the loop assembly did not load\n", ProgramName(argv[0]));
      } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        status = 0;
      }
      SetMonoManager(nullptr);
    }
    CleanupMono();
  }
  std::error_code ignored;
  // Removes the Managed link itself, not the build folder it points to.
  std::filesystem::remove_all(base, ignored);
  return status;
}
