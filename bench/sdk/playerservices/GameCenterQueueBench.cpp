// The game service's report queue: 1000 scores drained two a pass through the service stand-in
// completing on the calling thread, against the stand-in's own report calls in a loop; and one
// "GCPostManager" save of a 1000-report queue, against a raw write of the same archive's bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SdkBenchHome.h"
#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/FakeGameKit.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/URLConnection.h"
#include "platform/linux/WallClock.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQGameCenterPostManager.h"
#include "playerservices/ZQPrivateSession.h"

namespace {

constexpr int kReports = 1000;

struct QueueHome : SdkBenchFolder {
  QueueHome() : SdkBenchFolder("gcqueue") {
    if (folder.empty()) return;
    WallClock::SetManual(1767225600.0);
    URLConnection::SetLoopbackOnly(true);
    ResetPlayerServicesForTests();
    StartTestSession(loop);
    ZQPrivateSession::sharedInstance()->activateLantrelSetting(5, PlatformValue::String("YES"));
    FakeGameKit& kit = GetGameKit();
    kit.completeOnWorkerThread = false;
    kit.playerID = "G:1";
    kit.authenticated = true;
  }
  ~QueueHome() {
    ResetPlayerServicesForTests();
    GetGameKit().ResetForTests();
  }
};

QueueHome& Home() {
  static QueueHome home;
  return home;
}

// The saved file of a queue of kReports scores for "G:1", scheduled one by one once. Every
// schedule saves the whole queue, so scheduling them again before each drain made the untimed
// set-up quadratic (a minute and more per run of the drain); a manager made over the saved file
// holds the same queue.
const std::string& SavedDrainQueue() {
  static const std::string bytes = [] {
    std::filesystem::remove(ZQGameCenterPostManager::saveFilePath());
    auto manager = std::make_unique<ZQGameCenterPostManager>();
    for (int i = 0; i < kReports; ++i)
      manager->scheduleDataForPost(ZQGameCenterReport::Score("board", i), "G:1");
    manager.reset();
    std::ifstream file(ZQGameCenterPostManager::saveFilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void BM_GameCenterQueueDrain(benchmark::State& state) {
  QueueHome& home = Home();
  const std::string& saved = SavedDrainQueue();
  if (saved.empty()) {
    state.SkipWithError("the queue's file was not written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    WriteFileAtomically(ZQGameCenterPostManager::saveFilePath(), saved);
    GetGameKit().reportedScores.clear();
    auto manager = std::make_unique<ZQGameCenterPostManager>();
    state.ResumeTiming();
    manager->startPosting();
    while (GetGameKit().reportedScores.size() < static_cast<size_t>(kReports) ||
           (manager->serverDataDictionary() && !manager->serverDataDictionary()->empty()))
      home.loop.RunOnce(0.0);
    state.PauseTiming();
    manager.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameCenterQueueDrain)->Unit(benchmark::kMillisecond);

void BM_GameKitReportLoop(benchmark::State& state) {
  Home();
  for (auto _ : state) {
    GetGameKit().reportedScores.clear();
    for (int i = 0; i < kReports; ++i) {
      GameKitScore score;
      score.category = "board";
      score.value = i;
      GetGameKit().ReportScore(score, [](const std::optional<PlatformError>&) {});
    }
  }
}
BENCHMARK(BM_GameKitReportLoop)->Unit(benchmark::kMillisecond);

// A manager holding a queue of kReports scores for no player, made once: every schedule saves the
// whole queue, so making it is quadratic and took far longer than the saves timed, again for each
// round count the library tried. A save leaves the queue as it was, so both benchmarks share it
// (made after the home, it goes before it at exit).
ZQGameCenterPostManager& FullQueue() {
  static const std::unique_ptr<ZQGameCenterPostManager> manager = [] {
    Home();
    std::filesystem::remove(ZQGameCenterPostManager::saveFilePath());
    auto made = std::make_unique<ZQGameCenterPostManager>();
    for (int i = 0; i < kReports; ++i)
      made->scheduleDataForPost(ZQGameCenterReport::Score("board", i), "none");
    return made;
  }();
  return *manager;
}

void BM_GameCenterQueueSave(benchmark::State& state) {
  ZQGameCenterPostManager& manager = FullQueue();
  for (auto _ : state) benchmark::DoNotOptimize(manager.writeToFile());
}
BENCHMARK(BM_GameCenterQueueSave)->Unit(benchmark::kMillisecond);

// The bytes the queue's save writes, read back from its file once.
const std::string& SavedFullQueue() {
  static const std::string bytes = [] {
    FullQueue().writeToFile();
    const std::optional<PlatformValue> root =
        ReadKeyedArchiveFile(ZQGameCenterPostManager::saveFilePath());
    return EncodeKeyedArchive(root ? *root : PlatformValue::Dictionary());
  }();
  return bytes;
}

void BM_RawArchiveWrite(benchmark::State& state) {
  const std::string& bytes = SavedFullQueue();
  const std::string path = ZQGameCenterPostManager::saveFilePath() + ".raw";
  for (auto _ : state) benchmark::DoNotOptimize(WriteFileAtomically(path, bytes));
}
BENCHMARK(BM_RawArchiveWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
