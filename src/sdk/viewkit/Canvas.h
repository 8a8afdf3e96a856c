// The graphics context the toolkit draws into: a state stack (fill colour, transform, alpha),
// rectangle fills, pictures scaled into rectangles, and text in a rectangle or at a point with
// the system font. Text is laid out here (TextMetrics) and handed to the back end line by line,
// so the recording canvas and the raster canvas place the same lines at the same spots.
#pragma once

#include <string>
#include <vector>

#include "viewkit/Bitmap.h"
#include "viewkit/Geometry.h"
#include "viewkit/TextMetrics.h"

namespace viewkit {

class Canvas {
 public:
  struct State {
    Color fill = Color::Black();
    AffineTransform transform;
    float alpha = 1.0f;
  };

  virtual ~Canvas() = default;

  void SaveState() { m_Stack.push_back(m_State); }
  void RestoreState();
  const State& CurrentState() const { return m_State; }
  void SetFillColor(const Color& color);
  void Translate(float dx, float dy) { ConcatTransform(AffineTransform::Translation(dx, dy)); }
  void ConcatTransform(const AffineTransform& transform);
  void MultiplyAlpha(float alpha) { m_State.alpha *= alpha; }

  void FillRect(const Rect& rect);
  void DrawImage(const Bitmap& image, const Rect& rect);
  // Laid out in the rectangle's width with the line-break mode, as many lines as its height
  // holds (all of them for a height of 0), aligned; answers the size the text takes.
  Size DrawText(const std::string& text, const Rect& rect, const Font& font, int alignment,
                int lineBreakMode);
  // One line from point for width, the font shrunk down to minimumFontSize when it does not
  // fit, then cut with the line-break mode; the baseline is placed so that the line's centre
  // stays where the full-size line's centre would be. actualFontSize (when given) receives the
  // size used.
  Size DrawTextAtPoint(const std::string& text, Point point, float width, const Font& font,
                       float minimumFontSize, float* actualFontSize, int lineBreakMode);

 protected:
  // Back-end hooks: rectangles are in the canvas's own coordinates; the state gives the
  // transform to device space.
  virtual void OnFillRect(const Rect& rect, const State& state) = 0;
  virtual void OnImage(const Bitmap& image, const Rect& rect, const State& state) = 0;
  // One laid-out line whose baseline starts at origin.
  virtual void OnTextLine(const std::string& line, Point origin, const Font& font,
                          const State& state) = 0;
  // The whole text call, before its lines (records keep it).
  virtual void OnText(const std::string&, const Rect&, const Font&, int /*alignment*/,
                      int /*lineBreakMode*/, float /*minimumFontSize*/, const State&) {}
  virtual void OnFillColor(const Color&) {}

 private:
  State m_State;
  std::vector<State> m_Stack;
};

}  // namespace viewkit
