// A canvas that draws nothing and keeps a record of every call: fill colours, rectangle fills,
// pictures (their source name and rectangle) and texts (text, rectangle, font size and weight,
// alignment, colour, line break). Rectangles are in device coordinates (the transform's
// translation and scale applied), so a pass moved by (1, -1) shows as a moved rectangle.
#pragma once

#include <string>
#include <vector>

#include "viewkit/Canvas.h"

namespace viewkit {

struct DrawRecord {
  enum Kind { kFillColor, kFillRect, kImage, kText };
  Kind kind = kFillColor;
  Rect rect;
  std::string source;  // pictures: the bitmap's source name
  std::string text;
  float fontSize = 0;
  bool bold = false;
  int alignment = 0;
  int lineBreakMode = 0;
  float minimumFontSize = 0;  // text at a point: the smallest size allowed
  Color color;                // the fill colour in force (the new one for kFillColor)
  float alpha = 1;
  // One line: "text 'Hi' {{9, 9}, {40, 20}} 14 bold a0 b4 FFFFFFFF", "image badge.png {{...}}",
  // "color FF0000FF", "fill {{...}} 000000FF".
  std::string ToString() const;
};

class RecordingCanvas : public Canvas {
 public:
  const std::vector<DrawRecord>& Records() const { return m_Records; }
  std::vector<std::string> Lines() const;
  // The records of one kind, in order.
  std::vector<DrawRecord> OfKind(DrawRecord::Kind kind) const;
  void Clear() { m_Records.clear(); }

 protected:
  void OnFillRect(const Rect& rect, const State& state) override;
  void OnImage(const Bitmap& image, const Rect& rect, const State& state) override;
  void OnTextLine(const std::string&, Point, const Font&, const State&) override {}
  void OnText(const std::string& text, const Rect& rect, const Font& font, int alignment,
              int lineBreakMode, float minimumFontSize, const State& state) override;
  void OnFillColor(const Color& color) override;

 private:
  std::vector<DrawRecord> m_Records;
};

}  // namespace viewkit
