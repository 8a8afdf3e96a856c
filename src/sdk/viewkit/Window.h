// The window: the root of a view tree and the router of synthesised touches. A touch sequence
// goes to the view that the first touch hits (hit testing from the window), with every finger
// of the sequence, and later phases go to that same view; gesture recognisers of that view and
// its ancestors see the touches too.
#pragma once

#include <memory>
#include <vector>

#include "viewkit/View.h"

namespace viewkit {

class ViewController;

class Window : public View {
 public:
  explicit Window(const Rect& frame = Rect(0, 0, 320, 480)) : View(frame) {}
  std::string ClassName() const override { return "Window"; }

  // The controller whose view fills the window.
  void setRootViewController(const std::shared_ptr<ViewController>& controller);
  const std::shared_ptr<ViewController>& rootViewController() const { return m_Root; }

  // Synthesised touches, points in window coordinates. TouchDown starts a sequence (tapCount
  // for each finger), Move and Up continue it; Up with no sequence does nothing.
  View* TouchDown(const std::vector<Point>& points, int tapCount = 1);
  void TouchMove(const std::vector<Point>& points);
  void TouchUp(const std::vector<Point>& points);
  void TouchCancel();
  // Down and up at one point; answers the view that took the touch (null: none).
  View* Tap(Point point, int tapCount = 1);
  // Down at from, moves in steps to to, up at to.
  View* Drag(Point from, Point to, int steps = 5);
  View* touchedView() const { return m_Touched.get(); }

 private:
  std::vector<Touch> Make(const std::vector<Point>& points, int phase);
  std::vector<GestureRecognizer*> Recognizers() const;
  std::shared_ptr<ViewController> m_Root;
  std::shared_ptr<View> m_Touched;
  std::vector<Point> m_Last;
  int m_TapCount = 1;
};

}  // namespace viewkit
