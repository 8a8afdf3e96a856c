/*
 * Turns touches into control events and draws buttons from their current fields. Touching down
 * sets the highlight and lifting clears it, in both cases before the actions run, so an action
 * sees the new state. A disabled control ignores both.
 */
#include "viewkit/Control.h"

#include "viewkit/Canvas.h"
#include "viewkit/Label.h"

namespace viewkit {

void Control::addTarget(int events, Action action) {
  m_Targets.emplace_back(events, std::move(action));
}

void Control::sendActionsForControlEvents(int events) {
  // An action may drop the last outside reference to this control, so one is held until the loop
  // ends. The control must therefore be owned by a shared_ptr.
  std::shared_ptr<View> keep = shared_from_this();
  // Looping over a copy lets actions add or remove targets; such changes count from the next send.
  for (const auto& [mask, action] : std::vector<std::pair<int, Action>>(m_Targets))
    if ((mask & events) != 0) action(*this);
}

void Control::touchesBegan(const std::vector<Touch>&) {
  if (!enabled) return;
  highlighted = true;
  setNeedsDisplay();
  sendActionsForControlEvents(kControlEventTouchDown);
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
  if (!enabled) return;
  highlighted = false;
  setNeedsDisplay();
  // The first touch decides, and an empty list counts as outside.
  const bool inside = !touches.empty() && pointInside(touches.front().LocationInView(this));
  sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>&) { highlighted = false; }

void Button::drawRect(Canvas& canvas, const Rect&) {
  const Rect& b = bounds();
  if (backgroundImage != nullptr) canvas.DrawImage(*backgroundImage, b);
  const std::shared_ptr<Bitmap>& shown =
      highlighted && highlightedImage != nullptr ? highlightedImage : image;
  if (shown != nullptr) {
    const Size s = shown->PointSize();
    canvas.DrawImage(*shown,
                     Rect(b.MidX() - s.width / 2, b.MidY() - s.height / 2, s.width, s.height));
  }
  if (!title.empty()) {
    canvas.SetFillColor(titleColor);
    // A rectangle one line high keeps DrawText to a single line, centred vertically in the bounds.
    const float h = titleFont.LineHeight();
    canvas.DrawText(title, Rect(b.origin.x, b.MidY() - h / 2, b.size.width, h), titleFont,
                    kTextAlignmentCenter, kLineBreakTailTruncation);
  }
}

Size Button::sizeThatFits(Size) const {
  Size size = TextMetrics::SizeOfLine(title, titleFont);
  if (image != nullptr) {
    // Image and title are drawn over each other, so the larger of each dimension counts: a 60 × 18
    // title and a 40 × 40 image need 60 × 40.
    size.width = std::max(size.width, image->PointSize().width);
    size.height = std::max(size.height, image->PointSize().height);
  }
  return size;
}

void Button::DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const {
  fields->push_back({"text", JSONQuote(title)});
  if (highlighted) fields->push_back({"pressed", "true"});
}

}  // namespace viewkit
