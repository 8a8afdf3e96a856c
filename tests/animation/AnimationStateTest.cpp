/*
 * Drives AnimationState objects directly, without an Animation component: a test builds a clip,
 * starts a state on it, calls UpdateAnimation with absolute times and checks wrapped time, weight,
 * fades and fired events. The fixture installs RecordEvent as the event invoker for the length of
 * one test, and RecordEvent reaches the running test's log through a global pointer. A test can
 * also hang an action on the log, which runs in the middle of an event sweep and changes the state
 * being updated. Clips belong to the fixture, while states are locals that are gone before
 * TearDown destroys the clips.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "AnimationTestRig.h"
#include "LogCapture.h"
#include "ObjectModelTestSetup.h"
#include "animation/AnimationClasses.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationState.h"

namespace {

constexpr float kStateInf = std::numeric_limits<float>::infinity();

// Records fired events by function name and runs an optional action inside the handler.
struct EventLog {
  std::vector<std::string> fired;
  std::function<void(AnimationEvent&, AnimationState&)> action;
};
// The invoker is a plain function with no fixture argument, so it finds the current log through
// this pointer. It is set only between SetUp and TearDown.
EventLog* g_Events = nullptr;

// The name is recorded before the action runs, so an event whose handler changes speed or time is
// still in the log. The pointer is used unchecked and must be set while this invoker is installed.
bool RecordEvent(AnimationEvent& event, AnimationState& state, Korva::Component*) {
  g_Events->fired.push_back(event.functionName);
  if (g_Events->action) g_Events->action(event, state);
  return true;
}

class AnimationStateTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModelForTests(&RegisterAnimationTestClasses); }
  void SetUp() override {
    g_Events = &m_Events;
    AnimationState::SetEventInvoker(&RecordEvent);
  }
  void TearDown() override {
    // The invoker goes before the log pointer, the reverse of SetUp, so RecordEvent is never
    // installed without a log.
    AnimationState::SetEventInvoker(nullptr);
    g_Events = nullptr;
    // A test that destroys a clip itself must first take it off this list, or the clip would be
    // destroyed twice.
    for (Object* clip : m_Clips) DestroyObjectNow(clip);
  }

  // A clip over [0, 1] (one position curve) with events at the given times, named by time.
  AnimationClip* Clip(const std::vector<float>& eventTimes, float end = 1.0f) {
    AnimationClip* clip = NewObject<AnimationClip>(kMemAnimation);
    Vector3Curve curve;
    // Both keys hold the same value because only their times matter here: the last one gives the
    // clip its length.
    curve.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f()));
    curve.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(end, Vector3f()));
    clip->GetPositionCurves().push_back(curve);
    for (float t : eventTimes) {
      AnimationEvent event;
      event.time = t;
      // std::to_string prints six decimals, so 0.5 becomes "0.500000" and is cut to "0.50". Times
      // that differ only from the third decimal on would share a name.
      event.functionName = std::to_string(t).substr(0, 4);
      clip->GetEvents().push_back(event);
    }
    clip->AwakeFromLoad(0);
    m_Clips.push_back(clip);
    return clip;
  }

  // A state playing clip from global time 0, enabled, weight 1.
  void Play(AnimationState& state, AnimationClip* clip, int wrapMode) {
    state.Init("s", clip, 0.0, wrapMode, false);
    // Init leaves the state disabled with weight 0, as InitDefaults checks, so both have to be set
    // before an update can play anything.
    state.SetWeightImmediate(1.0f, false);
    state.SetEnabled(true);
  }

  EventLog m_Events;
  std::vector<Object*> m_Clips;
};

TEST_F(AnimationStateTest, InitDefaults) {
  AnimationState state;
  state.Init("walk", Clip({}), 2.0, kWrapLoop, false);
  EXPECT_EQ(state.GetSpeed(), 1.0f);
  EXPECT_EQ(state.GetWeight(), 0.0f);
  EXPECT_EQ(state.GetLayer(), 0);
  EXPECT_EQ(state.GetDirtyMask(), 3);
  EXPECT_FALSE(state.IsEnabled());
  EXPECT_EQ(state.GetLength(), 1.0f);
  // A looping state has no end to stop at, so its stop time is infinite.
  EXPECT_EQ(state.GetStopTime(), kStateInf);
}

TEST_F(AnimationStateTest, WrapAnimationTime) {
  const std::pair<float, float> range{0.0f, 2.0f};
  struct Case {
    int mode;
    float time, expected;
  };
  // Ping-pong at 2.5 is 0.5 past the end of 2 and comes back to 1.5. Loop maps the end itself to
  // the start, so 2.0 gives 0. The default mode and the unknown mode 77 return the time unchanged,
  // even outside the range.
  const Case cases[] = {{kWrapLoop, 2.0f, 0.0f},     {kWrapLoop, 2.5f, 0.5f},
                        {kWrapOnce, 3.0f, 2.0f},     {kWrapClampForever, -1.0f, 0.0f},
                        {kWrapPingPong, 2.5f, 1.5f}, {kWrapDefault, 3.0f, 3.0f},
                        {77, -4.0f, -4.0f},          {kWrapLoop, 1.0f, 1.0f}};
  for (const Case& c : cases)
    EXPECT_EQ(AnimationState::WrapAnimationTime(c.time, range, c.mode), c.expected)
        << c.mode << " " << c.time;
}

TEST_F(AnimationStateTest, OnceStopsOnlyAfterPassingTheEnd) {
  AnimationState state;
  Play(state, Clip({}), kWrapOnce);
  EXPECT_FALSE(state.UpdateAnimation(1.0, nullptr));
  EXPECT_TRUE(state.IsEnabled());
  EXPECT_EQ(state.GetWrappedTime(), 1.0f);
  // Exactly at the end the state still plays; only a time beyond it stops the state. Stopping also
  // resets weight and time to 0, so the end pose does not linger.
  EXPECT_TRUE(state.UpdateAnimation(1.01, nullptr));
  EXPECT_FALSE(state.IsEnabled());
  EXPECT_EQ(state.GetWeight(), 0.0f);
  EXPECT_EQ(state.GetTime(), 0.0);

  // Backwards, a once state stops when its time passes the start.
  AnimationState back;
  Play(back, Clip({}), kWrapOnce);
  back.SetTime(0.5f);
  back.SetSpeed(-1.0f);
  EXPECT_EQ(back.GetStopTime(), 0.0f);
  // From 0.5 at speed -1, the update to 0.4 leaves the time at 0.1, still inside the clip. The
  // update to 0.6 takes it to -0.1, past the start.
  EXPECT_FALSE(back.UpdateAnimation(0.4, nullptr));
  EXPECT_TRUE(back.UpdateAnimation(0.6, nullptr));
}

TEST_F(AnimationStateTest, LoopClampAndFadeOut) {
  AnimationState loop;
  Play(loop, Clip({}), kWrapLoop);
  loop.UpdateAnimation(1.0, nullptr);
  EXPECT_EQ(loop.GetWrappedTime(), 0.0f);  // exactly at the end continues from the start
  loop.UpdateAnimation(3.25, nullptr);
  EXPECT_EQ(loop.GetWrappedTime(), 0.25f);

  AnimationState clamp;
  Play(clamp, Clip({}), kWrapClampForever);
  EXPECT_FALSE(clamp.UpdateAnimation(50.0, nullptr));
  EXPECT_TRUE(clamp.IsEnabled());
  EXPECT_EQ(clamp.GetWrappedTime(), 1.0f);

  AnimationState fading;
  Play(fading, Clip({}), kWrapDefault);
  fading.SetFadeOutLength(0.5f);
  // The clip is 1 long and the fade-out 0.5, so the fade is due at 0.5. Reaching that time exactly
  // does not start it yet.
  EXPECT_FALSE(fading.UpdateAnimation(0.5, nullptr));
  EXPECT_FALSE(fading.IsFading());
  // 0.1 s into the fade-out: the fade starts with the time past its start, then runs on.
  EXPECT_FALSE(fading.UpdateAnimation(0.6, nullptr));
  EXPECT_TRUE(fading.IsFading());
  // The fade runs at 1 / 0.5 = 2 per second. The 0.1 s past its start counts once when the fade
  // begins and again when the same update advances it: 1 - 0.2 - 0.2 = 0.6.
  EXPECT_NEAR(fading.GetWeight(), 0.6f, 1e-6f);
  EXPECT_TRUE(fading.UpdateAnimation(1.1, nullptr));
  EXPECT_FALSE(fading.IsEnabled());
}

TEST_F(AnimationStateTest, Fades) {
  AnimationState state;
  Play(state, Clip({}), kWrapLoop);
  state.Fade(0.0f, 1.0f, false);
  EXPECT_EQ(state.GetFadeSpeed(), -1.0f);
  state.Fade(0.0f, 4.0f, false);  // a slower fade to the same target keeps the faster speed
  EXPECT_EQ(state.GetFadeSpeed(), -1.0f);
  state.Fade(0.5f, 4.0f, false);
  // The fade speed is (target - weight) / length, here (0.5 - 1) / 4. A new target replaces the
  // running fade even though the new one is slower.
  EXPECT_EQ(state.GetFadeSpeed(), -0.125f);

  AnimationState quick;
  Play(quick, Clip({}), kWrapLoop);
  quick.SetWeightImmediate(0.0f, false);
  quick.Fade(1.0f, 0.001f, true);
  // A step of 0.016 is far longer than the 0.001 fade, so the weight must land on the target and
  // the fade end, not overshoot.
  quick.UpdateAnimation(0.016, nullptr);
  EXPECT_EQ(quick.GetWeight(), 1.0f);
  EXPECT_FALSE(quick.IsFading());

  // Zero speed: time and events stay, fades go on.
  AnimationState still;
  Play(still, Clip({0.5f}), kWrapLoop);
  still.SetSpeed(0.0f);
  still.Fade(0.0f, 1.0f, false);
  still.UpdateAnimation(0.5, nullptr);
  EXPECT_EQ(still.GetTime(), 0.0);
  EXPECT_NEAR(still.GetWeight(), 0.5f, 1e-6f);
  EXPECT_TRUE(m_Events.fired.empty());
}

TEST_F(AnimationStateTest, UnstoppedStateAndUnknownMode) {
  AnimationState state;
  Play(state, Clip({}), kWrapOnce);
  state.SetupUnstoppedState();
  UInt32 bits;
  const float weight = state.GetWeight();
  std::memcpy(&bits, &weight, 4);
  // Comparing the bits pins the weight exactly, where a tolerance would let a slightly different
  // value through.
  EXPECT_EQ(bits, 0x38D1ECC8u);
  EXPECT_TRUE(state.IsEnabled());
  state.CleanupUnstoppedState();
  EXPECT_EQ(state.GetWeight(), 1.0f);

  AnimationState odd;
  Play(odd, Clip({}), 3);
  LogCapture log;
  odd.UpdateAnimation(0.25, nullptr);
  odd.UpdateAnimation(0.5, nullptr);
  EXPECT_EQ(log.Count("Unknown wrapMode"), 1);  // once per state, not every frame
  EXPECT_EQ(odd.GetWrappedTime(), 0.5f);        // advances like the default mode
  EXPECT_EQ(log.Records()[0].file, "AnimationState");
  // The logged file tag and line are pinned as well, so a change to what the state reports with
  // this message fails here.
  EXPECT_EQ(log.Records()[0].line, 520);
}

TEST_F(AnimationStateTest, EventsFireAsTheWrappedTimePassesThem) {
  struct Case {
    const char* name;
    int mode;
    std::vector<float> events;
    std::vector<double> updates;
    std::vector<std::string> fired;
  };
  // The loop case, step by step: up to 0.6 fires 0.00 and 0.50, up to 1.2 wraps and fires 0.00, up
  // to 2.1 fires 0.50 and then 0.00 of the next cycle. In the long-step case the sweep runs from
  // 0.1 to the end and from the start to 0.5, giving three events; playing each cycle between
  // would give seven.
  const Case cases[] = {
      {"first update fires an event at 0", kWrapLoop, {0.0f}, {0.1}, {"0.00"}},
      {"loop fires the start event once per cycle",
       kWrapLoop,
       {0.0f, 0.5f},
       {0.6, 1.2, 2.1},
       {"0.00", "0.50", "0.00", "0.50", "0.00"}},
      {"loop with start and end events fires both at the wrap",
       kWrapLoop,
       {0.0f, 1.0f},
       {0.5, 1.1},
       {"0.00", "1.00", "0.00"}},
      {"ping-pong fires the end event once per bounce",
       kWrapPingPong,
       {1.0f},
       {0.9, 1.2, 1.9, 2.1, 3.05},
       {"1.00", "1.00"}},
      {"once sweeps to the unwrapped time", kWrapOnce, {0.9f}, {2.0}, {"0.90"}},
      {"a step longer than the clip fires only the last cycle",
       kWrapLoop,
       {0.25f, 0.75f},
       {0.1, 3.5},
       {"0.25", "0.75", "0.25"}},
  };
  for (const Case& c : cases) {
    // The log belongs to the fixture and outlives each case, so it is emptied here, while the
    // state and its event cursor start fresh.
    m_Events.fired.clear();
    AnimationState state;
    Play(state, Clip(c.events), c.mode);
    for (double t : c.updates) state.UpdateAnimation(t, nullptr);
    EXPECT_EQ(m_Events.fired, c.fired) << c.name;
  }
}

TEST_F(AnimationStateTest, HandlersThatChangeThePlayback) {
  {
    // Speed −1 in a forward sweep: the state rests on the event, then plays back over the
    // events before it, not the same one again.
    AnimationState state;
    Play(state, Clip({0.2f, 0.5f, 0.8f}), kWrapLoop);
    m_Events.action = [](AnimationEvent& event, AnimationState& s) {
      // Exact float comparison works because the event keeps the same literal that Clip was given.
      if (event.time == 0.5f) s.SetSpeed(-1.0f);
    };
    state.UpdateAnimation(0.7, nullptr);
    EXPECT_EQ(state.GetWrappedTime(), 0.5f);
    m_Events.action = nullptr;
    // The 0.4 s since the last update run backwards from 0.5 to 0.1, which passes 0.2 only.
    state.UpdateAnimation(1.1, nullptr);
    EXPECT_EQ(m_Events.fired, (std::vector<std::string>{"0.20", "0.50", "0.20"}));
  }
  {
    // Speed 0: paused on the event; speed 1 later continues with the next event.
    m_Events.fired.clear();
    AnimationState state;
    Play(state, Clip({0.2f, 0.5f, 0.8f}), kWrapLoop);
    m_Events.action = [](AnimationEvent& event, AnimationState& s) {
      if (event.time == 0.5f) s.SetSpeed(0.0f);
    };
    state.UpdateAnimation(0.7, nullptr);
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kCursorPaused);
    m_Events.action = nullptr;
    state.SetSpeed(1.0f);
    // Time resumes from the paused 0.5, not from 0.7, so 0.4 s lead to 0.9 and pass 0.8.
    state.UpdateAnimation(1.1, nullptr);
    EXPECT_EQ(m_Events.fired, (std::vector<std::string>{"0.20", "0.50", "0.80"}));
  }
  {
    // Setting the time past all events ends the sweep; nothing before the new time fires.
    m_Events.fired.clear();
    AnimationState state;
    Play(state, Clip({0.2f, 0.5f, 0.8f}), kWrapDefault);
    m_Events.action = [](AnimationEvent& event, AnimationState& s) {
      if (event.time == 0.2f) s.SetTime(0.9f);
    };
    state.UpdateAnimation(0.6, nullptr);
    // The time set by the handler wins over the 0.6 this update was heading for, and the events at
    // 0.5 and 0.8 are skipped.
    EXPECT_EQ(state.GetWrappedTime(), 0.9f);
    m_Events.action = nullptr;
    state.UpdateAnimation(0.65, nullptr);
    EXPECT_EQ(m_Events.fired, (std::vector<std::string>{"0.20"}));
  }
}

TEST_F(AnimationStateTest, ClipChangesReachTheirStates) {
  AnimationClip* clip = Clip({});
  AnimationState state;
  state.Init("s", clip, 0.0, kWrapLoop, false);
  // The hook is static, shared by all clips, so it is taken out again at the end of the test. It
  // stays in through the destroy.
  AnimationClip::SetChangeHook(&AnimationState::OnClipChanged);
  state.ClearDirtyMask();
  clip->GetPositionCurves()[0].curve.GetKeys()[1].time = 3.0f;
  clip->AwakeFromLoad(0);
  EXPECT_EQ(state.GetLength(), 3.0f);
  EXPECT_EQ(state.GetDirtyMask() & 1, 1);
  // The test destroys the clip itself, so TearDown must no longer find it in the list.
  m_Clips.clear();
  DestroyObjectNow(clip);
  EXPECT_EQ(state.GetClip(), nullptr);
  AnimationClip::SetChangeHook(nullptr);
}

}  // namespace
