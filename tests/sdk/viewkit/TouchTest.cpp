/*
 * Checks how a window turns points into touches and delivers them to views, and how buttons and
 * swipe recognisers react to them. Hit testing at touch down picks a view, and the later phases of
 * that sequence go to the same view wherever the finger is. The tests drive the window with single
 * phases or with whole taps and drags, then compare what the views and handlers noted down.
 */
#include <gtest/gtest.h>

#include "viewkit/Control.h"
#include "viewkit/GestureRecognizer.h"
#include "viewkit/Window.h"

using namespace viewkit;

namespace {

// Records the touches it gets and, unless told to, passes them on.
class TouchLog : public View {
 public:
  using View::View;
  void touchesBegan(const std::vector<Touch>& touches) override {
    log.push_back("began " + std::to_string(touches.size()) + " tap " +
                  std::to_string(touches.front().tapCount));
    location = touches.front().LocationInView(this);
    // The base class hands the touch to the next responder, so leaving out this call ends its way
    // here.
    if (passOn) View::touchesBegan(touches);
  }
  void touchesMoved(const std::vector<Touch>& touches) override {
    log.push_back("moved");
    if (passOn) View::touchesMoved(touches);
  }
  void touchesEnded(const std::vector<Touch>& touches) override {
    log.push_back("ended " + std::to_string(touches.size()));
    if (passOn) View::touchesEnded(touches);
  }
  std::vector<std::string> log;
  Point location;
  bool passOn = false;
};

}  // namespace

TEST(Touches, RoutedByHitTestingWithTheTouchCountAndLocalLocation) {
  auto window = MakeView<Window>(Rect(0, 0, 320, 480));
  auto back = MakeView<TouchLog>(Rect(0, 0, 320, 480));
  auto front = MakeView<TouchLog>(Rect(100, 100, 50, 50));
  window->addSubview(back);
  window->addSubview(front);
  // Both views cover these points, and the one added later lies on top and is hit. The two points
  // make two touches, and the last argument is their tap count.
  EXPECT_EQ(window->TouchDown({{110, 120}, {130, 140}}, 2), front.get());
  window->TouchMove({{111, 121}, {131, 141}});
  window->TouchUp({{111, 121}, {131, 141}});
  EXPECT_EQ(front->log, (std::vector<std::string>{"began 2 tap 2", "moved", "ended 2"}));
  // The first touch at (110, 120), less the view's origin (100, 100), gives (10, 20).
  EXPECT_EQ(front->location, (Point{10, 20}));
  EXPECT_TRUE(back->log.empty());
  // Later phases stay with the view the sequence began on, even outside it.
  window->TouchDown({{5, 5}});
  window->TouchUp({{120, 120}});
  EXPECT_EQ(back->log, (std::vector<std::string>{"began 1 tap 1", "ended 1"}));
  // The point lies outside the window, so there is no view to return.
  EXPECT_EQ(window->Tap({-5, -5}), nullptr);
}

TEST(Touches, UnhandledTouchesGoUpTheResponderChain) {
  auto window = MakeView<Window>(Rect(0, 0, 320, 480));
  auto parent = MakeView<TouchLog>(Rect(0, 0, 320, 480));
  auto child = MakeView<TouchLog>(Rect(0, 0, 100, 100));
  child->passOn = true;
  window->addSubview(parent);
  parent->addSubview(child);
  window->Tap({10, 10});
  EXPECT_EQ(child->log.size(), 2u);
  // The parent gets both phases with the tap count unchanged, and keeps them because its own
  // passOn is false.
  EXPECT_EQ(parent->log, (std::vector<std::string>{"began 1 tap 1", "ended 1"}));
}

TEST(Touches, ButtonSendsTouchDownAndTouchUpInsideOrOutside) {
  auto window = MakeView<Window>(Rect(0, 0, 320, 480));
  auto button = MakeView<Button>(Rect(10, 10, 80, 40));
  window->addSubview(button);
  std::vector<std::string> events;
  button->addTarget(kControlEventTouchDown, [&](Control&) { events.push_back("down"); });
  button->addTarget(kControlEventTouchUpInside, [&](Control&) { events.push_back("inside"); });
  button->addTarget(kControlEventTouchUpOutside, [&](Control&) { events.push_back("outside"); });
  window->TouchDown({{20, 20}});
  EXPECT_TRUE(button->highlighted);
  window->TouchUp({{20, 20}});
  EXPECT_FALSE(button->highlighted);
  window->TouchDown({{20, 20}});
  // The button spans x from 10 to 90 and y from 10 to 50, so this release counts as outside.
  window->TouchUp({{200, 200}});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "inside", "down", "outside"}));
  events.clear();
  // Sends the one event without any touch, so no "down" comes with it.
  button->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(events, (std::vector<std::string>{"inside"}));
  button->enabled = false;
  window->Tap({20, 20});
  // The one entry is from the direct send above; the tap on the disabled button added none.
  EXPECT_EQ(events.size(), 1u);
}

TEST(Touches, SwipeRecogniserFiresOnceForItsDirection) {
  struct Case {
    int direction;
    Point from, to;
    bool fires;
  };
  // Length and straightness both count: 70 points to the right fire but 40 do not, and 60 down
  // with 200 across is no swipe down, while 150 to the left with a drift of 5 still passes.
  // Directions are bits, so the last case accepts left or right.
  const Case cases[] = {
      {kSwipeDirectionLeft, {250, 200}, {100, 205}, true},
      {kSwipeDirectionLeft, {100, 200}, {250, 200}, false},
      {kSwipeDirectionRight, {100, 200}, {170, 200}, true},
      {kSwipeDirectionRight, {100, 200}, {140, 200}, false},  // too short
      {kSwipeDirectionUp, {100, 300}, {100, 100}, true},
      {kSwipeDirectionDown, {100, 100}, {300, 160}, false},  // too far off the axis
      {kSwipeDirectionLeft | kSwipeDirectionRight, {100, 200}, {200, 200}, true},
  };
  for (const Case& c : cases) {
    // A new window and recogniser for each case keep one drag from affecting the next.
    auto window = MakeView<Window>(Rect(0, 0, 320, 480));
    auto area = MakeView<View>(Rect(0, 0, 320, 480));
    window->addSubview(area);
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->direction = c.direction;
    // A count rather than a flag, so a recogniser that fired again during the same drag would be
    // noticed.
    int fired = 0;
    swipe->addTarget([&fired](GestureRecognizer&) { ++fired; });
    area->addGestureRecognizer(swipe);
    window->Drag(c.from, c.to, 10);
    // The direction and the end point's x are printed on failure to tell which case it was.
    EXPECT_EQ(fired, c.fires ? 1 : 0) << c.direction << " " << c.to.x;
  }
}
