/*
 * Draws and measures one styled GUI box and converts between character indices and positions in
 * it. Draw snaps the rectangle to pixels, picks a state, paints its background and then lays out
 * text and image inside the padding; the selection variant paints the cursor, selection or
 * underline between those two steps. Drawing, CalcSize, CalcHeight and the cursor queries get
 * their text from the same cache lookup, TextEntry, so a given rectangle and content are laid out
 * by the same rules. Colours and the enabled flag come from the shared GUI drawing state, and
 * clipping works by replacing the global GUI clip rectangle for a scope.
 */
#include "imgui/GUIStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/GfxDevice.h"
#include "guilayer/GUITexture.h"
#include "imgui/GUIClip.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUITextLayout.h"
#include "imgui/TextMeshGenerator2.h"
#include "text/Font.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"

// Adding, removing or resizing a field stops the build here, so the record cannot change its size
// unnoticed.
static_assert(sizeof(GUIStyle) == 276, "the native style record");

namespace {

GUITextDrawnObserver gTextDrawnObserver = nullptr;

// The rectangle's corners through the GUI matrix and the clip stack, as a bounding rectangle.
Rectf Absolute(const Rectf& local) {
  const GUIClipState& clip = GetGUIClipState();
  const Vector2f a = clip.Unclip(Vector2f(local.x, local.y));
  const Vector2f b = clip.Unclip(Vector2f(local.x + local.width, local.y + local.height));
  // The minimum and the absolute value keep the size positive when the GUI matrix mirrors an axis:
  // corners at x = 30 and x = 10 give x = 10 and a width of 20.
  return Rectf(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Calls the observer without a null test, so the caller has to make sure that one is set.
void ReportTextDrawn(const Rectf& text, const Rectf& box, const GUITextLayout& layout,
                     const GUIContentView& content) {
  GUITextDrawn drawn;
  drawn.text = Absolute(text);
  drawn.box = Absolute(box);
  const Font* font = layout.GetFont();
  const float size = font != nullptr ? static_cast<float>(font->GetFontSize()) : 0.0f;
  const GUIClipState& clip = GetGUIClipState();
  // Both points carry the same clip origin and scroll offset, which cancel in the difference. What
  // remains is the font size as the GUI matrix scales it: size 12 under a scale of 2 reports 24.
  const Vector2f foot = clip.Unclip(Vector2f(0, 0)), head = clip.Unclip(Vector2f(0, size));
  drawn.pixelSize = std::hypot(head.x - foot.x, head.y - foot.y);
  drawn.characters = content.text;
  drawn.length = content.length;
  gTextDrawnObserver(drawn);
}

constexpr float kTabSize = 16;
// A wrapping style may be squeezed down to this text width; CalcMinMaxWidth uses it as the upper
// bound of the minimum.
constexpr float kUnwrappedMinimum = 32;

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b) {
  return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

ColorRGBAf DisabledAlpha(ColorRGBAf c) {
  if (!GetGUIDrawingState().enabled) c.a *= 0.5f;
  return c;
}

// a / b, where an empty b leaves the other ratio to decide.
float Ratio(float a, float b) { return b > 0 ? a / b : std::numeric_limits<float>::infinity(); }

void DrawQuad(const Rectf& rect, Texture* texture, const ColorRGBAf& color) {
  // Callers lean on the empty test: the middle block of a selection over two adjacent lines has
  // height zero, and a style without a font gives a line height of zero.
  if (texture == nullptr || rect.width <= 0 || rect.height <= 0) return;
  DrawGUITexture(rect, texture, GUIBorders(), ColorRGBA32(color), GetGUIBlendMaterial());
}

// Replaces the GUI clip rectangle for a scope by its intersection with another one.
class ClipScope {
 public:
  // The old rectangle is saved as a copy because GetGUIClipRect returns a reference to the very
  // global that SetGUIClipRect overwrites. An inactive scope changes nothing at either end.
  ClipScope(bool active, Rectf rect) : m_Active(active), m_Saved(GetGUIClipRect()) {
    if (!m_Active) return;
    rect.Intersect(m_Saved);
    SetGUIClipRect(rect);
  }
  ~ClipScope() {
    if (m_Active) SetGUIClipRect(m_Saved);
  }

 private:
  bool m_Active;
  Rectf m_Saved;
};

}  // namespace

Font* GUIStyle::GetCurrentFont() const {
  if (Font* own = font.Dereference()) return own;
  return GetGUIDefaultFont();
}

GUIStyle::State GUIStyle::ChooseState(bool hover, bool active, bool on, bool keyboardFocus) const {
  // A state counts only if it has a background texture, so one that differs just in text colour is
  // passed over. The initial candidate of -1 fails the test as well.
  auto has = [&](int s) { return s >= 0 && states[s].background.Dereference() != nullptr; };
  // Sums such as base + kHover need the on states to follow kOnNormal in the same order as the
  // plain states follow kNormal, with kNormal at zero.
  const int base = on ? kOnNormal : kNormal;
  int candidate = -1;
  if (hover && has(base + kHover)) candidate = base + kHover;
  // Later tests override earlier ones: focus beats hover, and a press under the mouse beats both.
  // A focused box without a focused background borrows the hover one, even when the mouse is
  // elsewhere.
  if (keyboardFocus) {
    if (has(base + kFocused))
      candidate = base + kFocused;
    else if (has(base + kHover))
      candidate = base + kHover;
  }
  if (active && hover && has(base + kActive)) candidate = base + kActive;
  const bool enabled = GetGUIDrawingState().enabled;
  if (!on) {
    if (!enabled || !has(candidate)) return kNormal;
    return static_cast<State>(candidate);
  }
  // An on style without an on-normal background falls back to plain normal, which also supplies
  // the text colour.
  if (!enabled || !has(candidate)) return has(kOnNormal) ? kOnNormal : kNormal;
  return static_cast<State>(candidate);
}

// Finds the cache entry for the content in this rectangle. Without word wrap the rectangle has no
// influence and the wrap width stays 0; with it, the width inside the padding counts. Null means
// that there is no font, or that a wrapping style shows images only.
TextMeshGenerator2* GUIStyle::TextEntry(const Rectf& rect, const GUIContentView& content) const {
  Font* current = GetCurrentFont();
  if (current == nullptr) return nullptr;
  float wrapWidth = 0;
  int size = fontSize, style = fontStyle;
  if (wordWrap) {
    if (imagePosition == kImageOnly) return nullptr;
    const Rectf box = padding.Remove(rect);
    wrapWidth = box.width;
    if (imagePosition == kImageLeft && content.image != nullptr) {
      const float iw = static_cast<float>(content.image->GetDataWidth());
      const float ih = static_cast<float>(content.image->GetDataHeight());
      // The image beside the text takes its share of the line first, shrunk to fit but never
      // enlarged. In a 100 x 20 box a 40 x 40 image has the ratios 2.5 and 0.5, so it is drawn 20
      // wide and leaves 80 for the text.
      const float s = std::clamp(std::min(Ratio(box.width, iw), Ratio(box.height, ih)), 0.0f, 1.0f);
      wrapWidth -= RoundToPixel(iw * s);
    }
    // A wrapping style that names no font of its own drops its size and style overrides; a style
    // without wrapping passes them on in either case.
    if (font.GetInstanceID() == 0) size = style = 0;
  }
  return TextMeshGenerator2::Get(content.text, content.length, current, alignment, wrapWidth,
                                 kTabSize, size, style);
}

// The result points into the cache entry and is not a copy, so use it at once and do not store it.
const GUITextLayout* GUIStyle::LayoutText(const Rectf& rect, const GUIContentView& content) const {
  const TextMeshGenerator2* entry = TextEntry(rect, content);
  return entry != nullptr ? &entry->GetLayout() : nullptr;
}

// Measures the text at its natural width for CalcMinMaxWidth, even when the style wraps. Unlike
// TextEntry, it drops the size and style overrides whenever the style names no font.
const GUITextLayout* GUIStyle::LayoutUnwrapped(const GUIContentView& content) const {
  Font* current = GetCurrentFont();
  if (current == nullptr) return nullptr;
  const bool own = font.GetInstanceID() != 0;
  const TextMeshGenerator2* entry =
      TextMeshGenerator2::Get(content.text, content.length, current, alignment, 0, kTabSize,
                              own ? fontSize : 0, own ? fontStyle : 0);
  return entry != nullptr ? &entry->GetLayout() : nullptr;
}

void GUIStyle::DrawBackground(const Rectf& rect, State state) const {
  Texture* background = states[state].background.Dereference();
  if (background == nullptr) return;
  const GUIDrawingState& gui = GetGUIDrawingState();
  const ColorRGBAf color = DisabledAlpha(Multiply(gui.color(), gui.backgroundColor()));
  GUIBorders borders;
  borders.left = border.left;
  borders.right = border.right;
  borders.top = border.top;
  borders.bottom = border.bottom;
  // The overflow widens only what is painted; the content is still placed from the rectangle
  // without it.
  DrawGUITexture(overflow.Add(rect), background, borders, ColorRGBA32(color),
                 GetGUIBlendMaterial());
}

void SetGUITextDrawnObserver(GUITextDrawnObserver observer) { gTextDrawnObserver = observer; }

// Works in three steps: measure text and image, align the pair as one W x H block inside the
// padding, then place the two within that block and draw them. The text is measured first because
// the image gets the space that it leaves.
void GUIStyle::DrawContent(const Rectf& r, const GUIContentView& content, State state) const {
  const Rectf c = padding.Remove(r);
  TextMeshGenerator2* entry = nullptr;
  const GUITextLayout* layout = nullptr;
  float tw = 0, th = 0;
  if (imagePosition != kImageOnly && content.length > 0) {
    entry = TextEntry(r, content);
    layout = entry != nullptr ? &entry->GetLayout() : nullptr;
    if (layout != nullptr) {
      tw = layout->GetBounds().width;
      th = layout->GetBounds().height;
    }
  }
  float iw = 0, ih = 0;
  if (content.image != nullptr && imagePosition != kTextOnly) {
    iw = static_cast<float>(content.image->GetDataWidth());
    ih = static_cast<float>(content.image->GetDataHeight());
  }
  float W = 0, H = 0;
  auto scale = [&](float s) {
    iw = RoundToPixel(iw * s);
    ih = RoundToPixel(ih * s);
  };
  switch (imagePosition) {
    case kImageLeft:
      // Text wider than the box makes the first ratio negative; the clamp turns it into 0 and the
      // image is not drawn. With a 100 x 20 box, text 60 wide and an 80 x 40 image, both ratios
      // are 0.5, so the image becomes 40 x 20.
      if (iw > 0)
        scale(std::clamp(std::min(Ratio(c.width - tw, iw), Ratio(c.height, ih)), 0.0f, 1.0f));
      W = iw + tw;
      H = std::max(ih, th);
      break;
    case kImageAbove:
      if (iw > 0)
        scale(std::clamp(std::min(Ratio(c.width, iw), Ratio(c.height - th, ih)), 0.0f, 1.0f));
      W = std::max(iw, tw);
      H = ih + th;
      break;
    case kImageOnly:
      if (iw > 0) scale(std::min(std::min(Ratio(c.width, iw), Ratio(c.height, ih)), 1.0f));
      W = iw;
      H = ih;
      break;
    default:
      W = tw;
      H = th;
      break;
  }
  // Alignments 0 to 8 run row by row through a 3 x 3 grid, and other values count as top left.
  // Alignment 5 gives column 2 and row 1: the whole spare width goes to the left and half the
  // spare height above.
  const int column = alignment >= 0 && alignment <= 8 ? alignment % 3 : 0;
  const int row = alignment >= 0 && alignment <= 8 ? alignment / 3 : 0;
  // A block larger than the box makes the spare space negative, so centred content sticks out on
  // both sides. The result is rounded to a whole unit.
  const float x0 = std::floor((c.width - W) * (column * 0.5f) + c.x + contentOffset.x + 0.5f);
  const float y0 = std::floor((c.height - H) * (row * 0.5f) + c.y + contentOffset.y + 0.5f);

  const GUIDrawingState& gui = GetGUIDrawingState();
  const ColorRGBAf tint = Multiply(gui.color(), gui.contentColor());
  // The state's text colour applies to the text alone; the image gets just the global tint.
  const ColorRGBAf textColor = DisabledAlpha(Multiply(states[state].textColor, tint));
  const ColorRGBAf imageColor = DisabledAlpha(tint);

  Rectf imageRect, textRect;
  switch (imagePosition) {
    case kImageLeft:
      imageRect = Rectf(x0, y0 + (H - ih) * 0.5f, iw, ih);
      // With an image present the text starts one pixel after it; that pixel is not counted in W.
      textRect = Rectf(iw > 0 ? x0 + iw + 1 : x0, y0 + (H - th) * 0.5f, tw, th);
      break;
    case kImageAbove:
      imageRect = Rectf(RoundToPixel(x0 + (W - iw) * 0.5f), y0, iw, ih);
      textRect = Rectf(RoundToPixel(x0 + (W - tw) * 0.5f), y0 + ih, tw, th);
      break;
    case kImageOnly:
      imageRect = Rectf(RoundToPixel(x0 + (W - iw) * 0.5f), y0, iw, ih);
      break;
    default:
      textRect = Rectf(x0, y0, tw, th);
      break;
  }

  // Content that fits keeps the clip rectangle in force. The scope lasts until the end of the
  // function, so it covers both the text and the image.
  const bool clip = clipping == kClip && (W > c.width || H > c.height);
  ClipScope scope(clip, Rectf(c.x + contentOffset.x + clipOffset.x,
                              c.y + contentOffset.y + clipOffset.y, c.width, c.height));
  if (layout != nullptr && textRect.width > 0) {
    const Vector2f offset = layout->GetTextOffset(textRect);
    DrawGUIText(*entry, offset.x, offset.y, textColor);
    if (gTextDrawnObserver != nullptr) ReportTextDrawn(textRect, r, *layout, content);
  }
  if (content.image != nullptr && imageRect.width > 0)
    DrawGUITexture(imageRect, content.image, ColorRGBA32(imageColor), GetGUIBlendMaterial());
}

// The far edges are rounded and the size is taken from them, rather than rounding the size itself.
// Two boxes that share an edge therefore still share it afterwards, without a gap or an overlap.
void GUIStyle::Draw(const Rectf& position, const GUIContentView& content, bool hover, bool active,
                    bool on, bool keyboardFocus) const {
  if (!IsGfxDevice()) return;
  const float width = fixedWidth != 0 ? fixedWidth : position.width;
  const float height = fixedHeight != 0 ? fixedHeight : position.height;
  const float left = RoundToPixel(position.x), right = RoundToPixel(position.x + width);
  const float top = RoundToPixel(position.y), bottom = RoundToPixel(position.y + height);
  const Rectf r(left, top, right - left, bottom - top);
  const State state = ChooseState(hover, active, on, keyboardFocus);
  DrawBackground(r, state);
  DrawContent(r, content, state);
}

void GUIStyle::DrawWithTextSelection(const Rectf& position, const GUIContentView& content,
                                     bool hover, bool active, bool on, bool keyboardFocus,
                                     bool composition, int first, int last,
                                     const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor) const {
  if (!IsGfxDevice()) return;
  const float width = fixedWidth != 0 ? fixedWidth : position.width;
  const float height = fixedHeight != 0 ? fixedHeight : position.height;
  // Here the width and height themselves are rounded, not the far edges as in Draw.
  const Rectf r(RoundToPixel(position.x), RoundToPixel(position.y), RoundToPixel(width),
                RoundToPixel(height));
  const State state = ChooseState(hover, active, on, keyboardFocus);
  DrawBackground(r, state);
  // This runs after the background and before the content, so the glyphs stay readable on top of
  // the selection colour.
  if (keyboardFocus) {
    if (composition) {
      const GUIDrawingState& gui = GetGUIDrawingState();
      DrawComposition(r, content, first, last,
                      Multiply(Multiply(states[state].textColor, gui.color()), gui.contentColor()));
      // Passing the same index twice selects the cursor branch, which puts the cursor at the end
      // of the composition.
      DrawSelection(r, content, last, last, cursorColor);
    } else {
      DrawSelection(r, content, first, last, first == last ? cursorColor : selectionColor);
    }
  }
  DrawContent(r, content, state);
}

// Gives the area in which cursor, selection and underline may show. ClipScope intersects it with
// the current clip rectangle once more, so the shift by the offsets cannot carry it outside the
// enclosing clip.
Rectf GUIStyle::TextClipRect(const Rectf& box) const {
  Rectf clipRect = box;
  if (clipping == kClip) {
    clipRect.Intersect(GetGUIClipRect());
    clipRect.x += contentOffset.x + clipOffset.x;
    clipRect.y += contentOffset.y + clipOffset.y;
  }
  return clipRect;
}

// GetCursorPixelPosition includes the clip offset. Taking it off again leaves the content offset,
// the one DrawContent also uses to place the text, so the marks line up with the glyphs.
Vector2f GUIStyle::CursorInClip(const Rectf& rect, const GUIContentView& content, int index) const {
  const Vector2f p = GetCursorPixelPosition(rect, content, index);
  return Vector2f(p.x - clipOffset.x, p.y - clipOffset.y);
}

void GUIStyle::DrawSelection(const Rectf& r, const GUIContentView& content, int first, int last,
                             const ColorRGBAf& given) const {
  if (!GetGUIDrawingState().enabled) return;
  Font* current = GetCurrentFont();
  const float lh = current != nullptr ? current->GetLineSpacing(fontSize) : 0;
  const Rectf box = padding.Remove(r);
  ClipScope scope(clipping == kClip, TextClipRect(box));
  auto at = [&](int index) { return CursorInClip(r, content, index); };
  const ColorRGBAf color = Multiply(given, GetGUIDrawingState().color());
  Texture* white = GetWhiteTexture();
  if (first == last) {
    Vector2f p = at(first);
    // The cursor at the very end stays visible inside the rectangle.
    if (first == content.length && p.x >= r.x + r.width) p.x -= 1;
    DrawQuad(Rectf(p.x, p.y, 1, lh), white, color);
    return;
  }
  // The two ends may come in either order, as when a selection is dragged backwards.
  const Vector2f a = at(std::min(first, last));
  const Vector2f b = at(std::max(first, last));
  if (a.y == b.y) {
    DrawQuad(Rectf(a.x, a.y, b.x - a.x + 1, lh), white, color);
    return;
  }
  // A selection over several lines takes three quads: the rest of the first line, a full-width
  // block and the start of the last line. With a line height of 10, a.y = 0 and b.y = 30, the
  // block starts at 10 and is 20 high, which covers two lines.
  DrawQuad(Rectf(a.x, a.y, box.x + box.width - a.x, lh), white, color);
  DrawQuad(Rectf(box.x, a.y + lh, box.width, b.y - a.y - lh), white, color);
  // An end exactly at the left edge selects nothing on the last line; without this test the extra
  // pixel of width would show there.
  if (b.x != box.x) DrawQuad(Rectf(box.x, b.y, b.x - box.x + 1, lh), white, color);
}

void GUIStyle::DrawComposition(const Rectf& r, const GUIContentView& content, int first, int last,
                               const ColorRGBAf& color) const {
  if (!GetGUIDrawingState().enabled) return;
  Font* current = GetCurrentFont();
  const float lh = current != nullptr ? current->GetLineSpacing(fontSize) : 0;
  // The loop below moves down by the line height, so a height of zero would never reach the last
  // line.
  if (lh <= 0) return;
  const Rectf box = padding.Remove(r);
  ClipScope scope(clipping == kClip, TextClipRect(box));
  auto at = [&](int index) { return CursorInClip(r, content, index); };
  const Vector2f a = at(std::min(first, last));
  const Vector2f b = at(std::max(first, last));
  // The underline is 3% of the line height but at least one pixel, and its lower edge sits at 95%
  // of the line. A height of 20 gives thickness 1 at offset 18; a height of 100 gives 3 at 92.
  const float thickness = std::max(lh * 0.03f, 1.0f);
  const float offset = lh * 0.95f - thickness;
  Texture* white = GetWhiteTexture();
  float x = a.x, y = a.y;
  // Lines before the last are underlined up to the right edge of the box, the first from the start
  // position and the others from the left edge. The tolerance of 0.01 keeps a rounding difference
  // from adding another line.
  while (static_cast<double>(y) < static_cast<double>(b.y) - 0.01) {
    DrawQuad(Rectf(x, y + offset, box.x + box.width - x + 1, thickness), white, color);
    y += std::ceil(lh);
    x = box.x;
  }
  DrawQuad(Rectf(x, y + offset, b.x - x + 1, thickness), white, color);
}

// Draws under the clip rectangle already in force, without the narrower scope that DrawSelection
// sets up, and takes the clip offset off just as CursorInClip does.
void GUIStyle::DrawCursor(const Rectf& position, const GUIContentView& content, int index,
                          const ColorRGBAf& cursorColor) const {
  if (!GetGUIDrawingState().enabled || !IsGfxDevice()) return;
  const Vector2f p = GetCursorPixelPosition(position, content, index);
  DrawQuad(Rectf(p.x - clipOffset.x, p.y - clipOffset.y, 1, GetLineHeight()), GetWhiteTexture(),
           Multiply(cursorColor, GetGUIDrawingState().color()));
}

Vector2f GUIStyle::CalcSize(const GUIContentView& content) const {
  if (fixedWidth != 0 && fixedHeight != 0) return Vector2f(fixedWidth, fixedHeight);
  float tw = 0, th = 0, iw = 0, ih = 0;
  if (content.length > 0 && imagePosition != kImageOnly)
    if (const GUITextLayout* layout = LayoutText(Rectf(0, 0, 0, 0), content)) {
      tw = layout->GetBounds().width;
      th = layout->GetBounds().height;
    }
  if (content.image != nullptr && imagePosition != kTextOnly) {
    iw = static_cast<float>(content.image->GetDataWidth());
    ih = static_cast<float>(content.image->GetDataHeight());
  }
  float w = 0, h = 0;
  // The image counts at its full size here, while DrawContent shrinks it to the box it is given.
  switch (imagePosition) {
    case kImageLeft:
      w = iw + tw;
      h = std::max(ih, th);
      break;
    case kImageAbove:
      w = std::max(iw, tw);
      h = ih + th;
      break;
    case kImageOnly:
      w = iw;
      h = ih;
      break;
    default:
      w = tw;
      h = th;
      break;
  }
  // Empty content still gets the height of one line, so an empty text field does not collapse to
  // its padding.
  if (content.length == 0 && content.image == nullptr && imagePosition != kImageOnly)
    h = GetLineHeight();
  // A fixed side is returned as it is, while a measured side gains the padding: text of 50 x 16
  // with a padding of 4 on each side gives 58 x 24.
  return Vector2f(fixedWidth != 0 ? fixedWidth : w + padding.left + padding.right,
                  fixedHeight != 0 ? fixedHeight : h + padding.top + padding.bottom);
}

float GUIStyle::CalcHeight(const GUIContentView& content, float width) const {
  if (fixedHeight != 0) return fixedHeight;
  float th = 0;
  // The height of 1000 matters only where TextEntry scales an image beside wrapped text: a tall
  // box normally leaves the width to decide the scale.
  if (imagePosition != kImageOnly)
    if (const GUITextLayout* layout = LayoutText(Rectf(0, 0, width, 1000), content))
      th = layout->GetBounds().height;
  const float ih =
      content.image != nullptr ? static_cast<float>(content.image->GetDataHeight()) : 0.0f;
  float h = th;
  switch (imagePosition) {
    case kImageLeft:
      h = std::max(th, ih);
      break;
    case kImageAbove:
      h = th + ih;
      break;
    case kImageOnly:
      h = ih;
      break;
    default:
      break;
  }
  return h + padding.top + padding.bottom;
}

void GUIStyle::CalcMinMaxWidth(const GUIContentView& content, float& minWidth,
                               float& maxWidth) const {
  if (fixedWidth != 0) {
    minWidth = maxWidth = fixedWidth;
    return;
  }
  float widest = 0;
  if (const GUITextLayout* layout = LayoutUnwrapped(content)) widest = layout->GetBounds().width;
  maxWidth = widest;
  // Wrapped text 200 wide gives a minimum of 32 and a maximum of 200; text 20 wide gives 20 for
  // both. Without wrapping the two are equal.
  minWidth = wordWrap ? std::min(widest, kUnwrappedMinimum) : widest;
  if (content.image != nullptr) {
    const float iw = static_cast<float>(content.image->GetDataWidth());
    // An image above the text shares its column, so the wider one counts; an image to the left
    // adds its width to both limits; an image alone replaces the text width.
    switch (imagePosition) {
      case kImageAbove:
        minWidth = std::max(minWidth, iw);
        maxWidth = std::max(maxWidth, iw);
        break;
      case kImageOnly:
        minWidth = maxWidth = iw;
        break;
      case kImageLeft:
        minWidth += iw;
        maxWidth += iw;
        break;
      default:
        break;
    }
  }
  minWidth += padding.left + padding.right;
  maxWidth += padding.left + padding.right;
}

// Returns the position with both offsets added, in the same space in which GetCursorStringIndex
// expects its point. Without a layout the answer is (0, 0), whatever the rectangle.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& position, const GUIContentView& content,
                                          int index) const {
  const GUITextLayout* layout = LayoutText(position, content);
  if (layout == nullptr) return Vector2f(0, 0);
  const Vector2f p = layout->GetCursorPosition(padding.Remove(position), index);
  return Vector2f(p.x + contentOffset.x + clipOffset.x, p.y + contentOffset.y + clipOffset.y);
}

int GUIStyle::GetCursorStringIndex(const Rectf& position, const GUIContentView& content,
                                   const Vector2f& point) const {
  const GUITextLayout* layout = LayoutText(position, content);
  if (layout == nullptr) return 0;
  // The inverse of GetCursorPixelPosition: both offsets come off the point before the layout is
  // asked, so a change to the offsets in one method must be made in the other too.
  return layout->GetCursorIndex(
      padding.Remove(position),
      Vector2f(point.x - contentOffset.x - clipOffset.x, point.y - contentOffset.y - clipOffset.y));
}

// Zero without a font, in which case DrawCursor's quad is empty and nothing is drawn.
float GUIStyle::GetLineHeight() const {
  Font* current = GetCurrentFont();
  return current != nullptr ? current->GetLineSpacing(fontSize) : 0.0f;
}
