// The embedded interface opened through the session as its operation does: the page square
// scaled onto the launch rectangle, the first page, pushes, going back, failed pages, tabbed
// links, first-page notices, rotation and closing, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "PageTestSupport.h"
#include "SdkTestFixture.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/PersonalData.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQEmbeddedViewController.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "viewkit/Animations.h"

namespace {

// Drives one embedded controller at a time on the virtual clock, with the fixture itself as the
// delegate that counts closings and failed pages. A test puts page descriptions into the cache,
// opens the controller inside the parent view, then pushes, pops or posts notices to it. Advance
// moves the clock and turns the loop, which is what lets transitions finish. The outcome is read
// back through Shown, the page on display, and History, the address stack; the two differ while a
// transition runs.
class EmbeddedTest : public SdkTest, public ZQEmbeddedViewControllerDelegate {
 protected:
  // Animation state outlives a single test, so it is cleared here before the session starts and
  // again in the destructor. Fetching stops only after one turn of the loop, once the session's
  // start has had its chance to run.
  EmbeddedTest() {
    viewkit::Animations::ResetForTests();
    StartSession();
    Turn();
    ZQFetchManager::sharedInstance().stopFetching();  // pages are cached by the tests
  }
  // The controller goes first, while the parent view, the counters and the fixture's session still
  // exist for it to use. The tablet flag belongs to the shared device profile and would otherwise
  // carry over into the next test.
  ~EmbeddedTest() override {
    controller.reset();
    viewkit::Animations::ResetForTests();
    GetDevice().profile.isTablet = false;
  }
  void onEmbeddedViewControllerDeactivated() override { ++deactivated; }
  void onEmbeddedViewControllerFailedToLoadPage() override { ++failed; }
  // The new controller is built before the old one is released by the assignment, so a test that
  // opens twice closes the first with doDeactivation beforehand. The parent is passed as a raw
  // pointer and stays owned by the fixture.
  void Open(const viewkit::Rect& frame, const std::string& launchUrl = "") {
    controller = ZQEmbeddedViewController::initWithDelegate(this, frame, parent.get(), launchUrl);
  }
  // Rounds to whole nanoseconds, so 0.4 becomes exactly 400000000 and an animation of that length
  // is not left a nanosecond short. It turns the loop once; tests that wait for a page swap add
  // another Turn.
  void Advance(double seconds) {
    TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9)));
    Turn();
  }
  static std::string Base() { return GetIntegrationSettings().pageBaseUrl; }
  // Gives "-" while no page, or no description, is on display. Otherwise the base is cut off by
  // length alone, so the page must lie under pageBaseUrl: Base() + "b.cuid" reads as "b.cuid".
  std::string Shown() const {
    ZQGenericTableViewController* page = controller->pageOnDisplay();
    if (page == nullptr || page->_currentUIDescription == nullptr) return "-";
    return page->_currentUIDescription->_url->absoluteString().substr(Base().size());
  }
  // Oldest page first, so the last entry is the page most recently pushed, even if it is not yet
  // on display.
  std::vector<std::string> History() const {
    std::vector<std::string> urls;
    for (const ZQViewUrlHistory& item : controller->_viewUrlStack)
      urls.push_back(item._url->absoluteString().substr(Base().size()));
    return urls;
  }

  // Declared before the controller, so it is also destroyed after it. At 480 by 320 it holds each
  // launch rectangle used below.
  std::shared_ptr<viewkit::View> parent =
      viewkit::MakeView<viewkit::View>(viewkit::Rect(0, 0, 480, 320));
  std::shared_ptr<ZQEmbeddedViewController> controller;
  int deactivated = 0, failed = 0;
};

}  // namespace

// The scale is the launch size over 320, and the offset moves the square's centre onto the
// rectangle's centre. For 160 by 240 that is 0.5 and 0.75, with (160 - 320) / 2 = -80 and (240 -
// 320) / 2 = -40. The origin (20, 30) plays no part, since the root view's frame already carries
// it.
TEST_F(EmbeddedTest, ThePageSquareIsScaledOntoTheLaunchRectangle) {
  struct Case {
    viewkit::Rect frame;
    viewkit::AffineTransform transform;
  } cases[] = {
      {viewkit::Rect(20, 30, 160, 240), {0.5f, 0, 0, 0.75f, -80, -40}},
      {viewkit::Rect(0, 0, 320, 320), viewkit::AffineTransform::Identity()},
      {viewkit::Rect(0, 0, 480, 160), {1.5f, 0, 0, 0.5f, 80, -80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame.ToString());
    Open(c.frame);
    viewkit::View& root = *controller->view();
    EXPECT_EQ(root.superview(), parent.get());
    EXPECT_EQ(root.frame(), c.frame);
    EXPECT_EQ(root.backgroundColor, (viewkit::Color{0, 1, 0, 1}));
    EXPECT_EQ(controller->transformForOrientation(1), c.transform);
    // Both containers cover exactly the launch rectangle's own area; only portrait shows.
    for (viewkit::View* container :
         {controller->portraitContainer(), controller->landscapeContainer()})
      EXPECT_EQ(container->frame(), viewkit::Rect(0, 0, c.frame.size.width, c.frame.size.height));
    EXPECT_FALSE(controller->portraitContainer()->hidden);
    EXPECT_TRUE(controller->landscapeContainer()->hidden);
    // Closes this case's interface before the next pass opens another in the same parent.
    controller->doDeactivation();
  }
}

TEST_F(EmbeddedTest, TheFirstPageIsTheProfileUnlessALaunchUrlIsGiven) {
  Open(viewkit::Rect(0, 0, 320, 320));
  // Until the loop turns, the first page exists only as the incoming page, which is why Shown
  // still answers "-" below.
  ZQGenericTableViewController* incoming = controller->incomingPage();
  ASSERT_NE(incoming, nullptr);
  EXPECT_EQ(incoming->_currentUIDescription->_url->absoluteString(), Base() + "profile.cuid");
  EXPECT_EQ(incoming->_currentUIDescription->_uiViewType, 1);
  EXPECT_EQ(Shown(), "-");
  Turn();  // the first page goes on display a turn later
  EXPECT_EQ(Shown(), "profile.cuid");
  EXPECT_EQ(controller->pageOnDisplay()->view()->superview(), controller->portraitContainer());
  controller->doDeactivation();

  // A cached launch page is shown from the cache.
  std::shared_ptr<ZQUIDescription> cached =
      CachePage(Base() + "friends.cuid?inTabbedView=1", R"({"title": "Friends", "groups": []})");
  // The same string as the cached address, query included. With fetching stopped, the title
  // "Friends" can come only from the cached description.
  Open(viewkit::Rect(0, 0, 320, 320), Base() + "friends.cuid?inTabbedView=1");
  Turn();
  EXPECT_EQ(controller->pageOnDisplay()->_currentUIDescription->viewTitle(),
            std::optional<std::string>("Friends"));
}

TEST_F(EmbeddedTest, PushesGoBackAndFailedPages) {
  Open(viewkit::Rect(0, 0, 320, 320));
  Turn();
  controller->pushView(CachePage(Base() + "b.cuid", R"({"groups": []})"), std::nullopt, 1);
  // The history and the controller's current description change at the push itself; only the page
  // on display waits for the transition.
  EXPECT_EQ(History(), (std::vector<std::string>{"profile.cuid", "b.cuid"}));
  EXPECT_EQ(Shown(), "profile.cuid");  // until the 0.4 s transition ends
  EXPECT_EQ(controller->_currentUIDescription->_url->absoluteString(), Base() + "b.cuid");
  Advance(0.4);
  Turn();
  EXPECT_EQ(Shown(), "b.cuid");
  // The page that was left has been taken out of the container, so only b's view remains.
  EXPECT_EQ(controller->portraitContainer()->subviews().size(), 1u);
  EXPECT_EQ(controller->pageOnDisplay()->view()->frame(), viewkit::Rect(0, 0, 320, 320));

  // A push during a transition drops the half-shown page.
  controller->pushView(CachePage(Base() + "c.cuid", R"({"groups": []})"), std::nullopt, 1);
  controller->pushView(CachePage(Base() + "d.cuid", R"({"groups": []})"), std::nullopt, 1);
  // The two views are b, still on display, and d, coming in. Only c's view was dropped: its
  // history entry stays, which is why going back from d lands on c.
  EXPECT_EQ(controller->portraitContainer()->subviews().size(), 2u);
  Advance(0.4);
  Turn();
  EXPECT_EQ(Shown(), "d.cuid");

  // Back: the page below, the history one shorter; the back bar's kind is 4.
  controller->genericTableViewControllerGotBackNav();
  Advance(0.4);
  Turn();
  EXPECT_EQ(Shown(), "c.cuid");
  EXPECT_EQ(History(), (std::vector<std::string>{"profile.cuid", "b.cuid", "c.cuid"}));

  // A failing page goes back on a phone while there is a page to go back to.
  controller->genericTableViewControllerFailedToLoadPage(*controller->pageOnDisplay());
  Advance(0.4);
  Turn();
  EXPECT_EQ(Shown(), "b.cuid");
  // Animation kind 0 needs no time on the clock, so a single turn completes it.
  controller->popViewWithAnimation(0);
  Turn();
  EXPECT_EQ(History(), std::vector<std::string>{"profile.cuid"});
  controller->popViewWithAnimation(0);  // nothing below the first page
  Turn();
  EXPECT_EQ(Shown(), "profile.cuid");
  // The failure of c was answered by going back to b, so the delegate has not been told of any
  // failure yet.
  EXPECT_EQ(failed, 0);
  controller->genericTableViewControllerFailedToLoadPage(*controller->pageOnDisplay());
  EXPECT_EQ(failed, 1);  // the first page: the delegate hears of it, the page stays
  EXPECT_EQ(Shown(), "profile.cuid");
}

// Back shows the page below scrolled to where it was left.
TEST_F(EmbeddedTest, GoingBackScrollsThePageBelowToWhereItWasLeft) {
  Open(viewkit::Rect(0, 0, 320, 320));
  Turn();
  controller->pushView(CachePage(Base() + "b.cuid", R"({"groups": []})"), std::nullopt, 1);
  Advance(0.4);
  Turn();
  // Set while b is on display, so the offset has to survive both the push of c and the return.
  controller->pageOnDisplay()->tableView()->setContentOffset({0, 120});
  controller->pushView(CachePage(Base() + "c.cuid", R"({"groups": []})"), std::nullopt, 1);
  Advance(0.4);
  Turn();
  // The new page starts at the top; b's offset does not leak into it.
  EXPECT_EQ(controller->pageOnDisplay()->tableView()->contentOffset(), (viewkit::Point{0, 0}));
  controller->popViewWithAnimation(0);
  Advance(0.4);
  Turn();
  EXPECT_EQ(Shown(), "b.cuid");
  EXPECT_EQ(controller->pageOnDisplay()->tableView()->contentOffset(), (viewkit::Point{0, 120}));
}

TEST_F(EmbeddedTest, HttpsLinksGetTheTabbedParameterAndFirstPageNoticesRunTwiceSafely) {
  Open(viewkit::Rect(0, 0, 320, 320));
  Turn();
  ZQGenericTableViewController* page = controller->pageOnDisplay();
  // The separator depends on whether the link already has a query: x.cuid gets "?", while
  // y.cuid?a=1 gets "&".
  struct Case {
    std::string link, pushed;
  } cases[] = {
      {Base() + "x.cuid", Base() + "x.cuid?inTabbedView=1"},
      {Base() + "y.cuid?a=1", Base() + "y.cuid?a=1&inTabbedView=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    GetNotificationHub().Post(kZQTableLinkNotification, page,
                              PlatformValue::Dictionary({{"url", PlatformValue::String(c.link)}}));
    ASSERT_NE(controller->incomingPage(), nullptr);
    EXPECT_EQ(controller->incomingPage()->_currentUIDescription->_url->absoluteString(), c.pushed);
    Advance(0.4);
    Turn();
    // The first link replaced the page, so the next notice must name the page now on display as
    // its sender.
    page = controller->pageOnDisplay();
  }

  // A text-message page answering for the first page's URL: both runs of the handler see the
  // notice, the composer is asked for once.
  const std::string first = Base() + "profile.cuid";
  GetPersonalData().canSendText = true;
  // Marks the first page's address as the one whose answer may ask for a text message.
  controller->_createSmsUrl = URL::Parse(first);
  // The first page's own fetch ends: its answer asks for a text message.
  std::shared_ptr<ZQAbstractServerData> queued = Queued(first);
  // The request made when the page opened is still queued because fetching is stopped, so the test
  // can answer it by hand.
  ASSERT_NE(queued, nullptr);
  CompleteFetch(
      queued, ZQNetworkOpSuccess,
      PageEnvelope(R"({"groups": [], "createsms": {"recipients": ["+1"], "sms-text": "Hi"}})"));
  ASSERT_NE(controller->_smsViewController, nullptr);
  std::shared_ptr<ZQSMSViewController> sms = controller->_smsViewController;
  // The address is cleared once used, so the repeated notice below finds no text message left to
  // start.
  EXPECT_FALSE(controller->_createSmsUrl);
  GetNotificationHub().Post(first, &ZQFetchManager::sharedInstance(),
                            PlatformValue::Dictionary({{"url", PlatformValue::String(first)},
                                                       {"status", PlatformValue::Integer(1)}}));
  // Compares pointers: the same object means that no second composer replaced the first.
  EXPECT_EQ(controller->_smsViewController, sms);
}

TEST_F(EmbeddedTest, RotationMovesThePageIntoTheOtherContainer) {
  Open(viewkit::Rect(0, 0, 160, 240));
  Turn();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  GetNotificationHub().Post(kZQOrientationWillChangeNotification, session);
  EXPECT_TRUE(controller->view()->hidden);
  // The new orientation is set between the two notices, so the view is hidden before the change
  // and the new value is in place when the second notice arrives.
  session->setCurrentDeviceOrientation(3);
  GetNotificationHub().Post(kZQOrientationDidChangeNotification, session);
  EXPECT_FALSE(controller->view()->hidden);
  EXPECT_TRUE(controller->portraitContainer()->hidden);
  EXPECT_FALSE(controller->landscapeContainer()->hidden);
  EXPECT_EQ(controller->pageOnDisplay()->view()->superview(), controller->landscapeContainer());
  // Rotation swaps the containers but leaves the launch rectangle alone; width and height are not
  // exchanged.
  EXPECT_EQ(controller->view()->frame(), viewkit::Rect(0, 0, 160, 240));
  EXPECT_EQ(controller->landscapeContainer()->frame(), viewkit::Rect(0, 0, 160, 240));
}

TEST_F(EmbeddedTest, ClosingBeforeTheFirstPageIsShownStillEndsTheInterface) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  session->activateLantrelEmbeddedUIOnPage("friends.cuid", parent.get(),
                                           viewkit::Rect(0, 0, 160, 240));
  ASSERT_TRUE(session->isLantrelEmbeddedUIActive());
  // A weak pointer does not keep the controller alive, so its expiry shows that closing released
  // the last owner, without waiting for a turn.
  std::weak_ptr<viewkit::ViewController> weak =
      session->embeddedViewController()->shared_from_this();
  EXPECT_EQ(session->embeddedViewController()->pageOnDisplay(), nullptr);
  session->deactivateLantrelEmbeddedUI();
  EXPECT_FALSE(session->isLantrelEmbeddedUIActive());
  EXPECT_TRUE(weak.expired());
  // Nothing of it stays over the game.
  EXPECT_TRUE(parent->subviews().empty());
  // Gives work left over from the closed interface a chance to run before the second opening.
  Turn();
  // Once the first page is up the same holds.
  session->activateLantrelEmbeddedUIOnPage("friends.cuid", parent.get(),
                                           viewkit::Rect(0, 0, 160, 240));
  Turn();
  ASSERT_NE(session->embeddedViewController()->pageOnDisplay(), nullptr);
  session->deactivateLantrelEmbeddedUI();
  EXPECT_FALSE(session->isLantrelEmbeddedUIActive());
  EXPECT_TRUE(parent->subviews().empty());
}

TEST_F(EmbeddedTest, ATabPressOpensItsPageOnALaterTurnWithAFreshHistory) {
  Open(viewkit::Rect(0, 0, 320, 320));
  Turn();
  // Leaves two entries in the history, so the tab press has something to clear.
  controller->pushView(CachePage(Base() + "b.cuid", R"({"groups": []})"), std::nullopt, 0);
  Turn();
  // Serves only as the sender argument; the ids and the page name carry the press.
  auto bar = viewkit::MakeView<ZQSkinnedView>();
  controller->skinnedViewButtonPressedWithId(*bar, "friends", "tab", std::string("friends.cuid"));
  EXPECT_TRUE(controller->backgroundThreadRunning());
  // The history is emptied at the press, while the page itself arrives on a later turn.
  EXPECT_TRUE(History().empty());
  Turn();
  Turn();
  EXPECT_FALSE(controller->backgroundThreadRunning());
  EXPECT_EQ(History(), std::vector<std::string>{"friends.cuid?inTabbedView=1"});
  EXPECT_EQ(Shown(), "friends.cuid?inTabbedView=1");
  // The same tab again with its page alone in the history: nothing.
  controller->skinnedViewButtonPressedWithId(*bar, "friends", "tab", std::string("friends.cuid"));
  EXPECT_FALSE(controller->backgroundThreadRunning());
  // The back button needs a page to go back to.
  controller->skinnedViewButtonPressedWithId(*bar, "backbutton", "button", std::nullopt);
  Turn();
  EXPECT_EQ(Shown(), "friends.cuid?inTabbedView=1");
}
