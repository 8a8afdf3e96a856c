// The phone's full-screen interface, opened through the session as its operations do: the
// transition geometry, the mode at opening with its bars, pushes, going back, tab switches,
// failed pages, the switch to the basic mode, the bars' own description, rotation and keyboard,
// the incoming-notice question, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "PageTestSupport.h"
#include "SdkTestFixture.h"
#include "platform/UrlOpening.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQGlobalNavController.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/Animations.h"
#include "viewkit/Window.h"

namespace {

using viewkit::Rect;
using Nav = ZQGlobalNavController;

// Fixture for the controller tests. A test calls Start, caches the pages it wants shown, then
// calls Open and moves the virtual clock with Advance. Start has to come before Open, which uses
// the shared session without a null check.
class GlobalNavTest : public SdkTest {
 protected:
  // The animation state is static, so it is reset before and after each test. Otherwise a running
  // transition or an old History() entry would carry over into the next test.
  GlobalNavTest() { viewkit::Animations::ResetForTests(); }
  ~GlobalNavTest() override {
    // A test may end with no session, hence the check. The interface is closed here because the
    // destructor body runs before the window member is destroyed, and Turn then runs the work that
    // closing has queued.
    if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
      session->deactivateLantrelUI();
    Turn();
    viewkit::Animations::ResetForTests();
  }
  // Starts the session with the phone's window; reachability 0 opens the full mode.
  ZQPrivateSession& Start(int reachability, const char* theme = "lantreltheme") {
    // A theme other than the default one is installed before StartSession, which is given its
    // name.
    if (std::string(theme) != "lantreltheme") InstallTheme(theme);
    StartSession("1234567890", theme);
    Turn();
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    session.setInterfaceWindow(window.get());
    session.getReachability()->SetStatus(reachability);
    // Stopped fetching leaves requests in the queue, which is what lets tests look them up with
    // Queued and read their priority.
    ZQFetchManager::sharedInstance().stopFetching();  // pages are cached by the tests
    return session;
  }
  Nav& Open(const std::string& tab = "hometab",
            const std::optional<std::string>& url = std::nullopt) {
    // The last argument is true exactly when a URL was given.
    ZQPrivateSession::sharedInstance()->activateLantrelUIOnTabId(tab, url, url.has_value());
    // The session's root controller is reached through its base type, so the cast also checks that
    // the full-screen controller was opened. The reference returned does not own it: after
    // closing, a test has to call Open again.
    Nav* nav = dynamic_cast<Nav*>(ZQPrivateSession::sharedInstance()->rootViewController());
    EXPECT_NE(nav, nullptr);
    return *nav;
  }
  void Advance(double seconds) {
    // Seconds become whole nanoseconds, 0.15 giving 150000000. Rounding matters because a product
    // falling just under the whole number would otherwise lose a nanosecond and could miss a
    // deadline. Turn then runs what has come due.
    TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9)));
    Turn();
  }
  static std::string Base() { return GetIntegrationSettings().pageBaseUrl; }
  // Gives the page's URL without the base, so base plus "home.cuid" reads "home.cuid". A missing
  // page, description or URL gives "-", which fails a comparison readably instead of crashing. The
  // base is cut off by length and not compared, so the URL has to start with it.
  static std::string Path(const ZQGenericTableViewController* page) {
    if (page == nullptr || page->_currentUIDescription == nullptr ||
        !page->_currentUIDescription->_url)
      return "-";
    return page->_currentUIDescription->_url->absoluteString().substr(Base().size());
  }
  // Lists the history from the oldest entry to the newest, in the same short form as Path.
  static std::vector<std::string> History(const Nav& nav) {
    std::vector<std::string> urls;
    for (const ZQViewUrlHistory& item : nav._viewUrlStack)
      urls.push_back(item._url ? item._url->absoluteString().substr(Base().size()) : "-");
    return urls;
  }
  // Caches an empty page under its full URL. The result can be passed to pushView directly, or
  // left in the cache for the controller to find by URL when a tab opens.
  static std::shared_ptr<ZQUIDescription> Page(const std::string& path) {
    return CachePage(Base() + path, R"({"groups": []})");
  }

  // The session is handed a raw pointer to this window, so the fixture keeps it alive for the
  // whole test.
  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
};

}  // namespace

// The page is a 320-point square. In landscape, 480 points wide, it rests at x = 115 with a status
// bar, leaving 480 - 115 - 320 = 45 for the tab bar. Without one it rests at x = 160, and the tab
// bar takes the whole 160 beside it.
TEST_F(GlobalNavTest, TransitionRectanglesByKindOrientationAndTheme) {
  // Each row gives the page's frame before and after a transition. Kind 0 stays put, 1, 5 and 9
  // enter from the right, 2 from below and 3 from the left. Kind 4 is the reverse of 1: it starts
  // at rest and leaves to the right.
  struct Case {
    int kind;
    bool landscape, statusBar;
    Rect before, after;
  } cases[] = {
      {0, false, false, Rect(0, 0, 320, 320), Rect(0, 0, 320, 320)},
      {0, true, false, Rect(160, 0, 320, 320), Rect(160, 0, 320, 320)},
      {0, true, true, Rect(115, 0, 320, 320), Rect(115, 0, 320, 320)},
      {1, false, false, Rect(320, 0, 320, 320), Rect(0, 0, 320, 320)},
      {1, true, true, Rect(480, 0, 320, 320), Rect(115, 0, 320, 320)},
      {5, true, false, Rect(480, 0, 320, 320), Rect(160, 0, 320, 320)},  // a swipe: as 1
      {9, false, true, Rect(320, 0, 320, 320), Rect(0, 0, 320, 320)},
      {2, false, false, Rect(0, 320, 320, 320), Rect(0, 0, 320, 320)},
      {2, true, true, Rect(160, 320, 320, 320), Rect(115, 0, 320, 320)},  // whatever the theme
      {3, false, false, Rect(-320, 0, 320, 320), Rect(0, 0, 320, 320)},
      {3, true, false, Rect(-160, 0, 320, 320), Rect(160, 0, 320, 320)},
      {4, false, false, Rect(0, 0, 320, 320), Rect(320, 0, 320, 320)},
      {4, true, true, Rect(115, 0, 320, 320), Rect(480, 0, 320, 320)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.landscape ? " landscape" : " portrait") +
                 (c.statusBar ? " status bar" : ""));
    EXPECT_EQ(Nav::RectForBeforeAnimation(c.kind, c.landscape, c.statusBar), c.before);
    EXPECT_EQ(Nav::RectForAfterAnimation(c.kind, c.landscape, c.statusBar), c.after);
  }
  // The instance answers for the device's orientation and the theme in use.
  StartSession();
  // Orientation 4 counts as landscape, so the instance has to agree with the static functions
  // called with true.
  ZQPrivateSession::sharedInstance()->setCurrentDeviceOrientation(4);
  // Read from the theme instead of written out, so the check holds whichever theme the session
  // started with.
  const bool statusBar = ZQTheming::sharedInstance().statusBarSkinInTheme();
  Nav nav;
  EXPECT_EQ(nav.rectForBeforeAnimation(3), Nav::RectForBeforeAnimation(3, true, statusBar));
  EXPECT_EQ(nav.rectForAfterAnimation(4), Nav::RectForAfterAnimation(4, true, statusBar));
}

// The rows fit one rule: reachability 0 gives the full mode whatever the login state, and any
// other value needs a valid cookie and an opening that is not the first of the period. So {false,
// true, 2} is full, while {true, true, 2} and {false, false, 1} are basic.
TEST_F(GlobalNavTest, ModeAtOpeningAndPressedTabFallbacks) {
  struct Mode {
    bool first, cookie;
    int reachability;
    bool full;
  } modes[] = {
      {false, true, 2, true}, {true, true, 2, false}, {false, false, 1, false},
      {true, false, 0, true}, {false, true, 0, true},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(std::to_string(m.first) + std::to_string(m.cookie) +
                 std::to_string(m.reachability));
    EXPECT_EQ(Nav::FullModeFor(m.first, m.cookie, m.reachability), m.full);
  }
  // The controller asks the login handler and the session's reachability monitor.
  StartSession();
  Nav nav;
  // Reachability 0 settles the answer alone, so a plain true can be expected here whatever the
  // login handler says.
  ZQPrivateSession::sharedInstance()->getReachability()->SetStatus(0);
  EXPECT_TRUE(nav.shouldOpenInFullMode());
  ZQPrivateSession::sharedInstance()->getReachability()->SetStatus(2);
  // With reachability 2 the answer depends on the login handler, so the expected value is computed
  // from its current replies. This checks that the controller passes on the right inputs, not
  // which mode results.
  EXPECT_EQ(nav.shouldOpenInFullMode(),
            Nav::FullModeFor(ZQLoginHandler::sharedInstance().isFirstUiActivationToday(),
                             ZQLoginHandler::sharedInstance().hasValidLoginCookie(), 2));

  // Builds the smallest skin the lookup needs: a dictionary whose "items" array holds dictionaries
  // with an "id".
  auto skin = [](std::vector<const char*> ids) {
    PlatformValue items = PlatformValue::Array();
    for (const char* id : ids)
      items.Append(PlatformValue::Dictionary({{"id", PlatformValue::String(id)}}));
    return PlatformValue::Dictionary({{"items", std::move(items)}});
  };
  const PlatformValue full = skin({"newstab", "profiletab"}), basic = skin({"splashtab"}),
                      none = skin({});
  // A tab present in the skin is kept. An unknown one becomes "profiletab" if the skin has it, or
  // "splashtab" in a skin with just that tab. An empty or null skin still gives "profiletab", so
  // callers get a usable id.
  EXPECT_EQ(Nav::PressedTabFor("newstab", &full), "newstab");
  EXPECT_EQ(Nav::PressedTabFor("unknown", &full), "profiletab");
  EXPECT_EQ(Nav::PressedTabFor("unknown", &basic), "splashtab");
  EXPECT_EQ(Nav::PressedTabFor("unknown", &none), "profiletab");
  EXPECT_EQ(Nav::PressedTabFor("unknown", nullptr), "profiletab");
}

TEST_F(GlobalNavTest, TheFirstOpeningOfThePeriodShowsTheSplashInTheBasicMode) {
  // Reachability 2 on a first opening falls under the basic row of the mode table. The requested
  // "hometab" is therefore not shown, and the splash page takes its place.
  Start(2);
  Page("splash.cuid");
  Nav& nav = Open("hometab");
  viewkit::View& root = *nav.view();
  EXPECT_EQ(root.superview(), window.get());
  EXPECT_EQ(root.bounds(), Rect(0, 0, 320, 480));
  EXPECT_FALSE(nav.uiHasBeenActivated());
  EXPECT_TRUE(nav.isFirstPageOfSession());
  EXPECT_EQ(Path(nav.pageOnDisplay()), "splash.cuid");  // kind 0: at once
  EXPECT_EQ(nav.pageOnDisplay()->view()->frame(), Rect(0, 0, 320, 320));
  EXPECT_EQ(nav.pageOnDisplay()->view()->superview(), nav._containerView.get());
  // The full mode will open on the default tab of its own bar.
  EXPECT_EQ(nav._launchUrlStringMainNav, std::optional<std::string>(Base() + "home.cuid"));
  // The theme has a status-bar skin and a background: status bars and banners, no tab bars.
  EXPECT_EQ(nav._portraitNavBarView, nullptr);
  ASSERT_NE(nav._portraitStatusBarView, nullptr);
  // With no tab bar the status bar takes all the height below the page, 480 - 320 = 160. The
  // banner from y = 435 lies over its last 45 points.
  EXPECT_EQ(nav._portraitStatusBarView->frame(), Rect(0, 320, 320, 160));
  EXPECT_EQ(nav._landscapeStatusBarView->frame(), Rect(0, 0, 115, 320));
  EXPECT_TRUE(nav._landscapeStatusBarView->hidden);
  EXPECT_EQ(nav._portraitBasicNavBannerView->frame(), Rect(0, 435, 320, 45));
  // In portrait the root is 320 points wide, so a banner starting at x = 435 cannot be seen.
  EXPECT_EQ(nav._landscapeBasicNavBannerView->frame(), Rect(435, 0, 45, 320));
  EXPECT_FALSE(nav._landscapeBasicNavBannerView->hidden);  // outside the root, never hidden
  EXPECT_EQ(nav._portraitBasicNavBannerView->superview(), &root);
  // Zero alpha means the bar paints no colour of its own over the theme's background image.
  EXPECT_EQ(nav._portraitStatusBarView->backgroundColor, (viewkit::Color{0, 0, 0, 0}));
  ASSERT_NE(nav._imageView, nullptr);
  EXPECT_EQ(root.subviews().front().get(), nav._imageView.get());
  EXPECT_EQ(nav._imageView->image, ZQTheming::sharedInstance().getBackgroundImageForTheme(false));
  // The basic mode's back button on its first page closes the interface.
  nav.skinnedViewButtonPressedWithId(*nav._portraitStatusBarView, "backbutton", "button",
                                     std::nullopt);
  EXPECT_FALSE(ZQPrivateSession::sharedInstance()->isLantrelUIActive());
}

TEST_F(GlobalNavTest, WithoutNetworkTheFullModeOpensOnTheDefaultTab) {
  Start(0);
  Page("home.cuid");
  // The id is missing from the bar on purpose: the pressed tab falls back to "profiletab", yet the
  // home page is not opened in its place.
  Nav& nav = Open("unknowntab");
  EXPECT_TRUE(nav.uiHasBeenActivated());
  ASSERT_NE(nav._portraitNavBarView, nullptr);
  EXPECT_EQ(nav._portraitNavBarView->frame(), Rect(0, 435, 320, 45));
  EXPECT_EQ(nav._landscapeNavBarView->frame(), Rect(435, 0, 45, 320));
  // With a tab bar from y = 435 the status bar is left 435 - 320 = 115 points, not the 160 it has
  // in the basic mode.
  EXPECT_EQ(nav._portraitStatusBarView->frame(), Rect(0, 320, 320, 115));
  EXPECT_TRUE(nav._portraitNavBarView->_badgesEnabled);
  EXPECT_EQ(nav._portraitNavBarView->depressedButton(), std::optional<std::string>("profiletab"));
  EXPECT_EQ(nav._portraitBasicNavBannerView, nullptr);
  // An unknown tab has no page of its own: nothing to open but an empty page.
  EXPECT_EQ(History(nav).size(), 1u);
  // The bars' own description is fetched urgently, once.
  std::shared_ptr<ZQAbstractServerData> bars = Queued(Base() + "globalnav.cuid");
  ASSERT_NE(bars, nullptr);
  // A lower number is more urgent: the first load of the bars is queued at 1, while a later
  // refresh is queued at 400.
  EXPECT_EQ(bars->_fetchPriority, 1u);
  ZQPrivateSession::sharedInstance()->deactivateLantrelUI();
  // Lets the closing finish before the next opening. From here on the test uses the new reference
  // alone.
  Turn();

  Nav& again = Open("hometab");
  EXPECT_EQ(Path(again.pageOnDisplay()), "home.cuid");
  EXPECT_EQ(again._portraitNavBarView->depressedButton(), std::optional<std::string>("hometab"));
  // The full mode's back button is disabled on a tab's first page and does nothing there.
  EXPECT_EQ(again._portraitStatusBarView->disabledItem(), std::optional<std::string>("backbutton"));
  again.skinnedViewButtonPressedWithId(*again._portraitStatusBarView, "backbutton", "button",
                                       std::nullopt);
  EXPECT_TRUE(ZQPrivateSession::sharedInstance()->isLantrelUIActive());
  EXPECT_EQ(History(again), std::vector<std::string>{"home.cuid"});
}

TEST_F(GlobalNavTest, ThemeWithoutStatusBarPutsTheTabBarsBesideThePage) {
  Start(0, "flattheme");
  ASSERT_FALSE(ZQTheming::sharedInstance().statusBarSkinInTheme());
  Nav& nav = Open("hometab");
  // Without a status-bar skin there is no container view, so pages and tab bars are attached
  // straight to the root.
  EXPECT_EQ(nav._containerView, nullptr);
  EXPECT_EQ(nav._imageView, nullptr);
  EXPECT_EQ(nav.view()->backgroundColor,
            ZQTheming::sharedInstance().getMasterConfigTableBackgroundColour());
  // The tab bar gets the whole 160 points left by the page: below it in portrait, and to its left
  // in landscape, where the page starts at x = 160.
  EXPECT_EQ(nav._portraitNavBarView->frame(), Rect(0, 320, 320, 160));
  EXPECT_EQ(nav._landscapeNavBarView->frame(), Rect(0, 0, 160, 320));
  EXPECT_EQ(nav._portraitNavBarView->superview(), nav.view().get());
  EXPECT_EQ(nav.pageOnDisplay()->view()->superview(), nav.view().get());
  // Tab pages come from below in portrait; the back button lives on the tab bars.
  EXPECT_EQ(nav._portraitNavBarView->disabledItem(), std::optional<std::string>("backbutton"));
  Page("gifts.cuid");
  nav.skinnedViewButtonPressedWithId(*nav._portraitNavBarView, "giftingtab", "tab",
                                     std::string("gifts.cuid"));
  // A tab press opens its page one turn later, so there is no incoming page to look at before
  // this.
  Turn();
  ASSERT_NE(nav.incomingPage(), nullptr);
  EXPECT_EQ(viewkit::Animations::History().back().name, "incomingview");
  EXPECT_EQ(nav.incomingPage()->view()->frame(), Rect(0, 0, 320, 320));
}

TEST_F(GlobalNavTest, PushesGoBackAndTabSwitches) {
  Start(0);
  Page("home.cuid");
  Nav& nav = Open("hometab");
  Page("b.cuid");
  Page("c.cuid");
  // During a moving push two pages exist: pageOnDisplay stays the old one and incomingPage is the
  // new one until the transition ends. The incoming view already has its final frame, so the frame
  // alone does not show whether the movement is over.
  nav.pushView(Page("b.cuid"), std::nullopt, 1);
  EXPECT_EQ(nav.incomingPage()->view()->frame(), Rect(0, 0, 320, 320));  // moved in at once
  EXPECT_EQ(Path(nav.pageOnDisplay()), "home.cuid");
  EXPECT_EQ(nav._portraitStatusBarView->disabledItem(), std::optional<std::string>(""));
  // A push while the first is still moving drops the half-shown page; the swap waits for the
  // newer transition's end.
  Advance(0.1);
  nav.pushView(Page("c.cuid"), std::nullopt, 1);
  // The second push began at 0.1 s, so at 0.25 s it has run for 0.15 s and is unfinished. The
  // first one's end, due by 0.2 s, has passed by now and must not have swapped the pages.
  Advance(0.15);
  EXPECT_EQ(Path(nav.pageOnDisplay()), "home.cuid");
  EXPECT_EQ(Path(nav.incomingPage()), "c.cuid");
  Advance(0.1);
  EXPECT_EQ(Path(nav.pageOnDisplay()), "c.cuid");
  EXPECT_EQ(nav.incomingPage(), nullptr);
  // The page dropped in mid-transition keeps its history entry although it was never the page on
  // display, so going back from "c.cuid" would lead to it.
  EXPECT_EQ(History(nav), (std::vector<std::string>{"home.cuid", "b.cuid", "c.cuid"}));

  // A push in place keeps the history's length; going back slides the page out to the right.
  nav.pushView(Page("b.cuid"), std::nullopt, 0, true);
  EXPECT_EQ(History(nav), (std::vector<std::string>{"home.cuid", "b.cuid", "b.cuid"}));
  nav.skinnedViewButtonPressedWithId(*nav._portraitStatusBarView, "backbutton", "button",
                                     std::nullopt);
  EXPECT_EQ(History(nav), (std::vector<std::string>{"home.cuid", "b.cuid"}));
  // The history is shortened at once, but the leaving page remains pageOnDisplay until its slide
  // ends. Its frame is already the final one, just past the right edge at x = 320.
  EXPECT_EQ(nav.pageOnDisplay()->view()->frame(), Rect(320, 0, 320, 320));
  EXPECT_EQ(nav.incomingPage()->view()->alpha, 1.0f);
  Advance(0.2);
  EXPECT_EQ(Path(nav.pageOnDisplay()), "b.cuid");
  // Kind 0 swaps at once, so no clock advance is needed. Back on a tab's first page, the back
  // button is disabled again.
  nav.popViewWithAnimation(0);
  EXPECT_EQ(Path(nav.pageOnDisplay()), "home.cuid");
  EXPECT_EQ(nav._portraitStatusBarView->disabledItem(), std::optional<std::string>("backbutton"));
  nav.popViewWithAnimation(4);  // one entry: nothing
  EXPECT_EQ(History(nav), std::vector<std::string>{"home.cuid"});

  // Tab presses: the page opens a turn later and the bars ignore presses meanwhile.
  Page("gifts.cuid");
  // Gives the tab two entries, so the empty history after the press shows that the whole stack was
  // cleared and not just its top.
  nav.pushView(Page("b.cuid"), std::nullopt, 0);
  nav.skinnedViewButtonPressedWithId(*nav._portraitNavBarView, "giftingtab", "tab",
                                     std::string("gifts.cuid"));
  EXPECT_TRUE(nav.backgroundThreadRunning());
  EXPECT_TRUE(History(nav).empty());
  // The close button is tried while the tab's page is still pending. The interface has to stay
  // open, since a close at this point would pull the controller away from under the queued
  // opening.
  nav.skinnedViewButtonPressedWithId(*nav._portraitStatusBarView, "closebutton", "button",
                                     std::nullopt);
  EXPECT_TRUE(ZQPrivateSession::sharedInstance()->isLantrelUIActive());
  Turn();
  EXPECT_FALSE(nav.backgroundThreadRunning());
  EXPECT_EQ(nav.incomingPage()->view()->frame(), Rect(0, 0, 320, 320));  // kind 1 with a status bar
  Advance(0.2);
  EXPECT_EQ(Path(nav.pageOnDisplay()), "gifts.cuid");
  EXPECT_EQ(nav._portraitNavBarView->depressedButton(), std::optional<std::string>("giftingtab"));
  // The selected tab on its first page: nothing; deeper in its history: its first page again.
  nav.skinnedViewButtonPressedWithId(*nav._portraitNavBarView, "giftingtab", "tab",
                                     std::string("gifts.cuid"));
  // The flag is set as soon as a tab press is accepted, so finding it false right after the press
  // shows that the press was ignored.
  EXPECT_FALSE(nav.backgroundThreadRunning());
  // With a second entry in the history the same press is accepted, and the tab starts over from
  // its first page.
  nav.pushView(Page("c.cuid"), std::nullopt, 0);
  nav.skinnedViewButtonPressedWithId(*nav._portraitNavBarView, "giftingtab", "tab",
                                     std::string("gifts.cuid"));
  Turn();
  Advance(0.2);
  EXPECT_EQ(History(nav), std::vector<std::string>{"gifts.cuid"});
  nav.skinnedViewButtonPressedWithId(*nav._portraitStatusBarView, "closebutton", "button",
                                     std::nullopt);
  EXPECT_FALSE(ZQPrivateSession::sharedInstance()->isLantrelUIActive());
}

TEST_F(GlobalNavTest, AFailedFirstPageClosesTheInterfaceALaterOneGoesBack) {
  Start(0);
  Nav& nav = Open("hometab");
  // The failure is reported by calling the page's callback directly. The history has one entry, so
  // there is nothing to go back to and the interface closes.
  nav.genericTableViewControllerFailedToLoadPage(*nav.pageOnDisplay());
  EXPECT_FALSE(ZQPrivateSession::sharedInstance()->isLantrelUIActive());
  Turn();

  Page("home.cuid");
  Nav& again = Open("hometab");
  again.pushView(Page("b.cuid"), std::nullopt, 0);
  // With two entries the failed page is removed from the history at once. It is still
  // pageOnDisplay while it slides out, which is why the frame checked below is its own, at x =
  // 320.
  again.genericTableViewControllerFailedToLoadPage(*again.pageOnDisplay());
  EXPECT_TRUE(ZQPrivateSession::sharedInstance()->isLantrelUIActive());
  EXPECT_EQ(History(again), std::vector<std::string>{"home.cuid"});
  EXPECT_EQ(viewkit::Animations::History().back().name, "incomingview");
  EXPECT_EQ(again.pageOnDisplay()->view()->frame(), Rect(320, 0, 320, 320));  // kind 4
}

TEST_F(GlobalNavTest, TheBasicModeSwitchCleansTheCachesAndFetchesAgainLater) {
  Start(0);
  Page("home.cuid");
  Nav& nav = Open("hometab");
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  // Start stopped the fetching, so it is turned on again here. Otherwise the check that the switch
  // stops it would pass without proving anything.
  fetch.startFetching();
  Page("logout");
  // With true the basic mode opens on the "logout" page, not on the splash page.
  nav.activateBasicNavUiWithTab(true);
  EXPECT_FALSE(nav.uiHasBeenActivated());
  EXPECT_FALSE(fetch.isFetching());
  EXPECT_EQ(fetch.serverDataForURL(Base() + "home.cuid"), nullptr);  // the complete clean
  // After the switch the period counts as not yet opened, so by the mode rule an opening with
  // reachability 2 would give the basic mode.
  EXPECT_TRUE(ZQLoginHandler::sharedInstance().isFirstUiActivationToday());
  EXPECT_EQ(Path(nav.pageOnDisplay()), "logout");
  // The tab bars are hidden and not destroyed, while the banners are created for the basic mode.
  // The status bar then grows from 115 to 160 points over the freed space.
  EXPECT_TRUE(nav._portraitNavBarView->hidden);
  EXPECT_TRUE(nav._landscapeNavBarView->hidden);
  ASSERT_NE(nav._portraitBasicNavBannerView, nullptr);
  EXPECT_EQ(nav._portraitStatusBarView->frame(), Rect(0, 320, 320, 160));
  // The two advances bracket the delay before fetching resumes: not yet at 0.05 s, but running by
  // 0.11 s.
  Advance(0.05);
  EXPECT_FALSE(fetch.isFetching());
  Advance(0.06);
  EXPECT_TRUE(fetch.isFetching());

  // And back to the full mode on the default tab.
  fetch.stopFetching();
  // The switch emptied the cache, so the home page has to be cached again before going back.
  Page("home.cuid");
  // The second argument has no effect on the page opened, which is the default tab's.
  nav.activateGlobalNavUiAsGuest(true, "ignored");
  EXPECT_TRUE(nav.uiHasBeenActivated());
  EXPECT_EQ(Path(nav.pageOnDisplay()), "home.cuid");
  EXPECT_EQ(nav._portraitBasicNavBannerView, nullptr);
  EXPECT_EQ(nav._portraitStatusBarView->frame(), Rect(0, 320, 320, 115));
  EXPECT_EQ(nav._portraitStatusBarView->disabledItem(), std::optional<std::string>("backbutton"));
}

TEST_F(GlobalNavTest, FetchUpdatesFollowTheirOrderAndRefreshTheBars) {
  Start(0);
  Page("home.cuid");
  Nav& nav = Open("hometab");
  NotificationHub& hub = GetNotificationHub();
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  // Imitates the notice of a finished fetch: the URL is the notice's name as well as part of its
  // contents, and the fetch manager is the sender.
  auto post = [&](const std::string& url, int status) {
    hub.Post(url, &fetch,
             PlatformValue::Dictionary({{"url", PlatformValue::String(url)},
                                        {"status", PlatformValue::Integer(status)}}));
  };
  // The bars take the description when it arrives.
  std::shared_ptr<ZQAbstractServerData> bars = Queued(Base() + "globalnav.cuid");
  ASSERT_NE(bars, nullptr);
  // The data goes in before the notice is posted, because the controller takes the description
  // from the fetch manager when the notice arrives.
  CompleteFetch(bars, ZQNetworkOpSuccess,
                PageEnvelope(R"({"uidata": {"hometitle": {"text": "Home"}}})"));
  post(Base() + "globalnav.cuid", 1);
  ASSERT_NE(nav._portraitNavBarView->uiElement(), nullptr);
  EXPECT_EQ(nav._currentUIDescription, fetch.serverDataForURL(Base() + "globalnav.cuid"));
  // A refresh goes in below every page fetch.
  nav.loadUiDescription();
  EXPECT_EQ(Queued(Base() + "globalnav.cuid")->_fetchPriority, 400u);

  // A start challenge without data confirms the start and nothing else happens for it.
  nav._startChallengeUrl = URL::Parse(Base() + "start.cuid");
  nav._earnVCRedirectUrl = URL::Parse(Base() + "start.cuid");
  post(Base() + "start.cuid", 1);
  EXPECT_FALSE(ZQPrivateSession::sharedInstance()->isLantrelUIActive());  // the game plays on
  EXPECT_TRUE(nav._earnVCRedirectUrl.has_value());
}

TEST_F(GlobalNavTest, RotationAndKeyboardResizeThePage) {
  ZQPrivateSession& session = Start(0);
  Page("home.cuid");
  Nav& nav = Open("hometab");
  ZQGenericTableViewController* page = nav.pageOnDisplay();
  // A non-zero offset shows that the resizing and the rotation keep the reader's place in the
  // table.
  page->tableView()->setContentOffset({0, 40});
  GetNotificationHub().Post(kZQKeyboardWillAppearNotification, nullptr);
  EXPECT_TRUE(nav.keyboardIsOut());
  // The page keeps its position and loses height alone: 320 becomes 265 with the keyboard out in
  // portrait.
  EXPECT_EQ(page->view()->frame(), Rect(0, 0, 320, 265));
  // The notice carries no orientation, so the session's value has to be changed before it is
  // posted.
  session.setCurrentDeviceOrientation(3);
  GetNotificationHub().Post(kZQOrientationDidChangeNotification, &session);
  EXPECT_EQ(nav.view()->bounds(), Rect(0, 0, 480, 320));
  // Rotating with the keyboard still out has to apply both changes: the landscape position at x =
  // 115 and the landscape height of 159, not the 265 used in portrait.
  EXPECT_EQ(page->view()->frame(), Rect(115, 0, 320, 159));
  EXPECT_EQ(page->tableView()->contentOffset(), (viewkit::Point{0, 40}));
  EXPECT_FALSE(nav._landscapeNavBarView->hidden);
  EXPECT_TRUE(nav._portraitNavBarView->hidden);
  EXPECT_FALSE(nav._landscapeStatusBarView->hidden);
  EXPECT_TRUE(nav._portraitStatusBarView->hidden);
  GetNotificationHub().Post(kZQKeyboardWillDisappearNotification, nullptr);
  // The height returns to 320 for the current orientation, with x still at 115, and not to the
  // frame saved before the rotation.
  EXPECT_EQ(page->view()->frame(), Rect(115, 0, 320, 320));
  session.setCurrentDeviceOrientation(1);
  GetNotificationHub().Post(kZQOrientationDidChangeNotification, &session);
  EXPECT_EQ(nav.view()->bounds(), Rect(0, 0, 320, 480));
  EXPECT_EQ(page->view()->frame(), Rect(0, 0, 320, 320));
  EXPECT_FALSE(nav._portraitNavBarView->hidden);
}

TEST_F(GlobalNavTest, TheIncomingNoticeAsksFirstAndOpensFromBelow) {
  Start(0);
  Page("home.cuid");
  Nav& nav = Open("hometab");
  Page("specific_challenge.cuid");
  // The refusal runs first and the acceptance second. If both opened the page, the history checked
  // after the loop would hold it twice.
  for (const char* button : {"button2", "button1"}) {
    SCOPED_TRACE(button);
    nav.displayIncomingPushNotice("Go", Base() + "specific_challenge.cuid",
                                  std::string("challengestab"));
    ASSERT_NE(nav._modalViewController, nullptr);
    EXPECT_EQ(nav._modalViewController->view()->superview(), nav.view().get());
    // The tab id and URL wait in the pending fields until the question is answered. Either answer
    // clears them, so an old notice cannot be opened by a later one.
    EXPECT_EQ(nav._pendingTabId, std::optional<std::string>("challengestab"));
    // The handler releases the dialog it is given a reference to, so the dialog must not be used
    // after this call.
    nav.modalViewControllerButtonPressedWithId(*nav._modalViewController, button);
    EXPECT_EQ(nav._modalViewController, nullptr);
    EXPECT_FALSE(nav._pendingUrlString.has_value());
    EXPECT_FALSE(nav._pendingTabId.has_value());
  }
  // Only "OK" opened the page, from below.
  EXPECT_EQ(History(nav), (std::vector<std::string>{"home.cuid", "specific_challenge.cuid"}));
  EXPECT_EQ(viewkit::Animations::History().back().name, "incomingview");
  Advance(0.2);
  EXPECT_EQ(Path(nav.pageOnDisplay()), "specific_challenge.cuid");
}

TEST_F(GlobalNavTest, ThePickerUnderlayGoesTwoSecondsAfterThePickerWithTheStatusBar) {
  Start(0);
  Page("home.cuid");
  Nav& nav = Open("hometab");
  // The status bar is shown first, so finding it hidden at the end proves that the controller hid
  // it.
  SetStatusBarHidden(false);
  nav.initiateImagePickerWithType(0, Base() + "upload.cuid", Rect(), nullptr);
  ASSERT_NE(nav._imagePickerUnderlay, nullptr);
  // The underlay covers the whole 320 by 480 screen, not just the page's square.
  EXPECT_EQ(nav._imagePickerUnderlay->view()->frame(), Rect(0, 0, 320, 480));
  Turn();
  viewkit::ImagePickerController picker;
  nav.imagePickerControllerDidCancel(picker);
  // The advances stop on either side of the two seconds: at 1.9 s the underlay is still there, and
  // at 2.1 s it is gone.
  Advance(1.9);
  EXPECT_NE(nav._imagePickerUnderlay, nullptr);
  Advance(0.2);
  EXPECT_EQ(nav._imagePickerUnderlay, nullptr);
  EXPECT_TRUE(IsStatusBarHidden());
}

TEST_F(GlobalNavTest, ASocialRefreshReloadsThePageInPlace) {
  Start(0);
  Page("home.cuid");
  Nav& nav = Open("hometab");
  // Kind 0 puts this page on display at once, so the refresh below acts on it and not on the home
  // page.
  nav.pushView(Page("twitter_settings.cuid"), std::nullopt, 0);
  nav.twitterSessionRequiredPageRefresh();
  // The cached copy is gone and the page fetches itself afresh, in place of the old entry.
  std::shared_ptr<ZQUIDescription> shown = nav.pageOnDisplay()->_currentUIDescription;
  // The description shown is empty and is the same object the fetch manager holds for this URL, so
  // the data that arrives for it reaches the page on display.
  EXPECT_FALSE(shown->dataAvailable());
  EXPECT_EQ(ZQFetchManager::sharedInstance().serverDataForURL(Base() + "twitter_settings.cuid"),
            shown);
  EXPECT_EQ(History(nav), (std::vector<std::string>{"home.cuid", "twitter_settings.cuid"}));
  // The address differs from the page's own, yet it replaces the newest entry, and the history
  // stays at two. The query is kept in both the request and the history.
  nav.facebookUserLogin(Base() + "facebook_settings.cuid?code=1");
  EXPECT_NE(Queued(Base() + "facebook_settings.cuid?code=1"), nullptr);
  EXPECT_EQ(History(nav), (std::vector<std::string>{"home.cuid", "facebook_settings.cuid?code=1"}));
}
