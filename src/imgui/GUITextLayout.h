// GUITextLayout: one text laid out for the immediate-mode GUI: a quad per code unit (plus one
// for the end of the text) in y-down pixels with word wrapping at a width, tab stops, kerning and
// per-line alignment, the bounds of the block, and the pen position before every code unit, from
// which the styles answer cursor queries. A layout is rebuilt for every request into buffers
// that keep their capacity, so measuring and drawing allocate nothing once warmed up.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "math/Rectf.h"
#include "math/Vector2f.h"
#include "math/Vector3f.h"

class Font;

// floor(v + 0.5): how the GUI snaps text, sizes and rectangles to whole pixels.
inline float RoundToPixel(float v) { return std::floor(v + 0.5f); }

struct GUITextVertex {
  Vector3f position;
  Vector2f uv;
};
static_assert(sizeof(GUITextVertex) == 20, "position and one texture coordinate");

class GUITextLayout {
 public:
  // 16-bit indices: four vertices per code unit and one quad for the end must stay below 65536.
  static constexpr int kMaxCodeUnits = 16382;

  // Lays out the text in the font. alignment 0..8 (rows upper, middle, lower; columns left,
  // centre, right); wrapWidth 0 does not wrap (negative wraps every glyph). Size and style
  // overrides are dropped, with a warning, for fonts that are not dynamic.
  void Layout(const uint16_t* text, int length, Font& font, int alignment, float wrapWidth,
              float tabSize, int fontSize, int fontStyle);

  // The laid-out block relative to its anchor point: x is 0, -width / 2 or -width by column.
  const Rectf& GetBounds() const { return m_Bounds; }
  float GetLineHeight() const { return m_LineHeight; }
  Font* GetFont() const { return m_Font; }
  int GetLaidOutLength() const { return static_cast<int>(m_Positions.size()) - 1; }
  const std::vector<GUITextVertex>& GetVertices() const { return m_Vertices; }
  const std::vector<uint16_t>& GetIndices() const { return m_Indices; }
  const std::vector<Vector2f>& GetCursorPositions() const { return m_Positions; }

  // Where the anchor point lies for a rectangle (whole pixels).
  Vector2f GetTextOffset(const Rectf& rect) const;
  // The pen position before the code unit (clamped to the laid-out text) for the rectangle.
  Vector2f GetCursorPosition(const Rectf& rect, int index) const;
  // The code unit index nearest to the point for the rectangle.
  int GetCursorIndex(const Rectf& rect, const Vector2f& point) const;

 private:
  void AlignCharacters(int first, int last, float width);

  Font* m_Font = nullptr;
  int m_Alignment = 0;
  float m_LineHeight = 0;
  Rectf m_Bounds;
  std::vector<GUITextVertex> m_Vertices;
  std::vector<uint16_t> m_Indices;
  std::vector<Vector2f> m_Positions;
};
