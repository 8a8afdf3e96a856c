// A label: text in a font and colour, aligned, on one line or several (numberOfLines 0 is
// unlimited), cut with its line-break mode, optionally shrunk to its width down to a minimum
// font size, vertically centred in its bounds; sizeThatFits measures it.
#pragma once

#include <string>

#include "viewkit/TextMetrics.h"
#include "viewkit/View.h"

namespace viewkit {

class Label : public View {
 public:
  explicit Label(const Rect& frame = Rect()) : View(frame) {}
  std::string ClassName() const override { return "Label"; }

  std::string text;
  Font font = Font::System(17);
  Color textColor = Color::Black();
  int textAlignment = kTextAlignmentLeft;
  int numberOfLines = 1;
  int lineBreakMode = kLineBreakTailTruncation;
  bool adjustsFontSizeToFitWidth = false;
  float minimumFontSize = 0;

  void drawRect(Canvas& canvas, const Rect& rect) override;
  // The text's size within size's width (the bounds' width when 0) and the line limit.
  Size sizeThatFits(Size size) const override;
  void DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const override;
};

// A JSON string literal of text.
std::string JSONQuote(const std::string& text);

}  // namespace viewkit
