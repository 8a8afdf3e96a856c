/*
 * Checks that an animation block changes model values as soon as it is set up and committed, while
 * its stop callback waits for a later turn of the run loop. A test opens a block with Begin, sets
 * its timing, closes it with Commit and then moves a virtual clock by hand. The clock mode, the
 * animation state and the loop pointer are global, so the fixture sets them before a test and puts
 * them back after it.
 */
#include <gtest/gtest.h>

#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "viewkit/Animations.h"
#include "viewkit/View.h"

using namespace viewkit;

namespace {

class AnimationsTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so the loop already exists when its address is
  // handed out.
  AnimationsTest() {
    TimeSource::UseVirtualClock(true);
    Animations::ResetForTests();
    SetViewKitRunLoop(&loop);
  }
  ~AnimationsTest() override {
    // The loop pointer is cleared here because the loop member is destroyed right after this body.
    SetViewKitRunLoop(nullptr);
    Animations::ResetForTests();
    TimeSource::UseVirtualClock(false);
  }
  // One turn of the loop follows the clock move, so stops that have come due run before the caller
  // checks them.
  void Advance(double seconds) {
    TimeSource::Advance(static_cast<uint64_t>(seconds * 1e9));
    loop.RunOnce(0.0);
  }
  RunLoop loop;
  std::vector<std::string> stopped;
};

}  // namespace

TEST_F(AnimationsTest, ModelValuesChangeAtCommitAndTheStopRunsWhenTheClockPassesTheDuration) {
  auto view = MakeView<View>(Rect(0, 0, 100, 100));
  int context = 7;
  Animations::Begin("slide", &context);
  Animations::SetDuration(0.2);
  Animations::SetCurve(kAnimationCurveLinear);
  Animations::SetDidStop([this, &context](const std::string& name, bool finished, void* ctx) {
    EXPECT_TRUE(finished);
    EXPECT_EQ(ctx, &context);
    stopped.push_back(name);
  });
  view->setCenter({200, 50});
  Animations::Commit();
  EXPECT_EQ(view->center(), (Point{200, 50}));
  ASSERT_EQ(Animations::History().size(), 1u);
  EXPECT_EQ(Animations::History()[0].curve, kAnimationCurveLinear);
  Advance(0.19);
  EXPECT_TRUE(stopped.empty());
  // 0.19 s falls short of the 0.2 s duration; this step brings the clock to 0.21 s.
  Advance(0.02);
  EXPECT_EQ(stopped, (std::vector<std::string>{"slide"}));
  EXPECT_EQ(Animations::Pending(), 0);
}

TEST_F(AnimationsTest, DelayAddsToTheWaitAndBlocksStopInCommitOrder) {
  Animations::Begin("late");
  Animations::SetDuration(0.1);
  Animations::SetDelay(0.5);
  Animations::SetBeginsFromCurrentState(true);
  Animations::SetDidStop([this](const std::string& n, bool, void*) { stopped.push_back(n); });
  Animations::Commit();
  Animations::Begin("soon");
  Animations::SetDuration(0.3);
  Animations::SetDidStop([this](const std::string& n, bool, void*) { stopped.push_back(n); });
  Animations::Commit();
  EXPECT_TRUE(Animations::History()[0].beginsFromCurrentState);
  // "soon" is due at 0.3 s and "late" at 0.5 + 0.1 = 0.6 s, so they stop in the reverse of their
  // commit order.
  Advance(0.3);
  EXPECT_EQ(stopped, (std::vector<std::string>{"soon"}));
  Advance(0.3);
  EXPECT_EQ(stopped, (std::vector<std::string>{"soon", "late"}));
}

TEST_F(AnimationsTest, SwitchedOffAnimationsStopOnTheNextTurn) {
  Animations::SetEnabled(false);
  Animations::Begin("instant");
  Animations::SetDuration(5.0);
  Animations::SetDidStop([this](const std::string& n, bool, void*) { stopped.push_back(n); });
  Animations::Commit();
  EXPECT_TRUE(stopped.empty());
  EXPECT_FALSE(Animations::History()[0].animated);
  // The clock has not moved, so the 5 s duration plays no part once animations are off.
  loop.RunOnce(0.0);
  EXPECT_EQ(stopped, (std::vector<std::string>{"instant"}));
}

TEST_F(AnimationsTest, AStopIsDroppedWhenItsDelegateIsGone) {
  auto delegate = std::make_shared<int>(1);
  Animations::Begin("orphan");
  Animations::SetDuration(0.1);
  Animations::SetDidStop(delegate,
                         [this](const std::string& n, bool, void*) { stopped.push_back(n); });
  Animations::Commit();
  // This gives up the test's own reference; the stop could still run if the block kept the
  // delegate alive.
  delegate.reset();
  Advance(0.2);
  EXPECT_TRUE(stopped.empty());
  EXPECT_EQ(Animations::Pending(), 0);
}

TEST_F(AnimationsTest, NestedBlocksCommitInnermostFirst) {
  Animations::Begin("outer");
  Animations::SetDuration(0.4);
  Animations::Begin("inner");
  Animations::SetDuration(0.1);
  EXPECT_TRUE(Animations::InBlock());
  // The first Commit closes "inner" and the second "outer", and the history follows that order.
  Animations::Commit();
  Animations::Commit();
  EXPECT_FALSE(Animations::InBlock());
  ASSERT_EQ(Animations::History().size(), 2u);
  EXPECT_EQ(Animations::History()[0].name, "inner");
  EXPECT_EQ(Animations::History()[1].duration, 0.4);
}
