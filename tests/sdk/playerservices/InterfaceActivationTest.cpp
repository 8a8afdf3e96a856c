/*
 * Checks how the session opens, refuses and closes its interfaces: the pull tab at a screen edge,
 * the full-screen interface, the tablet controller and the embedded page. Apart from the name
 * tables, the tests begin with Start, which brings up a session and gives it a window, then drive
 * the shared ZQPrivateSession and read the outcome from its controllers, the trace or the log.
 * PullTab opens a tab, sums it up as a short string and closes it through Close, because a second
 * pull tab is not opened while one is up. Closing takes time, so Close moves the clock by hand and
 * runs the queued work with Turn.
 */
#include <gtest/gtest.h>

#include "SdkTestFixture.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQEmbeddedViewController.h"
#include "playerservices/ui/ZQPullTabViewController.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/Window.h"

namespace {

class ActivationTest : public SdkTest {
 protected:
  // The device profile is not part of the fixture and outlives the test. Resetting it in the
  // destructor also works when a failed ASSERT leaves the test early, so a tablet setting can't
  // leak into the next test.
  ~ActivationTest() override { GetDevice().profile.isTablet = false; }
  ZQPrivateSession& Start(const char* theme = "lantreltheme") {
    StartSession("1234567890", theme);
    Turn();  // the session's post-initialisation
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    // The session gets a raw pointer, and the fixture's shared pointer keeps the window alive for
    // the length of the test.
    session.setInterfaceWindow(window.get());
    return session;
  }
  // The pull tab opened for page at edge: "<state> <two-stage> <portrait skin>", or "none".
  std::string PullTab(const std::string& page, int edge, bool closed) {
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    session.activateLantrelPullTabOn(page, edge, closed);
    ZQPullTabViewController* tab = session.pullTabController();
    // A refused opening leaves no controller, so there is nothing to close.
    if (tab == nullptr) return "none";
    // The answer is built before Close, since tab is a raw pointer to a controller that Close
    // brings to its end. "2 0 pulltab/bottom/lantrelzorbane_portrait" reads as state 2, one stage
    // and that skin.
    const std::string answer = std::to_string(tab->initialState()) + " " +
                               std::to_string(tab->twoStageMode()) + " " +
                               tab->portraitPullTabLaunchString();
    Close();
    return answer;
  }
  void Close() {
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    // This has to be read before the deactivation, which may change the state or remove the
    // controller. It decides whether the pull tab should still count as active right after the
    // call.
    const bool out = session.pullTabController() != nullptr &&
                     session.pullTabController()->_state != kPullTabOffscreen;
    session.deactivateLantrelPullTab();
    // Out on screen it stays until the controller has gone after its move; offscreen (its
    // first page not up yet) it ends at once.
    EXPECT_EQ(session.isLantrelPullTabUIActive(), out);
    // The clock takes nanoseconds: 150,000,000 of them are 0.15 s. Without this step the move
    // would not end and the pull tab would stay active.
    TimeSource::Advance(150000000);  // the 0.15 s "deactivate" move
    Turn();
    Turn();
    EXPECT_FALSE(session.isLantrelPullTabUIActive());
  }
  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
};

}  // namespace

// The tables are static functions, so this test needs neither a session nor a theme.
TEST_F(ActivationTest, NameTables) {
  EXPECT_EQ(ZQPrivateSession::edgeStringFromEdge(0), "bottom");
  EXPECT_EQ(ZQPrivateSession::edgeStringFromEdge(1), "right");
  EXPECT_EQ(ZQPrivateSession::edgeStringFromEdge(2), "top");
  EXPECT_EQ(ZQPrivateSession::edgeStringFromEdge(3), "left");
  // An edge number outside 0 to 3 falls back to "bottom" and is not reported as an error.
  EXPECT_EQ(ZQPrivateSession::edgeStringFromEdge(9), "bottom");
  // Two tab ids, "news" and "inbox", share one page, and "switchuser" leads to "logout", which is
  // not a .cuid page.
  const std::pair<const char*, const char*> pages[] = {{"leaderboards", "leaderboard.cuid"},
                                                       {"news", "inbox.cuid"},
                                                       {"gifting", "promotional_gifts.cuid"},
                                                       {"findfriends", "find_friends.cuid"},
                                                       {"facebook", "facebook_settings.cuid"},
                                                       {"twitter", "twitter_settings.cuid"},
                                                       {"giftsandmarket", "gifts_and_market.cuid"},
                                                       {"settings", "account_settings.cuid"},
                                                       {"switchuser", "logout"},
                                                       {"inbox", "inbox.cuid"}};
  for (const auto& [tab, page] : pages) EXPECT_EQ(ZQPrivateSession::cuidForTabIdString(tab), page);
  // These are the middle parts of image file names, and they need not match the tab id:
  // "giftsandmarket" uses "gifting", and "findfriends" becomes "find_friends", as in
  // tab_find_friends.png.
  const std::pair<const char*, const char*> images[] = {{"findfriends", "find_friends"},
                                                        {"facebook", "facebook"},
                                                        {"twitter", "twitter"},
                                                        {"giftsandmarket", "gifting"},
                                                        {"settings", "settings"},
                                                        {"switchuser", "switch_user"},
                                                        {"news", "news"}};
  for (const auto& [tab, image] : images)
    EXPECT_EQ(ZQPrivateSession::baseImageForTabIdString(tab), image);
}

TEST_F(ActivationTest, PullTabPagesEdgesAndStartingStates) {
  Start();
  // The game's page at the bottom: one stage, the banner whenever the news pacing allows.
  EXPECT_EQ(PullTab("lantrelzorbane", 0, false), "2 0 pulltab/bottom/lantrelzorbane_portrait");
  // The closed argument has no effect on this page: it starts in state 2 either way. For the side
  // page below it chooses between 3 and 1.
  EXPECT_EQ(PullTab("lantrelzorbane", 0, true), "2 0 pulltab/bottom/lantrelzorbane_portrait");
  // From a side: two stages, full or closed.
  EXPECT_EQ(PullTab("news", 3, false), "3 1 pulltab/left/news_portrait");
  EXPECT_EQ(PullTab("news", 3, true), "1 1 pulltab/left/news_portrait");
  // A name differing in letter case is any other page: the news skins, two stages.
  EXPECT_EQ(PullTab("News", 3, false), "3 1 pulltab/left/news_portrait");
  // One pull tab at a time.
  ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
  // Opened directly, not through PullTab, which would close it again before the second request.
  session.activateLantrelPullTabOn("lantrelzorbane", 0, false);
  ZQPullTabViewController* first = session.pullTabController();
  session.activateLantrelPullTabOn("news", 3, false);
  // The same pointer shows that the request for "news" was dropped and did not replace the open
  // tab.
  EXPECT_EQ(session.pullTabController(), first);
  Close();
  // The leaderboard pull tab: two stages with its id.
  session.activateLantrelPullTabOnLeaderboardWithId("cfg-9", 0, false);
  // ASSERT ends the test here if nothing opened, before the lines below use the pointer.
  ASSERT_NE(session.pullTabController(), nullptr);
  EXPECT_EQ(session.pullTabController()->initialState(), 3);
  EXPECT_TRUE(session.pullTabController()->twoStageMode());
  EXPECT_EQ(session.pullTabController()->leaderboardId(), std::optional<std::string>("cfg-9"));
  EXPECT_EQ(session.pullTabController()->landscapePullTabLaunchString(),
            "pulltab/bottom/leaderboard_landscape");
  Close();
}

TEST_F(ActivationTest, MissingThemeDataIsLoggedAndOpensNothing) {
  Start();
  // The same page opens from the left edge in the test above. Here the theme lacks position data
  // for the top edge, so the message names the edge and not the page.
  EXPECT_EQ(PullTab("news", 2, false), "none");
  EXPECT_EQ(log.Count("Lantrel Error:  Lantrel tab overlay position theme data is not available "
                      "from the top edge.  Please ensure the theme data is up to date."),
            1);
  // The bottom edge has its position data, since other pages open there, but no skin for this
  // page. That is a different message, which names the page too.
  EXPECT_EQ(PullTab("gifting", 0, false), "none");
  EXPECT_EQ(log.Count("Lantrel Error:  Lantrel tab overlay theme data is not available for "
                      "'gifting' from the bottom edge.  Please ensure the theme data is up to "
                      "date."),
            1);
  // Three custom tabs have no layout at the bottom edge, whereas two tabs do, as
  // CustomTabsFillTheLayoutInPlace shows.
  ZQPrivateSession::sharedInstance()->activateLantrelPullTabOnTabs({"a", "b", "c"}, std::nullopt, 0,
                                                                   false);
  EXPECT_EQ(log.Count("Lantrel Error:  Lantrel tab overlay theme data is not available for custom "
                      "tabs from the bottom edge.  Please ensure the theme data is up to date."),
            1);
  EXPECT_FALSE(ZQPrivateSession::sharedInstance()->isLantrelPullTabUIActive());
}

TEST_F(ActivationTest, AThemeWithoutPullTabDataOpensNothing) {
  // The theme must be installed before the session starts with its name.
  InstallTheme("flattheme");
  Start("flattheme");
  // The same page and edge open under the default theme, so the theme alone makes the difference.
  EXPECT_EQ(PullTab("lantrelzorbane", 0, false), "none");
  EXPECT_EQ(log.Count("Lantrel Error:  Lantrel tab configuration data is not available.  Please "
                      "ensure the theme data is up to date."),
            1);
}

TEST_F(ActivationTest, NewsPacingOpensClosedOnceThenTheBanner) {
  ZQPrivateSession& session = Start();
  // With a delay of 60 s the first opening starts closed (1) and stores a date. A second one
  // within the delay is closed as well. After 61 s the banner (2) comes.
  session.setNewstabActivationDelay(60.0);
  EXPECT_EQ(PullTab("lantrelzorbane", 0, false), "1 0 pulltab/bottom/lantrelzorbane_portrait");
  ASSERT_TRUE(ZQDataStore::sharedInstance().objectForKey("newstabactivationdate").has_value());
  EXPECT_EQ(PullTab("lantrelzorbane", 0, false), "1 0 pulltab/bottom/lantrelzorbane_portrait");
  WallClock::AdvanceManual(61.0);
  EXPECT_EQ(PullTab("lantrelzorbane", 0, false), "2 0 pulltab/bottom/lantrelzorbane_portrait");
  // Still the banner: the opening just before did not start a new wait, or this one would be
  // closed again.
  EXPECT_EQ(PullTab("lantrelzorbane", 0, false), "2 0 pulltab/bottom/lantrelzorbane_portrait");
}

TEST_F(ActivationTest, CustomTabsFillTheLayoutInPlace) {
  ZQPrivateSession& session = Start();
  // The order of the ids is the order of the layout's items: "findfriends" fills item 0 and
  // "switchuser" item 1. The closed flag gives the starting state 1.
  session.activateLantrelPullTabOnTabs({"findfriends", "switchuser"}, std::string("lb"), 0, true);
  ZQPullTabViewController* tab = session.pullTabController();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->initialState(), 1);
  EXPECT_EQ(tab->leaderboardId(), std::optional<std::string>("lb"));
  // One activation fills both orientations, so a rotation finds the custom tabs too.
  for (const char* layout :
       {"pulltab/bottom/lantrel_2tab_portrait", "pulltab/bottom/lantrel_2tab_landscape"}) {
    // The layout is read back from the shared theming and not from the controller, so the session
    // has changed the description that the theming hands out.
    ZQSkin skin = ZQTheming::sharedInstance().getSkinDescription(layout);
    const PlatformValue& first = skin->Find("items")->GetItems()[0];
    const PlatformValue& second = skin->Find("items")->GetItems()[1];
    EXPECT_EQ(first.Find("href")->StringValue(), "find_friends.cuid");
    EXPECT_EQ(first.Find("id")->StringValue(), "findfriendstab");
    // The path combines the edge's folder with the name from baseImageForTabIdString. The expanded
    // and contracted images add "_expand" and "_contract" before ".png".
    EXPECT_EQ(first.Find("image")->StringValue(), "images/pulltab_bottom/tab_find_friends.png");
    EXPECT_EQ(first.Find("expandimage")->StringValue(),
              "images/pulltab_bottom/tab_find_friends_expand.png");
    EXPECT_EQ(second.Find("href")->StringValue(), "logout");
    EXPECT_EQ(second.Find("contractimage")->StringValue(),
              "images/pulltab_bottom/tab_switch_user_contract.png");
  }
  Close();
}

TEST_F(ActivationTest, FullScreenOpensOnceAndClosesWithItsSecondStage) {
  ZQPrivateSession& session = Start();
  session.activateLantrelSetting(2, PlatformValue::String("YES"));
  trace.Clear();
  session.activateLantrelUIOnTabId("profiletab");
  ASSERT_TRUE(session.isLantrelUIActive());
  // Set to "YES" above, the setting reads "NO" once the interface is open.
  EXPECT_EQ(session.valueForWorkaroundSetting(2), PlatformValue::String("NO"));
  // While the interface is open, a second request goes to the existing controller. The trace must
  // therefore show one init call, then one activate call with the new tab, URL and flag.
  session.activateLantrelUIOnTabId("challengestab", std::string("https://x/y"), false);
  EXPECT_EQ(Calls("ZQGlobalNavController."),
            (std::vector<std::string>{
                "ZQGlobalNavController.initWithDefaultTabId profiletab (nil) 1",
                "ZQGlobalNavController.activateWithDefaultTabId challengestab https://x/y 0"}));
  EXPECT_EQ(session.rootViewController()->view()->superview(), window.get());
  session.deactivateLantrelUI();
  // No clock step or Turn is needed here, unlike for the pull tab: the interface is gone and the
  // window empty when the call returns.
  EXPECT_FALSE(session.isLantrelUIActive());
  EXPECT_TRUE(window->subviews().empty());
  EXPECT_TRUE(session.postCurrentSessionAnalytics());
}

TEST_F(ActivationTest, PendingLinksChooseTheirPageAndNeverAPath) {
  ZQPrivateSession& session = Start();
  const std::string base = GetIntegrationSettings().pageBaseUrl;
  struct Case {
    const char* tab;
    const char* pending;
    const char* opened;  // the URL the interface opened with, "(nil)" for none, "" for nothing
  };
  // The scheme is stripped and the rest is appended to the page base. A rest with "..", a leading
  // slash, an escaped slash or a fragment is refused, and the interface opens without a URL. On
  // the leaderboard tab "gameConfigID=77" becomes a query on leaderboard_global.cuid, but an empty
  // id opens nothing, and neither does a pending link on the profile tab.
  const Case cases[] = {
      {"challengestab", "squad://specific_challenge.cuid?challengeID=4",
       "specific_challenge.cuid?challengeID=4"},
      {"challengestab", "challenges.cuid", "challenges.cuid"},
      {"challengestab", "squad://../admin/reset.cuid", "(nil)"},
      {"challengestab", "squad:///etc/passwd", "(nil)"},
      {"challengestab", "squad://https:%2F%2Fevil.example", "(nil)"},
      {"challengestab", "squad://page.cuid#frag", "(nil)"},
      {"leaderboardtab", "squad://gameConfigID=77", "leaderboard_global.cuid?gameConfigID=77"},
      {"leaderboardtab", "squad://gameConfigID=", ""},
      {"profiletab", "squad://anything", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    trace.Clear();
    session.setPendingIncomingUrlString(std::string(c.pending));
    session.activateLantrelUIOnTabId(c.tab);
    // A pending link is used up by one activation, whether it was opened, refused or led to
    // nothing. Otherwise it would reach a later, unrelated opening.
    EXPECT_FALSE(session.pendingIncomingUrlString().has_value());
    const std::vector<std::string> opened = Calls("ZQGlobalNavController.initWithDefaultTabId");
    if (std::string(c.opened).empty()) {
      EXPECT_TRUE(opened.empty());
      continue;
    }
    ASSERT_EQ(opened.size(), 1u);
    const std::string url = std::string(c.opened) == "(nil)" ? "(nil)" : base + c.opened;
    // The trace entry ends with a flag that is of no interest here. Cutting at the last space
    // turns "... challengestab (nil) 1" into "... challengestab (nil)".
    EXPECT_EQ(opened[0].substr(0, opened[0].rfind(' ')),
              std::string("ZQGlobalNavController.initWithDefaultTabId ") + c.tab + " " + url);
    session.deactivateLantrelUI();
  }
  // One message for each of the four "(nil)" cases. The two cases that open nothing do not write
  // it.
  EXPECT_EQ(log.Count("Lantrel Error:  Refused the incoming link as a page name"), 4);
}

TEST_F(ActivationTest, TabletsGetThePadControllerAndEmbeddedPagesTheirParameter) {
  GetDevice().profile.isTablet = true;
  ZQPrivateSession& session = Start();
  session.activateMainUIOnTabId("profiletab");
  EXPECT_EQ(Calls("ZQPadTabController.initWithDefaultTabId").size(), 1u);
  session.deactivateLantrelUI();

  auto parent = viewkit::MakeView<viewkit::View>(viewkit::Rect(0, 0, 300, 200));
  // Without a parent view there is nowhere to put the page, so the call is ignored and no
  // controller is made.
  session.activateLantrelEmbeddedUIOnPage("friends.cuid", nullptr, viewkit::Rect(0, 0, 300, 200));
  EXPECT_FALSE(session.isLantrelEmbeddedUIActive());
  session.activateLantrelEmbeddedUIOnPage("friends.cuid", parent.get(),
                                          viewkit::Rect(0, 0, 300, 200));
  ASSERT_TRUE(session.isLantrelEmbeddedUIActive());
  // The session adds the inTabbedView parameter to the page name itself; the caller passes only
  // "friends.cuid".
  EXPECT_EQ(session.embeddedViewController()->launchUrl(),
            GetIntegrationSettings().pageBaseUrl + "friends.cuid?inTabbedView=1");
  ZQEmbeddedViewController* first = session.embeddedViewController();
  // As with the pull tab, a second page is ignored while one is open, and the first controller
  // stays.
  session.activateLantrelEmbeddedUIOnPage("other.cuid", parent.get(), viewkit::Rect());
  EXPECT_EQ(session.embeddedViewController(), first);
  session.deactivateLantrelEmbeddedUI();
  // The embedded page is checked only after a turn of the queued work, not straight after the
  // call.
  Turn();
  EXPECT_FALSE(session.isLantrelEmbeddedUIActive());
}
