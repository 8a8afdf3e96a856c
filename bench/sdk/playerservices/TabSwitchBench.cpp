// A tab switch to a cached page in the full-screen interfaces on the test theme: the bar tap, the
// hop to the next main-loop turn, the transition run to its end on the virtual clock (phone) or
// the page put into the popover (tablet), and the new page laid out and drawn into the recording
// canvas; against the same cached page made into a table page alone, laid out and drawn. The
// data store writes the tab's usage record on the turn after the tap, so the hop's turn carries
// that write too.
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
#include "playerservices/IntegrationSettings.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQGlobalNavController.h"
#include "playerservices/ui/ZQPadTabController.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/RecordingCanvas.h"
#include "viewkit/Window.h"

namespace {

struct TabHome : SdkBenchFolder {
  explicit TabHome(bool tablet) : SdkBenchFolder("tabs") {
    if (folder.empty()) return;
    // The session's queues post to the default hosts: no request leaves this machine.
    URLConnection::SetLoopbackOnly(true);
    ResetPlayerServicesForTests();
    GetDevice().profile.isTablet = tablet;
    StartTestSession(loop);
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    session.setInterfaceWindow(window.get());
    session.getReachability()->SetStatus(0);  // the full mode, on the cached pages
    ZQFetchManager::sharedInstance().stopFetching();
    for (const char* path : {"home.cuid", "gifts.cuid", "profile.cuid", "challenges.cuid"})
      PutRowPageIntoFetchCache(GetIntegrationSettings().pageBaseUrl + path);
  }
  ~TabHome() {
    if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
      session->deactivateLantrelUI();
    for (int i = 0; i < 3; ++i) {
      TimeSource::Advance(300000000);
      loop.RunOnce(0.0);
    }
    ResetPlayerServicesForTests();
    GetDevice().profile.isTablet = false;
  }
  void Turn() { loop.RunOnce(0.0); }

  std::shared_ptr<viewkit::Window> window =
      viewkit::MakeView<viewkit::Window>(viewkit::Rect(0, 0, 768, 1024));
};

void BM_PhoneTabSwitch(benchmark::State& state) {
  TabHome home(false);
  ZQPrivateSession::sharedInstance()->activateLantrelUIOnTabId("hometab", std::nullopt, false);
  auto* nav = dynamic_cast<ZQGlobalNavController*>(
      ZQPrivateSession::sharedInstance()->rootViewController());
  const char* tabs[2][2] = {{"giftingtab", "gifts.cuid"}, {"hometab", "home.cuid"}};
  size_t records = 0;
  int which = 0;
  for (auto _ : state) {
    nav->skinnedViewButtonPressedWithId(*nav->_portraitNavBarView, tabs[which][0], "tab",
                                        std::string(tabs[which][1]));
    home.Turn();                     // the hop
    TimeSource::Advance(200000000);  // the transition's end
    home.Turn();
    records = DrawnRecords(*nav->pageOnDisplay());
    which ^= 1;
  }
  state.counters["records"] = static_cast<double>(records);
}

void BM_PadTabSwitch(benchmark::State& state) {
  TabHome home(true);
  ZQPrivateSession::sharedInstance()->activateLantrelUIOnTabId("profiletab", std::nullopt, false);
  home.Turn();
  auto* pad =
      dynamic_cast<ZQPadTabController*>(ZQPrivateSession::sharedInstance()->rootViewController());
  const char* tabs[2][2] = {{"challengestab", "challenges.cuid"}, {"profiletab", "profile.cuid"}};
  size_t records = 0;
  int which = 0;
  for (auto _ : state) {
    pad->skinnedViewButtonPressedWithId(*pad->leftBar(), tabs[which][0], "tab",
                                        std::string(tabs[which][1]));
    home.Turn();  // the hop
    home.Turn();  // the popover's page height set again
    records = DrawnRecords(*pad->currentDisplayedGenericTableViewController());
    which ^= 1;
  }
  state.counters["records"] = static_cast<double>(records);
}

// The same cached pages made into table pages alone, in turn, laid out and drawn at the size
// they have on the phone (320 × 320) or in the tablet's popover (320 × the page's height).
void BM_TabPageAloneReference(benchmark::State& state) {
  const bool popoverHigh = state.range(0) != 0;
  TabHome home(false);
  const std::string base = GetIntegrationSettings().pageBaseUrl;
  const std::string urls[2] = {base + "gifts.cuid", base + "home.cuid"};
  size_t records = 0;
  int which = 0;
  for (auto _ : state) {
    auto description = std::dynamic_pointer_cast<ZQUIDescription>(
        ZQFetchManager::sharedInstance().serverDataForURL(urls[which]));
    auto page = ZQGenericTableViewController::initWithUIDescription(
        description, std::make_shared<PlatformValue>(PlatformValue::Dictionary()), nullptr,
        std::nullopt, std::nullopt, false);
    page->view()->setFrame(viewkit::Rect(0, 0, 320, popoverHigh ? page->totalHeight() : 320));
    records = DrawnRecords(*page);
    page->willDealloc();
    which ^= 1;
  }
  state.counters["records"] = static_cast<double>(records);
}

}  // namespace

BENCHMARK(BM_PhoneTabSwitch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PadTabSwitch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TabPageAloneReference)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
