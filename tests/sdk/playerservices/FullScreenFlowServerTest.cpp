// The full-screen interfaces against the local services server on the phone and tablet device
// profiles (read from their files as the player reads them): the first opening shows the
// splash, pages are pushed and gone back from, a sign-in form post gets its cookies from the
// server, and the next opening comes up in the full mode on its tab page, switches tabs and
// rotates; the session's interface-active answer follows the controller.
#include <gtest/gtest.h>

#include "ServerFlowTest.h"
#include "platform/linux/CookieStorage.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQGlobalNavController.h"
#include "playerservices/ui/ZQPadTabController.h"
#include "viewkit/Window.h"

namespace {

// Runs the session's full-screen interfaces against a real local server, so each step waits with
// RunUntil for an answer instead of stepping a clock. Both tests follow one path: a first opening
// on the splash, pushes and a pop, signing in, closing, then a second opening in the full mode.
// The order matters, because the second opening depends on the login cookie from SignIn and on an
// opening having gone before. Loaded looks at what a controller shows, Asked at what the server
// received.
class FullScreenFlowServerTest : public ServerFlowTest {
 protected:
  // The path is compared first, so the description is read only from a page already showing that
  // path. Being on display is not enough: the page's data must have arrived too.
  static bool Loaded(const ZQGenericTableViewController* page, const std::string& path) {
    return Path(page) == path && page->_currentUIDescription->dataAvailable();
  }
  // Compares the whole path; the server keeps the query in a separate field, so parameters do not
  // matter here.
  bool Asked(const std::string& path) const {
    for (const ServicesServer::Request& r : Received())
      if (r.path == "/lite/" + path) return true;
    return false;
  }
  // Posts the sign-in form as the sign-in page does and waits for the server's answer.
  void SignIn() {
    auto form = std::make_shared<ZQUIDescription>(At("/lite/j_spring_security_check"), 10, 0);
    const std::string body = "j_username=ann&j_password=pw&_spring_security_remember_me=on";
    // Copies the characters without a terminating zero, so the posted body is exactly the form
    // text.
    form->_postData = std::vector<uint8_t>(body.begin(), body.end());
    ZQFetchManager::sharedInstance().queueServerDataForPost(form);
    RunUntil([] { return ZQLoginHandler::sharedInstance().hasValidLoginCookie(); });
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(ZQLoginHandler::sharedInstance().hasValidLoginCookie());
    // The server's session cookie is looked for separately, since the login check above does not
    // show that this one was stored as well.
    bool session = false;
    for (const HttpCookie& cookie : GetSharedCookieStorage().GetCookies())
      session = session || cookie.name == "JSESSIONID";
    EXPECT_TRUE(session);
  }
};

}  // namespace

TEST_F(FullScreenFlowServerTest, PhoneOpensOnTheSplashThenInTheFullModeAfterSigningIn) {
  ZQPrivateSession& session = Begin("phone.profile");
  ASSERT_FALSE(session.isRunningOniPad());
  session.activateLantrelUIOnTabId("hometab");
  // The cast gives null if the session chose another kind of root controller, so it also checks
  // that a phone gets this one.
  auto* nav = dynamic_cast<ZQGlobalNavController*>(session.rootViewController());
  ASSERT_NE(nav, nullptr);
  EXPECT_TRUE(session.isLantrelUIActive());
  EXPECT_FALSE(nav->uiHasBeenActivated());
  RunUntil([&] { return Loaded(nav->pageOnDisplay(), "splash.cuid"); });
  EXPECT_TRUE(Loaded(nav->pageOnDisplay(), "splash.cuid"));

  // Two pages pushed, one gone back from.
  for (const char* path : {"b.cuid", "c.cuid"}) {
    nav->pushView(ZQGlobalNavController::pageDataForUrl(s_Server->Url("/lite/") + path),
                  std::nullopt, 1);
    // Each page must be loaded before the next push, so both pushes start from a settled page.
    RunUntil([&] { return Loaded(nav->pageOnDisplay(), path); });
    EXPECT_TRUE(Loaded(nav->pageOnDisplay(), path));
  }
  nav->popViewWithAnimation(4);
  // No incoming page means that the transition back has ended and the page on display is final.
  RunUntil([&] { return nav->incomingPage() == nullptr; });
  EXPECT_EQ(Path(nav->pageOnDisplay()), "b.cuid");
  // Splash, b and c made three entries; going back removed c.
  EXPECT_EQ(nav->urlHistoryCount(), 2u);

  // Signing in happens while the first interface is still open; the full mode is expected only
  // from the next opening.
  SignIn();
  session.deactivateLantrelUI();
  EXPECT_FALSE(session.isLantrelUIActive());
  for (int turn = 0; turn < 3; ++turn) loop.RunOnce(0.05);  // the old controller goes

  // Signed in and not the first opening of the period: the full mode on the tab's page.
  session.activateLantrelUIOnTabId("hometab");
  // The earlier pointer belonged to the closed controller, so it is fetched again from the
  // session.
  nav = dynamic_cast<ZQGlobalNavController*>(session.rootViewController());
  ASSERT_NE(nav, nullptr);
  EXPECT_TRUE(nav->uiHasBeenActivated());
  RunUntil([&] { return Loaded(nav->pageOnDisplay(), "home.cuid"); });
  EXPECT_TRUE(Loaded(nav->pageOnDisplay(), "home.cuid"));
  // The bars have a page of their own, requested apart from the tab's page, so its request is
  // awaited separately.
  RunUntil([&] { return Asked("globalnav.cuid"); });
  EXPECT_TRUE(Asked("globalnav.cuid"));
  nav->skinnedViewButtonPressedWithId(*nav->_portraitNavBarView, "giftingtab", "tab",
                                      std::string("gifts.cuid"));
  RunUntil([&] { return Loaded(nav->pageOnDisplay(), "gifts.cuid"); });
  EXPECT_TRUE(Loaded(nav->pageOnDisplay(), "gifts.cuid"));
  // A tab press starts the history afresh, leaving gifts.cuid alone in it.
  EXPECT_EQ(nav->urlHistoryCount(), 1u);
  session.setCurrentDeviceOrientation(3);
  GetNotificationHub().Post(kZQOrientationDidChangeNotification, &session);
  // The page keeps its 320-point square after rotation and is moved 115 points to the right.
  EXPECT_EQ(nav->pageOnDisplay()->view()->frame(), viewkit::Rect(115, 0, 320, 320));
  EXPECT_FALSE(nav->_landscapeNavBarView->hidden);
  session.deactivateLantrelUI();
  EXPECT_FALSE(session.isLantrelUIActive());
}

TEST_F(FullScreenFlowServerTest, TabletOpensOnTheSplashThenInTheFullModeAfterSigningIn) {
  ZQPrivateSession& session = Begin("tablet.profile");
  ASSERT_TRUE(session.isRunningOniPad());
  session.activateLantrelUIOnTabId("profiletab");
  // On the tablet profile the same call must give the tab controller instead of the phone's.
  auto* pad = dynamic_cast<ZQPadTabController*>(session.rootViewController());
  ASSERT_NE(pad, nullptr);
  EXPECT_FALSE(pad->uiHasBeenActivated());
  RunUntil(
      [&] { return Loaded(pad->currentDisplayedGenericTableViewController(), "splash.cuid"); });
  EXPECT_TRUE(Loaded(pad->currentDisplayedGenericTableViewController(), "splash.cuid"));

  for (const char* path : {"b.cuid", "c.cuid"}) {
    pad->pushView(ZQGlobalNavController::pageDataForUrl(s_Server->Url("/lite/") + path),
                  std::nullopt, 1);
    RunUntil([&] { return Loaded(pad->currentDisplayedGenericTableViewController(), path); });
  }
  // Both pushed pages went into the popover already open; the address history grows with each
  // push, the popover stack does not.
  EXPECT_EQ(pad->popoverStack().size(), 1u);
  pad->popViewWithAnimation(0);
  // Kind 0 is checked at once, with no wait for a transition.
  EXPECT_EQ(Path(pad->currentDisplayedGenericTableViewController()), "b.cuid");
  EXPECT_EQ(pad->urlHistoryCount(), 2u);

  SignIn();
  session.deactivateLantrelUI();
  // Unlike on the phone, the session still counts as active until the bar has slid out, so closing
  // has to be waited for.
  RunUntil([&] { return !session.isLantrelUIActive(); });  // after the bar's slide-out
  EXPECT_FALSE(session.isLantrelUIActive());
  for (int turn = 0; turn < 3; ++turn) loop.RunOnce(0.05);  // the old controller goes

  session.activateLantrelUIOnTabId("profiletab");
  pad = dynamic_cast<ZQPadTabController*>(session.rootViewController());
  ASSERT_NE(pad, nullptr);
  EXPECT_TRUE(pad->uiHasBeenActivated());
  RunUntil(
      [&] { return Loaded(pad->currentDisplayedGenericTableViewController(), "profile.cuid"); });
  EXPECT_TRUE(Loaded(pad->currentDisplayedGenericTableViewController(), "profile.cuid"));
  pad->skinnedViewButtonPressedWithId(*pad->leftBar(), "challengestab", "tab",
                                      std::string("challenges.cuid"));
  RunUntil(
      [&] { return Loaded(pad->currentDisplayedGenericTableViewController(), "challenges.cuid"); });
  EXPECT_TRUE(Loaded(pad->currentDisplayedGenericTableViewController(), "challenges.cuid"));
  int recreated = 0;
  // Filtered to notices sent by this controller. The callback holds a reference to the local
  // counter, so the observer must be removed before the test ends.
  GetNotificationHub().AddObserver(this, "ZQPopoverRecreatedPostOrientationChange", pad,
                                   [&](const Notification&) { ++recreated; });
  GetNotificationHub().Post(kZQOrientationWillChangeNotification, &session);
  // Set between the two notices, so the controller hears of the change both before and after the
  // new value is in place.
  session.setCurrentDeviceOrientation(3);
  GetNotificationHub().Post(kZQOrientationDidChangeNotification, &session);
  RunUntil([&] { return recreated == 1; });
  GetNotificationHub().RemoveObserver(this);
  // The popover was rebuilt for the new orientation, yet it still shows the chosen tab's page and
  // not the one it opened on.
  EXPECT_EQ(Path(pad->currentDisplayedGenericTableViewController()), "challenges.cuid");
  session.deactivateLantrelUI();
  RunUntil([&] { return !session.isLantrelUIActive(); });
  EXPECT_FALSE(session.isLantrelUIActive());
}
