// The pull tab's activation to its first page drawn, the page not cached: the game's call at
// the bottom edge, the first tab's page fetched from the local services server (HTTPS on
// 127.0.0.1, signed), the banner move run to its end on the virtual clock and the page laid out
// and drawn into the recording canvas; the close that follows is not timed. Against the same
// page fetched alone through the fetch manager from the same server, made into a table page at
// the banner's size and drawn.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "SdkBenchHome.h"
#include "ServicesServer.h"
#include "platform/PlatformServices.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQPullTabViewController.h"
#include "viewkit/RecordingCanvas.h"
#include "viewkit/Window.h"

namespace {

struct FetchHome {
  FetchHome() {
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a writable
    // array and not a string constant. If it fails, folder stays empty, ok stays false and the
    // destructor removes no folder.
    char pattern[] = "/var/tmp/korva-bench-pulltab-fetch-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    setenv("KORVA_HOME", pattern, 1);
    // From here on the code moves time by hand with TimeSource::Advance, so an animation can be
    // run to its end without waiting for it.
    TimeSource::UseVirtualClock(true);
    InstallTestTheme();
    server = std::make_unique<ServicesServer>(folder + "/server");
    if (!server->IsRunning()) return;
    ResetPlayerServicesForTests();
    server->Configure(GetIntegrationSettings());
    ZQSetMainRunLoop(&loop);
    std::string rows;
    // The rows are raw strings, so their backslashes stay in the text: each row is already escaped
    // to sit inside the JSON string that is the scenario's body. The first row gets no leading
    // comma, the other 19 do.
    for (int i = 0; i < 20; ++i)
      rows += std::string(i == 0 ? "" : ",") +
              R"({\"type\": \"page_row\", \"title\": \"Row title\", \"body\": \"Body text\"})";
    // The scenario maps a path to a reply whose body is itself JSON held in a string, hence the
    // one level of escaping. The 20 rows land in the items of a single group.
    server->SetScenarios(
        R"({"/lite/news.cuid": {"headers": {"Content-Type": "application/json"}, "body": )"
        R"("{\"meta\":{\"type\":\"uidesc\",\"timestamp\":5},\"data\":{\"groups\":[{\"items\":[)" +
        rows + R"(]}]}}"}})");
    LantrelZorbaneSession::initWithAppID(std::string(ServicesServer::kAppId), nullptr, 1.0,
                                         std::string("lantreltheme"),
                                         std::string(ServicesServer::kSecretKey));
    loop.RunOnce(0.0);
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    session.setInterfaceWindow(window.get());
    session.getReachability()->SetStatus(2);
    // A date 60 seconds in the past means the news pacing is over, so the opening goes to the
    // banner state that PageIn waits for.
    ZQDataStore::sharedInstance().setObject(
        "newstabactivationdate", PlatformValue::Date(WallClock::SecondsSince2001() - 60));
    // Both benchmarks clear and look up the cache by this address. It has to equal the one the tab
    // asks for, or clearing would leave the tab's page cached and the fetch would not be measured.
    url = GetIntegrationSettings().pageBaseUrl + "news.cuid?inTabbedView=1";
    ok = true;
  }
  ~FetchHome() {
    // This runs while window, loop and server still exist, since members go only after the
    // destructor's body. The server is stopped before the folder that holds its files is removed.
    ResetPlayerServicesForTests();
    ZQSetMainRunLoop(nullptr);
    server.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  // Turns the loop, waiting for the network, until done answers true (at most 10 s of real
  // time).
  template <class Done>
  bool RunUntil(Done done) {
    // The deadline uses the steady clock because the network works in real time, while TimeSource
    // is on the virtual clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      loop.RunOnce(0.005);
    }
    // One last look, in case the final turn finished the work just as the time ran out.
    return done();
  }

  std::string folder, url;
  std::unique_ptr<ServicesServer> server;
  RunLoop loop;
  std::shared_ptr<viewkit::Window> window =
      viewkit::MakeView<viewkit::Window>(viewkit::Rect(0, 0, 320, 480));
  bool ok = false;
};

FetchHome& GetHome() {
  // Built on the first call and shared by both benchmarks, and by the repeated runs the library
  // makes to settle its iteration count, so the server starts once.
  static FetchHome home;
  return home;
}

// True only once the tab is in the banner state and its page holds a description with data. A
// missing tab, page or description gives false, so it can be polled from the moment of activation.
bool PageIn(ZQPullTabViewController* tab) {
  ZQGenericTableViewController* page = tab != nullptr ? tab->primaryViewController() : nullptr;
  return tab != nullptr && tab->_state == kPullTabBanner && page != nullptr &&
         page->_currentUIDescription != nullptr && page->_currentUIDescription->dataAvailable();
}

void BM_PullTabActivationNotCached(benchmark::State& state) {
  FetchHome& home = GetHome();
  if (!home.ok) return state.SkipWithError("no services server");
  ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
  size_t records = 0;
  int failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, the second iteration would find the page of the first in the cache.
    ZQFetchManager::sharedInstance().clearUrlFromCache(home.url);
    state.ResumeTiming();
    session.activateLantrelPullTabOn("lantrelzorbane", 0, false);
    ZQPullTabViewController* tab = session.pullTabController();
    // A timeout is only counted: the iteration goes on, and the failures counter shows how many
    // timings include a full wait.
    if (!home.RunUntil([&] { return PageIn(tab); })) ++failures;
    TimeSource::Advance(600000000);  // the banner move's end
    home.loop.RunOnce(0.0);
    if (tab != nullptr && tab->primaryViewController() != nullptr)
      records = DrawnRecords(*tab->primaryViewController());
    state.PauseTiming();
    session.deactivateLantrelPullTabWithAnimation(false);
    // The close is waited for outside the timing, so that the next activation does not meet a tab
    // that is still open.
    home.RunUntil([&] { return !session.isLantrelPullTabUIActive(); });
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["failures"] = failures;
}

void BM_PageFetchedAloneReference(benchmark::State& state) {
  FetchHome& home = GetHome();
  if (!home.ok) return state.SkipWithError("no services server");
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  size_t records = 0;
  int failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fetch.clearUrlFromCache(home.url);
    state.ResumeTiming();
    auto queued = std::make_shared<ZQUIDescription>(URL::Parse(home.url), 10, 0);
    fetch.queueServerDataForFetchWithPriority(queued, 10, 0);
    std::shared_ptr<ZQUIDescription> description;
    // Each poll stores its result in description, so after success the page below is built from
    // the object found in the cache by its address, not from the one that was queued.
    if (!home.RunUntil([&] {
          description =
              std::dynamic_pointer_cast<ZQUIDescription>(fetch.serverDataForURL(home.url));
          return description != nullptr && description->dataAvailable();
        })) {
      ++failures;
      continue;
    }
    auto page = ZQGenericTableViewController::initWithUIDescription(
        description, std::make_shared<PlatformValue>(PlatformValue::Dictionary()), nullptr,
        std::nullopt, std::nullopt, false);
    page->view()->setFrame(viewkit::Rect(0, 0, 320, 60));
    records = DrawnRecords(*page);
    page->willDealloc();
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["failures"] = failures;
}

}  // namespace

// Much of the time is spent waiting for the server, which CPU time would not show, so wall time is
// reported.
BENCHMARK(BM_PullTabActivationNotCached)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PageFetchedAloneReference)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
