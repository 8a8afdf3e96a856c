/*
 * Runs a recogniser's actions and detects swipes by comparing the first touch with where it began.
 * TouchesBegan resets the state, moves and the lift both go through Check, and a lift without a
 * match ends in state 5.
 */
#include "viewkit/GestureRecognizer.h"

#include <cmath>

#include "viewkit/View.h"

namespace viewkit {

void GestureRecognizer::Fire() {
  m_State = 3;
  // The copy lets an action add further targets without disturbing the loop.
  for (const Action& action : std::vector<Action>(m_Actions)) action(*this);
}

void SwipeGestureRecognizer::TouchesBegan(const std::vector<Touch>& touches) {
  m_State = 0;
  m_Tracking = enabled && static_cast<int>(touches.size()) == numberOfTouchesRequired;
  if (m_Tracking) m_Start = touches.front().locationInWindow;
}

void SwipeGestureRecognizer::TouchesMoved(const std::vector<Touch>& touches) { Check(touches); }

void SwipeGestureRecognizer::TouchesEnded(const std::vector<Touch>& touches) {
  Check(touches);
  if (m_State == 0) m_State = 5;
  m_Tracking = false;
}

void SwipeGestureRecognizer::Check(const std::vector<Touch>& touches) {
  if (!m_Tracking || m_State != 0 || touches.empty()) return;
  const Point p = touches.front().locationInWindow;
  const float dx = p.x - m_Start.x, dy = p.y - m_Start.y;
  const float kTravel = 50, kSlack = 30;
  int seen = 0;
  if (dx >= kTravel && std::fabs(dy) <= kSlack) seen = kSwipeDirectionRight;
  if (-dx >= kTravel && std::fabs(dy) <= kSlack) seen = kSwipeDirectionLeft;
  if (-dy >= kTravel && std::fabs(dx) <= kSlack) seen = kSwipeDirectionUp;
  if (dy >= kTravel && std::fabs(dx) <= kSlack) seen = kSwipeDirectionDown;
  // Travel of 50 exceeds the slack of 30, so at most one direction matches: dx = 60, dy = 10 gives
  // right, which fires only if the mask includes it.
  if ((seen & direction) != 0) {
    m_Tracking = false;
    Fire();
  }
}

}  // namespace viewkit
