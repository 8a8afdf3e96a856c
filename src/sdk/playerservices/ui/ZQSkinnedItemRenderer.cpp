/*
 * Draws skin items by reading their style keys at the moment of drawing, with no state of its own
 * between calls. Small readers turn missing or mistyped keys into defaults, the theme turns colour
 * strings into colours and items into rectangles, and the drawing methods combine these on the
 * given canvas. Methods that change the fill colour or the origin save the canvas state first and
 * restore it last, so one item's style does not reach the next. Vertically centred text goes
 * through a temporary label instead of being drawn directly.
 */
#include "playerservices/ui/ZQSkinnedItemRenderer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "playerservices/ui/ZQTheming.h"

using viewkit::Canvas;
using viewkit::Font;
using viewkit::Rect;

namespace {

// A null item, a non-dictionary, a missing key and a non-string value all give an empty optional.
// Callers can compare the result straight with a literal, since an empty optional equals no
// string.
std::optional<std::string> StringKey(const PlatformValue* item, const char* key) {
  if (item == nullptr || !item->IsDictionary()) return std::nullopt;
  const PlatformValue* value = item->Find(key);
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

// Tests presence only, whatever the value's type. A "color" that is not a string therefore counts
// as present, and the theme is handed an empty optional for it.
bool HasKey(const PlatformValue* item, const char* key) {
  return item != nullptr && item->IsDictionary() && item->Find(key) != nullptr;
}

// Accepts numbers and numeric strings, so 12 and "12" both give 12. The fallback covers a missing
// key or another type; a string that does not start with a number gives 0, not the fallback.
float NumberKey(const PlatformValue* item, const char* key, float fallback) {
  if (item == nullptr || !item->IsDictionary()) return fallback;
  const PlatformValue* value = item->Find(key);
  if (value == nullptr) return fallback;
  if (value->IsNumber()) return static_cast<float>(value->NumberValue());
  if (value->IsString()) return std::strtof(value->StringValue().c_str(), nullptr);
  return fallback;
}

}  // namespace

int ZQSkinnedItemRenderer::textAlignmentFromItem(const PlatformValue* item) {
  const std::optional<std::string> align = StringKey(item, "halign");
  if (align == "center") return viewkit::kTextAlignmentCenter;
  if (align == "right") return viewkit::kTextAlignmentRight;
  return viewkit::kTextAlignmentLeft;
}

void ZQSkinnedItemRenderer::setCurrentContextColourFromString(
    Canvas& canvas, const std::optional<std::string>& colour) {
  canvas.SetFillColor(ZQTheming::sharedInstance().uiColorFromString(colour));
}

// Without a "color" key the canvas keeps its current fill colour, so whatever was set before stays
// in force.
void ZQSkinnedItemRenderer::setCurrentContextColourFromColourItem(Canvas& canvas,
                                                                  const PlatformValue* item) {
  if (HasKey(item, "color")) setCurrentContextColourFromString(canvas, StringKey(item, "color"));
}

void ZQSkinnedItemRenderer::setCurrentContextColourFromBackgroundColourItem(
    Canvas& canvas, const PlatformValue* item) {
  if (HasKey(item, "bgcolor"))
    setCurrentContextColourFromString(canvas, StringKey(item, "bgcolor"));
}

std::optional<viewkit::Color> ZQSkinnedItemRenderer::getColourFromColourItem(
    const PlatformValue* item) {
  if (!HasKey(item, "color")) return std::nullopt;
  return ZQTheming::sharedInstance().uiColorFromString(StringKey(item, "color"));
}

Font ZQSkinnedItemRenderer::fontFromItem(const PlatformValue* item) {
  const float size = NumberKey(item, "size", 0);
  // Zero and negative sizes count as none too, so the font always has a positive size.
  return Font::BoldSystem(size > 0 ? size : 14.0f);
}

std::optional<std::string> ZQSkinnedItemRenderer::textFromValue(const PlatformValue* value) {
  if (value == nullptr) return std::nullopt;
  if (value->IsString()) return value->StringValue();
  // Integers are printed apart from other numbers to keep all their digits: "%g" rounds to six
  // significant ones, so 1234567.0 would come out as 1.23457e+06.
  if (value->GetKind() == PlatformValue::Kind::kInteger)
    return std::to_string(value->IntegerValue());
  if (value->IsNumber()) {
    char text[64];
    std::snprintf(text, sizeof(text), "%g", value->NumberValue());
    return std::string(text);
  }
  return std::nullopt;
}

// Paints the decoration first and the text itself last, so that the face lies on top of its
// outline or emboss. A "bgcolor" outline takes precedence over the emboss, which needs both of its
// colours.
void ZQSkinnedItemRenderer::renderOneLineTextItem(Canvas& canvas, const PlatformValue* item,
                                                  const std::optional<std::string>& text,
                                                  const Rect& rect) {
  if (!text) return;
  canvas.SaveState();
  if (HasKey(item, "bgcolor")) {
    setCurrentContextColourFromBackgroundColourItem(canvas, item);
    // Four copies shifted one point along each diagonal together form the outline around the face.
    const viewkit::Point outline[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (viewkit::Point offset : outline) doRenderOneLineTextItem(canvas, item, text, rect, offset);
  } else if (HasKey(item, "mbhighcolor") && HasKey(item, "mbshadowcolor")) {
    setCurrentContextColourFromString(canvas, StringKey(item, "mbhighcolor"));
    doRenderOneLineTextItem(canvas, item, text, rect, {0.7f, 0.7f});
    setCurrentContextColourFromString(canvas, StringKey(item, "mbshadowcolor"));
    doRenderOneLineTextItem(canvas, item, text, rect, {-0.7f, -0.7f});
  }
  setCurrentContextColourFromColourItem(canvas, item);
  doRenderOneLineTextItem(canvas, item, text, rect, {0, 0});
  canvas.RestoreState();
}

// Draws a single pass in the current fill colour, which the caller must have set. The item's
// rectangle is read anew and shifted by the translation: an item at (10, 20) with {-1, -1} is
// drawn at (9, 19).
void ZQSkinnedItemRenderer::doRenderOneLineTextItem(Canvas& canvas, const PlatformValue* item,
                                                    const std::optional<std::string>& text,
                                                    const Rect&, viewkit::Point translation) {
  if (!text) return;
  const Rect r = ZQTheming::dimensionsFromItem(item).Offset(translation.x, translation.y);
  const Font font = fontFromItem(item);
  const int alignment = textAlignmentFromItem(item);
  const float minimum = NumberKey(item, "minsize", 1000);
  // A "minsize" of exactly 1000 is the skins' way of saying none.
  if (!HasKey(item, "minsize") || minimum == 1000 || alignment != viewkit::kTextAlignmentLeft) {
    canvas.DrawText(*text, r, font, alignment, viewkit::kLineBreakTailTruncation);
  } else {
    // The minimum size applies to left-aligned text only, as this call takes a starting point and
    // a width but no alignment.
    canvas.DrawTextAtPoint(*text, r.origin, r.size.width, font, minimum, nullptr,
                           viewkit::kLineBreakTailTruncation);
  }
}

void ZQSkinnedItemRenderer::renderMultiLineTextItem(Canvas& canvas, const PlatformValue* item,
                                                    const std::optional<std::string>& text,
                                                    const Rect& rect) {
  // The label path makes its own check for missing text, so it can be chosen before the check
  // below.
  if (StringKey(item, "valign") == "center") {
    renderMultiLineTextItemFromLabel(canvas, item, text, rect);
    return;
  }
  if (!text) return;
  canvas.SaveState();
  setCurrentContextColourFromColourItem(canvas, item);
  canvas.DrawText(*text, ZQTheming::dimensionsFromItem(item), fontFromItem(item),
                  textAlignmentFromItem(item), viewkit::kLineBreakWordWrap);
  canvas.RestoreState();
}

void ZQSkinnedItemRenderer::renderMultiLineTextItemFromLabel(Canvas& canvas,
                                                             const PlatformValue* item,
                                                             const std::optional<std::string>& text,
                                                             const Rect& rect) {
  if (!text) return;
  const Rect itemRect = ZQTheming::dimensionsFromItem(item);
  // A null rectangle gives the label no place to draw, so nothing is made or drawn for it.
  if (itemRect.IsNull()) return;
  auto label = viewkit::MakeView<viewkit::Label>(itemRect);
  label->font = fontFromItem(item);
  label->adjustsFontSizeToFitWidth = true;
  label->numberOfLines = 0;
  if (HasKey(item, "minsize")) label->minimumFontSize = NumberKey(item, "minsize", 0);
  label->lineBreakMode = viewkit::kLineBreakWordWrap;
  label->text = *text;
  label->textAlignment = textAlignmentFromItem(item);
  // An item without "color" leaves the label's own default text colour in place.
  if (std::optional<viewkit::Color> colour = getColourFromColourItem(item))
    label->textColor = *colour;
  label->backgroundColor = viewkit::Color::Clear();
  label->autoresizingMask = viewkit::kAutoresizingFlexibleHeight;
  label->sizeToFit();
  if (label->bounds().size.height > rect.size.height) {
    label->autoresizingMask = viewkit::kAutoresizingNone;
    label->setFrame(rect);
    label->sizeToFit();
  }
  // The label draws into the item's rectangle, centring its lines vertically there.
  label->setFrame(itemRect);
  canvas.SaveState();
  // The label draws relative to its own bounds, so the origin is moved to the item's corner first;
  // for an item at (10, 20) the label's top left lands there.
  canvas.Translate(itemRect.origin.x, itemRect.origin.y);
  label->drawRect(canvas, label->bounds());
  canvas.RestoreState();
}

// Wraps the text at the frame's width and lets the height follow from it. The font is not shrunk
// to fit, unlike in the centred form, because the label can grow instead.
std::shared_ptr<viewkit::Label> ZQSkinnedItemRenderer::createLabelForStretchyItem(
    const PlatformValue* item, const std::string& text, const Rect& frame) {
  auto label = viewkit::MakeView<viewkit::Label>(frame);
  label->font = fontFromItem(item);
  label->adjustsFontSizeToFitWidth = false;
  label->numberOfLines = 0;
  label->lineBreakMode = viewkit::kLineBreakWordWrap;
  label->text = text;
  label->textAlignment = textAlignmentFromItem(item);
  if (std::optional<viewkit::Color> colour = getColourFromColourItem(item))
    label->textColor = *colour;
  label->autoresizingMask = viewkit::kAutoresizingFlexibleHeight;
  label->backgroundColor = viewkit::Color::Clear();
  label->opaque = false;
  // Only the fitted height is taken over; the width stays as given. A frame 200 wide whose text
  // needs 54 in height becomes 200 by 54, whatever height was passed in.
  const viewkit::Size fitted = label->sizeThatFits({frame.size.width, 0});
  label->setFrame(Rect(frame.origin.x, frame.origin.y, frame.size.width, fitted.height));
  return label;
}

void ZQSkinnedItemRenderer::renderImageItem(Canvas& canvas, const PlatformValue* item,
                                            const viewkit::Bitmap* image, const Rect& rect,
                                            bool fillRect) {
  if (image == nullptr) return;
  canvas.DrawImage(*image, fillRect ? rect : ZQTheming::dimensionsFromItem(item));
}

// Turns a rectangle in source units into fractions of the source size: "{{10, 5}, {20, 10}}" over
// a 40 by 20 source gives (0.25, 0.25, 0.5, 0.5).
Rect ZQSkinnedItemRenderer::stretchRectFromStretchString(const std::string& rectangle,
                                                         const Rect& source) {
  // "{{x, y}, {w, h}}" as the platform writes rectangles.
  float x = 0, y = 0, w = 0, h = 0;
  // Parsing stops at the first mismatch and the numbers not reached stay 0. Blanks in the pattern
  // match any run of white space, including none.
  std::sscanf(rectangle.c_str(), " {{%f , %f } , {%f , %f }}", &x, &y, &w, &h);
  // A zero dimension is replaced by 1 to avoid dividing by zero.
  const float sw = source.size.width != 0 ? source.size.width : 1;
  const float sh = source.size.height != 0 ? source.size.height : 1;
  return Rect(x / sw, y / sh, w / sw, h / sh);
}

float ZQSkinnedItemRenderer::measuredHeight(const std::string& text, const Font& font) {
  return std::ceil(viewkit::TextMetrics::SizeOfLine(text, font).height);
}

// Walks the bold system font one point at a time towards the target, in a direction fixed at the
// start. If sizes 14, 13 and 12 measure 17, 16 and 15 and the target is 15, the result is size 12.
// The first try measures the current size again, so 15 tries move at most 14 points; after that
// the 14-point font is returned.
Font ZQSkinnedItemRenderer::getFontForTargetFontHeight(float target, const std::string& text,
                                                       const Font& current) {
  const float height = measuredHeight(text, current);
  if (height == target) return current;
  const float step = height > target ? -1.0f : 1.0f;
  float size = current.pointSize;
  for (int tries = 1; tries <= 15; ++tries) {
    const Font font = Font::BoldSystem(size);
    const float h = measuredHeight(text, font);
    // Shrinking stops at or below the target and growing at or above it, so a grown font may be
    // slightly taller than asked.
    if ((step < 0 && h <= target) || (step > 0 && h >= target)) return font;
    size += step;
  }
  return Font::BoldSystem(14);
}

// Scales the badge down in proportion, pins it to the item's top right corner and centres the
// label across it. Without a badge picture the label is not drawn either.
void ZQSkinnedItemRenderer::renderBadgeForButton(Canvas& canvas, const PlatformValue* item,
                                                 const std::string& label, const Rect&,
                                                 const void*) {
  ZQTheming& theming = ZQTheming::sharedInstance();
  ZQImage badge = theming.getImageFromPath(std::string("images/global_components/badge.png"));
  if (badge == nullptr) return;
  canvas.SaveState();
  const Rect r = ZQTheming::dimensionsFromItem(item);
  float iw = badge->PointSize().width, ih = badge->PointSize().height;
  // The limits are 26 by 22 points, or the item's own size where that is smaller. A 52 by 44
  // picture in a 100 by 50 item is halved to 26 by 22.
  const float largestWidth = std::min(r.size.width, 26.0f);
  const float largestHeight = std::min(r.size.height, 22.0f);
  if (iw > largestWidth) {
    const float scale = largestWidth / iw;
    iw *= scale;
    ih *= scale;
  } else if (ih > largestHeight) {
    const float scale = largestHeight / ih;
    iw *= scale;
    ih *= scale;
  }
  // Subtracting the badge's width from the right edge aligns it there: in an item at x 100 and 40
  // wide, a badge 26 wide starts at 114.
  canvas.DrawImage(*badge, Rect(r.origin.x + r.size.width - iw, r.origin.y, iw, ih));
  canvas.SetFillColor(viewkit::Color::White());
  Font font = Font::BoldSystem(14);
  float height = measuredHeight(label, font);
  // The 14-point font stays while its line is between 79% of the badge's height and the full
  // height. Otherwise the target is rounded, since measured heights are whole numbers: a badge 22
  // high gives 17.38, so 17. The height is measured again because the label's position depends on
  // it.
  if (height > ih || height < 0.79f * ih) {
    font = getFontForTargetFontHeight(std::round(0.79f * ih), label, font);
    height = measuredHeight(label, font);
  }
  const float dx = theming.statusBarSkinInTheme() ? 0.0f : -1.0f;
  // A quarter of the spare height goes above the text, which places it higher than the middle: a
  // 17-point line in a badge 22 high starts 1.25 points down.
  canvas.DrawText(
      label, Rect(r.origin.x + r.size.width - iw + dx, r.origin.y + (ih - height) * 0.25f, iw, ih),
      font, viewkit::kTextAlignmentCenter, viewkit::kLineBreakWordWrap);
  canvas.RestoreState();
}

// Only the frame is set here; no page is loaded into the view.
std::shared_ptr<viewkit::WebView> ZQSkinnedItemRenderer::createYouTubeWebViewForFrame(
    const Rect& rect) {
  return viewkit::MakeView<viewkit::WebView>(rect);
}
