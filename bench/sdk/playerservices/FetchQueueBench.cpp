// The fetch queue's costs: looking a URL up (serverDataForURL and statusForURL) with 10, 200
// and 2000 cached objects, and the lookups of one redraw of a 20-row page with 3 images per
// row, against an unordered_map keyed by the absolute URL string; and one pass of
// processOutstandingFetches over 100 and 1000 queued objects, against stable_sort of the same
// vector alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "SdkBenchHome.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/URLConnection.h"
#include "platform/linux/WallClock.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"

namespace {

// The main loop is never run: the deferred save waits.
struct Home : SdkBenchFolder {
  Home() : SdkBenchFolder("fetch") {
    if (folder.empty()) return;
    WallClock::SetManual(1767225600.0);
    URLConnection::SetLoopbackOnly(true);
  }
};

Home& GetHome() {
  static Home home;
  return home;
}

std::string UrlOf(int i) {
  return "https://services.lantrel.example/lite/page" + std::to_string(i) + ".cuid";
}

// A fresh manager holding count objects: a tenth permanent pages, the rest temporary pages and
// images, cached the way completions cache them.
ZQFetchManager& Filled(int count) {
  ResetPlayerServicesForTests();
  ZQFetchManager& manager = ZQFetchManager::sharedInstanceWithClearDataOnStart();
  const std::string base = R"({"meta":{"type":"uidesc","timestamp":1},"data":{"title":"t")";
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<ZQAbstractServerData> data;
    std::string body;
    if (i % 3 == 2) {
      data = std::make_shared<ZQImageData>(URL::Parse(UrlOf(i)));
      body = "image";
    } else {
      data = std::make_shared<ZQUIDescription>(URL::Parse(UrlOf(i)), 100, 0);
      body = base + (i % 10 == 0 ? R"(,"cache":"basedata"}})" : "}}");
    }
    data->_receivedData = std::vector<uint8_t>(body.begin(), body.end());
    manager.serverDataFinishedNetworkOpWithStatus(*data, ZQNetworkOpSuccess);
  }
  return manager;
}

std::unordered_map<std::string, std::shared_ptr<ZQAbstractServerData>> MapOf(int count) {
  std::unordered_map<std::string, std::shared_ptr<ZQAbstractServerData>> map;
  for (int i = 0; i < count; ++i)
    map.emplace(UrlOf(i), std::make_shared<ZQImageData>(URL::Parse(UrlOf(i))));
  return map;
}

std::vector<std::string> Urls(int count) {
  std::vector<std::string> urls;
  for (int i = 0; i < count; ++i) urls.push_back(UrlOf(i));
  return urls;
}

void BM_LookupOurs(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  ZQFetchManager& manager = Filled(count);
  const std::vector<std::string> urls = Urls(count);
  size_t i = 0;
  for (auto _ : state) {
    const std::string& url = urls[i++ % urls.size()];
    benchmark::DoNotOptimize(manager.serverDataForURL(url));
    benchmark::DoNotOptimize(manager.statusForURL(url));
  }
}

void BM_LookupMap(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto map = MapOf(count);
  const std::vector<std::string> urls = Urls(count);
  size_t i = 0;
  for (auto _ : state) {
    const std::string& url = urls[i++ % urls.size()];
    auto found = map.find(url);
    benchmark::DoNotOptimize(found != map.end() ? found->second : nullptr);
    benchmark::DoNotOptimize(map.find(url) != map.end() ? 1 : 0);
  }
}

// One redraw: the page, then for each of 20 rows its three images.
void BM_RedrawOurs(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  ZQFetchManager& manager = Filled(200);
  const std::vector<std::string> urls = Urls(61);
  for (auto _ : state)
    for (const std::string& url : urls) {
      benchmark::DoNotOptimize(manager.serverDataForURL(url));
      benchmark::DoNotOptimize(manager.statusForURL(url));
    }
}

void BM_RedrawMap(benchmark::State& state) {
  const auto map = MapOf(200);
  const std::vector<std::string> urls = Urls(61);
  for (auto _ : state)
    for (const std::string& url : urls) {
      auto found = map.find(url);
      benchmark::DoNotOptimize(found != map.end() ? found->second : nullptr);
      benchmark::DoNotOptimize(map.find(url) != map.end() ? 1 : 0);
    }
}

// A queue of count objects, all running (so a pass starts nothing and walks them all).
void BM_ProcessOurs(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  ResetPlayerServicesForTests();
  ZQFetchManager& manager = ZQFetchManager::sharedInstanceWithClearDataOnStart();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    auto data = std::make_shared<ZQUIDescription>(URL::Parse(UrlOf(i)), 0, 0);
    manager.queueServerDataForFetchWithPriority(data, 100 + (i * 7919) % 400, 0);
  }
  // The first ones were started (and failed: no outside host here); all count as running now.
  for (const auto& data : manager.fetchQueue()) {
    data->_networkOpInProgress = true;
    data->_networkOpAttemptCount = 1;
  }
  for (auto _ : state) manager.processOutstandingFetches();
  manager.removeFetchQueueDelegates();
}

void BM_ProcessSort(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::shared_ptr<ZQAbstractServerData>> queue;
  for (int i = 0; i < count; ++i) {
    auto data = std::make_shared<ZQUIDescription>(URL::Parse(UrlOf(i)), 0, 0);
    data->_fetchPriority = 100 + (i * 7919) % 400;
    queue.push_back(data);
  }
  for (auto _ : state) {
    std::stable_sort(queue.begin(), queue.end(),
                     [](const auto& a, const auto& b) { return a->fetchComparator(*b) < 0; });
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_LookupOurs)->Name("BM_FetchLookup/ours")->Arg(10)->Arg(200)->Arg(2000);
BENCHMARK(BM_LookupMap)->Name("BM_FetchLookup/reference")->Arg(10)->Arg(200)->Arg(2000);
BENCHMARK(BM_RedrawOurs)->Name("BM_FetchRedraw/ours");
BENCHMARK(BM_RedrawMap)->Name("BM_FetchRedraw/reference");
BENCHMARK(BM_ProcessOurs)->Name("BM_FetchProcess/ours")->Arg(100)->Arg(1000);
BENCHMARK(BM_ProcessSort)->Name("BM_FetchProcess/reference")->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
