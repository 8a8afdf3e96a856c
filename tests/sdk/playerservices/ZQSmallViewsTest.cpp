/*
 * Checks the smaller views around the skinned view: the table cell that hosts it, the themed
 * spinner, the tab loading view and the table that tracks touches. Time is simulated, so animation
 * steps end exactly when a test moves the clock. The device profile, the theme and the animation
 * history are shared between tests; the fixture resets the animations and the tablet flag, while a
 * test that needs a session or a theme sets it up itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "SdkTestFixture.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQOriginActivityIndicatorView.h"
#include "playerservices/ui/ZQSkinnedTableViewCell.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/Animations.h"
#include "viewkit/Window.h"

using viewkit::Rect;

namespace {

class SmallViewsTest : public SdkTest {
 protected:
  SmallViewsTest() { viewkit::Animations::ResetForTests(); }
  // Runs even when a test fails early, so neither a running animation nor the tablet flag reaches
  // the next test.
  ~SmallViewsTest() override {
    viewkit::Animations::ResetForTests();
    GetDevice().profile.isTablet = false;
  }
  // Moves the clock first and then runs a turn, so that work which has fallen due is carried out
  // before the caller looks.
  void Advance(double seconds) {
    // Rounding matters: 0.1 has no exact binary form, and a product cut off one nanosecond short
    // would leave the step not yet due.
    TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9)));
    Turn();
  }
  // The skin and the reuse identifier are fixed to "stretchy_row". The caller must have started a
  // session, since the skin comes from the current theme.
  std::shared_ptr<ZQSkinnedTableViewCell> Cell(const std::string& element) {
    return viewkit::MakeView<ZQSkinnedTableViewCell>(
        std::make_shared<PlatformValue>(*ZQJSONRead(element)),
        ZQTheming::sharedInstance().getSkinDescription("stretchy_row"), "stretchy_row", &form,
        false, nullptr);
  }
  PlatformValue form = PlatformValue::Dictionary();
};

}  // namespace

// The overlay needs both a link and a phone. The cases leave out one condition at a time.
TEST_F(SmallViewsTest, CellHostsTheSkinnedViewAndHighlightsLinksOnPhonesOnly) {
  StartSession();
  struct Case {
    bool tablet;
    const char* element;
    bool highlights;
  };
  const Case cases[] = {
      {false, R"({"type": "stretchy_row", "text": "x", "href": "a.cuid"})", true},
      {false, R"({"type": "stretchy_row", "text": "x"})", false},
      {true, R"({"type": "stretchy_row", "text": "x", "href": "a.cuid"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // The device type is set before the reset, so the services start afresh with it. The reset is
    // followed by installing the theme and starting the session again, both needed before a skin
    // can be looked up.
    GetDevice().profile.isTablet = c.tablet;
    ResetPlayerServicesForTests();
    InstallTheme("lantreltheme");
    StartSession();
    auto cell = Cell(c.element);
    ZQSkinnedView* view = cell->skinnedView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tag, 3001);
    EXPECT_EQ(view->superview(), cell->contentView());
    EXPECT_EQ(cell->selectionStyle, 0);
    EXPECT_EQ(cell->reuseIdentifier(), "stretchy_row");
    cell->setSelected(true, false);
    // The highlighted state follows the selection in each case; only the overlay depends on link
    // and device.
    EXPECT_TRUE(view->isHighlighted());
    EXPECT_EQ(view->highlightView() != nullptr, c.highlights);
    cell->setSelected(false, false);
    EXPECT_EQ(view->highlightView(), nullptr);
  }
}

TEST_F(SmallViewsTest, RowHeightsGrowWithStretchyText) {
  StartSession();
  auto shortCell = Cell(R"({"type": "stretchy_row", "text": "short"})");
  const float one = shortCell->determineHeightForRow();
  // The row's 40 points lose the label's 20 and gain the height of one text line; the tolerance of
  // 1 allows for rounding.
  EXPECT_NEAR(one, 40 - 20 + std::ceil(viewkit::Font::BoldSystem(13).LineHeight()), 1);
  auto longCell = Cell(
      R"({"type": "stretchy_row", "text": "a much longer text that needs several lines in a row of three hundred points, so the row grows"})");
  EXPECT_GT(longCell->determineHeightForRow(), one + 10);
  longCell->setIndexPath(viewkit::IndexPath{1, 4});
  EXPECT_EQ(longCell->indexPath()->row, 4);
  // Reuses the cell for another element, as a table does when rows scroll; the skinned view must
  // show the new one.
  longCell->updateWithUIElement(
      std::make_shared<PlatformValue>(*ZQJSONRead(R"({"type": "stretchy_row", "text": "short"})")),
      &form, false);
  EXPECT_EQ(longCell->skinnedView()->uiElement()->Find("text")->StringValue(), "short");
}

// The spinner moves in linear steps of 0.1 seconds, each started when the one before has finished.
TEST_F(SmallViewsTest, ThemedSpinnerTurns46DegreesEveryTenthOfASecondAndWraps) {
  StartSession();
  auto spinner = viewkit::MakeView<ZQOriginActivityIndicatorView>(Rect(100, 100, 40, 40));
  ASSERT_NE(spinner->spinnerView(), nullptr);
  EXPECT_EQ(spinner->spinnerView()->center(), (viewkit::Point{120, 120}));
  spinner->startAnimating();
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_EQ(viewkit::Animations::History().back().name, "origin");
  EXPECT_EQ(viewkit::Animations::History().back().curve, viewkit::kAnimationCurveLinear);
  EXPECT_DOUBLE_EQ(viewkit::Animations::History().back().duration, 0.1);
  std::vector<int> degrees;
  // Nine steps are enough to pass the wrap: seven make 322 degrees, the eighth would make 368 and
  // becomes 0 instead of 8, and the ninth starts again at 46.
  for (int step = 0; step < 9; ++step) {
    Advance(0.1);
    degrees.push_back(static_cast<int>(std::lround(spinner->angle() * 180 / M_PI)));
  }
  EXPECT_EQ(degrees, (std::vector<int>{46, 92, 138, 184, 230, 276, 322, 0, 46}));
  // The transform shows the angle of the running step.
  EXPECT_NEAR(
      std::atan2(spinner->spinnerView()->transform().b, spinner->spinnerView()->transform().a),
      spinner->angle(), 1e-5);
  // Stopping lets the running step finish and starts no other.
  spinner->stopAnimating();
  Advance(0.1);
  const float stopped = spinner->angle();
  // Long enough for five more steps, so an unchanged angle shows that none was started.
  Advance(0.5);
  EXPECT_EQ(spinner->angle(), stopped);
  EXPECT_EQ(viewkit::Animations::Pending(), 0);
}

TEST_F(SmallViewsTest, SpinnerWithoutItsImageShowsNothing) {
  InstallTheme("flattheme");
  ZQTheming::sharedInstance().setCurrentTheme(std::string("flattheme"));
  // The flat theme has no "images/ipad_specific/spinner.png" at its top level.
  std::filesystem::remove(ZQTheming::sharedInstance().currentThemePath() +
                          "/images/ipad_specific/spinner.png");
  auto spinner = viewkit::MakeView<ZQOriginActivityIndicatorView>(Rect(0, 0, 40, 40));
  // Compares with what the theme can really deliver, so the check holds whether or not the image
  // is found by another route.
  EXPECT_EQ(spinner->spinnerView() != nullptr,
            ZQTheming::sharedInstance().getImageFromPath(
                std::string("images/ipad_specific/spinner.png")) != nullptr);
  // Drops the shared theming object so that nothing from the flat theme remains, then selects a
  // theme that was never installed.
  ZQTheming::releaseSharedInstance();
  ZQTheming::sharedInstance().setCurrentTheme(std::string("nosuch"));
  auto empty = viewkit::MakeView<ZQOriginActivityIndicatorView>(Rect(0, 0, 40, 40));
  EXPECT_EQ(empty->spinnerView(), nullptr);
  EXPECT_TRUE(empty->subviews().empty());
  // Starting without an image must neither crash nor add a subview, even after a step's worth of
  // time.
  empty->startAnimating();
  Advance(0.1);
  EXPECT_TRUE(empty->subviews().empty());
}

// The centre is a fixed point and is not derived from the frame; in the 100 by 100 case it even
// lies outside the view.
TEST_F(SmallViewsTest, LoadingViewCentresItsSpinnerAt160WhateverItsSize) {
  StartSession();
  for (Rect frame : {Rect(0, 0, 320, 480), Rect(0, 0, 480, 320), Rect(0, 0, 100, 100)}) {
    auto loading = viewkit::MakeView<ZQTabLoadingView>(frame);
    ASSERT_NE(loading->spinner(), nullptr);
    EXPECT_EQ(loading->spinner()->center(), (viewkit::Point{160, 160}));
    // The fixture has background images: the themed spinner on a clear background.
    EXPECT_NE(dynamic_cast<ZQOriginActivityIndicatorView*>(loading->spinner()), nullptr);
    EXPECT_EQ(loading->backgroundColor, viewkit::Color::Clear());
    EXPECT_EQ(loading->autoresizingMask,
              viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight);
  }
  // Without background images: the platform spinner on the table background colour.
  ZQTheming::releaseSharedInstance();
  // The old theming object has to be released first, and the theme installed before it is made
  // current.
  InstallTheme("flattheme");
  ZQTheming::sharedInstance().setCurrentTheme(std::string("flattheme"));
  auto plain = viewkit::MakeView<ZQTabLoadingView>(Rect(0, 0, 480, 320));
  auto* platform = dynamic_cast<viewkit::ActivityIndicatorView*>(plain->spinner());
  ASSERT_NE(platform, nullptr);
  EXPECT_TRUE(platform->isAnimating());
  EXPECT_EQ(platform->center(), (viewkit::Point{160, 160}));
  EXPECT_EQ(plain->backgroundColor->ToHex(), "203040FF");
}

// The touching flag has to follow a touch to its end, whether the finger is lifted or the system
// cancels it.
TEST_F(SmallViewsTest, TableViewKnowsWhetherAFingerIsOnIt) {
  auto window = viewkit::MakeView<viewkit::Window>();
  auto table = viewkit::MakeView<ZQGenericTableView>(Rect(0, 0, 320, 480));
  window->addSubview(table);
  EXPECT_FALSE(table->isTouching());
  window->TouchDown({{10, 10}});
  EXPECT_TRUE(table->isTouching());
  window->TouchUp({{10, 10}});
  EXPECT_FALSE(table->isTouching());
  window->TouchDown({{10, 10}});
  // A cancelled touch gets no touch-up, so cancelling has to clear the flag as well.
  window->TouchCancel();
  EXPECT_FALSE(table->isTouching());
  // A pass-through text field hands its touches to the view behind it first.
  auto field = viewkit::MakeView<ZQTextField>(Rect(0, 0, 100, 30));
  field->passThroughEvents = true;
  table->addSubview(field);
  window->TouchDown({{10, 10}});
  EXPECT_TRUE(table->isTouching());
  // The same touch serves both views: the table notes the finger, and the field still starts
  // editing.
  EXPECT_TRUE(field->isFirstResponder());
  window->TouchUp({{10, 10}});
  EXPECT_FALSE(table->isTouching());
  field->resignFirstResponder();
}
