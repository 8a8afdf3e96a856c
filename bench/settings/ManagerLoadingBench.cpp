// Start-up's loading of the global managers from a warm "mainData" against reading the same
// file with read(2), in the same run:
//   BM_LoadGlobalManagers/ours   a fresh persistent manager opens the file, preloads the five
//                                managers, loads the other thirteen and checks the table;
//   BM_LoadGlobalManagers/read   read(2) of the whole file from the page cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "SerializedFileWriter.h"
#include "serialize/PersistentManager.h"
#include "settings/GlobalManagerLoading.h"
#include "settings/QualitySettings.h"
#include "settings/SettingsClasses.h"
#include "settings/TagManager.h"

namespace {

// Writes a mainData with all eighteen managers (default values, twenty tags and user layers)
// once per process.
const std::string& MainDataPath() {
  static const std::string path = [] {
    StartObjectModelForTests(&RegisterSettingsClasses);
    DestroyAllGameManagers();
    const std::string file = "/tmp/korva-bench-settings-" + std::to_string(getpid()) + "-mainData";
    PathNamePersistentManager manager(0, 2);
    SerializedFileWriter writer(manager, "mainData");
    for (int slot = 0; slot < 18; ++slot) {
      Object* object = writer.CreateObject(GetManagerContext().m_ManagerClassIDs[slot], slot + 1);
      if (object != nullptr) object->Reset();
    }
    RegisterDefaultTagsAndLayers();
    for (int i = 0; i < 20; ++i) RegisterTag(20000 + i, "Tag" + std::to_string(i));
    for (int layer = 8; layer < 32; ++layer) RegisterLayer(layer, "Layer" + std::to_string(layer));
    writer.WriteToFile(file);
    writer.EndAuthoring();
    DestroyAllGameManagers();
    return file;
  }();
  return path;
}

void BM_LoadGlobalManagersOurs(benchmark::State& state) {
  const std::string& path = MainDataPath();
  for (auto _ : state) {
    PathNamePersistentManager manager(0, 2);
    manager.SetPathRemap("mainData", path);
    std::string error = PreloadGlobalManagers("mainData");
    if (error.empty()) error = PlayerLoadGlobalManagers("mainData");
    if (!error.empty()) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(GetQualitySettingsPtr());
    state.PauseTiming();
    DestroyAllGameManagers();
    state.ResumeTiming();
  }
}

void BM_LoadGlobalManagersRead(benchmark::State& state) {
  const std::string& path = MainDataPath();
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    size_t total = 0;
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(total);
  }
}

}  // namespace

BENCHMARK(BM_LoadGlobalManagersOurs)->Name("BM_LoadGlobalManagers/ours")->MinTime(0.05);
BENCHMARK(BM_LoadGlobalManagersRead)->Name("BM_LoadGlobalManagers/read")->MinTime(0.05);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(MainDataPath().c_str());
  return 0;
}
