/*
 * Turns the touch table into mouse state and GUI events. Update writes buttons, position and delta
 * into the input manager first, and Emulate then reads them back to build events, so that order
 * matters. The previous touch count, position and queued buttons carry over between frames to
 * detect changes.
 */
#include "player/shell/TouchMouseEmulation.h"

#include <algorithm>

#include "imgui/InputEvent.h"
#include "input/InputManager.h"
#include "input/TouchTracker.h"

namespace {

constexpr int kMouseButton0 = 323;

}  // namespace

TouchMouseEmulation& GetTouchMouseEmulation() {
  static TouchMouseEmulation emulation;
  return emulation;
}

void TouchMouseEmulation::Update(const TouchTracker& touches, InputManager& input,
                                 const QueueEventFunc& queue, float screenHeight) {
  const int active = touches.GetActiveTouchCount();
  for (int b = 0; b < 3; ++b) {
    // Only buttons held on the previous call are released. Going from two touches to one keeps
    // button 0, releases button 1 and leaves button 2 alone.
    if (b < active)
      input.SetKeyState(kMouseButton0 + b, true);
    else if (b < m_PreviousActive)
      input.SetKeyState(kMouseButton0 + b, false);
  }
  m_PreviousActive = active;

  const int visible = touches.GetTouchCount();
  float sumX = 0, sumY = 0;
  int counted = 0;
  for (int i = 0; i < visible; ++i) {
    Touch touch;
    if (!touches.GetTouch(i, &touch)) continue;
    sumX += touch.position.x;
    sumY += touch.position.y;
    ++counted;
  }
  // With no readable touch the mouse stays where it was, and the next delta is measured from that
  // place.
  if (counted > 0) {
    const float x = sumX / counted, y = sumY / counted;
    input.SetMousePosition(x, y);
    input.SetMouseDelta(x - m_PreviousPosition[0], y - m_PreviousPosition[1], 0.0f);
    m_PreviousPosition[0] = x;
    m_PreviousPosition[1] = y;
  }
  Emulate(touches, input, queue, screenHeight);
}

void TouchMouseEmulation::MakeTouchMouseEvent(const TouchTracker& touches,
                                              const InputManager& input, float screenHeight,
                                              InputEvent* event) const {
  *event = InputEvent();
  // Flips y: on a screen 600 high, a mouse y of 100 becomes 500.
  event->mousePosition =
      Vector2f(input.GetMousePositionX(), screenHeight - input.GetMousePositionY());
  event->pressure = 1.0f;
  int clicks = 1;
  const int active = touches.GetActiveTouchCount();
  for (int i = 0; i < active; ++i) {
    Touch touch;
    if (touches.GetTouch(i, &touch)) clicks = std::max(clicks, touch.tapCount);
  }
  event->clickCount = clicks;
}

void TouchMouseEmulation::Emulate(const TouchTracker& touches, InputManager& input,
                                  const QueueEventFunc& queue, float screenHeight) {
  const float dx = input.GetMouseDeltaX(), dy = input.GetMouseDeltaY();
  // Compares squared lengths, so movement of 0.001 or less queues nothing. The move is queued
  // ahead of any button change from the same call.
  if (dx * dx + dy * dy > 1e-6f && queue) {
    InputEvent event;
    MakeTouchMouseEvent(touches, input, screenHeight, &event);
    event.button = 0;
    event.type = InputEvent::kMouseMove;
    if (input.GetKey(kMouseButton0)) event.type = InputEvent::kMouseDrag;
    if (input.GetKey(kMouseButton0 + 1)) {
      event.type = InputEvent::kMouseDrag;
      event.button |= 2;
    }
    queue(event);
  }
  for (int b = 0; b < 2; ++b) {
    const bool held = input.GetKey(kMouseButton0 + b);
    if (held == m_QueuedButton[b]) continue;
    // Recorded even without a queue, so a queue supplied later does not receive an outdated
    // change.
    m_QueuedButton[b] = held;
    if (!queue) continue;
    InputEvent event;
    MakeTouchMouseEvent(touches, input, screenHeight, &event);
    event.button = b;
    event.type = held ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    queue(event);
  }
}
