#include "input/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Logging.h"
#include "core/Thread.h"
#include "platform/PlatformServices.h"

IMPLEMENT_OBJECT_CLASS(TimeManager, false)

namespace {

constexpr float kMinimumFixedDeltaTime = 0.0001f;
constexpr float kMaximumFixedDeltaTime = 10.0f;
constexpr double kMinimumFrameStep = 0.00001;
constexpr double kResumeFrameStep = 0.02;
// Frames the limiter lets through this much early, so a frame that lands just short of its
// slot does not wait a whole slot.
constexpr double kFrameRateSlack = 0.0001;
constexpr int kStallCheckPolls = 1000;

void SleepWithThread(double seconds) { Thread::Sleep(seconds); }
TimeManager::SleepFunction* g_Sleep = &SleepWithThread;

float InverseOf(float delta) { return delta > 1e-5f ? 1.0f / delta : 1.0f; }

constexpr float kDefaultFixedDeltaTime = 0.02f;
constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
constexpr float kMaximumTimeScale = 100.0f;

// A stored value brought into [low, high]; NaN and the infinities are refused for the fallback.
float Repaired(float value, float low, float high, float fallback) {
  if (!std::isfinite(value)) return fallback;
  return value < low ? low : value > high ? high : value;
}

float ClampFixedDeltaTime(float seconds) {
  if (!(seconds >= kMinimumFixedDeltaTime)) return kMinimumFixedDeltaTime;  // NaN too
  if (seconds > kMaximumFixedDeltaTime) return kMaximumFixedDeltaTime;
  return seconds;
}

}  // namespace

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {
  m_FixedTime.m_DeltaTime = 0.02f;
  m_FixedTime.m_SmoothDeltaTime = 0.02f;
  m_TimeScale = 1.0f;
  m_MaximumTimestep = 1.0f / 3.0f;
  Restart();
}

void TimeManager::SetSleepFunction(SleepFunction* sleep) {
  g_Sleep = sleep != nullptr ? sleep : &SleepWithThread;
}

void TimeManager::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  RepairStoredSettings();
  m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
  m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
}

bool TimeManager::RepairStoredSettings() {
  // The player loop steps the fixed clock until it reaches the frame clock: a step that is not
  // a positive normal number, or a frame advance that is not finite, would never get there.
  const float fixed = m_FixedTime.m_DeltaTime;
  const float maximum = m_MaximumTimestep;
  const float scale = m_TimeScale;
  m_FixedTime.m_DeltaTime =
      Repaired(fixed, kMinimumFixedDeltaTime, kMaximumFixedDeltaTime, kDefaultFixedDeltaTime);
  m_MaximumTimestep = Repaired(maximum, m_FixedTime.m_DeltaTime, kMaximumFixedDeltaTime,
                               std::max(kDefaultMaximumTimestep, m_FixedTime.m_DeltaTime));
  m_TimeScale = Repaired(scale, 0.0f, kMaximumTimeScale, 1.0f);
  // Bitwise, so that a NaN that was replaced counts as a change.
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  if (same(fixed, m_FixedTime.m_DeltaTime) && same(maximum, m_MaximumTimestep) &&
      same(scale, m_TimeScale))
    return false;
  char text[256];
  std::snprintf(text, sizeof text,
                "The stored time settings are out of range and were repaired: fixed timestep %g "
                "-> %g, maximum allowed timestep %g -> %g, time scale %g -> %g",
                fixed, m_FixedTime.m_DeltaTime, maximum, m_MaximumTimestep, scale, m_TimeScale);
  LogWarning(text, GetInstanceID());
  return true;
}

void TimeManager::CheckConsistency() {
  Super::CheckConsistency();
  m_FixedTime.m_DeltaTime = ClampFixedDeltaTime(m_FixedTime.m_DeltaTime);
  if (m_FixedTime.m_DeltaTime > m_MaximumTimestep) m_MaximumTimestep = m_FixedTime.m_DeltaTime;
}

void TimeManager::Restart() {
  m_FrameTime.m_CurTime = m_FrameTime.m_LastTime = 0.0;
  m_FixedTime.m_CurTime = m_FixedTime.m_LastTime = 0.0;
  m_FrameCount = 0;
  m_RenderFrameCount = 0;
  m_FrameTime.m_DeltaTime = 0.02f;
  m_FrameTime.m_InvDeltaTime = 50.0f;
  m_FrameTime.m_SmoothDeltaTime = 0.0f;
  m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
  m_ActiveTime = m_FrameTime;
  m_FirstFrameAfterReset = true;
  m_FirstFrameAfterPause = true;
  m_FirstFixedFrameAfterReset = true;
  m_IsInFixedStep = false;
  m_LevelLoadOffset = 0.0;
  m_RealtimeThisFrame = 0.0;
  m_ZeroTime = m_StartupTime = GetTimeSinceStartup();
}

void TimeManager::FinishFrameAdvance() {
  const float delta = m_FrameTime.m_DeltaTime;
  m_FrameTime.m_InvDeltaTime = InverseOf(delta);
  if (m_FrameTime.m_SmoothDeltaTime == 0.0f)
    m_FrameTime.m_SmoothDeltaTime = delta;
  else
    m_FrameTime.m_SmoothDeltaTime = 0.2f * delta + 0.8f * m_FrameTime.m_SmoothDeltaTime;
  m_ActiveTime = m_FrameTime;
}

void TimeManager::AdvanceTo(double newFrameTime) {
  m_FrameTime.m_LastTime = m_FrameTime.m_CurTime;
  m_FrameTime.m_CurTime = newFrameTime;
  m_FrameTime.m_DeltaTime = static_cast<float>(newFrameTime - m_FrameTime.m_LastTime);
  if (newFrameTime == 0.0) m_FrameTime.m_DeltaTime = 0.02f;
  FinishFrameAdvance();
  // Real time and the frame time stay aligned from here on.
  m_ZeroTime = GetTimeSinceStartup() - m_FrameTime.m_CurTime;
}

void TimeManager::Update() {
  ++m_FrameCount;
  ++m_RenderFrameCount;
  if (m_FirstFrameAfterReset) {
    m_FirstFrameAfterReset = false;
    return;
  }
  // A pause lets real time pass unseen; the first frame after it moves one nominal step.
  if (m_FirstFrameAfterPause) {
    m_FirstFrameAfterPause = false;
    AdvanceTo(m_FrameTime.m_CurTime + m_TimeScale * kResumeFrameStep);
    return;
  }
  const double now = GetTimeSinceStartup() - m_ZeroTime;
  m_RealtimeThisFrame = now;
  const double elapsed = now - m_FrameTime.m_CurTime;
  if (elapsed > m_MaximumTimestep) {
    AdvanceTo(m_FrameTime.m_CurTime + static_cast<double>(m_MaximumTimestep) * m_TimeScale);
    return;
  }
  if (elapsed < kMinimumFrameStep) {
    AdvanceTo(m_FrameTime.m_CurTime + kMinimumFrameStep);
    return;
  }
  // At scale 1 the frame time is real time minus the zero time, which then stays as it is.
  if (std::fabs(m_TimeScale - 1.0f) < 1e-6f) {
    m_FrameTime.m_LastTime = m_FrameTime.m_CurTime;
    m_FrameTime.m_CurTime = now;
    m_FrameTime.m_DeltaTime = static_cast<float>(elapsed);
    FinishFrameAdvance();
    return;
  }
  AdvanceTo(m_FrameTime.m_CurTime + m_TimeScale * elapsed);
}

bool TimeManager::NextFixedStep() {
  if (m_FixedTime.m_CurTime + m_FixedTime.m_DeltaTime > m_FrameTime.m_CurTime &&
      !m_FirstFixedFrameAfterReset) {
    m_ActiveTime = m_FrameTime;
    m_IsInFixedStep = false;
    return false;
  }
  m_FixedTime.m_LastTime = m_FixedTime.m_CurTime;
  if (!m_FirstFixedFrameAfterReset) m_FixedTime.m_CurTime += m_FixedTime.m_DeltaTime;
  m_ActiveTime = m_FixedTime;
  m_FirstFixedFrameAfterReset = false;
  m_IsInFixedStep = true;
  return true;
}

void TimeManager::LimitFrameRate(int rate) {
  const double now = GetTimeSinceStartup();
  if (rate <= 0 ||
      std::fabs(static_cast<float>(now) - static_cast<float>(m_LastLimitedFrameStart)) < 1e-6f) {
    m_LastLimitedFrameStart = now;
    return;
  }
  const double frameTime = 1.0 / rate - kFrameRateSlack;
  const double elapsed = now - m_LastLimitedFrameStart;
  if (elapsed >= frameTime) {
    m_LastLimitedFrameStart = now;
    return;
  }
  g_Sleep(frameTime - elapsed);
  // The sleep may end early; poll the rest, unless the clock has stopped moving.
  double seen = GetTimeSinceStartup();
  double seenEarlier = seen;
  int polls = 0;
  while (seen - m_LastLimitedFrameStart < frameTime) {
    if (++polls == kStallCheckPolls) {
      if (seen == seenEarlier) break;
      seenEarlier = seen;
      polls = 0;
    }
    seen = GetTimeSinceStartup();
  }
  // Advance by whole slots rather than to now, so frames keep a steady cadence.
  m_LastLimitedFrameStart += frameTime;
}

void TimeManager::SetTimeScale(float scale) {
  // Negative scales would run time backwards; NaN compares false and is refused too.
  if (scale >= 0.0f && scale < 100.0f) {
    m_TimeScale = scale;
    return;
  }
  LogError("Time.timeScale is out of range. Needs to be between 0.01 and 100.");
}

void TimeManager::SetFixedDeltaTime(float seconds) {
  seconds = ClampFixedDeltaTime(seconds);
  m_FixedTime.m_DeltaTime = seconds;
  m_FixedTime.m_SmoothDeltaTime = seconds;
  m_FixedTime.m_InvDeltaTime = 1.0f / seconds;
  if (m_MaximumTimestep < seconds) m_MaximumTimestep = seconds;
}

double TimeManager::GetRealtimeSinceStartup() const {
  return GetTimeSinceStartup() - m_StartupTime;
}

TimeManager* GetTimeManagerPtr() {
  return static_cast<TimeManager*>(GetManagerFromContext(kTimeManagerSlot));
}

TimeManager& GetTimeManager() { return *GetTimeManagerPtr(); }
