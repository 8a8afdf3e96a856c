// What the SDK's benchmarks and the player's overlay tests share to start a session outside the
// SDK test fixture: a home folder of the benchmark's own, the test theme put into the bundle,
// the session started on the main loop with the test integration's values, and a page put into
// the fetch cache as a fetch would.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformServices.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/URLConnection.h"
#include "platform/linux/WallClock.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "viewkit/Animations.h"
#include "viewkit/RecordingCanvas.h"
#include "viewkit/Window.h"

// A KORVA_HOME of the benchmark's own, "/var/tmp/korva-bench-<name>-XXXXXX" with its Documents
// folder, on the virtual clock with this main run loop; folder stays empty when it cannot be
// made (and nothing else is set up). At the end the player services are reset, the loop let go
// and the folder removed.
struct SdkBenchFolder {
  explicit SdkBenchFolder(const char* name) {
    std::string pattern = std::string("/var/tmp/korva-bench-") + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    setenv("KORVA_HOME", folder.c_str(), 1);
    std::filesystem::create_directories(folder + "/Documents");
    TimeSource::UseVirtualClock(true);
    ZQSetMainRunLoop(&loop);
  }
  ~SdkBenchFolder() {
    if (folder.empty()) return;
    ResetPlayerServicesForTests();
    ZQSetMainRunLoop(nullptr);
    std::filesystem::remove_all(folder);
  }
  SdkBenchFolder(const SdkBenchFolder&) = delete;
  SdkBenchFolder& operator=(const SdkBenchFolder&) = delete;

  std::string folder;
  RunLoop loop;
};

// Copies the test theme ("lantreltheme", zipped at build time) into the current bundle. Test
// processes running at once share the bundle folder, so the copy is renamed into place: a
// session reading the theme never sees another process's half-written copy.
inline void InstallTestTheme() {
  std::filesystem::create_directories(GetAppBundlePath());
  const std::string target = GetAppBundlePath() + "/lantreltheme.lantreltheme";
  const std::string partial = target + ".partial-" + std::to_string(getpid());
  std::filesystem::copy_file(
      std::string(KORVA_BINARY_DIR) + "/fixtures/themes/lantreltheme.lantreltheme", partial,
      std::filesystem::copy_options::overwrite_existing);
  std::filesystem::rename(partial, target);
}

// Starts the session with the test theme and turns the loop once (its post-initialisation).
inline void StartTestSession(RunLoop& loop, const std::string& appId = "1234567890",
                             const std::string& secretKey = "abcdefghijklmnopqrstuvwxyz0123") {
  InstallTestTheme();
  LantrelZorbaneSession::initWithAppID(appId, nullptr, 1.0, std::string("lantreltheme"), secretKey);
  loop.RunOnce(0.0);
}

// Puts the envelope body under url into the fetch cache, as the transport's success would.
inline void PutPageIntoFetchCache(const std::string& url, const std::string& body) {
  auto page = std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0);
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  fetch.queueServerDataForFetchWithPriority(page, 10, 0);
  page->clearDelegate();
  page->_networkOpInProgress = false;
  page->_receivedData = std::vector<uint8_t>(body.begin(), body.end());
  fetch.serverDataFinishedNetworkOpWithStatus(*page, ZQNetworkOpSuccess);
}

// Starts a session that draws into window on the virtual clock, offline (the full mode, pages
// from the fetch cache) and with fetching stopped, as the player's overlay runs it.
inline ZQPrivateSession& StartOfflineOverlaySession(RunLoop& loop, viewkit::Window& window) {
  TimeSource::UseVirtualClock(true);
  WallClock::SetManual(1767225600.0);
  URLConnection::SetLoopbackOnly(true);
  ZQSetMainRunLoop(&loop);
  ResetPlayerServicesForTests();
  viewkit::Animations::ResetForTests();
  StartTestSession(loop);
  ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
  session.setInterfaceWindow(&window);
  session.getReachability()->SetStatus(0);
  ZQFetchManager::sharedInstance().stopFetching();
  return session;
}

// A 20-row page put into the fetch cache under url, as a fetch would.
inline void PutRowPageIntoFetchCache(const std::string& url) {
  std::string rows;
  for (int i = 0; i < 20; ++i)
    rows += std::string(i == 0 ? "" : ",") +
            R"({"type": "page_row", "title": "Row title", "body": "Body text"})";
  PutPageIntoFetchCache(
      url,
      R"({"meta":{"type":"uidesc","timestamp":5},"data":{"groups":[{"items":[)" + rows + "]}]}}");
}

// Lays the page out and draws its view tree; the number of drawing records.
inline size_t DrawnRecords(ZQGenericTableViewController& page) {
  page.tableView()->layoutIfNeeded();
  viewkit::RecordingCanvas canvas;
  viewkit::RenderViewTree(*page.view(), canvas);
  return canvas.Records().size();
}
