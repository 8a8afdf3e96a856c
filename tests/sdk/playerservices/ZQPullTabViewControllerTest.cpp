#include <gtest/gtest.h>

#include <cmath>

#include "PageTestSupport.h"
#include "SdkTestFixture.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQPullTabViewController.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/Animations.h"
#include "viewkit/Window.h"

using viewkit::Animations;
using viewkit::Point;

namespace {

class PullTabTest : public SdkTest, public ZQPullTabViewControllerDelegate {
 protected:
  PullTabTest() {
    Animations::ResetForTests();
    StartSession();
    Turn();
    ZQPrivateSession::sharedInstance()->setInterfaceWindow(window.get());
  }
  ~PullTabTest() override {
    tab.reset();
    Animations::ResetForTests();
    GetDevice().profile.isTablet = false;
  }
  void onPullTabViewControllerDeactivated() override { ++deactivated; }
  void Advance(double seconds) {
    TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9)));
    Turn();
  }
  void Open(int edge, int state, bool twoStage = false) {
    ZQTheming& theme = ZQTheming::sharedInstance();
    tab = ZQPullTabViewController::initWithDelegate(
        this, "pulltab/bottom/lantrelzorbane_landscape", "pulltab/bottom/lantrelzorbane_portrait",
        window.get(), edge, state, std::nullopt,
        theme.getSkinDescription("pulltab/bottom/overlay_position"),
        theme.getSkinDescription("pulltab/config"));
    tab->setTwoStageMode(twoStage);
  }
  // A page on display with the given rows, its first row reported ready.
  std::shared_ptr<ZQGenericTableViewController> Page(const std::string& items) {
    auto description = std::make_shared<ZQUIDescription>(
        URL::Parse("https://localhost:1/lite/newsfeed.cuid"), 10, 0);
    description->_mainDataDictionary = *ZQJSONRead(R"({"groups": [{"items": )" + items + "}]}");
    auto page = ZQGenericTableViewController::initWithUIDescription(
        description, std::make_shared<PlatformValue>(PlatformValue::Dictionary()), tab.get(),
        std::nullopt, std::nullopt, false);
    page->view()->setFrame(viewkit::Rect(0, 0, 320, 300));
    page->tableView()->reloadData();
    page->_rowReadyForDisplay = true;
    tab->setPrimaryViewController(page);
    return page;
  }
  static std::string LastAnimation() {
    const Animations::Committed& c = Animations::History().back();
    return c.name + " " + std::to_string(static_cast<int>(std::lround(c.duration * 100)));
  }

  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
  std::shared_ptr<ZQPullTabViewController> tab;
  int deactivated = 0;
};

}  // namespace

TEST_F(PullTabTest, TheOverlayTakesOnlyTouchesOnItsVisibleParts) {
  Open(0, 1);
  ASSERT_NE(tab->portraitPullTabView(), nullptr);
  EXPECT_EQ(tab->view()->superview(), window.get());
  EXPECT_FALSE(tab->portraitPullTabView()->hidden);
  EXPECT_TRUE(tab->landscapePullTabView()->hidden);
  // The portrait strip sits at its theme frame (y 140) moved up by its state's 30 points.
  EXPECT_TRUE(tab->view()->pointInside({100, 120}));
  EXPECT_FALSE(tab->view()->pointInside({100, 60}));
  // The hidden landscape strip covers (0, 0) .. (480, 320), but counts for nothing.
  EXPECT_FALSE(tab->view()->pointInside({400, 20}));
  EXPECT_EQ(tab->selectedTabId(), std::optional<std::string>("newstab"));
}

TEST_F(PullTabTest, OffsetsPerStateAndEdge) {
  Open(0, 1);
  EXPECT_EQ(tab->offsetForState(0), (Point{0, -10}));
  EXPECT_EQ(tab->offsetForState(1), (Point{0, 30}));
  EXPECT_EQ(tab->offsetForState(2), (Point{0, 80}));  // no row ready, no banner entries
  EXPECT_EQ(tab->offsetForState(3), (Point{0, 250}));
  EXPECT_EQ(tab->offsetForState(7), (Point{0, 0}));
  ZQPrivateSession::sharedInstance()->setCurrentDeviceOrientation(3);
  EXPECT_EQ(tab->offsetForState(3), (Point{0, 300}));  // the content height off its orientation
  ZQPrivateSession::sharedInstance()->setCurrentDeviceOrientation(1);
  const std::pair<int, Point> edges[] = {{1, {30, 0}}, {2, {0, -30}}, {3, {-30, 0}}};
  for (const auto& [edge, offset] : edges) {
    tab.reset();
    Open(edge, 1);
    EXPECT_EQ(tab->offsetForState(1), offset);
  }
  // With a ready row: its height and B = 40, up to the full visibility.
  tab.reset();
  Open(0, 1);
  Page(R"([{"type": "page_row"}])");
  EXPECT_EQ(tab->offsetForState(2), (Point{0, 100}));
  Page(R"([{"type": "stretchy_row", "text": ")" + std::string(3000, 'w') + R"("}])");
  EXPECT_GT(tab->primaryViewController()->tableView()->rectForRowAtIndexPath({0, 0}).size.height,
            250.0f);
  EXPECT_EQ(tab->offsetForState(2), (Point{0, 250}));
}

TEST_F(PullTabTest, TheToggleStepMovesByTheTable) {
  Open(0, 1);
  EXPECT_EQ(tab->_state, 1);
  EXPECT_EQ(LastAnimation(), "pull_expand_0 10");
  EXPECT_EQ(tab->offset(), (Point{0, 30}));
  EXPECT_FLOAT_EQ(tab->portraitPullTabView()->transform().ty, -30.0f);
  tab->_currentBannerRow = 3;
  tab->changeState();  // one stage: the banner
  EXPECT_EQ(tab->_state, 2);
  EXPECT_EQ(tab->_currentBannerRow, 0);
  EXPECT_EQ(LastAnimation(), "pull_expand_1 10");
  EXPECT_FLOAT_EQ(tab->portraitPullTabView()->transform().ty, -80.0f);
  tab->changeState();
  EXPECT_EQ(tab->_state, 1);
  EXPECT_EQ(LastAnimation(), "pull_contract 10");
  tab->setTwoStageMode(true);
  tab->changeState();
  EXPECT_EQ(tab->_state, 3);
  EXPECT_EQ(LastAnimation(), "pull_expand_2 50");
  tab->_backButtonPressed = true;
  tab->changeState();
  EXPECT_EQ(tab->_state, 2);
  EXPECT_EQ(LastAnimation(), "pull_contract_and_restart_scroll 50");
  EXPECT_FALSE(tab->_backButtonPressed);
  tab->changeState();
  tab->changeState();
  tab->changeState();
  EXPECT_EQ(LastAnimation(), "pull_contract 50");
  // The contraction forgets the selected tab when it ends.
  Advance(0.5);
  EXPECT_FALSE(tab->selectedTabId().has_value());
}

TEST_F(PullTabTest, PageTransformsAndBannerGeometry) {
  struct Case {
    int edge, orientation;
    bool twoStage, shown;
    float sx, sy, tx, ty;
  };
  const float h = 300, w = 320, b = 40;
  const Case cases[] = {
      {0, 1, false, true, 1, 1, 0, b},
      {0, 1, true, false, 1, 1, 0, h + b},
      // Across the natural orientation a shown page is squeezed below the strip in one stage
      // too: left at H it would lie beyond the screen's edge.
      {0, 3, false, true, 1, 0.9f, 0, h * (1.0f - 0.9f) * 0.5f},
      {0, 3, false, false, 1, 1, 0, h},
      {2, 3, false, true, 1, 0.9f, 0, -h * (1.0f - 0.9f) * 0.5f},
      {1, 1, false, true, 0.92f, 1, w * (1.0f - 0.92f) - 10, 0},
      {0, 3, true, true, 1, 0.9f, 0, h * (1.0f - 0.9f) * 0.5f},
      {0, 3, true, false, 1, 0.9f, 0, h},
      {2, 1, false, false, 1, 1, 0, -(h + b)},
      {2, 4, true, true, 1, 0.9f, 0, -h * (1.0f - 0.9f) * 0.5f},
      {1, 3, false, false, 1, 1, w + b, 0},
      {1, 1, true, true, 0.92f, 1, w * (1.0f - 0.92f) - 10, 0},
      {3, 1, true, true, 0.92f, 1, -w * (1.0f - 0.92f) + 5, 0},
      {3, 3, false, true, 1, 1, 0, 0},
      {9, 1, true, true, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.edge) + " " + std::to_string(c.orientation));
    tab.reset();
    ZQPrivateSession::sharedInstance()->setCurrentDeviceOrientation(c.orientation);
    Open(c.edge, 1, c.twoStage);
    const viewkit::AffineTransform t = tab->transformForAnimation(c.shown);
    EXPECT_FLOAT_EQ(t.a, c.sx);
    EXPECT_FLOAT_EQ(t.d, c.sy);
    EXPECT_FLOAT_EQ(t.tx, c.tx);
    EXPECT_FLOAT_EQ(t.ty, c.ty);
  }
  // The banner row on the top edge: translated by H - B - R in landscape, H - R in portrait.
  for (const auto& [orientation, expected] : {std::pair<int, float>{3, 200}, {1, 240}}) {
    tab.reset();
    ZQPrivateSession::sharedInstance()->setCurrentDeviceOrientation(orientation);
    Open(2, 1);
    std::shared_ptr<ZQGenericTableViewController> page = Page(R"([{"type": "page_row"}])");
    tab->setHeightAndTransformForBanner();
    EXPECT_FLOAT_EQ(page->view()->transform().ty, expected);
    EXPECT_FLOAT_EQ(page->view()->bounds().size.height, 60.0f);
  }
}

TEST_F(PullTabTest, KeyboardSquishesOnlyTheFullPage) {
  Open(0, 3, true);
  std::shared_ptr<ZQGenericTableViewController> page = Page(R"([{"type": "page_row"}])");
  // Bottom 40 points above the window's lower edge: 216 - 35 - 16.
  window->addSubview(page->view());
  page->view()->setFrame(viewkit::Rect(0, 100, 320, 340));
  EXPECT_FLOAT_EQ(tab->keyboardSquishAmountForTableView(), 165.0f);
  // Below the window: capped at 216 - 16.
  page->view()->setFrame(viewkit::Rect(0, 200, 320, 400));
  EXPECT_FLOAT_EQ(tab->keyboardSquishAmountForTableView(), 200.0f);
  // The notices: outside state 3 nothing; in it the strip moves by the edge's shift.
  tab->_state = 1;
  GetNotificationHub().Post(kZQKeyboardWillAppearNotification, nullptr,
                            PlatformValue::Dictionary());
  EXPECT_EQ(tab->keyboardViewOffset(), (Point{0, 0}));
  tab->_state = 3;
  GetNotificationHub().Post(kZQKeyboardWillDisappearNotification, nullptr,
                            PlatformValue::Dictionary());
  EXPECT_EQ(tab->keyboardViewOffset(), (Point{0, 0}));
  page->view()->setFrame(viewkit::Rect(0, 100, 320, 340));
  auto field = viewkit::MakeView<ZQSkinnedView>();
  GetNotificationHub().Post(kZQKeyboardWillAppearNotification, field.get(),
                            PlatformValue::Dictionary());
  EXPECT_EQ(tab->keyboardViewOffset(), (Point{0, 30}));
  EXPECT_FLOAT_EQ(tab->keyboardSquishAmount(), 165.0f);
  EXPECT_FLOAT_EQ(page->view()->bounds().size.height, 340.0f - 165.0f);
  GetNotificationHub().Post(kZQKeyboardWillDisappearNotification, field.get(),
                            PlatformValue::Dictionary());
  EXPECT_EQ(tab->keyboardViewOffset(), (Point{0, 0}));
  EXPECT_FLOAT_EQ(page->view()->bounds().size.height, 340.0f);
  // On a tablet there is no squish.
  GetDevice().profile.isTablet = true;
  ZQPrivateSession::releaseSharedInstance();
  StartSession();
  EXPECT_FLOAT_EQ(tab->keyboardSquishAmountForTableView(), 0.0f);
}

TEST_F(PullTabTest, ClosingAnimatesOutAndOnlyThenTellsTheDelegate) {
  Open(0, 1);
  tab->changeState();  // the banner
  tab->deactivateWithAnimation(true);
  EXPECT_EQ(tab->_state, 0);
  EXPECT_EQ(LastAnimation(), "deactivate 15");
  EXPECT_EQ(deactivated, 0);
  Advance(0.15);
  Turn();
  EXPECT_EQ(deactivated, 1);
  EXPECT_EQ(tab->portraitPullTabView(), nullptr);
  // In state 0, even before any page is up, it goes at once: a close asked for before the
  // first page arrives is not lost.
  tab.reset();
  Open(0, 1);
  tab->changeStateFrom(1, 0, 0.1, std::string("x"));
  tab->deactivateWithAnimation(true);
  EXPECT_EQ(deactivated, 2);
  EXPECT_EQ(tab->portraitPullTabView(), nullptr);
  // Without animation it goes at once from any state.
  tab.reset();
  Open(0, 1);
  tab->changeState();
  tab->deactivateWithAnimation(false);
  EXPECT_EQ(deactivated, 3);
}

TEST_F(PullTabTest, BackButtonTabImagesAndTheLiteBanner) {
  Open(0, 1);
  tab->setBackButtonDisabled(true, false);
  EXPECT_EQ(tab->portraitPullTabView()->disabledItem(), std::optional<std::string>("backbutton"));
  EXPECT_EQ(tab->landscapePullTabView()->disabledItem(), std::optional<std::string>("backbutton"));
  tab->setBackButtonDisabled(false, true);
  EXPECT_EQ(tab->portraitPullTabView()->disabledItem(), std::optional<std::string>(""));
  // The selected tab shows its expand picture while the strip is closed, its contract one else.
  const PlatformValue item =
      *ZQJSONRead(R"({"image": "n.png", "expandimage": "e.png", "contractimage": "c.png"})");
  EXPECT_EQ(tab->normalImageForTabOrButton(item, "newstab"), std::optional<std::string>("e.png"));
  EXPECT_EQ(tab->normalImageForTabOrButton(item, "profiletab"),
            std::optional<std::string>("n.png"));
  // A lite banner shown without a tap stores its id and retracts after its delay.
  tab->set_bannerOverrides(*ZQJSONRead(
      R"([{"elementIndex": 0, "height": 50, "delay": 0, "bannerType": "lite_banner", "bannerId": "77"}])"));
  tab->changeState();
  EXPECT_EQ(tab->normalImageForTabOrButton(item, "newstab"), std::optional<std::string>("c.png"));
  Advance(0.1);
  EXPECT_EQ(ZQDataStore::sharedInstance().lastBannerId(), std::optional<std::string>("77"));
  EXPECT_EQ(tab->_state, 2);
  Advance(5.0);
  EXPECT_EQ(tab->_state, 1);
  EXPECT_EQ(LastAnimation(), "pull_contract 15");
}

TEST_F(PullTabTest, RotationKeepsTheBannerRowAndReappliesTheFullPage) {
  ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
  session.lockToOrientationList({1, 3});
  Open(0, 1);
  std::shared_ptr<ZQGenericTableViewController> page = Page(R"([{"type": "page_row"}])");
  tab->changeState();  // the banner
  session.willRotateToInterfaceOrientation(3, 0.3);
  EXPECT_TRUE(tab->view()->hidden);
  session.didRotateFromInterfaceOrientation(1);
  EXPECT_FALSE(tab->view()->hidden);
  EXPECT_TRUE(tab->portraitPullTabView()->hidden);
  EXPECT_FALSE(tab->landscapePullTabView()->hidden);
  EXPECT_EQ(page->view()->superview(), tab->landscapePullTabView());
  EXPECT_EQ(tab->offset(), tab->offsetForState(2));
  EXPECT_FLOAT_EQ(tab->landscapePullTabView()->transform().ty, -tab->offset().y);
  EXPECT_FLOAT_EQ(page->view()->bounds().size.height, 60.0f);  // the banner row geometry
  // In the full state the shown page transform comes back.
  tab->setTwoStageMode(true);
  tab->changeState();
  tab->changeState();
  ASSERT_EQ(tab->_state, 3);
  session.willRotateToInterfaceOrientation(1, 0.3);
  session.didRotateFromInterfaceOrientation(3);
  EXPECT_EQ(page->view()->transform(), tab->transformForAnimation(true));
  EXPECT_TRUE(tab->shouldAutorotateToInterfaceOrientation(3));
  EXPECT_FALSE(tab->shouldAutorotateToInterfaceOrientation(2));
}

namespace {

std::string PullTabBase() { return GetIntegrationSettings().pageBaseUrl; }

std::string PageOf(const ZQGenericTableViewController* page) {
  if (page == nullptr || page->_currentUIDescription == nullptr) return "-";
  return page->_currentUIDescription->_url->absoluteString().substr(PullTabBase().size());
}

}  // namespace

TEST_F(PullTabTest, TabPagesCarryTheirParametersAndTabPressesFollowTheState) {
  ZQDataStore::sharedInstance().setLastBannerId("b7");
  Open(0, 1);
  // The newsfeed page by its exact name gets the banner parameters; any other page one flag.
  const PlatformValue news = tab->paramDictionary("newsfeed.cuid");
  EXPECT_EQ(news.Find("maxH")->StringValue(), "300");
  EXPECT_EQ(news.Find("minsSinceInstall")->StringValue(), tab->minsSinceInstall);
  EXPECT_NE(news.Find("sessionNumber"), nullptr);
  EXPECT_EQ(news.Find("optOut")->StringValue(), "0");
  EXPECT_EQ(news.Find("lastBannerId")->StringValue(), "b7");
  EXPECT_EQ(news.Find("inTabbedView"), nullptr);
  for (const char* other : {"news.cuid", "x/newsfeed.cuid"}) {
    const PlatformValue params = tab->paramDictionary(other);
    EXPECT_EQ(params.GetEntries().size(), 1u) << other;
    EXPECT_EQ(params.Find("inTabbedView")->StringValue(), "1") << other;
  }

  // State 1: the selected tab opens the banner and its page, a turn later and without motion.
  CachePage(PullTabBase() + "news.cuid?inTabbedView=1", R"({"groups": []})");
  tab->skinnedViewButtonPressedWithId(*tab->portraitPullTabView(), "newstab", "tab",
                                      std::string("news.cuid"));
  EXPECT_EQ(tab->_state, 2);
  EXPECT_TRUE(tab->backgroundThreadRunning());
  Turn();
  Turn();
  EXPECT_FALSE(tab->backgroundThreadRunning());
  EXPECT_EQ(PageOf(tab->primaryViewController()), "news.cuid?inTabbedView=1");
  // Another tab in the banner switches the page and leaves the overlay where it is.
  CachePage(PullTabBase() + "profile.cuid?inTabbedView=1", R"({"groups": []})");
  tab->skinnedViewButtonPressedWithId(*tab->portraitPullTabView(), "profiletab", "tab",
                                      std::string("profile.cuid"));
  Turn();
  Turn();
  EXPECT_EQ(tab->_state, 2);
  EXPECT_EQ(PageOf(tab->primaryViewController()), "profile.cuid?inTabbedView=1");
  EXPECT_EQ(tab->urlHistoryCount(), 1u);
  // The selected tab again closes it to the tab.
  tab->skinnedViewButtonPressedWithId(*tab->portraitPullTabView(), "profiletab", "tab",
                                      std::string("profile.cuid"));
  EXPECT_EQ(tab->_state, 1);
  EXPECT_FALSE(tab->backgroundThreadRunning());
}

TEST_F(PullTabTest, PushesGoBackAndContractInOneStageMode) {
  Open(0, 1);
  tab->changeState();
  tab->changeStateFrom(2, 3, 0.5, std::string("pull_expand_2"));
  Advance(0.5);
  auto first = CachePage(PullTabBase() + "a.cuid", R"({"groups": []})");
  tab->pushView(first, std::nullopt, 0);
  Turn();
  tab->pushView(CachePage(PullTabBase() + "b.cuid", R"({"groups": []})"), std::nullopt, 1);
  EXPECT_EQ(LastAnimation(), "incomingview 40");
  Advance(0.4);
  Turn();
  EXPECT_EQ(PageOf(tab->primaryViewController()), "b.cuid");
  EXPECT_EQ(tab->urlHistoryCount(), 2u);
  // The page's back bar: back to the first page and the overlay contracts to the banner.
  tab->genericTableViewControllerGotBackNav();
  EXPECT_EQ(tab->urlHistoryCount(), 1u);
  EXPECT_EQ(tab->_state, 2);
  Advance(0.5);
  Turn();
  EXPECT_EQ(PageOf(tab->primaryViewController()), "a.cuid");
  // A page that fails with one page in the history contracts the overlay to the tab.
  tab->genericTableViewControllerFailedToLoadPage(*tab->primaryViewController());
  EXPECT_EQ(tab->_state, 1);
}

TEST_F(PullTabTest, LinksExpandTheOverlayAndHttpsLinksGetTheTabbedFlag) {
  Open(0, 1);
  tab->changeState();  // the banner
  auto page = Page(R"([{"type": "page_row"}])");
  std::vector<std::string> pushed;
  struct Case {
    const char* link;
    int state;  // after the selection, from the banner
  } cases[] = {{"itms://store/app", 2}, {"lantrel-affiliate://x", 2}, {"lantrel://goback", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    tab->changeStateFrom(tab->_state, 2, 0.1, std::string("x"));
    GetNotificationHub().Post(kZQTableLinkNotification, page.get(),
                              PlatformValue::Dictionary({{"url", PlatformValue::String(c.link)}}));
    EXPECT_EQ(tab->_state, c.state);
  }
  // One "https:": the flag goes into the query; none or two: passed on unchanged.
  const std::string once = PullTabBase() + "detail.cuid?id=4";
  GetNotificationHub().Post(kZQTableLinkNotification, page.get(),
                            PlatformValue::Dictionary({{"url", PlatformValue::String(once)}}));
  // The pushed page is the current description until its slide-in ends.
  ASSERT_TRUE(tab->_currentUIDescription != nullptr);
  EXPECT_EQ(tab->_currentUIDescription->_url->absoluteString(), once + "&inTabbedView=1");
}

TEST_F(PullTabTest, FetchNoticesForTheLastPageOpenOrCloseTheOverlay) {
  for (bool twoStage : {false, true}) {
    SCOPED_TRACE(twoStage);
    tab.reset();
    deactivated = 0;
    Open(0, 1, twoStage);
    tab->changeState();
    const std::string url = PullTabBase() + "gone.cuid";
    tab->pushView(std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0, 2), std::nullopt, 0);
    GetNotificationHub().Post(url, &ZQFetchManager::sharedInstance(),
                              PlatformValue::Dictionary({{"url", PlatformValue::String(url)},
                                                         {"status", PlatformValue::Integer(0)}}));
    Turn();
    if (twoStage) {
      EXPECT_EQ(tab->_state, 3);
      EXPECT_EQ(deactivated, 0);
    } else {
      EXPECT_EQ(deactivated, 1);  // a one-stage pull tab closes itself
    }
  }
  // An arrival whose "uicontrol" says closed turns a later opening into the tab only.
  tab.reset();
  Open(0, 2);
  const std::string url = PullTabBase() + "quiet.cuid";
  tab->pushView(std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0, 2), std::nullopt, 0);
  CachePage(url, R"({"uicontrol": "closed", "groups": []})");
  GetNotificationHub().Post(url, &ZQFetchManager::sharedInstance(),
                            PlatformValue::Dictionary({{"url", PlatformValue::String(url)},
                                                       {"status", PlatformValue::Integer(1)}}));
  EXPECT_EQ(tab->initialState(), 1);
}

TEST_F(PullTabTest, TheBannerRotatesItsRowsWithTheirDelays) {
  Open(0, 1);
  auto page = Page(R"([{"type": "page_row"}, {"type": "page_row"},
                       {"type": "banner", "delay": 8, "height": 40}, {"type": "page_row"}])");
  tab->_bannerOverrides = ZQPullTabViewController::bannerOverridesFromCurrentUiDescription(
      *page->_currentUIDescription);
  EXPECT_EQ(tab->bannerItemDelay(), 5.0);  // row 0 has no entry
  tab->_currentBannerRow = 2;
  EXPECT_EQ(tab->bannerItemDelay(), 8.0);
  tab->changeState();  // the banner
  Advance(0.1);
  // From the last row the next step shows row 0.
  page->tableView()->setContentOffset(
      {0, page->tableView()->rectForRowAtIndexPath({0, 3}).origin.y});
  tab->_currentBannerRow = 3;
  tab->doBannerScroll();
  EXPECT_EQ(tab->_currentBannerRow, 0);
  // While the user touches the table the banner stays, but the next step is still scheduled.
  page->tableView()->touchesBegan({});
  tab->doBannerScroll();
  EXPECT_EQ(tab->_currentBannerRow, 0);
  page->tableView()->touchesEnded({});
  Advance(5.0);
  EXPECT_EQ(tab->_currentBannerRow, 1);
  // Outside the banner a step does nothing.
  tab->changeState();
  tab->doBannerScroll();
  EXPECT_EQ(tab->_currentBannerRow, 1);
}
