/*
 * Draws a label's text and measures it, taking a one-line or a several-line path by numberOfLines.
 * On the several-line path drawRect asks sizeThatFits for the text's height and centres by it.
 * JSONQuote turns strings into literals for field dumps, the table cells' included.
 */
#include "viewkit/Label.h"

#include <cstdio>

#include "viewkit/Canvas.h"

namespace viewkit {

std::string JSONQuote(const std::string& text) {
  std::string out = "\"";
  // The unsigned type matters: as negative signed chars, the bytes of UTF-8 letters would fall
  // under 0x20 and be escaped. This way they are copied unchanged.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void Label::drawRect(Canvas& canvas, const Rect& rect) {
  if (text.empty()) return;
  canvas.SetFillColor(textColor);
  const Rect& b = bounds();
  if (numberOfLines == 1) {
    if (adjustsFontSizeToFitWidth && textAlignment == kTextAlignmentLeft) {
      // Left-aligned text goes to the canvas with its full font and the minimum size; for other
      // alignments the fitted font is worked out here first.
      const float y = b.origin.y + (b.size.height - font.LineHeight()) / 2;
      canvas.DrawTextAtPoint(text, {b.origin.x, y}, b.size.width, font, minimumFontSize, nullptr,
                             lineBreakMode);
      return;
    }
    Font used = font;
    if (adjustsFontSizeToFitWidth)
      used = font.WithSize(TextMetrics::FittingFontSize(text, font, b.size.width, minimumFontSize));
    const float y = b.origin.y + (b.size.height - used.LineHeight()) / 2;
    canvas.DrawText(text, Rect(b.origin.x, y, b.size.width, used.LineHeight()), used, textAlignment,
                    lineBreakMode);
    return;
  }
  const Size size = sizeThatFits(b.size);
  // Text taller than the bounds starts at their top: 40 of text in a height of 30 gives max(0, -5)
  // = 0.
  const float y = b.origin.y + std::max(0.0f, (b.size.height - size.height) / 2);
  canvas.DrawText(text, Rect(b.origin.x, y, b.size.width, std::min(size.height, b.size.height)),
                  font, textAlignment, lineBreakMode);
  (void)rect;
}

Size Label::sizeThatFits(Size size) const {
  if (numberOfLines == 1) {
    const Size line = TextMetrics::SizeOfLine(text, font);
    return {std::ceil(line.width), std::ceil(line.height)};
  }
  const float width = size.width > 0 ? size.width : bounds().size.width;
  // Three lines of height 20 give a limit of 60; numberOfLines 0 passes 0 on, meaning no limit.
  const float height = numberOfLines > 0 ? numberOfLines * font.LineHeight() : 0;
  // Truncating modes are measured as word wrap.
  const int mode =
      lineBreakMode == kLineBreakCharacterWrap ? kLineBreakCharacterWrap : kLineBreakWordWrap;
  return TextMetrics::SizeOfText(text, font, {width, height}, mode);
}

void Label::DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const {
  fields->push_back({"text", JSONQuote(text)});
}

}  // namespace viewkit
