// Touches as a mouse for scripts and the GUI written for one: once per frame, after the touch
// table advanced, active touches hold mouse buttons (one finger button 0, two buttons 0 and 1,
// three all three), the average visible touch is the mouse position, and GUI mouse events
// (down, up, move, drag) are queued for the next GUI pass.
#pragma once

#include <functional>

class InputManager;
class TouchTracker;
struct InputEvent;

class TouchMouseEmulation {
 public:
  using QueueEventFunc = std::function<void(const InputEvent&)>;
  // The per-frame step; events go to queue (the GUI manager's queue; empty: dropped).
  void Update(const TouchTracker& touches, InputManager& input, const QueueEventFunc& queue,
              float screenHeight);
  // A GUI event from the current mouse state: y from the top, pressure 1, click count the
  // largest tap count of the active visible touches, at least 1.
  void MakeTouchMouseEvent(const TouchTracker& touches, const InputManager& input,
                           float screenHeight, InputEvent* event) const;
  void Reset() { *this = TouchMouseEmulation(); }

 private:
  void Emulate(const TouchTracker& touches, InputManager& input, const QueueEventFunc& queue,
               float screenHeight);

  int m_PreviousActive = 0;
  float m_PreviousPosition[2] = {0, 0};
  bool m_QueuedButton[2] = {false, false};
};

TouchMouseEmulation& GetTouchMouseEmulation();
