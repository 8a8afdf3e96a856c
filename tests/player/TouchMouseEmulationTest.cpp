// Touches as the mouse: buttons by active finger count, the average position, and the GUI
// events queued for them.
#include <gtest/gtest.h>

#include "PlayerTestKit.h"
#include "imgui/InputEvent.h"
#include "input/InputManager.h"
#include "input/TouchTracker.h"
#include "player/shell/TouchMouseEmulation.h"

namespace {

// The tracker is chained to the emulation: an Advance ends in afterAdvance, which passes the
// touches to emulation.Update. Buttons and position then show up in input, while the GUI events go
// through the callback into queued.
class TouchMouseEmulationTest : public testing::Test {
 protected:
  void SetUp() override {
    input = NewObject<InputManager>();
    // The same height of 960 is passed to Update; it is what turns a touch at y 200 into mouse y
    // 760.
    tracker.screenHeight = [] { return 960.0f; };
    tracker.afterAdvance = [this] {
      emulation.Update(
          tracker, *input, [this](const InputEvent& e) { queued.push_back(e); }, 960.0f);
    };
    tracker.Start();
  }
  void TearDown() override { DestroyObjectNow(input); }
  // The frame's advance as the frame driver runs it: new input, then the touches.
  void Frame() {
    input->NewInput();
    tracker.Advance();
  }
  // Swapping with an empty vector clears queued, so a second call returns just the events queued
  // since the first.
  std::vector<InputEvent> TakeEvents() {
    std::vector<InputEvent> events;
    events.swap(queued);
    return events;
  }
  std::vector<InputEvent> queued;
  InputManager* input = nullptr;
  TouchTracker tracker;
  TouchMouseEmulation emulation;
};

TEST_F(TouchMouseEmulationTest, ATapPressesAndReleasesButtonZero) {
  PlatformTouch tap;
  tap.location = tap.previousLocation = Vector2f(100, 200);
  tap.phase = 0;
  tracker.UpdateTouches({&tap}, {&tap});
  tap.phase = 3;
  // Began and ended both arrive before a frame has run. The tap must still last two frames, with
  // the press in the first and the release in the second, or scripts would miss one of them.
  tracker.UpdateTouches({&tap}, {&tap});
  Frame();
  EXPECT_TRUE(input->GetKeyDown(323));
  EXPECT_EQ(input->GetMousePositionX(), 100.0f);
  // 960 - 200 = 760: the input manager counts y from the bottom, the GUI event below keeps 200.
  EXPECT_EQ(input->GetMousePositionY(), 760.0f);
  std::vector<InputEvent> events = TakeEvents();
  ASSERT_EQ(events.size(), 2u) << "a move to the first position, then the press";
  EXPECT_EQ(events[0].type, InputEvent::kMouseDrag);
  EXPECT_EQ(events[1].type, InputEvent::kMouseDown);
  EXPECT_EQ(events[1].button, 0);
  EXPECT_EQ(events[1].mousePosition.y, 200.0f) << "GUI y from the top";
  EXPECT_EQ(events[1].pressure, 1.0f);
  EXPECT_EQ(events[1].clickCount, 1);
  Frame();
  EXPECT_TRUE(input->GetKeyUp(323));
  events = TakeEvents();
  ASSERT_EQ(events.size(), 1u) << "no move: the position did not change";
  EXPECT_EQ(events[0].type, InputEvent::kMouseUp);
}

TEST_F(TouchMouseEmulationTest, TwoFingersHoldTwoButtonsAndDragWithButtonBitOne) {
  PlatformTouch a, b;
  a.location = a.previousLocation = Vector2f(10, 10);
  b.location = b.previousLocation = Vector2f(30, 10);
  tracker.UpdateTouches({&a, &b}, {&a, &b});
  Frame();
  EXPECT_TRUE(input->GetKey(323));
  EXPECT_TRUE(input->GetKey(324));
  EXPECT_FALSE(input->GetKey(325));
  // The average of the two fingers: (10 + 30) / 2 = 20.
  EXPECT_EQ(input->GetMousePositionX(), 20.0f);
  // The events of the press are thrown away so that the count below covers the drag alone.
  TakeEvents();
  a.phase = b.phase = 1;
  a.previousLocation = a.location;
  a.location = Vector2f(14, 10);
  // Only a has changed, but b stays in the full list and so still counts as down. The average goes
  // from 20 to (14 + 30) / 2 = 22, enough for one drag.
  tracker.UpdateTouches({&a}, {&a, &b});
  Frame();
  std::vector<InputEvent> events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, InputEvent::kMouseDrag);
  // The mask tests one bit, so other bits set in button do not matter here.
  EXPECT_EQ(events[0].button & 2, 2);

  // A move below a thousandth of a pixel queues nothing.
  a.previousLocation = a.location;
  // Moving one finger by 0.0004 shifts the average by half of that, 0.0002.
  a.location = Vector2f(14.0004f, 10);
  tracker.UpdateTouches({&a}, {&a, &b});
  Frame();
  EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace
