// The tablet's full-screen interface opened through the session: the bar-only and intercepting
// root views, pages in one reused popover, the stack's spreading and dimming, taps outside,
// going back, rotation closing and reopening the page, re-activation, the incoming-notice alert,
// telling the game, and closing after the bar's slide-out, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "PageTestSupport.h"
#include "SdkTestFixture.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQPadTabController.h"
#include "viewkit/Animations.h"
#include "viewkit/Bitmap.h"
#include "viewkit/ImagePickerController.h"
#include "viewkit/Window.h"

namespace {

using viewkit::Rect;
using Pad = ZQPadTabController;

// The fixture is the session's delegate as well, so what the game is told lands in told, in order.
// A test normally calls Start, caches its pages with Page and then calls Open; after that, Turn
// runs pending work and Advance moves the virtual clock first.
class PadTest : public SdkTest, public ZQPrivateSessionDelegate {
 protected:
  // The tablet flag has to be set before the interface opens, because Open expects the session to
  // create a ZQPadTabController.
  PadTest() {
    viewkit::Animations::ResetForTests();
    GetDevice().profile.isTablet = true;
  }
  // A test may end with the interface open, or may not have started a session at all, hence the
  // null check. Closing finishes only after the bar has slid out, so the clock moves 0.3 s on
  // while the window and this delegate still exist. The animation record and the device profile
  // are put back after that.
  ~PadTest() override {
    if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance()) {
      session->deactivateLantrelUI();
      Advance(0.3);
    }
    viewkit::Animations::ResetForTests();
    GetDevice().profile.isTablet = false;
  }
  bool respondsToLantreliPadPopoversActivated() const override { return true; }
  void lantreliPadPopoversActivated(bool on) override { told.push_back(on); }

  // reachability decides what the first opening shows in these tests: with 0 the requested tab's
  // page appears and the interface counts as activated, with 2 the splash page comes up and it
  // doesn't. Call this before Open, which relies on the window and the delegate set here.
  ZQPrivateSession& Start(int reachability) {
    StartSession();
    Turn();
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    session.setInterfaceWindow(window.get());
    session.setDelegate(this);
    session.getReachability()->SetStatus(reachability);
    ZQFetchManager::sharedInstance().stopFetching();  // pages are cached by the tests
    return session;
  }
  // Calling this again while the interface is open switches the existing controller to the
  // requested tab, so references from an earlier call stay usable.
  Pad& Open(const std::string& tab, const std::optional<std::string>& url = std::nullopt) {
    ZQPrivateSession::sharedInstance()->activateLantrelUIOnTabId(tab, url, url.has_value());
    Pad* pad = dynamic_cast<Pad*>(ZQPrivateSession::sharedInstance()->rootViewController());
    EXPECT_NE(pad, nullptr);
    return *pad;
  }
  void Advance(double seconds) {
    // Rounded to whole nanoseconds, since a floating-point product can fall just below the integer
    // and truncation would then leave the clock one nanosecond short of a timer.
    TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9)));
    Turn();
  }
  static std::string Base() { return GetIntegrationSettings().pageBaseUrl; }
  // Gives the part of the address after the page base, such as b.cuid, or a dash when there is no
  // page or description. The cut is made by length alone, so it suits only addresses under the
  // base.
  static std::string Shown(const Pad& pad) {
    ZQGenericTableViewController* page = pad.currentDisplayedGenericTableViewController();
    if (page == nullptr || page->_currentUIDescription == nullptr) return "-";
    return page->_currentUIDescription->_url->absoluteString().substr(Base().size());
  }
  // A cached page, even one without groups, can be shown at once although fetching is stopped. The
  // returned description can go straight to pushView.
  static std::shared_ptr<ZQUIDescription> Page(const std::string& path) {
    return CachePage(Base() + path, R"({"groups": []})");
  }

  // The expected frames and the spreading sums in the tests are worked out from this portrait
  // size.
  std::shared_ptr<viewkit::Window> window =
      viewkit::MakeView<viewkit::Window>(Rect(0, 0, 768, 1024));
  std::vector<bool> told;
};

}  // namespace

TEST_F(PadTest, BarOnlyOriginsByOrientationAndMode) {
  // The bar's 100 points come off the far edge: 768 - 100 = 668 across for orientation 2, and 1024
  // - 100 = 924 down for orientation 4. In full mode without the status bar both move on by 8, to
  // 676 and 932, while the basic row for orientation 4 keeps 924. The basic row for orientation 2
  // uses the bar's length too: 1024 - 400 = 624.
  const viewkit::Size bar{100, 400};
  struct Case {
    int orientation;
    bool full, statusBar;
    viewkit::Point origin;
  } cases[] = {
      {2, true, true, {668, 398}}, {2, true, false, {676, 398}}, {2, false, true, {668, 624}},
      {4, true, true, {0, 924}},   {4, true, false, {0, 932}},   {4, false, false, {0, 924}},
      {3, true, false, {142, 0}},  {3, false, true, {415, 0}},   {1, true, true, {0, 0}},
      {0, false, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + (c.full ? " full" : " basic") +
                 (c.statusBar ? " status bar" : ""));
    EXPECT_EQ(Pad::BarOnlyOrigin(c.orientation, c.full, c.statusBar, bar), c.origin);
  }
}

TEST_F(PadTest, TheFirstPageOpensInAPopoverOnTheNextTurnAndATapOutsideClosesIt) {
  Start(2);
  Page("splash.cuid");
  Pad& pad = Open("profiletab");
  EXPECT_FALSE(pad.uiHasBeenActivated());
  ASSERT_NE(pad.leftBar(), nullptr);
  EXPECT_EQ(pad.leftBar()->skinDescription(),
            ZQTheming::sharedInstance().getSkinDescription("padnav_basic_left"));
  // Bar only: the view has the bar's size and the game keeps every other touch.
  EXPECT_EQ(pad.view()->frame(), Rect(0, 0, 100, 200));
  EXPECT_EQ(pad.bigButton()->frame(), Rect(0, 0, 100, 200));
  // The requested tab's address is kept here even though the splash page is the one that opens.
  EXPECT_EQ(pad._launchUrlStringMainNav, std::optional<std::string>(Base() + "profile.cuid"));
  // Open only schedules the popover: the bar is already up, but the stack stays empty until the
  // next turn.
  EXPECT_TRUE(pad.popoverStack().empty());
  Turn();
  ASSERT_EQ(pad.popoverStack().size(), 1u);
  EXPECT_EQ(Shown(pad), "splash.cuid");
  const viewkit::PopoverController& popover = *pad.popoverStack()[0].popover;
  EXPECT_TRUE(popover.isPopoverVisible());
  EXPECT_EQ(popover.arrowDirections(), viewkit::kPopoverArrowLeft);
  EXPECT_EQ(popover.presentedFromRect(), Rect(0, 0, 95, 100));  // the splash tab, 5 narrower
  EXPECT_EQ(popover.popoverContentSize.width, 320);
  // The right edge of the tab's narrowed rectangle, 100 - 5. The spreading of several popovers
  // starts from this same 95.
  EXPECT_EQ(pad.firstPopoverNormalisedX(), 95);
  // Intercepting: the view covers the screen, darkened under the popover.
  EXPECT_EQ(pad.view()->frame(), Rect(0, 0, 768, 1024));
  EXPECT_EQ(pad.bigButton()->frame(), Rect(0, 0, 768, 1024));
  EXPECT_EQ(pad.bigButton()->backgroundColor, (viewkit::Color{0, 0, 0, 0.3f}));
  EXPECT_EQ(pad.view()->subviews().front().get(), pad.bigButton());
  EXPECT_EQ(told, std::vector<bool>{true});

  // A tap outside the bar and the popover closes it and tells the game once.
  window->Tap({600, 900});
  EXPECT_TRUE(pad.popoverStack().empty());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  // Closing also forgets the tab and shrinks the view to the bar, which gives the rest of the
  // screen back to the game.
  EXPECT_FALSE(pad._defaultTabId.has_value());
  EXPECT_EQ(pad.view()->frame(), Rect(0, 0, 100, 200));
  EXPECT_EQ(pad.bigButton()->backgroundColor, (viewkit::Color{0, 0, 0, 0}));
}

TEST_F(PadTest, ATabsPagesShareOnePopoverAndGoingBackWalksTheHistory) {
  Start(0);
  Page("profile.cuid");
  Pad& pad = Open("profiletab");
  EXPECT_TRUE(pad.uiHasBeenActivated());
  Turn();
  ASSERT_EQ(pad.popoverStack().size(), 1u);
  // Kept to compare identity later: pushing further pages must not replace the popover.
  viewkit::PopoverController* popover = pad.popoverStack()[0].popover.get();
  // With a single history entry there is nothing to go back to, so the back button is disabled.
  EXPECT_EQ(pad.leftBar()->disabledItem(), std::optional<std::string>("backbutton"));
  pad.pushView(Page("b.cuid"), std::nullopt, 1);
  pad.pushView(Page("c.cuid"), std::nullopt, 1);
  ASSERT_EQ(pad.popoverStack().size(), 1u);
  EXPECT_EQ(pad.popoverStack()[0].popover.get(), popover);
  EXPECT_EQ(Shown(pad), "c.cuid");
  EXPECT_EQ(pad.urlHistoryCount(), 3u);
  EXPECT_EQ(told, std::vector<bool>{true});  // once, however many pages

  pad.skinnedViewButtonPressedWithId(*pad.leftBar(), "backbutton", "button", std::nullopt);
  // The history held profile, b and c; going back drops c and shows b.
  EXPECT_EQ(Shown(pad), "b.cuid");
  EXPECT_EQ(pad.urlHistoryCount(), 2u);
  pad.popViewWithAnimation(7);  // another kind only drops the history entry
  EXPECT_EQ(pad.urlHistoryCount(), 1u);
  EXPECT_EQ(pad.popoverStack().size(), 1u);
  // The stack is empty only after this step, and only now is the game told; the earlier steps back
  // reported nothing.
  pad.popViewWithAnimation(4);  // slides away and closes the last popover
  EXPECT_TRUE(pad.popoverStack().empty());
  EXPECT_EQ(viewkit::Animations::History().back().name, "popoverPopView");
  EXPECT_EQ(viewkit::Animations::History().back().duration, 0.5);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  // A tab press opens its page on the next turn, in kind 0; presses wait meanwhile.
  Page("challenges.cuid");
  pad.skinnedViewButtonPressedWithId(*pad.leftBar(), "challengestab", "tab",
                                     std::string("challenges.cuid"));
  // The flag is up from the press until the turn that opens the page. The profile press below
  // finds it up and changes nothing: after the turn the challenges page and its tab stand.
  EXPECT_TRUE(pad.backgroundThreadRunning());
  pad.skinnedViewButtonPressedWithId(*pad.leftBar(), "profiletab", "tab",
                                     std::string("profile.cuid"));
  Turn();
  EXPECT_EQ(Shown(pad), "challenges.cuid");
  EXPECT_EQ(pad.leftBar()->depressedButton(), std::optional<std::string>("challengestab"));
}

TEST_F(PadTest, OlderPopoversAreSpreadAndDimmedAndATapOnOneClosesTheNewer) {
  Start(0);
  Page("profile.cuid");
  Pad& pad = Open("profiletab");
  Turn();
  ASSERT_EQ(pad.popoverStack().size(), 1u);
  // Two more popovers as the photo picker would stack them.
  auto extra = [&](float right) {
    // Built by hand, because pushView reuses the tab's popover and would not stack a second one.
    auto page = ZQGenericTableViewController::initWithUIDescription(
        Page("p.cuid"), std::make_shared<PlatformValue>(PlatformValue::Dictionary()), &pad,
        std::nullopt, std::nullopt, false);
    auto popover = std::make_shared<viewkit::PopoverController>(page);
    popover->presentPopoverFromRect(Rect(0, 0, right, 10), pad.bigButton(),
                                    viewkit::kPopoverArrowLeft, false);
    // The popover is added with the same rectangle it was presented from; the right edge of that
    // rectangle is what the spreading measures against its limit, 768 - 390 = 378.
    pad.addPopoverToStack(popover, Rect(0, 0, right, 10));
    pad.rearrangePopoversWithForce(false, true);
  };
  extra(300);  // within 768 - 390: nothing moves
  EXPECT_EQ(pad.firstPopoverGap(), 0);
  EXPECT_FALSE(pad.popoverStack()[0].currentX.has_value());
  extra(400);  // beyond: three slots of (768 - 370 - 95) / 3 = 101
  EXPECT_EQ(pad.firstPopoverGap(), 101);
  const std::vector<Pad::PopoverEntry>& stack = pad.popoverStack();
  // Each popover stands one gap to the right of the one before: 95, 95 + 101 = 196, 196 + 101 =
  // 297. The frame check below shows that the position is applied to the view as well as recorded.
  EXPECT_EQ(stack[0].wantedX, 95);
  EXPECT_EQ(stack[1].wantedX, 196);
  EXPECT_EQ(stack[2].wantedX, 297);
  EXPECT_EQ(stack[1].popover->frameView()->frame().origin.x, 196);
  EXPECT_EQ(stack[2].startRect.origin.x, 0);  // no earlier x: no shift
  // The last is clear, the one before 0.2, older ones 0.6.
  auto dim = [](const Pad::PopoverEntry& entry) {
    // The cast holds because this stack contains table pages only; it would be wrong for a stacked
    // photo picker. A page without a dimming button counts as clear.
    auto* page = static_cast<ZQGenericTableViewController*>(entry.popover->contentViewController());
    return page->_dimmingButton != nullptr ? page->_dimmingButton->alpha : 0.0f;
  };
  EXPECT_EQ(dim(stack[0]), 0.6f);
  EXPECT_EQ(dim(stack[1]), 0.2f);
  EXPECT_EQ(dim(stack[2]), 0.0f);

  // A touch on the oldest closes the two above it; the gap of the first spreading is kept.
  auto* oldest =
      static_cast<ZQGenericTableViewController*>(stack[0].popover->contentViewController());
  pad.genericTableViewControllerGotTouchPoint({10, 10}, *oldest, *oldest->view());
  ASSERT_EQ(pad.popoverStack().size(), 1u);
  // Alone on the stack again, the oldest page goes from 0.6 back to clear.
  EXPECT_EQ(dim(pad.popoverStack()[0]), 0.0f);
  EXPECT_EQ(pad.firstPopoverGap(), 101);
}

TEST_F(PadTest, RotationClosesThePageAndReopensItATenthLater) {
  ZQPrivateSession& session = Start(0);
  Page("profile.cuid");
  Pad& pad = Open("profiletab");
  Turn();
  int recreated = 0;
  // Observes this controller only and counts reopenings, so that a second one scheduled by mistake
  // would show up as 2.
  GetNotificationHub().AddObserver(this, "ZQPopoverRecreatedPostOrientationChange", &pad,
                                   [&](const Notification&) { ++recreated; });
  GetNotificationHub().Post(kZQOrientationWillChangeNotification, &session);
  // The page closes on the will-change notice, before the new orientation is set, and the bar
  // stays hidden until the did-change notice.
  EXPECT_TRUE(pad.popoverStack().empty());
  EXPECT_TRUE(pad.leftBar()->hidden);
  session.setCurrentDeviceOrientation(3);
  GetNotificationHub().Post(kZQOrientationDidChangeNotification, &session);
  EXPECT_FALSE(pad.leftBar()->hidden);
  EXPECT_TRUE(pad.backgroundThreadRunning());
  // Bar presses and a second rotation schedule nothing meanwhile.
  pad.skinnedViewButtonPressedWithId(*pad.leftBar(), "challengestab", "tab",
                                     std::string("challenges.cuid"));
  GetNotificationHub().Post(kZQOrientationWillChangeNotification, &session);
  GetNotificationHub().Post(kZQOrientationDidChangeNotification, &session);
  // 0.05 s is short of the tenth, and 0.05 + 0.06 = 0.11 s is just past it. The further 0.2 s
  // below would bring up a second reopening if the repeated rotation had scheduled one.
  Advance(0.05);
  EXPECT_TRUE(pad.popoverStack().empty());
  Advance(0.06);
  ASSERT_EQ(pad.popoverStack().size(), 1u);
  EXPECT_EQ(Shown(pad), "profile.cuid");
  EXPECT_EQ(recreated, 1);
  EXPECT_FALSE(pad.backgroundThreadRunning());
  Advance(0.2);
  EXPECT_EQ(recreated, 1);
  // The lambda refers to the local counter, so it must leave the hub before the test returns.
  GetNotificationHub().RemoveObserver(this);

  // Before system version 5 the popovers stay through a rotation.
  GetDevice().profile.systemVersion = "4.3";
  GetNotificationHub().Post(kZQOrientationWillChangeNotification, &session);
  EXPECT_EQ(pad.popoverStack().size(), 1u);
  session.setCurrentDeviceOrientation(1);
  GetNotificationHub().Post(kZQOrientationDidChangeNotification, &session);
  // Nothing was closed, so the did-change notice has nothing to reopen and the flag stays down.
  EXPECT_FALSE(pad.backgroundThreadRunning());
  Advance(0.2);
  EXPECT_EQ(recreated, 1);
  EXPECT_EQ(Shown(pad), "profile.cuid");
  // Puts a version back under which rotation closes the page, so the old one doesn't stay in the
  // device profile.
  GetDevice().profile.systemVersion = "5.1";
}

TEST_F(PadTest, ReactivationShowsTheRequestedTabOrTheSplashForALogout) {
  Start(0);
  Page("profile.cuid");
  Pad& pad = Open("profiletab");
  Turn();
  // Must be cached before the re-activation, which shows the page at once, without waiting for a
  // turn.
  Page("challenges.cuid");
  Open("challengestab");  // the same controller, now on the requested tab
  EXPECT_EQ(Shown(pad), "challenges.cuid");
  EXPECT_EQ(pad._defaultTabId, std::optional<std::string>("challengestab"));
  Open("nosuchtab");  // no URL in any skin: nothing
  EXPECT_EQ(Shown(pad), "challenges.cuid");

  Page("splash.cuid");
  // A logout address overrides the requested profile tab: the splash page is shown and the
  // interface no longer counts as activated.
  ZQPrivateSession::sharedInstance()->activateLantrelUIOnTabId("profiletab", Base() + "logout",
                                                               true);
  EXPECT_FALSE(pad.uiHasBeenActivated());
  EXPECT_EQ(Shown(pad), "splash.cuid");
  // Start stopped the fetching. It is still stopped right after the logout and runs again only
  // after a short delay, which the 0.11 s covers.
  EXPECT_FALSE(ZQFetchManager::sharedInstance().isFetching());
  Advance(0.11);
  EXPECT_TRUE(ZQFetchManager::sharedInstance().isFetching());
}

TEST_F(PadTest, TheIncomingNoticeAlertOpensOnTheChallengesTab) {
  Start(0);
  Page("profile.cuid");
  Pad& pad = Open("profiletab");
  Turn();
  Page("specific_challenge.cuid");
  // Cancel comes first and OK second, so the page seen after the loop is the one OK opened. Both
  // answers have to clear the alert and the pending address, or the next notice would begin with
  // old state.
  for (const char* button : {"Cancel", "OK"}) {
    SCOPED_TRACE(button);
    pad.displayIncomingPushNotice("Go", Base() + "specific_challenge.cuid", std::string("newstab"));
    ASSERT_TRUE(pad.alertShown().has_value());
    EXPECT_EQ(pad.alertShown()->first, "Incoming Notification");
    pad.alertViewClickedButtonWithTitle(button);
    EXPECT_FALSE(pad.alertShown().has_value());
    EXPECT_FALSE(pad._pendingUrlString.has_value());
  }
  EXPECT_EQ(Shown(pad), "specific_challenge.cuid");
  // The notice was given newstab, yet the bar ends on challengestab, so that argument doesn't
  // decide which tab is marked here.
  EXPECT_EQ(pad.leftBar()->depressedButton(), std::optional<std::string>("challengestab"));
}

TEST_F(PadTest, ClosingWaitsForTheBarToSlideOutAndEndsWithoutABar) {
  ZQPrivateSession& session = Start(0);
  Page("profile.cuid");
  // No reference to the controller is kept, because closing destroys it before the test ends.
  Open("profiletab");
  Turn();
  session.deactivateLantrelUI();
  // Deactivation only starts the slide; the session counts as active until the bar's call-back
  // arrives.
  EXPECT_TRUE(session.isLantrelUIActive());
  EXPECT_EQ(viewkit::Animations::History().back().name, "animatePadBarOutOfView");
  Advance(0.25);
  Turn();  // the call-back comes on the turn after the slide's end
  EXPECT_FALSE(session.isLantrelUIActive());
  Turn();  // the controller goes after that event, and its popovers with it
  // Whatever is left in the window is reported by class name, which catches a view that outlived
  // the controller.
  for (const auto& view : window->subviews()) ADD_FAILURE() << view->ClassName();

  // A controller without a bar calls back at once, so the closing still finishes.
  Pad bare;
  int called = 0;
  // Without a bar there is no animation whose end could trigger the call-back, so it has to come
  // directly from this call; a session waiting for it would otherwise stay active.
  bare.animatePadBarOutOfViewAndTell([&] { ++called; });
  EXPECT_EQ(called, 1);
}

TEST_F(PadTest, ThePhotoPickerStacksAPopoverAndTheUploadReplacesThePage) {
  Start(0);
  Page("profile.cuid");
  Pad& pad = Open("profiletab");
  Turn();
  const std::string upload = Base() + "profile_picture.cuid";
  pad.initiateImagePickerWithType(1, upload, Rect(0, 100, 400, 44), pad.leftBar());
  ASSERT_EQ(pad.popoverStack().size(), 2u);
  viewkit::PopoverController& pickerPopover = *pad.popoverStack()[1].popover;
  EXPECT_EQ(pickerPopover.presentedFromRect(), Rect(0, 100, 130, 44));  // 270 narrower
  auto* picker =
      dynamic_cast<viewkit::ImagePickerController*>(pickerPopover.contentViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->mediaTypes, std::vector<std::string>{"public.image"});
  EXPECT_EQ(picker->sourceType, 1);
  // Looks for the upload address together with a body, since a plain fetch of the same address has
  // no _postData and must not count. The queue is read anew on each call, so the lambda serves
  // both before and after a picture is picked.
  auto posted = [&] {
    for (const auto& data : ZQFetchManager::sharedInstance().fetchQueue())
      if (data->_url && data->_url->absoluteString() == upload && data->_postData) return true;
    return false;
  };
  // Nothing to encode: no post, the picker stays.
  picker->Pick({std::make_shared<viewkit::Bitmap>(0, 0), nullptr});
  EXPECT_FALSE(posted());
  EXPECT_EQ(pad.popoverStack().size(), 2u);
  // A successful pick closes the picker's popover and shows the upload's page in the one below.
  // picker and pickerPopover must not be used after this, as the stack has let go of them.
  picker->Pick({viewkit::Bitmap::Filled({200, 120}, viewkit::Color{0.2f, 0.6f, 0.9f, 1}), nullptr});
  EXPECT_TRUE(posted());
  ASSERT_EQ(pad.popoverStack().size(), 1u);
  EXPECT_EQ(Shown(pad), "profile_picture.cuid");
  EXPECT_EQ(pad.urlHistoryCount(), 1u);  // in place of the page that asked
  // Closing the picker doesn't count as closing the interface: a popover remains, so the game
  // hears nothing new.
  EXPECT_EQ(told, std::vector<bool>{true});

  pad.initiateImagePickerWithType(0, upload, Rect(0, 100, 400, 44), pad.leftBar());
  // The picker is taken from the stack again, because this second call has created a new one.
  viewkit::ViewController* content = pad.popoverStack()[1].popover->contentViewController();
  static_cast<viewkit::ImagePickerController*>(content)->Cancel();
  // Cancelling removes the picker's popover alone and leaves the page beneath it open.
  EXPECT_EQ(pad.popoverStack().size(), 1u);
}
