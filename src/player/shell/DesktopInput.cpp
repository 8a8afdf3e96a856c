/*
 * Turns the window's events into touches, typed text, key presses and application events, and
 * hands them on through the callbacks that the shell fills in. A mouse event goes from Handle to
 * Press, Move or Release, which change the finger slots and give the changed touches to Deliver,
 * where a finger still down is added before the shell is called. Window positions become view
 * points through the letterbox fit and the screen turn, with the geometry asked for anew at each
 * event. Press tells a repeated tap by what the last Release of finger 0 left behind.
 */
#include "player/shell/DesktopInput.h"

#include <algorithm>
#include <cmath>

#include "input/OnScreenKeyboard.h"

namespace {

// A touch object is overwritten by the 32nd touch begun after it, so whoever keeps its address
// must have let go by then.
constexpr size_t kDesktopTouchObjects = 32;

// The text without its last UTF-8 character.
std::string WithoutLastCharacter(const std::string& text) {
  if (text.empty()) return text;
  // Continuation bytes look like 10xxxxxx and are stepped over back to the character's first byte:
  // "aé" is three bytes, end goes from 2 to 1, and "a" is left.
  size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

namespace {

// Where the glass's picture lies in the window.
DesktopFit GlassFit(const DesktopInput::Geometry& geometry, int* glassWidth, int* glassHeight) {
  // The fit is made for the turned size, since a quarter turn swaps width and height and so
  // changes where the bars fall.
  geometry.turn.GlassSizeOf(geometry.viewPixelWidth, geometry.viewPixelHeight, glassWidth,
                            glassHeight);
  return DesktopFit::Of(geometry.windowWidth, geometry.windowHeight, *glassWidth, *glassHeight);
}

}  // namespace

Vector2f DesktopInput::ToViewPoints(const Geometry& geometry, float x, float y) {
  int glassWidth = 0, glassHeight = 0;
  const DesktopFit fit = GlassFit(geometry, &glassWidth, &glassHeight);
  if (fit.width <= 0 || fit.height <= 0) return Vector2f(0.0f, 0.0f);
  const float scale = geometry.contentScale > 0.0f ? geometry.contentScale : 1.0f;
  // A finger stays on the glass: past the view's edges it is at the edge.
  const float gx =
      std::clamp((x - fit.x) * glassWidth / fit.width, 0.0f, static_cast<float>(glassWidth));
  // With a fit starting at y = 50, 300 high, showing 600 glass pixels, window y = 200 gives (200 -
  // 50) * 600 / 300 = 300, and y = 20 is clamped to 0.
  const float gy =
      std::clamp((y - fit.y) * glassHeight / fit.height, 0.0f, static_cast<float>(glassHeight));
  // The glass's pixel back through the turn it shows the view with.
  float px = 0.0f, py = 0.0f;
  geometry.turn.ViewPointOf(static_cast<float>(geometry.viewPixelWidth),
                            static_cast<float>(geometry.viewPixelHeight), gx, gy, &px, &py);
  return Vector2f(px / scale, py / scale);
}

bool DesktopInput::IsOnView(const Geometry& geometry, float x, float y) {
  int glassWidth = 0, glassHeight = 0;
  const DesktopFit fit = GlassFit(geometry, &glassWidth, &glassHeight);
  // The far edges are outside: a fit at x = 100 that is 800 wide takes 100 but not 900. An empty
  // fit takes nothing.
  return x >= fit.x && x < fit.x + fit.width && y >= fit.y && y < fit.y + fit.height;
}

Vector2f DesktopInput::PointAt(float x, float y) const {
  return ToViewPoints(geometry ? geometry() : Geometry(), x, y);
}

Vector2f DesktopInput::MirroredPointAt(float x, float y) const {
  // One geometry serves both the mirroring and the mapping, so the two agree. In a window of 1000
  // by 600 the mouse at (300, 200) puts this finger at (700, 400).
  const Geometry g = geometry ? geometry() : Geometry();
  return ToViewPoints(g, static_cast<float>(g.windowWidth) - x,
                      static_cast<float>(g.windowHeight) - y);
}

PlatformTouch* DesktopInput::NewTouch() {
  if (m_Touches.size() < kDesktopTouchObjects) m_Touches.resize(kDesktopTouchObjects);
  PlatformTouch* touch = &m_Touches[m_NextTouch];
  m_NextTouch = (m_NextTouch + 1) % kDesktopTouchObjects;
  *touch = PlatformTouch();
  return touch;
}

void DesktopInput::Deliver(const std::vector<PlatformTouch*>& changed) {
  if (!deliverTouches || changed.empty()) return;
  std::vector<const PlatformTouch*> changedTouches(changed.begin(), changed.end());
  std::vector<const PlatformTouch*> all = changedTouches;
  for (PlatformTouch* finger : m_Fingers) {
    if (finger == nullptr || std::find(changed.begin(), changed.end(), finger) != changed.end())
      continue;
    finger->phase = 2;  // on the screen, not moved by this event
    all.push_back(finger);
  }
  deliverTouches(changedTouches, all);
}

void DesktopInput::Press(float x, float y, bool pinch, double timestamp) {
  std::vector<PlatformTouch*> changed;
  // With the left button already down, the right one skips this block and adds only the second
  // finger; a pinch from nothing begins both fingers in one event.
  if (m_Fingers[0] == nullptr) {
    const Vector2f at = PointAt(x, y);
    PlatformTouch* touch = NewTouch();
    touch->phase = 0;
    touch->location = touch->previousLocation = at;
    touch->timestamp = timestamp;
    const Vector2f apart = at - m_LastTapPoint;
    // The time runs from the release of the last tap to this press: released at 1.00 and pressed
    // again at 1.20 counts up, at 1.40 it starts over at 1. A negative time means there is no tap
    // to follow.
    const bool again = !pinch && m_LastTapTime >= 0.0 &&
                       timestamp - m_LastTapTime <= kMultiTapSeconds &&
                       std::sqrt(apart.x * apart.x + apart.y * apart.y) <= kMultiTapPoints;
    touch->tapCount = again ? m_LastTapCount + 1 : 1;
    m_PressPoint = at;
    m_Fingers[0] = touch;
    changed.push_back(touch);
  }
  if (pinch && m_Fingers[1] == nullptr) {
    PlatformTouch* touch = NewTouch();
    touch->phase = 0;
    touch->location = touch->previousLocation = MirroredPointAt(x, y);
    touch->timestamp = timestamp;
    touch->tapCount = 1;
    m_Fingers[1] = touch;
    m_Pinching = true;
    changed.push_back(touch);
  }
  Deliver(changed);
}

void DesktopInput::Move(float x, float y, double timestamp) {
  std::vector<PlatformTouch*> changed;
  for (int finger = 0; finger < 2; ++finger) {
    PlatformTouch* touch = m_Fingers[finger];
    if (touch == nullptr) continue;
    const Vector2f at = finger == 0 ? PointAt(x, y) : MirroredPointAt(x, y);
    // Past the view's edge the clamped point can stay the same while the mouse goes on, and such a
    // move is not reported.
    if (at.x == touch->location.x && at.y == touch->location.y) continue;
    touch->previousLocation = touch->location;
    touch->location = at;
    touch->phase = 1;
    touch->timestamp = timestamp;
    changed.push_back(touch);
  }
  Deliver(changed);
}

void DesktopInput::Release(bool allFingers, double timestamp) {
  std::vector<PlatformTouch*> changed;
  // Without allFingers only the second finger is lifted and the first stays down.
  for (int finger = allFingers ? 0 : 1; finger < 2; ++finger) {
    PlatformTouch* touch = m_Fingers[finger];
    if (touch == nullptr) continue;
    touch->previousLocation = touch->location;
    touch->phase = 3;
    touch->timestamp = timestamp;
    changed.push_back(touch);
  }
  if (allFingers && m_Fingers[0] != nullptr) {
    // A finger that pinched or ended far from where it began made no tap.
    const PlatformTouch& first = *m_Fingers[0];
    if (m_Pinching) {
      m_LastTapTime = -1.0;
    } else {
      const Vector2f moved = first.location - m_PressPoint;
      const bool tapped = std::sqrt(moved.x * moved.x + moved.y * moved.y) <= kMultiTapPoints;
      m_LastTapTime = tapped ? timestamp : -1.0;
      m_LastTapPoint = first.location;
      m_LastTapCount = first.tapCount;
    }
  }
  Deliver(changed);
  // Every ended touch was delivered with the others still down; now they leave the screen.
  for (int finger = allFingers ? 0 : 1; finger < 2; ++finger) m_Fingers[finger] = nullptr;
  if (m_Fingers[1] == nullptr) m_Pinching = false;
}

void DesktopInput::Text(const std::string& text) {
  OnScreenKeyboard& keyboard = GetOnScreenKeyboard();
  if (!keyboard.IsActive()) return;
  const KeyboardControl& control =
      keyboard.IsMultiline() ? keyboard.GetTextView() : keyboard.GetTextField();
  // TypeText is given the whole new text, not just the addition.
  keyboard.TypeText(control.text + text);
}

void DesktopInput::Key(int key, bool down) {
  OnScreenKeyboard& keyboard = GetOnScreenKeyboard();
  // While the keyboard is open a key down ends here. A key up still goes on below, so a back key
  // pressed before the keyboard opened gets its release.
  if (keyboard.IsActive() && down) {
    const KeyboardControl& control =
        keyboard.IsMultiline() ? keyboard.GetTextView() : keyboard.GetTextField();
    switch (key) {
      case DesktopEvent::kKeyBackspace:
        keyboard.TypeText(WithoutLastCharacter(control.text));
        return;
      case DesktopEvent::kKeyReturn:
        if (keyboard.IsMultiline())
          keyboard.TypeText(control.text + "\n");
        else
          keyboard.ReturnPressed();
        return;
      case DesktopEvent::kKeyEscape:
        // Back closes the keyboard, keeping what was typed, as its Done button does.
        keyboard.DonePressed();
        return;
      default:
        return;
    }
  }
  if (key == DesktopEvent::kKeyEscape && setKey) setKey(kBackKeyCode, down);
}

void DesktopInput::Handle(const DesktopEvent& event, double timestamp) {
  switch (event.type) {
    case DesktopEvent::kMouseDown:
      // A press on a bar is no finger on the glass (a finger already down may be dragged off the
      // view, and then stays on its edge).
      if (m_Fingers[0] == nullptr &&
          !IsOnView(geometry ? geometry() : Geometry(), event.x, event.y))
        break;
      if (event.button == DesktopEvent::kButtonLeft) {
        m_LeftHeld = true;
        Press(event.x, event.y, event.modifier, timestamp);
      } else if (event.button == DesktopEvent::kButtonRight) {
        m_RightHeld = true;
        Press(event.x, event.y, true, timestamp);
      }
      break;
    case DesktopEvent::kMouseUp:
      // A press that was turned away set no held flag, so its release does nothing here. If the
      // right button is still down, both fingers stay until it goes up too.
      if (event.button == DesktopEvent::kButtonLeft && m_LeftHeld) {
        m_LeftHeld = false;
        Move(event.x, event.y, timestamp);
        if (!m_RightHeld) Release(true, timestamp);
      } else if (event.button == DesktopEvent::kButtonRight && m_RightHeld) {
        m_RightHeld = false;
        Move(event.x, event.y, timestamp);
        // With the left button held only the second finger goes; otherwise this was the last
        // button and both go.
        Release(!m_LeftHeld, timestamp);
      }
      break;
    case DesktopEvent::kMouseMove:
      Move(event.x, event.y, timestamp);
      break;
    case DesktopEvent::kKeyDown:
    case DesktopEvent::kKeyUp:
      Key(event.key, event.type == DesktopEvent::kKeyDown);
      break;
    case DesktopEvent::kText:
      Text(event.text);
      break;
    case DesktopEvent::kFocusGained:
      if (postAppEvent) postAppEvent(AppEvent::kBecomeActive);
      break;
    case DesktopEvent::kFocusLost:
      if (postAppEvent) postAppEvent(AppEvent::kResignActive);
      break;
    case DesktopEvent::kExposed:
      if (redraw) redraw();
      break;
    case DesktopEvent::kClose:
      // The window and the application both say so; the app terminates once.
      if (!m_Closed && postAppEvent) postAppEvent(AppEvent::kTerminate);
      m_Closed = true;
      break;
  }
}
