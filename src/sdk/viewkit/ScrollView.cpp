/*
 * Scrolls by moving the origin of the view's bounds. Touches go through touchesBegan, touchesMoved
 * and touchesEnded, where each movement becomes a clamped offset handed to setContentOffset, the
 * one place here that changes the offset and reports it. Subclasses react through DidScroll, and
 * m_Moved tells them whether the current touch became a drag.
 */
#include "viewkit/ScrollView.h"

#include <algorithm>
#include <cstdio>

#include "viewkit/Animations.h"

namespace viewkit {

// Content 1000 high in a view 480 high can scroll to 520; content smaller than the view gives 0.
Point ScrollView::MaximumOffset() const {
  return {std::max(0.0f, contentSize.width - bounds().size.width),
          std::max(0.0f, contentSize.height - bounds().size.height)};
}

// The offset is taken as given, without clamping; callers that need limits apply MaximumOffset
// themselves.
void ScrollView::setContentOffset(Point offset, bool animated) {
  Rect b = bounds();
  const bool changed = !(b.origin == offset);
  b.origin = offset;
  setBounds(b);
  if (changed) {
    setNeedsLayout();
    // Subclasses go first, so a table has placed its rows by the time the delegate hears of the
    // scroll.
    DidScroll();
    if (scrollDelegate != nullptr) scrollDelegate->scrollViewDidScroll(*this);
  }
  if (animated) {
    // The offset has already changed in full; this block only times the end-of-scroll callback,
    // which comes even if the offset stayed the same.
    Animations::Begin("scrollAnimation");
    Animations::SetDuration(0.3);
    // The view may be gone before the animation stops, so the callback holds it weakly and does
    // nothing then.
    std::weak_ptr<View> weak = weak_from_this();
    Animations::SetDidStop(weak, [weak](const std::string&, bool, void*) {
      auto self = std::static_pointer_cast<ScrollView>(weak.lock());
      if (self != nullptr && self->scrollDelegate != nullptr)
        self->scrollDelegate->scrollViewDidEndScrollingAnimation(*self);
    });
    Animations::Commit();
  }
}

void ScrollView::touchesBegan(const std::vector<Touch>&) {
  m_Tracking = scrollEnabled;
  m_Moved = false;
}

void ScrollView::touchesMoved(const std::vector<Touch>& touches) {
  if (!m_Tracking || touches.empty()) return;
  const Touch& touch = touches.front();
  const float dx = touch.locationInWindow.x - touch.previousLocationInWindow.x;
  const float dy = touch.locationInWindow.y - touch.previousLocationInWindow.y;
  if (dx == 0 && dy == 0) return;
  // The first real movement starts the drag. m_Moved outlasts the drag and is cleared by the next
  // touchesBegan, so it can still be read when the touch ends.
  if (!m_Dragging) {
    m_Dragging = true;
    m_Moved = true;
    if (scrollDelegate != nullptr) scrollDelegate->scrollViewWillBeginDragging(*this);
  }
  const Point max = MaximumOffset();
  Point offset = contentOffset();
  // Content follows the finger, so the offset moves the other way: a finger going up by 10 gives
  // dy = -10 and raises offset.y by 10.
  offset.x = std::clamp(offset.x - dx, 0.0f, max.x);
  offset.y = std::clamp(offset.y - dy, 0.0f, max.y);
  setContentOffset(offset);
}

void ScrollView::touchesEnded(const std::vector<Touch>&) {
  m_Tracking = false;
  if (m_Dragging) {
    m_Dragging = false;
    if (scrollDelegate != nullptr) scrollDelegate->scrollViewDidEndDragging(*this, false);
  }
}

void ScrollView::touchesCancelled(const std::vector<Touch>& touches) { touchesEnded(touches); }

void ScrollView::DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const {
  char text[96];
  std::snprintf(text, sizeof(text), "[%g, %g]", contentOffset().x, contentOffset().y);
  fields->push_back({"contentOffset", text});
  std::snprintf(text, sizeof(text), "[%g, %g]", contentSize.width, contentSize.height);
  fields->push_back({"contentSize", text});
}

}  // namespace viewkit
