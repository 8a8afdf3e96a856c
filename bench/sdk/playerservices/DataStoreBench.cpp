// The data store's costs: a save (the whole dictionary archived and written atomically) for
// stores of 1k, 5k and 20k usage and impression records, against writing the same bytes by the
// same atomic replace; counting an impression among 1k and 10k records, against a plain
// unordered_map from impression id to record; and the file writes of a minute of banner
// impressions logged from every draw pass (30 turns a second on the virtual clock).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "SdkBenchHome.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/WallClock.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"

namespace {

// The main loop is never run: deferred saves wait, coalesced into one.
struct Home : SdkBenchFolder {
  Home() : SdkBenchFolder("datastore") {
    if (!folder.empty()) WallClock::SetManual(1767225600.0);
  }
};

Home& GetHome() {
  static Home home;
  return home;
}

PlatformValue Impression(int id) {
  return PlatformValue::Array(
      {PlatformValue::String("lite_banner"), PlatformValue::String("banner-" + std::to_string(id)),
       PlatformValue::Integer(id % 7), PlatformValue(), PlatformValue::String("home")});
}

// A fresh store holding records usage and impression records, half each.
ZQDataStore& FillStore(int records) {
  ResetPlayerServicesForTests();
  std::filesystem::remove(ZQDataStore::saveFilePath());
  ZQDataStore& store = ZQDataStore::sharedInstance();
  for (int i = 0; i < records / 2; ++i) {
    store.logUsageDataForUiActivatedWithType("LANTRELZORBANE_PULLTAB");
    store.logImpressionData(Impression(i), "lite_banner", false);
  }
  return store;
}

void BM_SaveOurs(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  ZQDataStore& store = FillStore(static_cast<int>(state.range(0)));
  for (auto _ : state)
    if (!store.writeToFile()) return state.SkipWithError("save failed");
  state.counters["bytes"] = double(std::filesystem::file_size(ZQDataStore::saveFilePath()));
}

void BM_SaveRaw(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  ZQDataStore& store = FillStore(static_cast<int>(state.range(0)));
  const std::string bytes = EncodeKeyedArchive(store.dictionary());
  const std::string path = GetHome().folder + "/Documents/RawWrite";
  for (auto _ : state)
    if (!WriteFileAtomically(path, bytes)) return state.SkipWithError("write failed");
  state.counters["bytes"] = double(bytes.size());
}

// impressionDataIndex: the record of an impression id among records (the index beside them),
// against finding it in an unordered_map from id to record.
void BM_IndexOurs(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  const int records = static_cast<int>(state.range(0));
  ResetPlayerServicesForTests();
  std::filesystem::remove(ZQDataStore::saveFilePath());
  ZQDataStore& store = ZQDataStore::sharedInstance();
  for (int i = 0; i < records; ++i) store.logImpressionData(Impression(i), "item", false);
  std::vector<PlatformValue> ids;
  for (int i = 0; i < 256; ++i)
    ids.push_back(PlatformValue::String("banner-" + std::to_string((i * 7919) % records)));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.impressionDataIndex(ids[next]));
    next = (next + 1) & 255;
  }
}

void BM_IndexMap(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  std::unordered_map<std::string, int> index;
  for (int i = 0; i < records; ++i) index.emplace("banner-" + std::to_string(i), i);
  std::vector<std::string> ids;
  for (int i = 0; i < 256; ++i) ids.push_back("banner-" + std::to_string((i * 7919) % records));
  size_t next = 0;
  for (auto _ : state) {
    auto it = index.find(ids[next]);
    benchmark::DoNotOptimize(it == index.end() ? -1 : it->second);
    next = (next + 1) & 255;
  }
}

// Counting an impression whole: the lookup, the new time stamp and the deferred save's check.
void BM_ImpressionOurs(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  const int records = static_cast<int>(state.range(0));
  ResetPlayerServicesForTests();
  std::filesystem::remove(ZQDataStore::saveFilePath());
  ZQDataStore& store = ZQDataStore::sharedInstance();
  for (int i = 0; i < records; ++i) store.logImpressionData(Impression(i), "item", false);
  std::vector<PlatformValue> impressions;
  for (int i = 0; i < 256; ++i) impressions.push_back(Impression((i * 7919) % records));
  size_t next = 0;
  for (auto _ : state) {
    store.logImpressionData(impressions[next], "item", false);
    next = (next + 1) & 255;
  }
}

// The same bookkeeping on the same records (seven-slot arrays, the stamps an array of numbers)
// found through an unordered_map from impression id to record, without the store around them.
void BM_ImpressionMap(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  std::vector<PlatformValue> stored;
  std::unordered_map<std::string, size_t> index;
  for (int i = 0; i < records; ++i) {
    PlatformValue record = ZQDataStore::nullUsageArray();
    const PlatformValue impression = Impression(i);
    for (size_t slot = 0; slot < 5; ++slot)
      record.GetMutableItems()[slot] = impression.GetItems()[slot];
    record.GetMutableItems()[5] = PlatformValue::Array({PlatformValue::Number(0.0)});
    index.emplace(impression.GetItems()[1].StringValue(), stored.size());
    stored.push_back(std::move(record));
  }
  std::vector<PlatformValue> impressions;
  for (int i = 0; i < 256; ++i) impressions.push_back(Impression((i * 7919) % records));
  size_t next = 0;
  for (auto _ : state) {
    const PlatformValue& impression = impressions[next];
    const double now = WallClock::SecondsSince1970();
    auto it = index.find(impression.GetItems()[1].StringValue());
    if (it != index.end())
      stored[it->second].GetMutableItems()[5].Append(PlatformValue::Number(now));
    next = (next + 1) & 255;
    benchmark::DoNotOptimize(stored.data());
  }
}

// A minute of draw passes at 30 per second, each logging the three banners on screen, with one
// run-loop turn per pass: the deferred saves must stay at one write per turn at most.
void BM_BannerMinute(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  RunLoop loop;
  ZQSetMainRunLoop(&loop);
  double writesPerTurn = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetPlayerServicesForTests();
    std::filesystem::remove(ZQDataStore::saveFilePath());
    ZQDataStore& store = ZQDataStore::sharedInstance();
    state.ResumeTiming();
    constexpr int kTurns = 60 * 30;
    for (int turn = 0; turn < kTurns; ++turn) {
      for (int banner = 0; banner < 3; ++banner)
        store.logImpressionData(Impression(banner), "lite_banner", false);
      loop.RunOnce(0.0);
      WallClock::AdvanceManual(1.0 / 30.0);
    }
    writesPerTurn = double(store.GetWriteCount()) / kTurns;
  }
  state.counters["writes_per_turn"] = writesPerTurn;
  ZQSetMainRunLoop(&GetHome().loop);
}

}  // namespace

BENCHMARK(BM_SaveOurs)
    ->Name("BM_DataStoreSave/ours")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRaw)
    ->Name("BM_DataStoreSave/rawwrite")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexOurs)
    ->Name("BM_ImpressionDataIndex/ours")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexMap)
    ->Name("BM_ImpressionDataIndex/unordered_map")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImpressionOurs)
    ->Name("BM_ImpressionLog/ours")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImpressionMap)
    ->Name("BM_ImpressionLog/unordered_map")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BannerMinute)
    ->Name("BM_DataStoreBannerMinute/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
