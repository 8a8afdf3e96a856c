// TimeManager (class 5, manager slot 7): the game's clocks. The frame clock advances once per
// frame, the fixed clock in whole fixed steps behind it; the active clock is what every reader
// sees (the fixed clock inside a fixed step, the frame clock otherwise). Real time comes from
// GetTimeSinceStartup.
#pragma once

#include "baseclasses/GameManager.h"

// One clock, copied as a whole.
struct TimeState {
  double m_CurTime = 0.0;   // seconds
  double m_LastTime = 0.0;  // m_CurTime of the previous advance
  float m_DeltaTime = 0.0f;
  float m_SmoothDeltaTime = 0.0f;  // exponentially smoothed m_DeltaTime
  float m_InvDeltaTime = 0.0f;     // 1 / m_DeltaTime when it is above 1e-5, else 1
};

class TimeManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, 5)
 public:
  TimeManager(MemoryLabel label, ObjectCreationMode mode);

  // Repairs the stored settings (RepairStoredSettings) before anything steps the clocks.
  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  // Brings the stored fixed timestep and maximum allowed timestep into 0.0001..10 (the maximum
  // at least the fixed step) and the time scale into 0..100; NaN and infinities take the
  // defaults. Logs one warning and answers true when anything changed.
  bool RepairStoredSettings();

  // Per frame: advances the frame clock from real time (see the rules in the .cpp).
  void Update();
  // Called until it returns false; each true is one fixed step with the fixed clock active.
  bool NextFixedStep();
  // Waits until 1/rate - 0.1 ms has passed since the last limited frame start; rate <= 0 never
  // waits.
  void LimitFrameRate(int rate);
  // All clocks to 0, counters to 0, the three first-step flags set, real time re-based.
  void Restart();
  void AdvanceTo(double newFrameTime);  // seconds
  void MarkLevelLoaded() { m_LevelLoadOffset = -m_FrameTime.m_CurTime; }
  void MarkResumed() { m_FirstFrameAfterPause = true; }

  // Refuses values outside 0..100 (100 itself too) with an error and keeps the old value.
  void SetTimeScale(float scale);
  float GetTimeScale() const { return m_TimeScale; }
  // Clamped to 0.0001..10; raises the maximum allowed timestep to it when that is smaller.
  void SetFixedDeltaTime(float seconds);
  float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
  float GetMaximumTimestep() const { return m_MaximumTimestep; }
  void SetMaximumTimestep(float seconds) { m_MaximumTimestep = seconds; }

  // The active clock.
  double GetCurTime() const { return m_ActiveTime.m_CurTime; }
  float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
  float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
  float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
  const TimeState& GetActiveTime() const { return m_ActiveTime; }
  const TimeState& GetFrameTime() const { return m_FrameTime; }
  const TimeState& GetFixedTime() const { return m_FixedTime; }
  bool IsUsingFixedTimeStep() const { return m_IsInFixedStep; }

  int GetFrameCount() const { return m_FrameCount; }
  int GetRenderFrameCount() const { return m_RenderFrameCount; }
  double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurTime + m_LevelLoadOffset; }
  double GetRealtimeSinceStartup() const;
  double GetRealtimeThisFrame() const { return m_RealtimeThisFrame; }  // real time - zero time
  double GetZeroTime() const { return m_ZeroTime; }

  // The sleep LimitFrameRate uses (seconds); null restores Thread::Sleep. For tests on the
  // manual clock, whose sleeper advances that clock.
  typedef void SleepFunction(double seconds);
  static void SetSleepFunction(SleepFunction* sleep);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep", 2048);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", 2048);
    transfer.Transfer(m_TimeScale, "m_TimeScale", 2048);
  }

 private:
  // Delta-derived fields of the frame clock (inverse and smoothed delta), then active = frame.
  void FinishFrameAdvance();

  TimeState m_FixedTime;
  TimeState m_FrameTime;
  TimeState m_ActiveTime;
  bool m_FirstFrameAfterReset = true;
  bool m_FirstFrameAfterPause = true;
  bool m_FirstFixedFrameAfterReset = true;
  int m_FrameCount = 0;
  int m_RenderFrameCount = 0;
  double m_ZeroTime = 0.0;
  double m_StartupTime = 0.0;
  double m_LevelLoadOffset = 0.0;
  double m_RealtimeThisFrame = 0.0;
  bool m_IsInFixedStep = false;
  float m_TimeScale = 1.0f;
  float m_MaximumTimestep = 1.0f / 3.0f;
  double m_LastLimitedFrameStart = 0.0;
};

// The instance in manager slot 7 (null before it exists).
TimeManager* GetTimeManagerPtr();
TimeManager& GetTimeManager();
