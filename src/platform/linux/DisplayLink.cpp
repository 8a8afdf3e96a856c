/*
 * Keeps one run-loop timer that rearms itself and turns each firing into a counted vsync, which
 * calls the target when the pause state and frame interval allow.
 */
#include "platform/linux/DisplayLink.h"

#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"

DisplayLink::~DisplayLink() { Invalidate(); }

void DisplayLink::AddToRunLoop(RunLoop& loop) {
  Invalidate();
  m_Loop = &loop;
  m_NextDeadline = TimeSource::GetTicks() + kVsyncTicks;
  ScheduleNext();
}

void DisplayLink::Invalidate() {
  if (m_Loop != nullptr && m_Timer != 0) m_Loop->CancelTimer(m_Timer);
  m_Loop = nullptr;
  m_Timer = 0;
}

void DisplayLink::ScheduleNext() {
  m_Timer = m_Loop->PerformAt(m_NextDeadline, [this] {
    m_Timer = 0;
    // Deadlines stay on the vsync grid; refreshes missed while a frame ran are skipped.
    const uint64_t now = TimeSource::GetTicks();
    // A timer that fires 2.5 periods late moves the deadline on by three periods.
    do m_NextDeadline += kVsyncTicks;
    while (m_NextDeadline <= now);
    RunLoop* loop = m_Loop;
    Vsync();
    // The target may have invalidated the link or added it to a loop again; rearming only an
    // undisturbed link keeps a second timer from starting.
    if (m_Loop == loop && m_Loop != nullptr && m_Timer == 0) ScheduleNext();
  });
}

void DisplayLink::TickVsync(int n) {
  for (int i = 0; i < n; ++i) Vsync();
}

void DisplayLink::Vsync() {
  ++m_Vsyncs;
  if (m_Paused) return;
  // Vsyncs count while paused too, so resuming keeps the interval's phase.
  if (m_Vsyncs % static_cast<uint64_t>(m_FrameInterval) != 0) return;
  if (m_Target) m_Target();
}
