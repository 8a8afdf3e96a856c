// The frame's touches: a fixed table of 16 records into which the platform's touch events of a
// frame are folded (one phase per touch per frame), advanced once per frame, and read by the
// script API; the last accelerometer sample. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "math/Vector2f.h"
#include "math/Vector3f.h"

// The platform's touch object: identity by address, location and previous location in the game
// view (points, origin top left), phase code, tap count and timestamp (seconds).
struct PlatformTouch {
  int phase = 0;  // 0 began, 1 moved, 2 stationary, 3 ended, 4 canceled
  Vector2f location;
  Vector2f previousLocation;
  int tapCount = 1;
  double timestamp = 0.0;
};

// The touch as scripts receive it (KorvaEngine.Touch, 32 bytes).
struct Touch {
  int fingerId = 0;
  Vector2f position;       // pixels, origin bottom left
  Vector2f deltaPosition;  // accumulated in the frame's period
  float deltaTime = 0.0f;  // seconds, never negative
  int tapCount = 0;
  int phase = 4;
};
static_assert(sizeof(Touch) == 32, "the script API's touch value is 32 bytes");

struct TouchRecord {
  Touch touch;
  const PlatformTouch* platformTouch = nullptr;  // null: free
  unsigned stamp = 0;
  float lastEventTime = 0.0f;
  int pendingEnd = 0;  // 0, or 3 or 4 for an end in the period the touch began
};

class TouchTracker {
 public:
  static constexpr int kRecordCount = 16;

  // Period 1, empty table, zero acceleration.
  void Start();
  void Stop();
  void Reset();
  // One event: the touches that changed and all touches of the event.
  void UpdateTouches(const std::vector<const PlatformTouch*>& changed,
                     const std::vector<const PlatformTouch*>& all);
  // Once per frame before the player frame; then the afterAdvance step (mouse emulation).
  void Advance();

  // The touches scripts see in this frame: those stamped with the previous period.
  int GetTouchCount() const;
  bool GetTouch(int index, Touch* out) const;
  // Records in use that are neither ended nor canceled.
  int GetActiveTouchCount() const;

  void UpdateAcceleration(float x, float y, float z, double timestamp);
  Vector3f GetAcceleration() const { return m_Acceleration; }

  unsigned GetPeriod() const { return m_Period; }
  const TouchRecord& GetRecord(int index) const { return m_Records[index]; }

  // The surface's content scale and the screen height in pixels (empty: 1 and 0); the step run
  // after each advance; whether the GL view takes several touches (empty: false).
  std::function<float()> contentScale;
  std::function<float()> screenHeight;
  std::function<void()> afterAdvance;
  std::function<bool()> isMultiTouchEnabled;

 private:
  TouchRecord m_Records[kRecordCount];
  unsigned m_Period = 1;
  Vector3f m_Acceleration;
};

TouchTracker& GetTouchTracker();
