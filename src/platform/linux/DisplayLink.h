// The display's refresh as a run-loop source: a 60 Hz vsync on absolute deadlines of the clock,
// calling its target on every frameInterval-th vsync unless paused. Tests drive vsyncs by hand
// with TickVsync instead of adding it to a run loop.
#pragma once

#include <cstdint>
#include <functional>

class RunLoop;

class DisplayLink {
 public:
  static constexpr uint64_t kVsyncTicks = 16666667;  // 1/60 s in nanoseconds

  explicit DisplayLink(std::function<void()> target) : m_Target(std::move(target)) {}
  ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  int GetFrameInterval() const { return m_FrameInterval; }
  void SetFrameInterval(int interval) { m_FrameInterval = interval < 1 ? 1 : interval; }
  bool IsPaused() const { return m_Paused; }
  void SetPaused(bool paused) { m_Paused = paused; }

  // Schedules vsyncs on loop from now on.
  void AddToRunLoop(RunLoop& loop);
  void Invalidate();
  // n vsyncs at once, as if the display had refreshed n times.
  void TickVsync(int n);
  uint64_t GetVsyncCount() const { return m_Vsyncs; }

 private:
  void Vsync();
  void ScheduleNext();

  std::function<void()> m_Target;
  int m_FrameInterval = 1;
  bool m_Paused = false;
  uint64_t m_Vsyncs = 0;
  RunLoop* m_Loop = nullptr;
  uint64_t m_Timer = 0;
  uint64_t m_NextDeadline = 0;
};
