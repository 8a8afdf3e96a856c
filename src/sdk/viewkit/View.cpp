/*
 * Maintains the view tree and converts between its coordinate spaces. Bounds, centre and transform
 * combine into one matrix per view, from which frames, hit testing and window conversion are
 * derived; rendering concatenates the same product, so touches land where views are drawn. A new
 * bounds size resizes subviews at once by their masks but only flags layout, which runs in
 * layoutIfNeeded, called before a view is drawn. Parents own children through the subview list,
 * while the pointer back is raw and has to be updated with it. Touches nobody handles climb the
 * responder chain.
 */
#include "viewkit/View.h"

#include <algorithm>
#include <cmath>

#include "viewkit/Canvas.h"
#include "viewkit/GestureRecognizer.h"
#include "viewkit/ViewController.h"

namespace viewkit {

Point Touch::LocationInView(const View* target) const {
  if (target == nullptr) return locationInWindow;
  return target->convertPointFromView(locationInWindow, nullptr);
}

// As in the three handlers below, touches are dropped when NextResponder gives null.
void Responder::touchesBegan(const std::vector<Touch>& touches) {
  if (Responder* next = NextResponder()) next->touchesBegan(touches);
}
void Responder::touchesMoved(const std::vector<Touch>& touches) {
  if (Responder* next = NextResponder()) next->touchesMoved(touches);
}
void Responder::touchesEnded(const std::vector<Touch>& touches) {
  if (Responder* next = NextResponder()) next->touchesEnded(touches);
}
void Responder::touchesCancelled(const std::vector<Touch>& touches) {
  if (Responder* next = NextResponder()) next->touchesCancelled(touches);
}

View::View(const Rect& frame) { setFrame(frame); }

View::~View() {
  // Subviews held elsewhere can outlive this view, so their raw back pointers are cleared. They
  // get no didMoveToSuperview call here.
  for (const std::shared_ptr<View>& view : m_Subviews) view->m_Superview = nullptr;
}

namespace {

// Moves the bounds' middle to the origin, transforms about it, then moves it to the centre. With
// bounds (0, 0, 100, 40), centre (150, 70) and no transform, (0, 0) becomes (-50, -20) and then
// (100, 50).
AffineTransform ToSuperview(const Rect& bounds, Point center, const AffineTransform& transform) {
  return AffineTransform::Translation(-bounds.MidX(), -bounds.MidY())
      .Concat(transform)
      .Concat(AffineTransform::Translation(center.x, center.y));
}

}  // namespace

Rect View::frame() const {
  return ToSuperview(m_Bounds, m_Center, m_Transform).ApplyToRect(m_Bounds);
}

void View::setFrame(const Rect& frame) {
  if (frame.IsNull()) {
    // The null rectangle: the view sits at the origin with no size until its real frame comes.
    m_Center = {0, 0};
    setBounds(Rect(m_Bounds.origin.x, m_Bounds.origin.y, 0, 0));
    return;
  }
  // The transform is neither changed nor undone: with a scale of 2, setting a 100-wide frame makes
  // frame() report 200.
  m_Center = {frame.MidX(), frame.MidY()};
  setBounds(Rect(m_Bounds.origin.x, m_Bounds.origin.y, frame.size.width, frame.size.height));
}

void View::setBounds(const Rect& bounds) {
  const Size old = m_Bounds.size;
  m_Bounds = bounds;
  // Only the size counts. Moving the bounds origin scrolls the content without resizing subviews
  // or asking for layout.
  if (!(old == bounds.size)) {
    // m_Bounds must already hold the new size, because ResizeSubviews compares it with the old one
    // passed in.
    if (autoresizesSubviews) ResizeSubviews(old);
    m_NeedsLayout = true;
  }
}

void View::ResizeSubviews(Size oldSize) {
  const float dw = m_Bounds.size.width - oldSize.width;
  const float dh = m_Bounds.size.height - oldSize.height;
  // One axis: the flexible parts share the change in proportion to their current lengths.
  auto share = [](float delta, float before, float length, float after, bool flexBefore,
                  bool flexLength, bool flexAfter, float* newBefore, float* newLength) {
    // Example: a parent grows from 200 to 260 around a subview at 50, 100 wide, with flexible left
    // margin and width. The total is 150, so the margin gains 20 and the width 40, giving 70 and
    // 140; the right margin stays 50.
    float total = (flexBefore ? before : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
    const int count = flexBefore + flexLength + flexAfter;
    *newBefore = before;
    *newLength = length;
    // With nothing flexible on this axis, position and length stay and the far margin absorbs the
    // change.
    if (count == 0) return;
    auto part = [&](bool flex, float value) {
      if (!flex) return 0.0f;
      // Flexible parts that sum to zero have no proportions, so they share equally, which also
      // avoids dividing by zero.
      return total > 0 ? delta * value / total : delta / count;
    };
    *newBefore = before + part(flexBefore, before);
    *newLength = length + part(flexLength, length);
  };
  for (const std::shared_ptr<View>& view : m_Subviews) {
    const int mask = view->autoresizingMask;
    if (mask == kAutoresizingNone) continue;
    const Rect f = view->frame();
    float x, w, y, h;
    share(dw, f.origin.x, f.size.width, oldSize.width - f.origin.x - f.size.width,
          mask & kAutoresizingFlexibleLeftMargin, mask & kAutoresizingFlexibleWidth,
          mask & kAutoresizingFlexibleRightMargin, &x, &w);
    share(dh, f.origin.y, f.size.height, oldSize.height - f.origin.y - f.size.height,
          mask & kAutoresizingFlexibleTopMargin, mask & kAutoresizingFlexibleHeight,
          mask & kAutoresizingFlexibleBottomMargin, &y, &h);
    // Reaches setBounds, so a changed size carries on down to the subview's own subviews.
    view->setFrame(Rect(x, y, w, h));
  }
}

// Removes the list entry only. The caller updates m_Superview, and must hold a reference if it
// still needs the view, since the list's may be the last.
void View::Detach(View* view) {
  auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(),
                         [view](const std::shared_ptr<View>& v) { return v.get() == view; });
  if (it != m_Subviews.end()) m_Subviews.erase(it);
}

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index) {
  if (view == nullptr || view.get() == this) return;
  std::shared_ptr<View> keep = view;
  if (view->m_Superview != nullptr) view->m_Superview->Detach(view.get());
  // Clamped after detaching, because a move within the same parent shortens the list: in [a, b,
  // c], moving a to index 3 becomes index 2, the end.
  index = std::min(index, m_Subviews.size());
  m_Subviews.insert(m_Subviews.begin() + static_cast<ptrdiff_t>(index), view);
  view->m_Superview = this;
  // Called once the list and the back pointer agree, so an override sees the finished tree.
  view->didMoveToSuperview();
}

void View::addSubview(const std::shared_ptr<View>& view) {
  // Re-adding a subview moves it to the front.
  if (view != nullptr && view->m_Superview == this) Detach(view.get());
  insertSubviewAtIndex(view, m_Subviews.size());
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
  // Detached before the search so the sibling's index is final. Putting v below b in [v, a, b]
  // finds b at 1 and gives [a, v, b]; the earlier index 2 would put v above b. An unknown sibling
  // sends the view to the front.
  if (view != nullptr && view->m_Superview == this) Detach(view.get());
  auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(),
                         [sibling](const std::shared_ptr<View>& v) { return v.get() == sibling; });
  insertSubviewAtIndex(view, it == m_Subviews.end() ? m_Subviews.size()
                                                    : static_cast<size_t>(it - m_Subviews.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
  if (view != nullptr && view->m_Superview == this) Detach(view.get());
  auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(),
                         [sibling](const std::shared_ptr<View>& v) { return v.get() == sibling; });
  insertSubviewAtIndex(view, it == m_Subviews.end()
                                 ? m_Subviews.size()
                                 : static_cast<size_t>(it - m_Subviews.begin()) + 1);
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(),
                         [view](const std::shared_ptr<View>& v) { return v.get() == view; });
  if (it == m_Subviews.end()) return;
  // Holds the view across the erase, as the list may be its only owner. Reordering doesn't call
  // didMoveToSuperview.
  std::shared_ptr<View> keep = *it;
  m_Subviews.erase(it);
  m_Subviews.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(),
                         [view](const std::shared_ptr<View>& v) { return v.get() == view; });
  if (it == m_Subviews.end()) return;
  std::shared_ptr<View> keep = *it;
  m_Subviews.erase(it);
  m_Subviews.insert(m_Subviews.begin(), keep);
}

void View::removeFromSuperview() {
  View* superview = m_Superview;
  if (superview == nullptr) return;
  // The superview's hold may be the last one: keep the view alive until it is told.
  std::shared_ptr<View> keep = shared_from_this();
  superview->Detach(this);
  m_Superview = nullptr;
  didMoveToSuperview();
}

bool View::isDescendantOfView(const View* view) const {
  // Starts at this view, so a view counts as its own descendant.
  for (const View* v = this; v != nullptr; v = v->m_Superview)
    if (v == view) return true;
  return false;
}

View* View::viewWithTag(int wanted) {
  if (tag == wanted) return this;
  for (const std::shared_ptr<View>& view : m_Subviews)
    if (View* found = view->viewWithTag(wanted)) return found;
  return nullptr;
}

bool View::pointInside(Point point) const { return m_Bounds.Contains(point); }

View* View::hitTest(Point point) {
  if (hidden || !userInteractionEnabled || alpha < 0.01f) return nullptr;
  // Rejects the whole subtree, so a subview reaching outside its parent's bounds can't be hit
  // there.
  if (!pointInside(point)) return nullptr;
  // Goes backwards because the last subview is in front; this view is the answer only when no
  // subview takes the point.
  for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it) {
    View* sub = it->get();
    const Point local =
        ToSuperview(sub->m_Bounds, sub->m_Center, sub->m_Transform).Inverted().Apply(point);
    if (View* hit = sub->hitTest(local)) return hit;
  }
  return this;
}

AffineTransform View::TransformToWindow() const {
  AffineTransform result;
  // Stops before the top ancestor, whose own centre and transform are left out: its bounds
  // coordinates serve as the window's.
  for (const View* v = this; v != nullptr && v->m_Superview != nullptr; v = v->m_Superview)
    result = result.Concat(ToSuperview(v->m_Bounds, v->m_Center, v->m_Transform));
  return result;
}

Point View::convertPointToView(Point point, const View* view) const {
  const Point inWindow = TransformToWindow().Apply(point);
  return view == nullptr ? inWindow : view->TransformToWindow().Inverted().Apply(inWindow);
}

Point View::convertPointFromView(Point point, const View* view) const {
  const Point inWindow = view == nullptr ? point : view->TransformToWindow().Apply(point);
  return TransformToWindow().Inverted().Apply(inWindow);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
  AffineTransform t = TransformToWindow();
  // Builds one matrix before touching the rectangle. Converting through the window in two steps
  // would box it twice and could enlarge it under rotation.
  if (view != nullptr) t = t.Concat(view->TransformToWindow().Inverted());
  return t.ApplyToRect(rect);
}

void View::drawRect(Canvas&, const Rect&) {}

void View::layoutIfNeeded() {
  if (!m_NeedsLayout) return;
  // Cleared first, so a setNeedsLayout made during layoutSubviews survives for the next pass.
  m_NeedsLayout = false;
  layoutSubviews();
}

void View::sizeToFit() {
  const Size size = sizeThatFits(m_Bounds.size);
  const Rect f = frame();
  setFrame(Rect(f.origin.x, f.origin.y, size.width, size.height));
}

Responder* View::NextResponder() const {
  if (m_Controller != nullptr) return m_Controller;
  return m_Superview;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  recognizer->AttachTo(this);
  m_Recognizers.push_back(recognizer);
}

void RenderViewTree(View& view, Canvas& canvas) {
  // The limit differs from hitTest's: a view with alpha 0.005 is drawn but takes no touches.
  if (view.hidden || view.alpha <= 0.0f) return;
  view.layoutIfNeeded();
  canvas.SaveState();
  canvas.MultiplyAlpha(view.alpha);
  const Rect& bounds = view.bounds();
  if (view.backgroundPattern != nullptr) {
    const Size tile = view.backgroundPattern->PointSize();
    // An empty tile would never advance the loops. Bounds 100 wide with a 30-wide tile take four
    // columns, at 0, 30, 60 and 90.
    if (tile.width > 0 && tile.height > 0)
      for (float y = 0; y < bounds.size.height; y += tile.height)
        for (float x = 0; x < bounds.size.width; x += tile.width)
          canvas.DrawImage(*view.backgroundPattern,
                           Rect(bounds.origin.x + x, bounds.origin.y + y, tile.width, tile.height));
  } else if (view.backgroundColor && view.backgroundColor->alpha > 0) {
    canvas.SaveState();
    canvas.SetFillColor(*view.backgroundColor);
    canvas.FillRect(bounds);
    canvas.RestoreState();
  }
  // Keeps state changes made by drawRect from reaching the subviews.
  canvas.SaveState();
  view.drawRect(canvas, bounds);
  canvas.RestoreState();
  // Walks a copy, so drawing code that edits the subview list can't invalidate the loop, and the
  // copied pointers keep each view alive until drawn.
  for (const std::shared_ptr<View>& sub : std::vector<std::shared_ptr<View>>(view.subviews())) {
    canvas.SaveState();
    canvas.ConcatTransform(
        AffineTransform::Translation(-sub->bounds().MidX(), -sub->bounds().MidY())
            .Concat(sub->transform())
            .Concat(AffineTransform::Translation(sub->center().x, sub->center().y)));
    RenderViewTree(*sub, canvas);
    canvas.RestoreState();
  }
  canvas.RestoreState();
}

}  // namespace viewkit
