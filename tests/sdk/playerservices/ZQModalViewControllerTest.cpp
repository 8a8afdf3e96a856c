/*
 * Drives modal dialogs and popup notices on a bare window, with the device, its orientation and
 * the time all set by the test. Start prepares the device kind and the session before a controller
 * is built, and the controller's initWithUIDescription puts its view into the given parent and
 * begins the animations. Advance then moves the time on, and the tests compare transforms, alphas
 * and the names in the animation history. The fixture is itself the dialog delegate and the popup
 * observer, so presses and endings are gathered in its own fields. Tests that go through several
 * devices release the session before each new Start.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SdkTestFixture.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQModalPopupController.h"
#include "playerservices/ui/ZQModalViewController.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/Animations.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewTreeDump.h"
#include "viewkit/Window.h"

using viewkit::Animations;
using viewkit::Rect;

namespace {

class DialogTest : public SdkTest, public ZQModalViewDelegate, public ZQModalPopupObserver {
 protected:
  // The animation state is shared by the whole process, so it is cleared here for the history to
  // begin with this test's own steps.
  DialogTest() { Animations::ResetForTests(); }
  // The window is a member and still exists while this body runs, so the animations are dropped
  // before the views they act on. The tablet flag is global too and would otherwise carry over
  // into the next test.
  ~DialogTest() override {
    Animations::ResetForTests();
    GetDevice().profile.isTablet = false;
  }
  void Start(bool tablet = false, int orientation = 1) {
    // The device kind is set before the session starts, so that the session never runs with the
    // kind left by an earlier round.
    GetDevice().profile.isTablet = tablet;
    StartSession();
    session()->setCurrentDeviceOrientation(orientation);
    session()->setInterfaceWindow(window.get());
  }
  static ZQPrivateSession* session() { return ZQPrivateSession::sharedInstance(); }
  void Advance(double seconds) {
    // Rounding keeps 0.2 s at 200000000 ns. Cutting off instead could lose a nanosecond and leave
    // a step just short of its end.
    TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9)));
    // The ends of animations are handled in this turn, and the following step starts from there. A
    // chain therefore needs an Advance for each step, not one long jump.
    Turn();
  }
  static std::shared_ptr<ZQUIDescription> TwoButtons() {
    return ZQTheming::sharedInstance().uiDescriptionForTwoButtonDialogWithTitle(
        "Confirmation", "Sure?", "Yes", "No");
  }
  static std::vector<std::string> AnimationNames() {
    std::vector<std::string> names;
    // The history holds the animations begun since the last reset, in order, including those still
    // running.
    for (const Animations::Committed& c : Animations::History()) names.push_back(c.name);
    return names;
  }
  void modalViewControllerButtonPressedWithId(ZQModalViewController&,
                                              const std::string& id) override {
    pressed.push_back(id);
  }
  void modalPopupFinished(ZQModalPopupController&) override { ++finished; }

  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
  std::vector<std::string> pressed;
  int finished = 0;
};

}  // namespace

TEST_F(DialogTest, ADescriptionWithoutDataMakesNoDialog) {
  Start();
  auto parent = viewkit::MakeView<viewkit::View>(Rect(0, 0, 320, 480));
  auto empty =
      std::make_shared<ZQUIDescription>(URL::Parse("https://localhost:1/lite/x.cuid"), 10, 0);
  EXPECT_EQ(ZQModalViewController::initWithUIDescription(empty, parent.get(), false, false, false),
            nullptr);
  EXPECT_EQ(ZQModalPopupController::initWithUIDescription(empty, parent.get(), true, this),
            nullptr);
  // A refused description must not leave a half-built view behind in the parent.
  EXPECT_TRUE(parent->subviews().empty());
}

TEST_F(DialogTest, DialogRectanglesByDeviceOrientationAndPlace) {
  struct Case {
    bool tablet;
    int orientation;
    Rect fullScreen;
  };
  for (const Case& c :
       {Case{false, 1, Rect(0, 0, 320, 480)}, Case{false, 3, Rect(0, 0, 480, 320)},
        Case{true, 2, Rect(0, 0, 768, 1024)}, Case{true, 4, Rect(0, 0, 1024, 768)}}) {
    SCOPED_TRACE(c.orientation);
    // The session of the round before is released so that Start builds a new one for this device
    // and orientation.
    ZQPrivateSession::releaseSharedInstance();
    Start(c.tablet, c.orientation);
    auto dialog =
        ZQModalViewController::initWithUIDescription(TwoButtons(), window.get(), true, true, false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rectForDeviceOrientation(c.orientation, true, false), c.fullScreen);
    // With the two flags exchanged the answer is the box instead of the full screen, and its 280
    // by 280 is the same on phone and tablet, whichever way they are held.
    EXPECT_EQ(dialog->rectForDeviceOrientation(c.orientation, false, true), Rect(0, 0, 280, 280));
    EXPECT_TRUE(dialog->_isAttachedToMainWindow);
    EXPECT_EQ(dialog->skinnedView()->bounds().size, c.fullScreen.size);
    // The window is shared by all rounds, so the dialog is taken out before the next one is added.
    dialog->view()->removeFromSuperview();
  }
  // A centred box in a page, and in a popover shorter than the box its top stays 20 down.
  auto page = viewkit::MakeView<viewkit::View>(Rect(0, 0, 320, 480));
  auto boxed =
      ZQModalViewController::initWithUIDescription(TwoButtons(), page.get(), false, false, false);
  EXPECT_FALSE(boxed->_isAttachedToMainWindow);
  EXPECT_EQ(boxed->view()->frame(), Rect(0, 0, 320, 480));
  // The box is centred in the page: half of 320 by 480 is (160, 240).
  EXPECT_EQ(boxed->skinnedView()->center(), (viewkit::Point{160, 240}));
  auto popover = viewkit::MakeView<viewkit::View>(Rect(0, 0, 320, 200));
  auto inPopover =
      ZQModalViewController::initWithUIDescription(TwoButtons(), popover.get(), false, false, true);
  // Centring 280 in a height of 200 would put the top at (200 - 280) / 2 = -40, above the
  // popover's edge. The top is held at 20 instead, and half the box's height brings the centre to
  // 160.
  EXPECT_EQ(inPopover->skinnedView()->center(), (viewkit::Point{160, 20 + 140}));
}

TEST_F(DialogTest, DialogPopsInAndReportsTheButtonOnlyAfterClosing) {
  Start();
  auto scroll = viewkit::MakeView<viewkit::ScrollView>(Rect(0, 0, 320, 480));
  window->addSubview(scroll);
  auto dialog =
      ZQModalViewController::initWithUIDescription(TwoButtons(), scroll.get(), false, false, false);
  dialog->setDelegate(this);
  // The page must not scroll under an open dialog, so the scroll view is locked as soon as the
  // dialog is built.
  EXPECT_FALSE(scroll->scrollEnabled);
  ZQSkinnedView* box = dialog->skinnedView();
  // Scale 1.1 and alpha 0.5 over a backdrop of 0.5, then 1.0, 1.0 and 0.4.
  EXPECT_EQ(AnimationNames(), (std::vector<std::string>{"step_1"}));
  // A view takes on a step's final values when the step begins, so these are the targets of step_1
  // although no time has passed.
  EXPECT_FLOAT_EQ(box->transform().a, 1.1f);
  EXPECT_FLOAT_EQ(box->alpha, 0.5f);
  EXPECT_FLOAT_EQ(dialog->view()->backgroundColor->alpha, 0.5f);
  Advance(0.2);
  EXPECT_EQ(AnimationNames(), (std::vector<std::string>{"step_1", "step_2"}));
  EXPECT_FLOAT_EQ(box->transform().a, 1.0f);
  EXPECT_FLOAT_EQ(box->alpha, 1.0f);
  EXPECT_FLOAT_EQ(dialog->view()->backgroundColor->alpha, 0.4f);
  // This lets step_2 run out, so the tap meets a dialog at rest.
  Advance(0.2);

  // "No" is button2 at (150, 220) in the box, whose origin is (20, 100).
  window->Tap({20 + 160, 100 + 230});
  // The tap at (180, 330) is 10 points in from the button's corner at (170, 320). The box's origin
  // follows from centring: (320 - 280) / 2 = 20 and (480 - 280) / 2 = 100.
  EXPECT_EQ(dialog->pendingButtonId(), std::optional<std::string>("button2"));
  // The id is only remembered while the closing animation runs, and the delegate hears of it when
  // that ends. The page can be scrolled again at once.
  EXPECT_TRUE(pressed.empty());
  EXPECT_TRUE(scroll->scrollEnabled);
  EXPECT_FLOAT_EQ(box->transform().a, 2.0f);
  EXPECT_FLOAT_EQ(box->alpha, 0.0f);
  EXPECT_FLOAT_EQ(dialog->view()->alpha, 0.0f);
  Advance(0.2);
  EXPECT_EQ(pressed, (std::vector<std::string>{"button2"}));
  // It stays in its parent, invisible, until its owner drops it.
  EXPECT_EQ(dialog->view()->superview(), scroll.get());
}

TEST_F(DialogTest, ADialogDroppedWithoutAnAnswerGivesThePageBack) {
  Start();
  auto scroll = viewkit::MakeView<viewkit::ScrollView>(Rect(0, 0, 320, 480));
  window->addSubview(scroll);
  auto dialog =
      ZQModalViewController::initWithUIDescription(TwoButtons(), scroll.get(), false, false, false);
  ASSERT_FALSE(scroll->scrollEnabled);
  ASSERT_EQ(scroll->subviews().size(), 1u);
  // The dialog is destroyed while its pop-in is still running, so its destructor has to unlock the
  // page and take the view out, as no button will do it.
  dialog.reset();
  Advance(0.5);  // its animations end without it
  EXPECT_TRUE(scroll->scrollEnabled);
  EXPECT_TRUE(scroll->subviews().empty());
  EXPECT_TRUE(pressed.empty());
}

TEST_F(DialogTest, AttachedToTheMainWindowTheDialogTurnsWithTheDevice) {
  Start(false, 3);
  auto dialog =
      ZQModalViewController::initWithUIDescription(TwoButtons(), window.get(), true, false, false);
  viewkit::View& root = *dialog->view();
  // The dialog is laid out in landscape, 480 by 320, while its centre stays in the middle of the
  // portrait window. The rotation makes up the difference.
  EXPECT_EQ(root.bounds(), Rect(0, 0, 480, 320));
  EXPECT_EQ(root.center(), (viewkit::Point{160, 240}));
  // The b entry is the sine of the angle, so 1 stands for 90 degrees. The turn makes the 480 by
  // 320 bounds cover a frame of 320 by 480, with a tolerance because the cosine is not exactly
  // zero in floating point.
  EXPECT_NEAR(root.transform().b, 1.0f, 1e-6);  // a quarter turn for orientation 3
  EXPECT_NEAR(root.frame().size.width, 320, 1e-3);
  EXPECT_NEAR(root.frame().size.height, 480, 1e-3);
}

TEST_F(DialogTest, PopupOriginsByDeviceAndOrientation) {
  struct Case {
    bool tablet;
    int orientation;
    viewkit::Point origin;
  };
  // The origins are portrait coordinates even when the device is held sideways. In orientation 1
  // the notice starts 30 above the bottom edge, 480 - 30 = 450 and 1024 - 30 = 994. In orientation
  // 4 it starts 30 from the right edge instead, 320 - 30 = 290 and 768 - 30 = 738.
  const Case cases[] = {{false, 3, {20, 288}},  {false, 4, {290, 128}}, {false, 2, {128, 20}},
                        {false, 1, {128, 450}}, {true, 3, {20, 849}},   {true, 4, {738, 125}},
                        {true, 2, {128, 20}},   {true, 1, {576, 994}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tablet) + " " + std::to_string(c.orientation));
    ZQPrivateSession::releaseSharedInstance();
    Start(c.tablet, c.orientation);
    auto popup = ZQModalPopupController::initWithUIDescription(
        ZQTheming::sharedInstance().uiDescriptionForPopupWithTitle("Hi", "There"), window.get(),
        true, this);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->rectForOrientation(c.orientation), Rect(c.origin.x, c.origin.y, 300, 50));
    // Placed while still at a fifth of its size: its frame starts at the place.
    viewkit::View* notice = popup->popupView();
    EXPECT_EQ(notice->bounds().size, (viewkit::Size{300, 50}));
    const std::string dump = viewkit::DumpViewTree(*window, false);
    EXPECT_NE(dump.find("ZQModalPopupView"), std::string::npos);
    EXPECT_EQ(notice->superview(), window.get());
    // Destroying the controller takes the notice out of the window at once, without waiting for
    // its animations.
    popup.reset();
    EXPECT_EQ(viewkit::DumpViewTree(*window, false).find("ZQModalPopupView"), std::string::npos);
  }
  // Portrait phone: the scaled notice's frame is at the place.
  ZQPrivateSession::releaseSharedInstance();
  Start(false, 1);
  auto popup = ZQModalPopupController::initWithUIDescription(
      ZQTheming::sharedInstance().uiDescriptionForPopupWithTitle("Hi", "There"), window.get(), true,
      this);
  // The first step has already set a scale of 1.1, so the starting scale is put back by hand. At a
  // fifth, 300 by 50 shrinks to 60 by 10, and it is this small frame that begins at (128, 450).
  popup->popupView()->setTransform(viewkit::AffineTransform::Scale(0.2f, 0.2f));
  EXPECT_NEAR(popup->popupView()->frame().origin.x, 128, 1e-3);
  EXPECT_NEAR(popup->popupView()->frame().origin.y, 450, 1e-3);
}

TEST_F(DialogTest, PopupRunsItsFiveStepsAndTellsTheObserverOnce) {
  Start();
  auto popup = ZQModalPopupController::initWithUIDescription(
      ZQTheming::sharedInstance().uiDescriptionForPopupWithTitle("Saved", "Your game is safe"),
      window.get(), true, this);
  ZQModalPopupView* notice = popup->popupView();
  EXPECT_FLOAT_EQ(notice->transform().a, 1.1f);
  EXPECT_FLOAT_EQ(notice->alpha, 0.5f);
  Advance(0.2);  // step_2
  EXPECT_FLOAT_EQ(notice->transform().a, 1.0f);
  Advance(0.2);  // step_3 waits 2.0 s, then runs 0.2 s
  EXPECT_FLOAT_EQ(notice->alpha, 0.99f);
  Advance(2.0);
  // Only the waiting time of step_3 is over. Its own 0.2 s are still to run, so the notice is not
  // yet closing.
  EXPECT_FALSE(popup->dismissed());
  Advance(0.2);  // step_4
  Advance(0.2);  // step_5: moved by 60 along its y axis
  EXPECT_TRUE(popup->dismissed());
  EXPECT_FLOAT_EQ(notice->transform().ty, 60.0f);
  // The popup counts as dismissed when step_5 begins, but the observer is told only when that step
  // has ended.
  EXPECT_EQ(finished, 0);
  Advance(0.2);
  EXPECT_EQ(AnimationNames(),
            (std::vector<std::string>{"step_1", "step_2", "step_3", "step_4", "step_5"}));
  EXPECT_EQ(finished, 1);
  // The view has left the window, yet the pointer may still be read because the popup is alive and
  // holds it.
  EXPECT_EQ(notice->superview(), nullptr);
  Advance(5.0);
  EXPECT_EQ(finished, 1);
}

TEST_F(DialogTest, TouchingAPopupClosesItOnceEvenDuringItsPopIn) {
  Start();
  auto popup = ZQModalPopupController::initWithUIDescription(
      ZQTheming::sharedInstance().uiDescriptionForPopupWithTitle("Saved", "Safe"), window.get(),
      true, this);
  const viewkit::Point inside{popup->popupView()->center()};
  window->Tap(inside);
  // The second tap lands while the notice is closing already. It must not begin another step_5,
  // which would tell the observer twice.
  window->Tap(inside);
  EXPECT_TRUE(popup->dismissed());
  Advance(0.2);  // step_1 ends (ignored) and step_5 ends
  Advance(0.2);
  Advance(3.0);
  // The end of step_1 would normally start step_2, which would bring the notice back while it
  // closes. Its absence from the history shows that the dismissal stopped the chain.
  EXPECT_EQ(AnimationNames(), (std::vector<std::string>{"step_1", "step_5"}));
  EXPECT_EQ(finished, 1);
}

TEST_F(DialogTest, RotationHidesThePopupAndPlacesItAgain) {
  Start();
  auto popup = ZQModalPopupController::initWithUIDescription(
      ZQTheming::sharedInstance().uiDescriptionForPopupWithTitle("Saved", "Safe"), window.get(),
      true, this);
  // The list names both orientations used below, so the turn from 1 to 3 is a permitted one.
  session()->lockToOrientationList({1, 3});
  session()->willRotateToInterfaceOrientation(3, 0.3);
  // The notice disappears as soon as the turn is announced, so it is not seen at its old place
  // while the screen rotates.
  EXPECT_TRUE(popup->popupView()->hidden);
  EXPECT_FLOAT_EQ(popup->popupView()->alpha, 0.0f);
  // The argument is the orientation that was left. The new place follows from orientation 3, to
  // which the session has turned by now.
  session()->didRotateFromInterfaceOrientation(1);
  EXPECT_FALSE(popup->popupView()->hidden);
  EXPECT_FLOAT_EQ(popup->popupView()->alpha, 1.0f);
  const viewkit::AffineTransform kept = popup->popupView()->transform();
  const Rect frame = popup->popupView()->frame();
  // This is the same place that a notice built in orientation 3 on a phone gets, so turning and
  // building anew lead to one result.
  EXPECT_NEAR(frame.origin.x, 20, 1e-3);
  EXPECT_NEAR(frame.origin.y, 288, 1e-3);
  EXPECT_EQ(popup->popupView()->transform(), kept);
}
