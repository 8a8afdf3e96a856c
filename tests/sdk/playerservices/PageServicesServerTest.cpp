// The page services and the session's challenge posts against the local services server: an
// affiliate link's redirect chain, a failing redirect, a photo upload checked by ImageMagick,
// and signed challenge-result null posts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ServicesServerTest.h"
#include "platform/UrlOpening.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "playerservices/ZQAsyncPostManager.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQEmbeddedViewController.h"
#include "viewkit/Bitmap.h"
#include "viewkit/Window.h"

namespace {

class PageServicesServerTest : public ServicesServerTest {
 protected:
  // The base class runs first because the window is handed to a session that has to exist by then.
  void SetUp() override {
    ServicesServerTest::SetUp();
    ClearOpenedURLs();
    ZQPrivateSession::sharedInstance()->setInterfaceWindow(window.get());
  }
  ~PageServicesServerTest() override {
    controller.reset();
    // The opener installed by a test captures that test's local variables by reference, so it must
    // not stay in place once the test is over.
    SetURLOpener(nullptr);
    ClearOpenedURLs();
    GetDevice().profile.isTablet = false;
  }
  // The session is given a plain pointer to this window, so the fixture holds it for the whole
  // test.
  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
  std::shared_ptr<ZQEmbeddedViewController> controller =
      std::make_shared<ZQEmbeddedViewController>();
};

}  // namespace

TEST_F(PageServicesServerTest, AnAffiliateLinkOpensTheLastAddressThatRedirected) {
  // The chain runs r1 to r2 to final. r2 is the last address that answered with a redirect, so it
  // is the one to be opened, even though final is the page that delivers a body.
  s_Server->SetScenarios(R"({"/aff/r1": {"status": 302, "headers": {"Location": ")" +
                         s_Server->Url("/aff/r2") + R"("}},
      "/aff/r2": {"status": 302, "headers": {"Location": ")" +
                         s_Server->Url("/aff/final") + R"("}},
      "/aff/final": {"body": "the shop"}})");
  std::vector<std::string> openedWhile;
  // Notes whether the redirect controller was still there at the moment of opening, which fixes
  // the order of opening and completion.
  SetURLOpener([&](const std::string& url) {
    openedWhile.push_back(url +
                          (controller->_redirectViewController != nullptr ? " working" : " done"));
  });
  controller->initiateAffiliateRedirect(At("/aff/r1"));
  ASSERT_NE(controller->_redirectViewController, nullptr);
  viewkit::View* layer = controller->_redirectViewController->view().get();
  EXPECT_EQ(layer->superview(), window.get());
  EXPECT_FLOAT_EQ(layer->alpha, 0.8f);
  // A second link while one is followed is ignored.
  controller->initiateAffiliateRedirect(At("/aff/other"));
  RunUntil([&] { return controller->_redirectViewController == nullptr; });
  ASSERT_EQ(controller->_redirectViewController, nullptr);
  // Opened before the completion ran.
  EXPECT_EQ(openedWhile, std::vector<std::string>{s_Server->Url("/aff/r2") + " working"});
  std::vector<std::string> paths;
  for (const ServicesServer::Request& r : Received()) paths.push_back(r.path);
  // The exact list also proves that the second link was ignored: /aff/other never reached the
  // server, and no step of the chain was fetched twice.
  EXPECT_EQ(paths, (std::vector<std::string>{"/aff/r1", "/aff/r2", "/aff/final"}));
  // The layer leaves the window a turn after the controller is dropped, so the loop runs once more
  // before the window is checked.
  loop.RunOnce(0.01);
  EXPECT_TRUE(window->subviews().empty());
}

TEST_F(PageServicesServerTest, AFailedRedirectIsLoggedAndOpensNothing) {
  // Nothing listens on this port, so the connection itself fails and no redirect is ever received.
  controller->initiateAffiliateRedirect(URL::Parse("https://localhost:1/nothing-listens"));
  RunUntil([&] { return controller->_redirectViewController == nullptr; });
  EXPECT_EQ(controller->_redirectViewController, nullptr);
  EXPECT_TRUE(GetOpenedURLs().empty());
  bool logged = false;
  for (const std::string& line : LogLines())
    logged = logged || line.rfind("[ZQRedirectViewController] ", 0) == 0;
  EXPECT_TRUE(logged);
}

TEST_F(PageServicesServerTest, AnUploadedPhotoIsA114PixelSquareJpegOfQuality80) {
  GetDevice().profile.isTablet = true;
  // SetUp started the session with a phone profile. It is released and started again so that it
  // comes up as a tablet, and the window and the fetching then have to be set up anew.
  ZQPrivateSession::releaseSharedInstance();
  StartSession();
  ZQPrivateSession::sharedInstance()->setInterfaceWindow(window.get());
  ZQFetchManager::sharedInstance().startFetching();
  auto anchor = viewkit::MakeView<viewkit::View>(viewkit::Rect(0, 0, 768, 1024));
  window->addSubview(anchor);
  const std::string upload = s_Server->Url("/lite/profile_picture.cuid");
  controller->initiateImagePickerWithType(0, upload, viewkit::Rect(100, 100, 320, 44),
                                          anchor.get());
  auto* picker = dynamic_cast<viewkit::ImagePickerController*>(
      controller->_imagePickerPopover->contentViewController());
  ASSERT_NE(picker, nullptr);
  picker->Pick({nullptr, viewkit::Bitmap::Filled({640, 480}, viewkit::Color{0.9f, 0.3f, 0.1f, 1})});
  std::string body;
  // The picture arrives on the server's side some time after Pick, so the received requests are
  // searched again until one has a body.
  RunUntil([&] {
    for (const ServicesServer::Request& r : Received())
      if (r.method == "POST" && r.path == "/lite/profile_picture.cuid") body = r.body;
    return !body.empty();
  });
  ASSERT_FALSE(body.empty());
  const std::string file = s_Folder + "/upload.jpg";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before identify reads it.
  std::ofstream(file, std::ios::binary) << body;
  // ImageMagick prints width, height and estimated JPEG quality. The format has no line break, so
  // the answer can be compared as it is.
  FILE* identify = popen(("/usr/bin/identify -format '%w %h %Q' " + file).c_str(), "r");
  ASSERT_NE(identify, nullptr);
  char answer[64] = {};
  const size_t read = fread(answer, 1, sizeof(answer) - 1, identify);
  pclose(identify);
  EXPECT_EQ(std::string(answer, read), "114 114 80");
}

TEST_F(PageServicesServerTest, ChallengeResultsGoAsSignedNullPosts) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  session->getReachability()->SetStatus(1);
  // The post below names no challenge; it takes the id from this stored value, which is why "ch-1"
  // turns up in the query.
  ZQDataStore::sharedInstance().setObject("challengeid", PlatformValue::String("ch-1"));
  // Null posts go only after the interface was seen recently.
  ZQLoginHandler::sharedInstance().uiHasBeenActivated();
  session->updateLantrelLastViewedTimestamp();
  session->startPostManager();
  session->postManager()->startPosting();
  // The result is written with six decimals, so 42.25 becomes 42.250000 in the query. The values
  // travel in the address even though the method is POST.
  session->postChallengeResultForLastChallenge(42.25, false);
  RunUntil([&] { return session->postManager()->serverDataArray().empty(); });
  EXPECT_TRUE(session->postManager()->serverDataArray().empty());
  bool accepted = false;
  for (const ServicesServer::Request& r : Received())
    if (r.path == "/lite/challenge_result") {
      accepted = true;
      EXPECT_EQ(r.method, "POST");
      // Checks only that a signature follows the two values, not what it is.
      EXPECT_NE(r.query.find("challengeID=ch-1&result=42.250000&sig="), std::string::npos)
          << r.query;
    }
  EXPECT_TRUE(accepted);
}

TEST_F(PageServicesServerTest, AClosedChallengeIsAnnouncedWithStatusOneAndStaysQueued) {
  ZQFetchManager& manager = ZQFetchManager::sharedInstance();
  manager.startFetching();
  // The server's own answer carries a page; a bare 410 carries none and caches nothing.
  for (const bool withPage : {true, false}) {
    SCOPED_TRACE(withPage ? "with a page" : "bare");
    if (!withPage) s_Server->SetScenarios(R"({"/lite/challenge_start": {"status": 410}})");
    // Both rounds share one manager, and the first leaves its entry in the queue and a page in the
    // cache. Without this clearing the counts in the second round would be off.
    manager.stopFetching();
    manager.clearDataWithCompleteClean(true);
    manager.startFetching();
    const std::string id = withPage ? "c-9" : "c-10";
    std::optional<URL> start = ZQPrivateSession::startChallengeURLForChallengeId(id);
    ASSERT_TRUE(start);
    std::vector<int> statuses;
    // Limited to notices sent by this manager for this address. The callback writes to a vector
    // that lives for one round only, so the observer is removed before the round ends.
    GetNotificationHub().AddObserver(
        this, start->absoluteString(), &manager, [&](const Notification& notice) {
          statuses.push_back(static_cast<int>(notice.userInfo.Find("status")->IntegerValue()));
        });
    manager.queueServerDataForFetchWithPriority(std::make_shared<ZQUIDescription>(start, 10, 0), 10,
                                                0);
    RunUntil([&] { return !statuses.empty(); });
    GetNotificationHub().RemoveObserver(this);
    // Comparing the whole vector checks the count as well as the value: one notice, with status 1.
    EXPECT_EQ(statuses, std::vector<int>{1});
    EXPECT_EQ(manager.fetchQueue().size(), 1u);
    const std::vector<ServicesServer::Request> received = Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().path, "/lite/challenge_start");
    EXPECT_EQ(received.back().query, "challengeID=" + id);
    if (!withPage) {
      // The notice and the queued entry are the same in both rounds; what differs is that a 410
      // without a body leaves nothing to show.
      EXPECT_TRUE(manager.temporaryDataCache().empty());
      continue;
    }
    ASSERT_EQ(manager.temporaryDataCache().size(), 1u);
    auto* closed = dynamic_cast<ZQUIDescription*>(manager.temporaryDataCache().front().get());
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->viewTitle(), std::optional<std::string>("Challenge closed"));
  }
}
