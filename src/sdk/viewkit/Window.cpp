/*
 * Turns lists of points into touch sequences and delivers each phase to the view hit at the start.
 * m_Touched marks a running sequence and keeps its view alive, while m_Last holds the latest
 * points so that each touch can report where it came from. In the down, move and up phases,
 * recognisers get the touches before the view does.
 */
#include "viewkit/Window.h"

#include "viewkit/GestureRecognizer.h"
#include "viewkit/ViewController.h"

namespace viewkit {

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
  // The loaded check avoids building the old controller's view merely to remove it.
  if (m_Root != nullptr && m_Root->isViewLoaded()) m_Root->view()->removeFromSuperview();
  m_Root = controller;
  if (controller != nullptr) {
    controller->view()->setFrame(bounds());
    addSubview(controller->view());
  }
}

// Fingers are matched by index: if finger 0 was at (10, 10) and is now at (15, 10), its previous
// location is (10, 10). A finger with no earlier point reports its current one. Phases passed in
// are 0 began, 1 moved, 3 ended and 4 cancelled.
std::vector<Touch> Window::Make(const std::vector<Point>& points, int phase) {
  std::vector<Touch> touches;
  for (size_t i = 0; i < points.size(); ++i) {
    Touch touch;
    touch.locationInWindow = points[i];
    touch.previousLocationInWindow = i < m_Last.size() ? m_Last[i] : points[i];
    touch.tapCount = m_TapCount;
    touch.phase = phase;
    touch.view = m_Touched.get();
    touches.push_back(touch);
  }
  m_Last = points;
  return touches;
}

// Enabled recognisers only, the touched view's first and then each ancestor's up to the root.
std::vector<GestureRecognizer*> Window::Recognizers() const {
  std::vector<GestureRecognizer*> found;
  for (const View* v = m_Touched.get(); v != nullptr; v = v->superview())
    for (const auto& recognizer : v->gestureRecognizers())
      if (recognizer->enabled) found.push_back(recognizer.get());
  return found;
}

View* Window::TouchDown(const std::vector<Point>& points, int tapCount) {
  if (points.empty()) return nullptr;
  // A sequence still running is cancelled first, so its view hears an end before the new one
  // starts.
  if (m_Touched != nullptr) TouchCancel();
  m_TapCount = tapCount;
  m_Last.clear();
  View* hit = hitTest(points.front());
  if (hit == nullptr) return nullptr;
  m_Touched = hit->shared_from_this();
  std::vector<Touch> touches = Make(points, 0);
  for (GestureRecognizer* recognizer : Recognizers()) recognizer->TouchesBegan(touches);
  m_Touched->touchesBegan(touches);
  return hit;
}

void Window::TouchMove(const std::vector<Point>& points) {
  if (m_Touched == nullptr) return;
  std::vector<Touch> touches = Make(points, 1);
  for (GestureRecognizer* recognizer : Recognizers()) recognizer->TouchesMoved(touches);
  m_Touched->touchesMoved(touches);
}

void Window::TouchUp(const std::vector<Point>& points) {
  if (m_Touched == nullptr) return;
  std::shared_ptr<View> view = m_Touched;
  std::vector<Touch> touches = Make(points, 3);
  for (GestureRecognizer* recognizer : Recognizers()) recognizer->TouchesEnded(touches);
  // Cleared only after the loop, because Recognizers() starts from m_Touched, yet before the view
  // is told, so its handler finds no running sequence and may begin another.
  m_Touched.reset();
  view->touchesEnded(touches);
}

void Window::TouchCancel() {
  if (m_Touched == nullptr) return;
  std::shared_ptr<View> view = m_Touched;
  std::vector<Touch> touches = Make(m_Last, 4);
  m_Touched.reset();
  view->touchesCancelled(touches);
}

View* Window::Tap(Point point, int tapCount) {
  View* hit = TouchDown({point}, tapCount);
  TouchUp({point});
  return hit;
}

View* Window::Drag(Point from, Point to, int steps) {
  View* hit = TouchDown({from});
  for (int i = 1; i <= steps; ++i) {
    // Dragging x from 0 to 100 in 5 steps moves to 20, 40, 60, 80 and 100, so the final up adds no
    // further travel.
    const float t = static_cast<float>(i) / steps;
    TouchMove({{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}});
  }
  TouchUp({to});
  return hit;
}

}  // namespace viewkit
