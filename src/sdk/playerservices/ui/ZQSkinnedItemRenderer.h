// The drawing primitives a skinned view draws a skin's items with: one-line text with an
// outline or an emboss, multi-line and vertically centred text, the stretchable label, images
// into the item's rectangle or another one, and tab badges whose label font is fitted to the
// badge. Placement and style come from the item's keys; colours and images from the theme.
// Every primitive draws into the canvas it is given (the view's drawing context).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"
#include "viewkit/Canvas.h"
#include "viewkit/Label.h"
#include "viewkit/WebView.h"

class ZQSkinnedItemRenderer {
 public:
  static int textAlignmentFromItem(const PlatformValue* item);
  static void setCurrentContextColourFromString(viewkit::Canvas& canvas,
                                                const std::optional<std::string>& colour);
  static void setCurrentContextColourFromColourItem(viewkit::Canvas& canvas,
                                                    const PlatformValue* item);
  static void setCurrentContextColourFromBackgroundColourItem(viewkit::Canvas& canvas,
                                                              const PlatformValue* item);
  static std::optional<viewkit::Color> getColourFromColourItem(const PlatformValue* item);
  // The bold system font of the item's "size" (14 points when it has none).
  static viewkit::Font fontFromItem(const PlatformValue* item);
  // The text an item's value draws: a string as it is, a number in decimal; nothing else.
  static std::optional<std::string> textFromValue(const PlatformValue* value);

  // Text. The rectangle arguments of the one-line and multi-line forms are not used (the item's
  // rectangle is); the centred form sizes its label against it.
  static void renderOneLineTextItem(viewkit::Canvas& canvas, const PlatformValue* item,
                                    const std::optional<std::string>& text,
                                    const viewkit::Rect& rect);
  static void doRenderOneLineTextItem(viewkit::Canvas& canvas, const PlatformValue* item,
                                      const std::optional<std::string>& text,
                                      const viewkit::Rect& rect, viewkit::Point translation);
  static void renderMultiLineTextItem(viewkit::Canvas& canvas, const PlatformValue* item,
                                      const std::optional<std::string>& text,
                                      const viewkit::Rect& rect);
  static void renderMultiLineTextItemFromLabel(viewkit::Canvas& canvas, const PlatformValue* item,
                                               const std::optional<std::string>& text,
                                               const viewkit::Rect& rect);
  static std::shared_ptr<viewkit::Label> createLabelForStretchyItem(const PlatformValue* item,
                                                                    const std::string& text,
                                                                    const viewkit::Rect& frame);

  // Images: into rect when fillRect, else into the item's rectangle.
  static void renderImageItem(viewkit::Canvas& canvas, const PlatformValue* item,
                              const viewkit::Bitmap* image, const viewkit::Rect& rect,
                              bool fillRect = false);
  static void renderStretchImageItem(viewkit::Canvas&, const PlatformValue*, const viewkit::Bitmap*,
                                     const viewkit::Rect&, const std::string&) {}
  static viewkit::Rect stretchRectFromStretchString(const std::string& rectangle,
                                                    const viewkit::Rect& source);

  // Badges: the theme's badge picture at the item's top right with the label fitted to it.
  static void renderBadgeForButton(viewkit::Canvas& canvas, const PlatformValue* item,
                                   const std::string& label, const viewkit::Rect& rect,
                                   const void* delegate);
  static viewkit::Font getFontForTargetFontHeight(float targetHeight, const std::string& text,
                                                  const viewkit::Font& current);
  // The height a line of text takes in the font, in whole points.
  static float measuredHeight(const std::string& text, const viewkit::Font& font);

  static std::shared_ptr<viewkit::WebView> createYouTubeWebViewForFrame(const viewkit::Rect& rect);
};
