// Level loads of 10k and 100k objects (scene objects with a Transform each) from a written Data
// folder: through the preload manager, with the loading thread reading and the main thread
// stepping once per frame ("ours"), against a single-threaded baseline that reads and awakes
// every object inline on the main thread ("inline"). Counter: the longest main-thread frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "MakeData.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "files/PathUtilities.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"
#include "player/PlayerClasses.h"
#include "player/PlayerStartup.h"
#include "player/PreloadData.h"
#include "player/PreloadManager.h"
#include "resources/ResourceManager.h"
#include "resources/ResourcesClasses.h"
#include "serialize/PersistentManager.h"
#include "settings/GlobalManagerLoading.h"
#include "settings/SettingsClasses.h"

namespace {

void ReplaceClasses() {
  RegisterGraphicsClasses();
  RegisterGameCodeClasses();
  RegisterInputClasses();
  RegisterSettingsClasses();
  RegisterPlayerClasses();
  RegisterResourcesClasses();
}

// Level 1 holds 5000 scene objects (10k objects), level 2 50000 (100k).
struct Fixture {
  std::string folder;
  PersistentManager* persistent = nullptr;

  Fixture() {
    StartObjectModelForTests(&ReplaceClasses);
    RegisterEngineTransferFunctions();
    Object* notifications = GetManagerFromContext(kNotificationManagerSlot);
    SetManagerInContext(kNotificationManagerSlot, nullptr);
    DestroyObjectNow(notifications);
    folder =
        (std::filesystem::temp_directory_path() / ("korva-bench-level-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    std::string error;
    // Two writes: the small level and the large one, each in its own folder's level files.
    for (int objects : {5000, 50000}) {
      DataFolderOptions options;
      options.levelCount = 2;
      options.objectsPerLevel = objects;
      const std::string sub = JoinPath(folder, std::to_string(objects));
      std::filesystem::create_directories(sub);
      WriteDataFolder(sub, options, &error);
    }
    persistent = new PathNamePersistentManager(0, PersistentManager::kFileCacheSize);
    SetCurrentDirectory(JoinPath(folder, "5000"));
    PlayerLoadGlobalManagers("mainData");
    ResolveManagerTable(std::vector<SInt32>());
  }
  ~Fixture() {
    DeletePreloadManager();
    std::filesystem::remove_all(folder);
  }
};

Fixture& GetFixture() {
  static Fixture fixture;
  return fixture;
}

std::set<SInt32> LiveIDs() {
  std::vector<SInt32> ids;
  Object::FindAllDerivedObjects(Object::kClassID, &ids, false);
  return std::set<SInt32>(ids.begin(), ids.end());
}

// Frees what the load made.
void Unload(const std::set<SInt32>& before) {
  std::vector<SInt32> ids;
  Object::FindAllDerivedObjects(Object::kClassID, &ids, false);
  LockObjectCreation();
  for (SInt32 id : ids) {
    if (before.count(id) != 0) continue;
    Object* object = Object::LookupInstanceID(id);
    Object::SetIsPersistent(object, false);
    FreeObject(object);
  }
  UnlockObjectCreation();
}

// The level file of the object count, relative to a data folder of the fixture.
std::string LevelPath(int objects) {
  return JoinPath(GetFixture().folder, std::to_string(objects / 2) + "/level0");
}

void BM_LevelLoadOurs(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  const std::string level = LevelPath(static_cast<int>(state.range(0)));
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::set<SInt32> before = LiveIDs();
    state.ResumeTiming();
    PreloadLevelOperation* operation = QueueLevelOperation(level, "", 1, kLoadLevelAdditive, false);
    while (!operation->IsDone()) {
      const auto start = std::chrono::steady_clock::now();
      GetPreloadManager().Update();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      longest = std::max(longest, ms);
    }
    GetPreloadManager().Update();  // completes it
    operation->Release();
    state.PauseTiming();
    Unload(before);
    state.ResumeTiming();
  }
  (void)fixture;
  state.counters["main_frame_ms_max"] = longest;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LevelLoadInline(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  const std::string level = LevelPath(static_cast<int>(state.range(0)));
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::set<SInt32> before = LiveIDs();
    state.ResumeTiming();
    // One frame that reads and awakes every object of the file.
    const auto start = std::chrono::steady_clock::now();
    SerializedFile* file =
        fixture.persistent->GetStream(fixture.persistent->InsertPathNameImpl(level, true));
    std::vector<SInt32> locals;
    if (file != nullptr) file->GetAllFileIDs(&locals);
    for (SInt32 local : locals)
      fixture.persistent->LoadObject(
          fixture.persistent->GetInstanceIDFromPathAndFileID(level, local));
    fixture.persistent->UnloadStream(level);
    longest = std::max(
        longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    state.PauseTiming();
    Unload(before);
    state.ResumeTiming();
  }
  state.counters["main_frame_ms_max"] = longest;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_LevelLoadOurs)
    ->Name("BM_LevelLoad/ours/10000")
    ->Arg(10000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LevelLoadInline)
    ->Name("BM_LevelLoad/inline/10000")
    ->Arg(10000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LevelLoadOurs)
    ->Name("BM_LevelLoad/ours/100000")
    ->Arg(100000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LevelLoadInline)
    ->Name("BM_LevelLoad/inline/100000")
    ->Arg(100000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
