#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "TransferRecorder.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"

namespace {

[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&RegisterInputClasses);

// A time manager on the manual clock, started at real time 100 s.
class TimeManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    platform.SetTime(100.0);
    time = NewObject<TimeManager>();
  }
  void TearDown() override { DestroyObjectNow(time); }

  // One frame of the player loop after realSeconds of real time: Update, then the fixed steps.
  int Frame(double realSeconds) {
    platform.AdvanceTime(realSeconds);
    time->Update();
    int steps = 0;
    while (time->NextFixedStep()) ++steps;
    return steps;
  }
  // Past the two start-up frames (no advance, then the resume step).
  void SkipStartupFrames() {
    Frame(0.0);
    Frame(0.0);
  }

  FakePlatform platform;
  TimeManager* time = nullptr;
};

TEST_F(TimeManagerTest, FirstFrameAfterRestartKeepsTimeAndRunsOneFixedStepInPlace) {
  time->Update();
  EXPECT_EQ(time->GetCurTime(), 0.0);
  EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
  EXPECT_EQ(time->GetFrameCount(), 1);
  EXPECT_EQ(time->GetRenderFrameCount(), 1);
  ASSERT_TRUE(time->NextFixedStep());
  EXPECT_TRUE(time->IsUsingFixedTimeStep());
  EXPECT_EQ(time->GetFixedTime().m_CurTime, 0.0);
  EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);  // the fixed clock is active
  EXPECT_FALSE(time->NextFixedStep());
  EXPECT_FALSE(time->IsUsingFixedTimeStep());
}

TEST_F(TimeManagerTest, FirstFrameAfterResumeMovesOneScaledNominalStep) {
  time->Update();
  time->SetTimeScale(2.0f);
  platform.AdvanceTime(50.0);  // the pause went unseen
  time->Update();
  EXPECT_DOUBLE_EQ(time->GetCurTime(), 0.04);
  EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.04f);
  // Real time is re-based: the next frame measures from the resume.
  time->MarkResumed();
  platform.AdvanceTime(30.0);
  time->Update();
  EXPECT_DOUBLE_EQ(time->GetCurTime(), 0.08);
  platform.AdvanceTime(0.1);
  time->Update();
  EXPECT_NEAR(time->GetCurTime(), 0.28, 1e-9);
}

TEST_F(TimeManagerTest, LongFrameIsCappedAndTheFixedLoopCatchesUp) {
  SkipStartupFrames();
  const double before = time->GetCurTime();
  const int steps = Frame(2.0);
  EXPECT_FLOAT_EQ(static_cast<float>(time->GetCurTime() - before), 0.33333334f);
  EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.33333334f);
  // 0.3533 s of frame time over 0.02 s steps, one of them taken in the resume frame.
  EXPECT_EQ(steps, 16);
  EXPECT_LE(time->GetFixedTime().m_CurTime, time->GetFrameTime().m_CurTime);
  EXPECT_GT(time->GetFixedTime().m_CurTime + 0.02, time->GetFrameTime().m_CurTime);
}

TEST_F(TimeManagerTest, ScaleOneFollowsRealTimeAndKeepsTheZeroTime) {
  SkipStartupFrames();
  const double zero = time->GetZeroTime();
  Frame(0.1);
  Frame(0.05);
  EXPECT_EQ(time->GetZeroTime(), zero);
  EXPECT_NEAR(time->GetCurTime(), 0.17, 1e-12);
  EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.05f);
  EXPECT_NEAR(time->GetRealtimeThisFrame(), 0.17, 1e-12);
  // Smoothing: 0.2 * 0.05 + 0.8 * 0.1, after the resume step seeded it with 0.02.
  const float seeded = 0.2f * 0.1f + 0.8f * 0.02f;
  EXPECT_FLOAT_EQ(time->GetSmoothDeltaTime(), 0.2f * 0.05f + 0.8f * seeded);
  EXPECT_FLOAT_EQ(time->GetInvDeltaTime(), 20.0f);
}

TEST_F(TimeManagerTest, ScaledFramesAdvanceByScaleTimesElapsedAndRebase) {
  struct Case {
    float scale;
    double realSeconds;
    double expectedAdvance;
  };
  const Case cases[] = {
      {0.5f, 0.1, 0.05},         {2.0f, 0.1, 0.2}, {0.0f, 0.1, 0.0},  // time stands still
      {0.0f, 0.000001, 0.00001},                    // except for the unscaled minimum step
      {1.0f, 0.0, 0.00001},      {3.0f, 1.0, 1.0},  // the cap times the scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    time->Restart();
    SkipStartupFrames();
    time->SetTimeScale(c.scale);
    for (int frame = 0; frame < 2; ++frame) {
      const double before = time->GetCurTime();
      Frame(c.realSeconds);
      EXPECT_NEAR(time->GetCurTime() - before, c.expectedAdvance, 1e-7);
    }
  }
}

TEST_F(TimeManagerTest, RestartClearsClocksCountersAndLevelOffset) {
  SkipStartupFrames();
  Frame(0.25);
  time->MarkLevelLoaded();
  Frame(0.25);
  EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.25, 1e-12);
  EXPECT_NEAR(time->GetRealtimeSinceStartup(), 0.5, 1e-12);
  time->Restart();
  EXPECT_EQ(time->GetCurTime(), 0.0);
  EXPECT_EQ(time->GetFrameCount(), 0);
  EXPECT_EQ(time->GetRenderFrameCount(), 0);
  EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0);
  EXPECT_EQ(time->GetRealtimeSinceStartup(), 0.0);
  EXPECT_EQ(time->GetFixedTime().m_CurTime, 0.0);
  EXPECT_FLOAT_EQ(time->GetInvDeltaTime(), 50.0f);
}

TEST_F(TimeManagerTest, TimeScaleOutsideItsRangeIsRefusedWithTheMessage) {
  struct Case {
    float value;
    bool stored;
  };
  const Case cases[] = {
      {99.9f, true},
      {0.005f, true},
      {0.0f, true},
      {100.0f, false},
      {1000.0f, false},
      {-1.0f, false},
      {-0.5f, false},
      {std::numeric_limits<float>::quiet_NaN(), false},
      {std::numeric_limits<float>::infinity(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    time->SetTimeScale(0.5f);
    LogCapture capture;
    time->SetTimeScale(c.value);
    if (c.stored) {
      EXPECT_EQ(time->GetTimeScale(), c.value);
      EXPECT_TRUE(capture.Records().empty());
    } else {
      EXPECT_EQ(time->GetTimeScale(), 0.5f);
      ASSERT_EQ(capture.Records().size(), 1u);
      EXPECT_EQ(capture.Records()[0].message,
                "Time.timeScale is out of range. Needs to be between 0.01 and 100.");
      EXPECT_EQ(capture.Records()[0].mode, 1);
    }
  }
}

TEST_F(TimeManagerTest, NegativeScaleNeverRunsTimeBackwards) {
  SkipStartupFrames();
  Frame(0.5);
  time->SetTimeScale(-1.0f);
  const double before = time->GetCurTime();
  for (int frame = 0; frame < 5; ++frame) {
    Frame(0.1);
    EXPECT_GT(time->GetDeltaTime(), 0.0f);
  }
  EXPECT_NEAR(time->GetCurTime() - before, 0.5, 1e-9);
}

TEST_F(TimeManagerTest, FixedDeltaTimeIsClampedAndRaisesTheMaximumStep) {
  struct Case {
    float value;
    float stored;
    float maximumStep;
  };
  const Case cases[] = {
      {0.0f, 0.0001f, 1.0f / 3.0f}, {-1.0f, 0.0001f, 1.0f / 3.0f}, {0.05f, 0.05f, 1.0f / 3.0f},
      {0.5f, 0.5f, 0.5f},           {20.0f, 10.0f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    time->SetMaximumTimestep(1.0f / 3.0f);
    time->SetFixedDeltaTime(c.value);
    EXPECT_EQ(time->GetFixedDeltaTime(), c.stored);
    EXPECT_EQ(time->GetFixedTime().m_SmoothDeltaTime, c.stored);
    EXPECT_EQ(time->GetFixedTime().m_InvDeltaTime, 1.0f / c.stored);
    EXPECT_EQ(time->GetMaximumTimestep(), c.maximumStep);
  }
}

TEST_F(TimeManagerTest, SerializedFieldsAndConsistencyCheck) {
  TransferRecorder recorder;
  time->Transfer(recorder);
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"Fixed Timestep float 0x800",
                                                      "Maximum Allowed Timestep float 0x800",
                                                      "m_TimeScale float 0x800"}));
  EXPECT_EQ(time->GetFixedDeltaTime(), 0.02f);
  EXPECT_EQ(time->GetMaximumTimestep(), 0.33333334f);
  EXPECT_EQ(time->GetTimeScale(), 1.0f);
  // A stored maximum below the stored fixed step is raised to it.
  time->SetFixedDeltaTime(0.1f);
  time->SetMaximumTimestep(0.01f);
  time->CheckConsistency();
  time->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_EQ(time->GetMaximumTimestep(), 0.1f);
  EXPECT_EQ(time->GetFixedTime().m_InvDeltaTime, 10.0f);
}

// LimitFrameRate on the manual clock: the sleeper moves the clock by what it is asked, or by a
// set amount (0: a stopped clock).
struct SleepLog {
  static FakePlatform* platform;
  static std::vector<double> requests;
  static double advanceOverride;  // < 0: advance by the request
  static void Sleep(double seconds) {
    requests.push_back(seconds);
    platform->AdvanceTime(advanceOverride < 0 ? seconds : advanceOverride);
  }
};
FakePlatform* SleepLog::platform = nullptr;
std::vector<double> SleepLog::requests;
double SleepLog::advanceOverride = -1.0;

class LimitFrameRateTest : public TimeManagerTest {
 protected:
  void SetUp() override {
    TimeManagerTest::SetUp();
    SleepLog::platform = &platform;
    SleepLog::requests.clear();
    SleepLog::advanceOverride = -1.0;
    TimeManager::SetSleepFunction(&SleepLog::Sleep);
  }
  void TearDown() override {
    TimeManager::SetSleepFunction(nullptr);
    TimeManagerTest::TearDown();
  }
};

TEST_F(LimitFrameRateTest, SleepsTheRestOfTheSlotAndKeepsTheCadence) {
  time->LimitFrameRate(60);  // the first call only records the start
  const double start = platform.GetTimeSinceStartup();
  const double slot = 1.0 / 60 - 0.0001;
  for (int frame = 1; frame <= 5; ++frame) {
    platform.AdvanceTime(0.004);  // the frame's own work
    time->LimitFrameRate(60);
    ASSERT_EQ(SleepLog::requests.size(), static_cast<size_t>(frame));
    EXPECT_NEAR(SleepLog::requests.back(), slot - 0.004, 1e-9);
    EXPECT_NEAR(platform.GetTimeSinceStartup(), start + frame * slot, 1e-9);
  }
}

TEST_F(LimitFrameRateTest, LateFramesRateZeroAndFastRates) {
  time->LimitFrameRate(30);
  platform.AdvanceTime(0.05);  // later than the slot: no wait, restart from now
  time->LimitFrameRate(30);
  EXPECT_TRUE(SleepLog::requests.empty());
  for (int frame = 0; frame < 3; ++frame) {
    platform.AdvanceTime(0.001);
    time->LimitFrameRate(0);
  }
  EXPECT_TRUE(SleepLog::requests.empty());
  time->LimitFrameRate(1000);
  platform.AdvanceTime(0.0001);
  time->LimitFrameRate(1000);
  ASSERT_EQ(SleepLog::requests.size(), 1u);
  EXPECT_LE(SleepLog::requests[0], 0.0009);
}

TEST_F(LimitFrameRateTest, StoppedClockEndsThePollingWait) {
  time->LimitFrameRate(60);
  platform.AdvanceTime(0.001);
  SleepLog::advanceOverride = 0.0;
  time->LimitFrameRate(60);  // returns although the slot never ends
  EXPECT_EQ(SleepLog::requests.size(), 1u);
  // The cadence still moves by one slot, so the next frame is measured from there.
  SleepLog::advanceOverride = -1.0;
  platform.AdvanceTime(1.0 / 60 - 0.0001 - 0.001 + 0.002);
  time->LimitFrameRate(60);
  EXPECT_EQ(SleepLog::requests.size(), 2u);
}

}  // namespace

namespace {

// The frame and fixed clocks agree, bit for bit, with an independent Python model of the rules
// over a scripted run of frames (short, long, scaled, paused-and-resumed).
TEST_F(TimeManagerTest, FrameSequenceMatchesTheOracle) {
  const std::string command =
      std::string("python3 ") + KORVA_SOURCE_DIR + "/tests/input/time_sequence_oracle.py";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[512];
  int frames = 0;
  while (fgets(line, sizeof(line), pipe) != nullptr) {
    std::istringstream in(line);
    double advance = 0, scale = 0, expectedTime = 0;
    int resumed = 0, expectedSteps = 0;
    unsigned long deltaBits = 0, smoothBits = 0;
    in >> advance >> scale >> resumed >> expectedTime >> deltaBits >> smoothBits >> expectedSteps;
    ASSERT_FALSE(in.fail()) << line;
    SCOPED_TRACE(line);
    platform.AdvanceTime(advance);
    if (resumed) time->MarkResumed();
    time->SetTimeScale(static_cast<float>(scale));
    time->Update();
    int steps = 0;
    while (time->NextFixedStep()) ++steps;
    EXPECT_EQ(time->GetCurTime(), expectedTime);
    EXPECT_EQ(std::bit_cast<UInt32>(time->GetDeltaTime()), deltaBits);
    EXPECT_EQ(std::bit_cast<UInt32>(time->GetSmoothDeltaTime()), smoothBits);
    EXPECT_EQ(steps, expectedSteps);
    ++frames;
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(frames, 20);
}

}  // namespace

namespace {

// A read pass that stores the three time settings as damaged data would.
struct StoredSettings {
  static constexpr bool IsReading() { return true; }
  static constexpr bool IsWriting() { return false; }
  static constexpr bool IsRemapPPtrTransfer() { return false; }
  static constexpr bool IsTypeTreeTransfer() { return false; }
  TransferOptions GetFlags() const { return kTransferCloneObject; }
  bool NeedsInstanceIDRemapping() const { return false; }
  template <class T>
  void Transfer(T& data, const char* name, TransferMetaFlags = 0) {
    if constexpr (std::is_same_v<T, float>) {
      const std::string field = name;
      data = field == "Fixed Timestep" ? fixed : field == "m_TimeScale" ? scale : maximum;
    }
  }
  void Align() {}
  void SetVersion(int) {}
  float fixed, maximum, scale;
};

}  // namespace

// Stored settings as a damaged file delivers them, each repaired on load into a range in which
// the fixed-step loop ends; valid settings stay as stored and log nothing.
TEST_F(TimeManagerTest, LoadRepairsStoredSettingsTheFixedStepLoopDependsOn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float third = 1.0f / 3.0f;
  struct Case {
    StoredSettings stored;
    float fixed, maximum, scale;
  } cases[] = {
      {{0.05f, 0.5f, 2.0f}, 0.05f, 0.5f, 2.0f},  // valid: unchanged
      {{0.0f, third, 1.0f}, 0.0001f, third, 1.0f},
      {{-0.02f, third, 1.0f}, 0.0001f, third, 1.0f},
      {{1e-42f, third, 1.0f}, 0.0001f, third, 1.0f},  // denormal
      {{nan, third, 1.0f}, 0.02f, third, 1.0f},
      {{inf, third, 1.0f}, 0.02f, third, 1.0f},
      {{0.02f, nan, 1.0f}, 0.02f, third, 1.0f},
      {{0.5f, 0.1f, 1.0f}, 0.5f, 0.5f, 1.0f},  // maximum raised to the fixed step
      {{0.02f, 1e9f, 1.0f}, 0.02f, 10.0f, 1.0f},
      {{0.02f, third, 1e30f}, 0.02f, third, 100.0f},
      {{0.02f, third, inf}, 0.02f, third, 1.0f},
      {{0.02f, third, nan}, 0.02f, third, 1.0f},
      {{0.02f, third, -1.0f}, 0.02f, third, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.stored.fixed << " " << c.stored.maximum << " " << c.stored.scale);
    TimeManager* loaded = NewObject<TimeManager>();
    StoredSettings stored = c.stored;
    loaded->Transfer(stored);
    LogCapture capture;
    loaded->AwakeFromLoad(kAwakeInactive);  // how the global managers are awoken
    EXPECT_EQ(loaded->GetFixedDeltaTime(), c.fixed);
    EXPECT_EQ(loaded->GetMaximumTimestep(), c.maximum);
    EXPECT_EQ(loaded->GetTimeScale(), c.scale);
    const bool repaired =
        c.stored.fixed != c.fixed || c.stored.maximum != c.maximum || c.stored.scale != c.scale;
    EXPECT_EQ(capture.Records().size(), repaired ? 1u : 0u);
    DestroyObjectNow(loaded);
  }
}
