/*
 * Draws a picture stretched over its view's bounds, and an activity indicator made of twelve small
 * squares. Starting and stopping the indicator changes its flag and visibility, while drawRect
 * paints the same pattern whatever the flag says.
 */
#include "viewkit/ImageView.h"

#include <cmath>

#include "viewkit/Canvas.h"
#include "viewkit/Label.h"

namespace viewkit {

ImageView::ImageView(std::shared_ptr<Bitmap> picture) : image(std::move(picture)) {
  if (image != nullptr) {
    const Size size = image->PointSize();
    // The view takes the picture's size in points; without a picture the frame stays at its
    // default.
    setFrame(Rect(0, 0, size.width, size.height));
  }
}

void ImageView::drawRect(Canvas& canvas, const Rect&) {
  if (image != nullptr) canvas.DrawImage(*image, bounds());
}

Size ImageView::sizeThatFits(Size) const { return image != nullptr ? image->PointSize() : Size{}; }

void ImageView::DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const {
  if (image != nullptr) fields->push_back({"image", JSONQuote(image->sourceName)});
}

ActivityIndicatorView::ActivityIndicatorView(int style) : m_Style(style) {
  // sizeThatFits reads m_Style, which the initialiser list has already set.
  const Size size = sizeThatFits({});
  setFrame(Rect(0, 0, size.width, size.height));
  // Stays hidden until startAnimating is called.
  hidden = true;
}

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame, int style)
    : View(frame), m_Style(style) {
  hidden = true;
}

void ActivityIndicatorView::startAnimating() {
  m_Animating = true;
  hidden = false;
}

void ActivityIndicatorView::stopAnimating() {
  m_Animating = false;
  // With hidesWhenStopped off, the view keeps its present visibility.
  if (hidesWhenStopped) hidden = true;
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
  return m_Style == kActivityIndicatorWhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::drawRect(Canvas& canvas, const Rect&) {
  // Twelve spokes round the centre, fading towards the last.
  const Rect& b = bounds();
  // The shorter side sets the radius, so the ring fits: 20 × 20 gives radius 10, squares of 2.5
  // and centres 7 from the middle.
  const float radius = std::min(b.size.width, b.size.height) / 2;
  const float spoke = radius / 4;
  const Color base =
      m_Style == kActivityIndicatorGray ? Color{0.5f, 0.5f, 0.5f, 1} : Color::White();
  for (int i = 0; i < 12; ++i) {
    // Steps of 30 degrees, beginning at the right.
    const float angle = static_cast<float>(i) * 3.14159265f / 6;
    const float cx = b.MidX() + std::cos(angle) * radius * 0.7f;
    const float cy = b.MidY() + std::sin(angle) * radius * 0.7f;
    Color c = base;
    // Opacity rises evenly from 0.25 at i = 0 to 1 at i = 11.
    c.alpha = 0.25f + 0.75f * static_cast<float>(i) / 11;
    canvas.SetFillColor(c);
    canvas.FillRect(Rect(cx - spoke / 2, cy - spoke / 2, spoke, spoke));
  }
}

void ActivityIndicatorView::DumpFields(
    std::vector<std::pair<std::string, std::string>>* fields) const {
  fields->push_back({"animating", m_Animating ? "true" : "false"});
}

}  // namespace viewkit
