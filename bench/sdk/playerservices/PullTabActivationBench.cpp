// The pull tab's activation to its first page drawn, the page cached, on the test theme: the
// game's call at the bottom edge (the theme look-ups, the controller and its tab strip), the hop
// that opens the first tab's page on the next main-loop turn, the page's arrival from the fetch
// cache, the banner move run to its end on the virtual clock and the page laid out and drawn into
// the recording canvas; the close that follows is not timed. Against the same cached page made
// into a table page alone at the pull tab's content size, laid out and drawn. The data store
// writes the tab's usage record on the turn after the opening, so that turn carries the write.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "SdkBenchHome.h"
#include "platform/PlatformServices.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/URLConnection.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQPullTabViewController.h"
#include "viewkit/RecordingCanvas.h"
#include "viewkit/Window.h"

namespace {

struct PullTabHome : SdkBenchFolder {
  PullTabHome() : SdkBenchFolder("pulltab") {
    if (folder.empty()) return;
    // The session's queues post to the default hosts: no request leaves this machine.
    URLConnection::SetLoopbackOnly(true);
    ResetPlayerServicesForTests();
    StartTestSession(loop);
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    session.setInterfaceWindow(window.get());
    session.getReachability()->SetStatus(0);
    ZQFetchManager::sharedInstance().stopFetching();
    // The news pacing's date has passed: every opening at the bottom is in the banner state.
    ZQDataStore::sharedInstance().setObject(
        "newstabactivationdate", PlatformValue::Date(WallClock::SecondsSince2001() - 60));
    PutRowPageIntoFetchCache(GetIntegrationSettings().pageBaseUrl + "news.cuid?inTabbedView=1");
  }
  // The services let go of the window before it goes.
  ~PullTabHome() { ResetPlayerServicesForTests(); }
  void Turn() { loop.RunOnce(0.0); }

  std::shared_ptr<viewkit::Window> window =
      viewkit::MakeView<viewkit::Window>(viewkit::Rect(0, 0, 320, 480));
};

void BM_PullTabActivationCached(benchmark::State& state) {
  PullTabHome home;
  ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
  size_t records = 0;
  int failures = 0;
  for (auto _ : state) {
    session.activateLantrelPullTabOn("lantrelzorbane", 0, false);
    ZQPullTabViewController* tab = session.pullTabController();
    for (int turn = 0; turn < 4 && tab != nullptr && tab->_state != kPullTabBanner; ++turn)
      home.Turn();                   // the hop, the page's arrival, the banner's start
    TimeSource::Advance(600000000);  // the banner move's end
    home.Turn();
    if (tab != nullptr && tab->primaryViewController() != nullptr)
      records = DrawnRecords(*tab->primaryViewController());
    else
      ++failures;
    state.PauseTiming();
    session.deactivateLantrelPullTabWithAnimation(false);
    home.Turn();
    home.Turn();
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["failures"] = failures;
}

// The same cached page made into a table page alone, laid out and drawn at the size the banner
// state gives it (320 × 60, one row) or at the full content size (320 × 300).
void BM_PullTabPageAloneReference(benchmark::State& state) {
  const double height = state.range(0) != 0 ? 300 : 60;
  PullTabHome home;
  const std::string url = GetIntegrationSettings().pageBaseUrl + "news.cuid?inTabbedView=1";
  size_t records = 0;
  for (auto _ : state) {
    auto description = std::dynamic_pointer_cast<ZQUIDescription>(
        ZQFetchManager::sharedInstance().serverDataForURL(url));
    auto page = ZQGenericTableViewController::initWithUIDescription(
        description, std::make_shared<PlatformValue>(PlatformValue::Dictionary()), nullptr,
        std::nullopt, std::nullopt, false);
    page->view()->setFrame(viewkit::Rect(0, 0, 320, height));
    records = DrawnRecords(*page);
    page->willDealloc();
  }
  state.counters["records"] = static_cast<double>(records);
}

}  // namespace

BENCHMARK(BM_PullTabActivationCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PullTabPageAloneReference)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
