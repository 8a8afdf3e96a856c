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

// The bytes of a saved queue of `reports` scores for `player`, encoded as the manager's save
// encodes its queue. Scheduling them one by one saves the whole queue at each schedule, so it is
// quadratic: a thousand took seconds of untimed set-up. The first use checks, on a short queue,
// that these bytes are the ones scheduling writes.
std::string EncodedQueue(const std::string& player, int reports) {
  PlatformValue list = PlatformValue::Array();
  for (int i = 0; i < reports; ++i) list.Append(ZQGameCenterReport::Score("board", i)->Encode());
  PlatformValue root = PlatformValue::Dictionary();
  root.Set(player, std::move(list));
  return EncodeKeyedArchive(root);
}

std::string ReadSaveFile() {
  std::ifstream file(ZQGameCenterPostManager::saveFilePath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool EncodedQueueMatchesScheduling() {
  static const bool matches = [] {
    constexpr int kShort = 5;
    std::filesystem::remove(ZQGameCenterPostManager::saveFilePath());
    auto manager = std::make_unique<ZQGameCenterPostManager>();
    for (int i = 0; i < kShort; ++i)
      manager->scheduleDataForPost(ZQGameCenterReport::Score("board", i), "G:1");
    const bool same = ReadSaveFile() == EncodedQueue("G:1", kShort);
    manager.reset();
    std::filesystem::remove(ZQGameCenterPostManager::saveFilePath());
    return same;
  }();
  return matches;
}

// The saved file of a queue of kReports scores for "G:1"; a manager made over it holds the same
// queue as one that scheduled them (empty when the encoding does not match scheduling's).
const std::string& SavedDrainQueue() {
  static const std::string bytes = [] {
    Home();
    return EncodedQueueMatchesScheduling() ? EncodedQueue("G:1", kReports) : std::string();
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

// A manager holding a queue of kReports scores for no player, made once over the encoded queue's
// file; a save leaves the queue as it was, so both benchmarks share it (made after the home, it
// goes before it at exit). Null when the queue's file could not be made as scheduling makes it.
ZQGameCenterPostManager* FullQueue() {
  static const std::unique_ptr<ZQGameCenterPostManager> manager =
      []() -> std::unique_ptr<ZQGameCenterPostManager> {
    Home();
    if (!EncodedQueueMatchesScheduling()) return nullptr;
    const std::string bytes = EncodedQueue("none", kReports);
    if (!WriteFileAtomically(ZQGameCenterPostManager::saveFilePath(), bytes)) return nullptr;
    auto made = std::make_unique<ZQGameCenterPostManager>();
    // The manager's own save of what it read is the same file.
    if (!made->writeToFile() || ReadSaveFile() != bytes) return nullptr;
    return made;
  }();
  return manager.get();
}

void BM_GameCenterQueueSave(benchmark::State& state) {
  ZQGameCenterPostManager* manager = FullQueue();
  if (manager == nullptr) return state.SkipWithError("the queue's file was not made as scheduled");
  for (auto _ : state) benchmark::DoNotOptimize(manager->writeToFile());
}
BENCHMARK(BM_GameCenterQueueSave)->Unit(benchmark::kMillisecond);

// The bytes the queue's save writes, read back from its file once (empty without the queue).
const std::string& SavedFullQueue() {
  static const std::string bytes = []() -> std::string {
    ZQGameCenterPostManager* manager = FullQueue();
    if (manager == nullptr) return {};
    manager->writeToFile();
    const std::optional<PlatformValue> root =
        ReadKeyedArchiveFile(ZQGameCenterPostManager::saveFilePath());
    return EncodeKeyedArchive(root ? *root : PlatformValue::Dictionary());
  }();
  return bytes;
}

void BM_RawArchiveWrite(benchmark::State& state) {
  const std::string& bytes = SavedFullQueue();
  if (bytes.empty()) return state.SkipWithError("the queue's file was not made as scheduled");
  const std::string path = ZQGameCenterPostManager::saveFilePath() + ".raw";
  for (auto _ : state) benchmark::DoNotOptimize(WriteFileAtomically(path, bytes));
}
BENCHMARK(BM_RawArchiveWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
