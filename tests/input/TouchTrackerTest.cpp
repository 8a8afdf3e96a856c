// Folding a frame's touch events into one phase per touch, advancing held touches, and the
// visible and active touch counts.
#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "input/TouchTracker.h"

namespace {

class TouchTrackerTest : public testing::Test {
 protected:
  // The two hooks replace the platform's values: 2 pixels per point and a screen 640 pixels high.
  // Expected positions below follow from these numbers.
  void SetUp() override {
    tracker.contentScale = [] { return 2.0f; };
    tracker.screenHeight = [] { return 640.0f; };
    tracker.Start();
  }
  // One event with the given touches changed; all defaults to the changed ones.
  void Event(std::vector<const PlatformTouch*> changed,
             std::vector<const PlatformTouch*> all = {}) {
    // The second list is every touch still on the screen. It must include held touches that did
    // not change, because a tracked touch missing from it is canceled as stale.
    tracker.UpdateTouches(changed, all.empty() ? changed : all);
  }
  static PlatformTouch At(int phase, float x, float y, float px, float py, double t) {
    PlatformTouch touch;
    touch.phase = phase;
    touch.location = Vector2f(x, y);
    touch.previousLocation = Vector2f(px, py);
    touch.timestamp = t;
    return touch;
  }
  // The touch scripts see at index i after the frame's advance.
  Touch Seen(int i = 0) {
    Touch touch;
    // A fatal assertion cannot be used in a function that returns a value, so a failed lookup is
    // reported and the test goes on.
    EXPECT_TRUE(tracker.GetTouch(i, &touch));
    return touch;
  }
  TouchTracker tracker;
};

TEST_F(TouchTrackerTest, BeganAndMovedInOnePeriodIsBeganWithTheWholeDelta) {
  PlatformTouch t = At(0, 10, 20, 10, 20, 1.0);
  Event({&t});
  // The object is overwritten in place, so both events pass the same address, as for one finger.
  t = At(1, 12, 20, 10, 20, 1.01);
  Event({&t});
  tracker.Advance();
  ASSERT_EQ(tracker.GetTouchCount(), 1);
  const Touch seen = Seen();
  EXPECT_EQ(seen.phase, 0);
  EXPECT_EQ(seen.position.x, 24.0f);
  EXPECT_EQ(seen.position.y, 600.0f) << "(x·2, 640 − y·2) from a top-left origin in points";
  // Both events count towards the delta: (12 - 10) points * 2 = 4 pixels. The time is likewise the
  // span between them, 1.01 - 1.0.
  EXPECT_EQ(seen.deltaPosition.x, 4.0f);
  EXPECT_NEAR(seen.deltaTime, 0.01f, 1e-5f);
  Touch none;
  EXPECT_FALSE(tracker.GetTouch(1, &none)) << "index equal to the count";
}

TEST_F(TouchTrackerTest, PhaseSequences) {
  // moved then stationary in one period stays moved; held without events is stationary.
  PlatformTouch a = At(0, 5, 5, 5, 5, 0.0);
  Event({&a});
  tracker.Advance();
  a = At(1, 6, 5, 5, 5, 0.1);
  Event({&a});
  a = At(2, 6, 5, 6, 5, 0.12);
  Event({&a});
  tracker.Advance();
  EXPECT_EQ(Seen().phase, 1);
  // Advancing without events turns the moved touch stationary and clears its delta, so old
  // movement is not reported twice.
  for (int frame = 0; frame < 2; ++frame) {
    tracker.Advance();
    EXPECT_EQ(Seen().phase, 2);
    EXPECT_EQ(Seen().deltaPosition.x, 0.0f);
  }
  a = At(3, 6, 5, 6, 5, 0.5);
  Event({&a});
  tracker.Advance();
  EXPECT_EQ(Seen().phase, 3);
  tracker.Advance();
  EXPECT_EQ(tracker.GetTouchCount(), 0) << "an ended touch is seen for one frame";
  EXPECT_EQ(tracker.GetActiveTouchCount(), 0);
}

TEST_F(TouchTrackerTest, ATapBetweenTwoFramesIsBeganThenEnded) {
  PlatformTouch tap = At(0, 1, 1, 1, 1, 2.0);
  Event({&tap});
  tap = At(3, 3, 1, 1, 1, 2.05);
  Event({&tap});
  // Both events arrived before this advance, so the end is held back one frame. Until then the
  // touch counts as active, though the finger has already lifted.
  tracker.Advance();
  EXPECT_EQ(Seen().phase, 0);
  EXPECT_EQ(tracker.GetActiveTouchCount(), 1);
  tracker.Advance();
  EXPECT_EQ(Seen().phase, 3);
  EXPECT_EQ(Seen().deltaPosition.x, 0.0f);
  EXPECT_EQ(tracker.GetActiveTouchCount(), 0);
}

TEST_F(TouchTrackerTest, FingerIdsStaySixteenAtMostAndStaleTouchesAreCanceled) {
  std::vector<PlatformTouch> touches(18);
  std::vector<const PlatformTouch*> all;
  for (size_t i = 0; i < touches.size(); ++i) {
    touches[i] = At(0, static_cast<float>(i), 0, static_cast<float>(i), 0, 1.0);
    all.push_back(&touches[i]);
  }
  Event(all);
  tracker.Advance();
  EXPECT_EQ(tracker.GetTouchCount(), 16) << "touches beyond 16 are ignored";
  EXPECT_EQ(Seen(5).fingerId, 5);

  LogCapture log;
  // Leaves out touch 0 only. Touches 16 and 17 are listed but were never tracked, and the single
  // log message shows they cause no stale report.
  std::vector<const PlatformTouch*> remaining(all.begin() + 1, all.end());
  touches[3].phase = 1;
  Event({&touches[3]}, remaining);  // touch 0 vanished without an end
  EXPECT_EQ(log.Count("Stale touch detected!"), 1);
  // Read from the record before the next advance, since the cancel is applied during the update
  // itself.
  EXPECT_EQ(tracker.GetRecord(0).touch.phase, 4);
  tracker.Advance();
  // Canceling touch 0 does not shift the others: touch 3 keeps its record and its finger id.
  EXPECT_EQ(tracker.GetRecord(3).touch.fingerId, 3);
  EXPECT_EQ(tracker.GetRecord(3).touch.phase, 1);
}

TEST_F(TouchTrackerTest, AccelerationIsTheLastSample) {
  EXPECT_EQ(tracker.GetAcceleration().x, 0.0f);
  tracker.UpdateAcceleration(0.1f, -0.9f, 0.2f, 3.0);
  EXPECT_EQ(tracker.GetAcceleration().y, -0.9f);
  // Stopping drops the last sample, so the reading returns to zero as before the first one.
  tracker.Stop();
  EXPECT_EQ(tracker.GetAcceleration().y, 0.0f);
}

}  // namespace
