/*
 * Keeps the drawing state and turns public drawing calls into back-end hooks, handing each the
 * current state. FillRect, DrawImage and DrawText stop null rectangles here, before a hook sees
 * them. Text calls report the whole request through OnText first, then fit and place the text with
 * TextMetrics and send finished lines to OnTextLine.
 */
#include "viewkit/Canvas.h"

#include <algorithm>

namespace viewkit {

void Canvas::RestoreState() {
  // A restore without a matching save leaves the state as it is.
  if (m_Stack.empty()) return;
  m_State = m_Stack.back();
  m_Stack.pop_back();
}

void Canvas::SetFillColor(const Color& color) {
  m_State.fill = color;
  OnFillColor(color);
}

void Canvas::ConcatTransform(const AffineTransform& transform) {
  // The new transform applies before the existing one: after a translation by 10, a scale of 2
  // takes x = 1 to 2 and then to 12.
  m_State.transform = transform.Concat(m_State.transform);
}

void Canvas::FillRect(const Rect& rect) {
  if (rect.IsNull()) return;
  OnFillRect(rect, m_State);
}

void Canvas::DrawImage(const Bitmap& image, const Rect& rect) {
  if (rect.IsNull() || image.PixelWidth() == 0 || image.PixelHeight() == 0) return;
  OnImage(image, rect, m_State);
}

Size Canvas::DrawText(const std::string& text, const Rect& rect, const Font& font, int alignment,
                      int lineBreakMode) {
  if (rect.IsNull()) return {};
  OnText(text, rect, font, alignment, lineBreakMode, 0, m_State);
  const float lineHeight = font.LineHeight();
  int maxLines = 0;
  // Only whole lines count, but at least one: with a line height of 20, a height of 50 holds 2
  // lines and a height of 10 still gets 1.
  if (rect.size.height > 0) maxLines = std::max(1, static_cast<int>(rect.size.height / lineHeight));
  const std::vector<std::string> lines =
      TextMetrics::Layout(text, font, rect.size.width, lineBreakMode, maxLines);
  float widest = 0;
  float y = rect.origin.y;
  for (const std::string& line : lines) {
    const float width = TextMetrics::Width(line, font);
    widest = std::max(widest, width);
    float x = rect.origin.x;
    // A 60 wide line in a 100 wide rectangle moves right by 20 when centred, by 40 when
    // right-aligned.
    if (alignment == kTextAlignmentCenter) x += (rect.size.width - width) / 2;
    if (alignment == kTextAlignmentRight) x += rect.size.width - width;
    OnTextLine(line, {x, y + font.Ascender()}, font, m_State);
    y += lineHeight;
  }
  return {std::min(widest, rect.size.width), lines.size() * lineHeight};
}

Size Canvas::DrawTextAtPoint(const std::string& text, Point point, float width, const Font& font,
                             float minimumFontSize, float* actualFontSize, int lineBreakMode) {
  const float size = TextMetrics::FittingFontSize(text, font, width, minimumFontSize);
  const Font used = font.WithSize(size);
  if (actualFontSize != nullptr) *actualFontSize = size;
  OnText(text, Rect(point.x, point.y, width, font.LineHeight()), used, kTextAlignmentLeft,
         lineBreakMode, minimumFontSize, m_State);
  // Only tail truncation cuts the text; in other modes the full line is drawn, though the returned
  // width is still capped at width.
  const std::string line = lineBreakMode == kLineBreakTailTruncation
                               ? TextMetrics::TruncateTail(text, used, width)
                               : text;
  // Baselines aligned by centres: the smaller line sits on the full line's middle.
  const float y = point.y + (font.LineHeight() - used.LineHeight()) / 2 + used.Ascender();
  OnTextLine(line, {point.x, y}, used, m_State);
  return {std::min(TextMetrics::Width(line, used), width), used.LineHeight()};
}

}  // namespace viewkit
