/*
 * Turns the drawing hooks of Canvas into a list of records that tests can compare. Each hook
 * appends one record, with rectangles already put through the current transform and the fill
 * colour and alpha copied where they apply. Lines gives the records as text and OfKind filters
 * them; both keep the drawing order and return copies, so a later Clear does not affect them.
 */
#include "viewkit/RecordingCanvas.h"

#include <cstdio>

namespace viewkit {

// Alpha and the minimum font size are not part of the line; a test that depends on them must read
// the record's fields.
std::string DrawRecord::ToString() const {
  char size[32];
  switch (kind) {
    case kFillColor:
      return "color " + color.ToHex();
    case kFillRect:
      return "fill " + rect.ToString() + " " + color.ToHex();
    case kImage:
      return "image " + source + " " + rect.ToString();
    case kText:
      // The %g format drops trailing zeros, so size 14 prints as "14" and 14.5 as "14.5".
      std::snprintf(size, sizeof(size), "%g", fontSize);
      return "text '" + text + "' " + rect.ToString() + " " + size + (bold ? " bold" : "") + " a" +
             std::to_string(alignment) + " b" + std::to_string(lineBreakMode) + " " + color.ToHex();
  }
  // Reached only if kind holds a value outside the enum.
  return "";
}

std::vector<std::string> RecordingCanvas::Lines() const {
  std::vector<std::string> lines;
  for (const DrawRecord& record : m_Records) lines.push_back(record.ToString());
  return lines;
}

std::vector<DrawRecord> RecordingCanvas::OfKind(DrawRecord::Kind kind) const {
  std::vector<DrawRecord> out;
  for (const DrawRecord& record : m_Records)
    if (record.kind == kind) out.push_back(record);
  return out;
}

void RecordingCanvas::OnFillRect(const Rect& rect, const State& state) {
  DrawRecord record;
  record.kind = DrawRecord::kFillRect;
  record.rect = state.transform.ApplyToRect(rect);
  record.color = state.fill;
  record.alpha = state.alpha;
  m_Records.push_back(record);
}

void RecordingCanvas::OnImage(const Bitmap& image, const Rect& rect, const State& state) {
  DrawRecord record;
  record.kind = DrawRecord::kImage;
  // The colour stays at its default here, since a picture is not painted with the fill colour.
  record.rect = state.transform.ApplyToRect(rect);
  record.source = image.sourceName;
  record.alpha = state.alpha;
  m_Records.push_back(record);
}

void RecordingCanvas::OnText(const std::string& text, const Rect& rect, const Font& font,
                             int alignment, int lineBreakMode, float minimumFontSize,
                             const State& state) {
  DrawRecord record;
  record.kind = DrawRecord::kText;
  record.rect = state.transform.ApplyToRect(rect);
  record.text = text;
  // The point size is stored as the font gives it; the transform changes only the rectangle.
  record.fontSize = font.pointSize;
  record.bold = font.bold;
  record.alignment = alignment;
  record.lineBreakMode = lineBreakMode;
  record.minimumFontSize = minimumFontSize;
  record.color = state.fill;
  record.alpha = state.alpha;
  m_Records.push_back(record);
}

// This hook receives no state, so the record's rectangle and alpha keep their defaults.
void RecordingCanvas::OnFillColor(const Color& color) {
  DrawRecord record;
  record.kind = DrawRecord::kFillColor;
  record.color = color;
  m_Records.push_back(record);
}

}  // namespace viewkit
