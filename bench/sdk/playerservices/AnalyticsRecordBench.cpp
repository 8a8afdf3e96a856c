// An analytics record's cost: filling one record that carries 10k waiting usage records (the
// session's values, the waiting data, the bookkeeping written to the data store) and writing its
// envelope, against the JSON library writing the same dictionary.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "SdkBenchHome.h"
#include "platform/PlatformServices.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/URLConnection.h"
#include "platform/linux/WallClock.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"

namespace {

// Process-wide set-up shared by both benchmarks. Without a temporary folder the constructor
// returns before it touches the theme, the clock or the network, so each benchmark tests
// folder.empty() first and skips itself.
struct Home : SdkBenchFolder {
  Home() : SdkBenchFolder("analytics") {
    if (folder.empty()) return;
    InstallTestTheme();  // session start needs its theme archive in the bundle
    // Nothing in this file advances the manual clock, so every pass sees the same time. The number
    // is also the timestamp that BM_RecordLibrary puts in its envelope by hand.
    WallClock::SetManual(1767225600.0);
    URLConnection::SetLoopbackOnly(true);
  }
};

Home& GetHome() {
  static Home home;
  return home;
}

// A started session whose store holds records waiting usage records, ready to go.
ZQPrivateSession* Session(int records) {
  // The reset and the removal of the saved file come before the session starts and the store is
  // asked for, so that records from the previous benchmark in this process do not add to the
  // count.
  ResetPlayerServicesForTests();
  std::filesystem::remove(ZQDataStore::saveFilePath());
  LantrelZorbaneSession::initWithAppID(std::string("1234567890"), nullptr, 1.0,
                                       std::string("lantreltheme"),
                                       std::string("abcdefghijklmnopqrstuvwxyz0123"));
  // One turn of the main loop here keeps work queued by the session's start out of the timed
  // passes.
  GetHome().loop.RunOnce(0.0);
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // The names cycle through tab0 to tab6. With 10000 records, tab0 to tab3 are logged 1429 times
  // each and tab4 to tab6 1428 times.
  for (int i = 0; i < records; ++i)
    store.logUsageDataForTabActivated("tab" + std::to_string(i % 7));
  store.moveUsageDataToReadyToGo();
  return ZQPrivateSession::sharedInstance();
}

// Converts depth first, one call per nested value. The ordered JSON type keeps insertion order, so
// keys are written in the order GetEntries yields them. A kind with no case below becomes JSON
// null.
nlohmann::ordered_json ToJson(const PlatformValue& value) {
  if (value.IsDictionary()) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, item] : value.GetEntries()) object[key] = ToJson(item);
    return object;
  }
  if (value.IsArray()) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const PlatformValue& item : value.GetItems()) array.push_back(ToJson(item));
    return array;
  }
  if (value.IsString()) return value.StringValue();
  switch (value.GetKind()) {
    case PlatformValue::Kind::kBool:
      return value.BoolValue();
    case PlatformValue::Kind::kInteger:
      return value.IntegerValue();
    case PlatformValue::Kind::kNumber:
      return value.NumberValue();
    default:
      return nullptr;
  }
}

void BM_RecordOurs(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  ZQPrivateSession* session = Session(static_cast<int>(state.range(0)));
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // Held outside the store because filling a record uses up the ready list. Session must have
  // moved the records to that list first, as the result is dereferenced at once.
  const PlatformValue waiting = *store.readyToGoLantrelUsageData();
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();  // the record takes the waiting usage: it waits again for the next one
    store.setObject(ZQDataStoreKey::kReadyUsage, waiting);
    state.ResumeTiming();
    // Built inside the loop, so making and destroying the record count towards the time as well as
    // filling and writing it.
    ZQAnalyticData record;
    record.populateWithCurrentData(*session);
    const std::string envelope = record.JSONRepresentation();
    bytes = envelope.size();
    benchmark::DoNotOptimize(envelope.data());
  }
  state.counters["bytes"] = double(bytes);
}

// The record is filled and converted once, before the loop, so only dump() is timed, while
// BM_RecordOurs also times the filling.
void BM_RecordLibrary(benchmark::State& state) {
  if (GetHome().folder.empty()) return state.SkipWithError("no temporary folder");
  ZQPrivateSession* session = Session(static_cast<int>(state.range(0)));
  ZQAnalyticData record;
  record.populateWithCurrentData(*session);
  nlohmann::ordered_json envelope;
  // The library reads a braced list of pairs that each start with a string as an object, so this
  // gives two keys and not nested arrays.
  envelope["meta"] = {{"type", "analytic"}, {"timestamp", 1767225600}};
  envelope["data"] = ToJson(*record._mainDataDictionary);
  for (auto _ : state) benchmark::DoNotOptimize(envelope.dump());
}

}  // namespace

// The argument reaches Session through state.range(0) as the number of usage records. Both
// registrations need the same value for the times to be comparable.
BENCHMARK(BM_RecordOurs)
    ->Name("BM_AnalyticsRecord/ours")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordLibrary)
    ->Name("BM_AnalyticsRecord/reference")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
