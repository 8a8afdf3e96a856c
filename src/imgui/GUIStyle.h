// GUIStyle: the native record of a managed GUI style (what drawing and measuring need of it)
// with the style operations: the state chosen by the interaction flags, drawing background,
// image and text into a rectangle through the current GUI clip, the text cursor and selection,
// and measuring content for layout. Text arrives as UTF-16 code units.
#pragma once

#include <cstdint>

#include "baseclasses/PPtr.h"
#include "math/ColorRGBA.h"
#include "math/Rectf.h"
#include "math/Vector2f.h"

class Font;
class Texture;
class GUITextLayout;
class TextMeshGenerator2;

// One interaction state: its background (none: the state is never chosen, except normal) and
// its text colour.
struct GUIStyleState {
  PPtr<Texture> background;
  ColorRGBAf textColor{0, 0, 0, 1};
};

// Four edges in pixels.
struct GUIEdgeOffsets {
  int left = 0, right = 0, top = 0, bottom = 0;
  Rectf Add(const Rectf& r) const {
    return Rectf(r.x - left, r.y - top, r.width + left + right, r.height + top + bottom);
  }
  Rectf Remove(const Rectf& r) const {
    return Rectf(r.x + left, r.y + top, r.width - left - right, r.height - top - bottom);
  }
};

// A text a style drew, in absolute GUI pixels (y down) after the GUI matrix: the laid-out text,
// the rectangle of the control it was drawn in, and the font's size as drawn. What a check of the
// screens reads (does every text fit its control and stay readable); no drawing depends on it.
struct GUITextDrawn {
  Rectf text;
  Rectf box;
  float pixelSize = 0;
  const uint16_t* characters = nullptr;
  int length = 0;
};
using GUITextDrawnObserver = void (*)(const GUITextDrawn&);
// Sets (null: clears) the one observer of drawn texts.
void SetGUITextDrawnObserver(GUITextDrawnObserver observer);

// What a control shows: a text (may be empty) and an image (may be null).
struct GUIContentView {
  const uint16_t* text = nullptr;
  int length = 0;
  Texture* image = nullptr;
};

class GUIStyle {
 public:
  enum ImagePosition { kImageLeft = 0, kImageAbove = 1, kImageOnly = 2, kTextOnly = 3 };
  enum State {
    kNormal,
    kHover,
    kActive,
    kFocused,
    kOnNormal,
    kOnHover,
    kOnActive,
    kOnFocused,
    kStateCount
  };
  enum Clipping { kOverflow = 0, kClip = 1 };

  // The state the flags choose (the GUI's enabled flag taken into account).
  State ChooseState(bool hover, bool active, bool on, bool keyboardFocus) const;

  void Draw(const Rectf& position, const GUIContentView& content, bool hover, bool active, bool on,
            bool keyboardFocus) const;
  // Background, then the selection (or, as a composition, its underline and the cursor at
  // last) while the keyboard focus is here, then the content above them.
  void DrawWithTextSelection(const Rectf& position, const GUIContentView& content, bool hover,
                             bool active, bool on, bool keyboardFocus, bool composition, int first,
                             int last, const ColorRGBAf& cursorColor,
                             const ColorRGBAf& selectionColor) const;
  void DrawCursor(const Rectf& position, const GUIContentView& content, int index,
                  const ColorRGBAf& cursorColor) const;

  Vector2f CalcSize(const GUIContentView& content) const;
  float CalcHeight(const GUIContentView& content, float width) const;
  void CalcMinMaxWidth(const GUIContentView& content, float& minWidth, float& maxWidth) const;
  Vector2f GetCursorPixelPosition(const Rectf& position, const GUIContentView& content,
                                  int index) const;
  int GetCursorStringIndex(const Rectf& position, const GUIContentView& content,
                           const Vector2f& point) const;
  // The line spacing of the style's font at its font size.
  float GetLineHeight() const;

  // The style's font when it is loaded, else the GUI's default font (null when none exists).
  Font* GetCurrentFont() const;

  GUIStyleState states[kStateCount];
  GUIEdgeOffsets border, margin, padding, overflow;
  PPtr<Font> font;
  int imagePosition = kImageLeft;
  int alignment = 0;
  bool wordWrap = false;
  int clipping = kOverflow;
  Vector2f contentOffset = Vector2f(0, 0);
  Vector2f clipOffset = Vector2f(0, 0);  // the text scroll of text fields
  float fixedWidth = 0;                  // 0: not fixed
  float fixedHeight = 0;
  int fontSize = 0;   // 0: the font's own
  int fontStyle = 0;  // 0: the font's own

 private:
  // The text laid out for the rectangle (a shared layout, valid until the next request); null
  // without text or font.
  const GUITextLayout* LayoutText(const Rectf& rect, const GUIContentView& content) const;
  // The text cache's entry for the content in the rectangle (null: no font, or image only).
  TextMeshGenerator2* TextEntry(const Rectf& rect, const GUIContentView& content) const;
  // Without wrapping, for the widest line.
  const GUITextLayout* LayoutUnwrapped(const GUIContentView& content) const;
  void DrawBackground(const Rectf& rect, State state) const;
  void DrawContent(const Rectf& rect, const GUIContentView& content, State state) const;
  // Quads of the white texture through the blend material; the box is the padded rectangle,
  // clipped to it when the style clips.
  void DrawSelection(const Rectf& rect, const GUIContentView& content, int first, int last,
                     const ColorRGBAf& color) const;
  void DrawComposition(const Rectf& rect, const GUIContentView& content, int first, int last,
                       const ColorRGBAf& color) const;
  // What the two above clip to: the padded box, within the visible rectangle and moved by the
  // content offsets when the style clips.
  Rectf TextClipRect(const Rectf& box) const;
  // The cursor position before a character, in the clipped text's space.
  Vector2f CursorInClip(const Rectf& rect, const GUIContentView& content, int index) const;
};
static_assert(sizeof(GUIStyleState) == 20, "a texture id and a colour");
