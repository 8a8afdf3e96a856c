// The desktop window's input as the device's: the left mouse button is finger 0 (began, moved,
// ended; a finger held still is stationary), put down only on the view, never on the bars that
// letterbox it; the right button, or the left one with Ctrl or Shift,
// puts a second finger down mirrored about the window's centre, so that moving the mouse pinches;
// typed text goes to the on-screen keyboard while a script has it open; Escape is the back key;
// the window's focus and its closing are the application's resign, become-active and terminate;
// a window uncovered or resized asks for its picture again.
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "input/TouchTracker.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/DesktopWindow.h"
#include "platform/linux/ScreenTurn.h"

class DesktopInput {
 public:
  // The input manager's key code of the back key (Escape).
  static constexpr int kBackKeyCode = 27;
  // A second press within this time and distance of the last tap counts it up.
  static constexpr double kMultiTapSeconds = 0.35;
  static constexpr float kMultiTapPoints = 12.0f;

  // Where the game view lies in the window: the window's size and the view's size in points
  // and pixels, as the present shows it (fitted, centred, and turned as the device's glass
  // shows it).
  struct Geometry {
    int windowWidth = 0, windowHeight = 0;
    int viewPixelWidth = 0, viewPixelHeight = 0;
    float contentScale = 1.0f;
    ScreenTurn turn;
  };

  // One event of the window at a time (seconds of the platform's clock).
  void Handle(const DesktopEvent& event, double timestamp);

  // The view's point (origin top left) under a window position.
  static Vector2f ToViewPoints(const Geometry& geometry, float x, float y);
  // Whether a window position lies on the view, not on a bar beside or above it.
  static bool IsOnView(const Geometry& geometry, float x, float y);

  bool HasFinger(int finger) const { return m_Fingers[finger] != nullptr; }

  // Filled by the shell. The touches that changed and every touch on the screen, as the GL
  // view's touch methods hand them on; the application's events; a key of the input manager;
  // the geometry at the moment.
  std::function<void(const std::vector<const PlatformTouch*>& changed,
                     const std::vector<const PlatformTouch*>& all)>
      deliverTouches;
  std::function<void(AppEvent)> postAppEvent;
  std::function<void(int keyCode, bool down)> setKey;
  std::function<Geometry()> geometry;
  // The window needs its picture again (uncovered, resized).
  std::function<void()> redraw;

 private:
  PlatformTouch* NewTouch();
  void Press(float x, float y, bool pinch, double timestamp);
  void Move(float x, float y, double timestamp);
  void Release(bool allFingers, double timestamp);
  void Deliver(const std::vector<PlatformTouch*>& changed);
  // The two fingers' places for the mouse at (x, y): under it, and mirrored about the centre.
  Vector2f PointAt(float x, float y) const;
  Vector2f MirroredPointAt(float x, float y) const;
  void Text(const std::string& text);
  void Key(int key, bool down);

  // The platform's touch objects, reused in turn: the tracker knows a touch by its address and
  // lets go of an ended one at the next frame's events, long before its turn comes again.
  std::deque<PlatformTouch> m_Touches;
  size_t m_NextTouch = 0;
  PlatformTouch* m_Fingers[2] = {nullptr, nullptr};
  bool m_LeftHeld = false;
  bool m_RightHeld = false;
  bool m_Pinching = false;
  double m_LastTapTime = -1.0;
  Vector2f m_LastTapPoint;
  Vector2f m_PressPoint;  // where finger 0 went down
  int m_LastTapCount = 0;
  bool m_Closed = false;
};
