// Gesture recognisers fed by the window with the touches of their view: the swipe recogniser
// fires its action once when one touch travels at least 50 points in its direction (at most
// 30 points off the axis) between touching down and lifting.
#pragma once

#include <functional>
#include <vector>

#include "viewkit/Geometry.h"

namespace viewkit {

class View;
struct Touch;

class GestureRecognizer {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  virtual ~GestureRecognizer() = default;
  void AttachTo(View* view) { m_View = view; }
  View* view() const { return m_View; }
  void addTarget(Action action) { m_Actions.push_back(std::move(action)); }
  bool enabled = true;
  // 0 possible, 3 recognised (ended), 5 failed.
  int state() const { return m_State; }

  virtual void TouchesBegan(const std::vector<Touch>& touches) = 0;
  virtual void TouchesMoved(const std::vector<Touch>&) {}
  virtual void TouchesEnded(const std::vector<Touch>& touches) = 0;

 protected:
  void Fire();
  int m_State = 0;

 private:
  View* m_View = nullptr;
  std::vector<Action> m_Actions;
};

enum SwipeDirection {
  kSwipeDirectionRight = 1,
  kSwipeDirectionLeft = 2,
  kSwipeDirectionUp = 4,
  kSwipeDirectionDown = 8,
};

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  int direction = kSwipeDirectionRight;  // a mask of SwipeDirection
  int numberOfTouchesRequired = 1;
  void TouchesBegan(const std::vector<Touch>& touches) override;
  void TouchesMoved(const std::vector<Touch>& touches) override;
  void TouchesEnded(const std::vector<Touch>& touches) override;

 private:
  void Check(const std::vector<Touch>& touches);
  Point m_Start;
  bool m_Tracking = false;
};

}  // namespace viewkit
