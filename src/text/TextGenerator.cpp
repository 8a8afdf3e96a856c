/*
 * Lays text out in two passes. Layout measures first, because alignment and the anchor need the
 * widest line and the line count before a quad can be placed; Generate then walks the code units
 * again with a moving pen. Measuring reads the font untested, so GetBounds and Generate check for
 * one before they call Layout. Generate does not call CacheFont, so its caller does that first,
 * while GetBounds calls it itself.
 */
#include "text/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "baseclasses/LiveObjectPointer.h"
#include "containers/dynamic_array.h"
#include "resources/BuiltinResourceManager.h"
#include "strings/UTF8.h"
#include "text/BakedFont.h"
#include "text/Font.h"

namespace {

// Looked up again once the font is gone (the engine's shutdown destroys it).
LiveObjectPointer<Font> gBuiltinFont;

inline float Snap(float value) { return std::floor(value + 0.5f); }

}  // namespace

Font* GetBuiltinFont() {
  if (Font* font = gBuiltinFont.Get()) return font;
  Font* font = GetBuiltinResourceManager().GetResource<Font>("Arial.ttf");
  // Without a built-in resources file the font baked into the program stands in.
  if (font == nullptr) font = GetBakedFont();
  gBuiltinFont = font;
  return font;
}

void ResetBuiltinFontCache() { gBuiltinFont = nullptr; }

void TextGenerator::SetFont(Font* font) { m_Font = font != nullptr ? font : GetBuiltinFont(); }

Font* TextGenerator::GetFont() const { return m_Font != nullptr ? m_Font : GetBuiltinFont(); }

void TextGenerator::SetText(const std::string& utf8) {
  dynamic_array<uint16_t> units;
  ConvertUTF8ToUTF16Array(utf8, units);
  m_Text.assign(units.begin(), units.end());
  // Four vertices per unit make 16,384 * 4 = 65,536, so the highest index is 65,535, which still
  // fits uint16_t.
  if (m_Text.size() > kMaxCodeUnits) m_Text.resize(kMaxCodeUnits);
}

void TextGenerator::SetCodeUnits(const std::vector<uint16_t>& units) {
  m_Text = units;
  if (m_Text.size() > kMaxCodeUnits) m_Text.resize(kMaxCodeUnits);
}

bool TextGenerator::CacheFont() {
  Font* font = GetFont();
  if (font == nullptr) return false;
  return font->CacheFontForText(m_Text.data(), static_cast<int>(m_Text.size()), fontSize,
                                fontStyle);
}

float TextGenerator::GetLineHeight() const {
  Font* font = GetFont();
  if (font == nullptr) return 0.0f;
  return font->GetLineSpacing(fontSize) * lineSpacing * characterSize;
}

float TextGenerator::NextTabStop(float position) const {
  // Without a tab width there are no stops to move to.
  if (!(tabWidth > 0.0f)) return position;
  float quotient = position / tabWidth;
  // A position on a stop moves to the next one: with a width of 4, 5 gives 8 and 8 gives 12.
  // Truncation rounds towards zero, so a negative quotient first goes down by almost 1: -0.25 ends
  // at stop 0.
  if (quotient < 0.0f) quotient -= 0.99999994f;
  return tabWidth * (std::trunc(quotient) + 1.0f);
}

float TextGenerator::MeasureLine(size_t start, size_t& next) const {
  const size_t length = m_Text.size();
  if (start >= length || m_Text[start] == 10) {
    next = start + 1;
    return 0.0f;
  }
  Font* font = GetFont();
  // Spaces wait in pending and join total once another glyph follows, so those at the line's end
  // are left out. With glyphs 5 wide, spaces 3 and scale 1, "a b " measures 13.
  float total = 0.0f, pending = 0.0f;
  size_t i = start;
  for (; i < length && m_Text[i] != 10; ++i) {
    const uint16_t c = m_Text[i];
    if (c == 9) {
      pending += NextTabStop(total + pending);
    } else if (c == 32) {
      pending += font->GetCharacterWidth(32, fontSize, fontStyle);
    } else {
      total += (pending + font->GetCharacterWidth(c, fontSize, fontStyle)) * characterSize;
      pending = 0.0f;
    }
  }
  next = i + 1;
  return total;
}

void TextGenerator::Layout(int& lines, float& widest) const {
  lines = 0;
  widest = 0.0f;
  size_t start = 0;
  // A newline that ends the text adds no further line, since next then equals the size. Empty text
  // gives 0 lines.
  while (start < m_Text.size()) {
    size_t next = 0;
    widest = std::max(widest, MeasureLine(start, next));
    ++lines;
    start = next;
  }
}

namespace {

void AnchorOffset(int anchor, float width, float height, float& ax, float& ay) {
  if (anchor < kUpperLeft || anchor > kLowerRight) anchor = kUpperLeft;
  // Anchors are numbered row by row: 5 gives column 2 and row 1, so the block starts a full width
  // left of the origin and half its height above it. Lines run downwards from there.
  const int column = anchor % 3, row = anchor / 3;
  ax = column == 0 ? 0.0f : column == 1 ? -width * 0.5f : -width;
  ay = row == 0 ? 0.0f : row == 1 ? height * 0.5f : height;
}

}  // namespace

void TextGenerator::GetBounds(AABB& bounds) {
  CacheFont();
  int lines = 0;
  float width = 0.0f;
  if (GetFont() != nullptr) Layout(lines, width);
  const float height = static_cast<float>(lines) * GetLineHeight();
  float ax = 0.0f, ay = 0.0f;
  AnchorOffset(anchor, width, height, ax, ay);
  // Centre and half size: a 10 by 4 block anchored at the upper left has centre (5, -2) and half
  // size (5, 2).
  bounds = AABB(Vector3f(ax + width * 0.5f, ay - height * 0.5f, offsetZ),
                Vector3f(width * 0.5f, height * 0.5f, 0.0f));
}

void TextGenerator::Generate(TextVertex* vertices, uint16_t* indices, int& vertexCount,
                             int& indexCount, AABB& bounds) {
  vertexCount = indexCount = 0;
  Font* font = GetFont();
  if (font == nullptr) {
    bounds = AABB(Vector3f(0.0f, 0.0f, offsetZ), Vector3f::kZero);
    return;
  }
  int lines = 0;
  float width = 0.0f;
  Layout(lines, width);
  const float lineHeight = GetLineHeight();
  const float height = static_cast<float>(lines) * lineHeight;
  float ax = 0.0f, ay = 0.0f;
  AnchorOffset(anchor, width, height, ax, ay);
  bounds = AABB(Vector3f(ax + width * 0.5f, ay - height * 0.5f, offsetZ),
                Vector3f(width * 0.5f, height * 0.5f, 0.0f));

  const bool snap = pixelCorrect && !font->IsGridFont();
  const float z = offsetZ;
  auto place = [&](float px, float py) {
    return snap ? Vector3f(Snap(px), Snap(py), z) : Vector3f(px, py, z);
  };
  // Spaces, tabs and newlines get four coincident vertices and no indices: nothing is drawn, yet
  // unit i keeps vertices 4i to 4i + 3.
  auto blank = [&](const Vector3f& at) {
    for (int k = 0; k < 4; ++k) vertices[vertexCount + k] = {at, Vector2f()};
    vertexCount += 4;
  };
  const bool kerning = font->HasKerningPairs();
  float x = ax, y = ay;
  bool lineStart = true;
  for (size_t i = 0; i < m_Text.size(); ++i) {
    const uint16_t c = m_Text[i];
    if (lineStart) {
      size_t next = 0;
      // Alignment is worked out once per line: if the widest line is 10 and this one 6, centring
      // moves x by 2 and right alignment by 4.
      const float lineWidth = MeasureLine(i, next);
      if (alignment == kTextAlignCenter) x += (width - lineWidth) * 0.5f;
      if (alignment == kTextAlignRight) x += width - lineWidth;
      lineStart = false;
    }
    if (c == 32) {
      blank(place(x, y));
      x += font->GetCharacterWidth(32, fontSize, fontStyle) * characterSize;
      continue;
    }
    if (c == 9) {
      // Stops are counted from the block's left edge, not from the aligned start of the line, so
      // ax is taken off and added back.
      x = ax + NextTabStop(x - ax);
      blank(place(x, y));
      continue;
    }
    if (c == 10) {
      y -= lineHeight;
      x = ax;
      blank(place(ax, y));
      lineStart = true;
      continue;
    }
    Rectf vert, uv;
    bool flipped = false;
    font->GetCharacterRenderInfo(c, fontSize, fontStyle, vert, uv, flipped);
    const float vx = vert.x * characterSize, vy = vert.y * characterSize;
    const float vw = vert.width * characterSize, vh = vert.height * characterSize;
    if (i > 0 && kerning)
      if (const Font::KerningPair* pair = font->FindKerningPair(m_Text[i - 1], c))
        x += pair->offset * characterSize;
    TextVertex* v = vertices + vertexCount;
    v[0].position = place(x + vx, y + vy);
    v[1].position = place(x + vx + vw, y + vy);
    v[2].position = place(x + vx + vw, y + vy + vh);
    v[3].position = place(x + vx, y + vy + vh);
    v[0].uv = Vector2f(uv.x, uv.y + uv.height);
    v[1].uv = Vector2f(uv.x + uv.width, uv.y + uv.height);
    v[2].uv = Vector2f(uv.x + uv.width, uv.y);
    v[3].uv = Vector2f(uv.x, uv.y);
    // Swapping corners 0 and 2 mirrors the glyph's image about the diagonal through corners 1 and
    // 3.
    if (flipped) std::swap(v[0].uv, v[2].uv);
    // With the text cut at kMaxCodeUnits, n is at most 65,532, so n + 3 still fits 16 bits.
    const uint16_t n = static_cast<uint16_t>(vertexCount);
    const uint16_t quad[6] = {static_cast<uint16_t>(n + 1), static_cast<uint16_t>(n + 2), n,
                              static_cast<uint16_t>(n + 2), static_cast<uint16_t>(n + 3), n};
    std::copy(quad, quad + 6, indices + indexCount);
    vertexCount += 4;
    indexCount += 6;
    x += font->GetCharacterWidth(c, fontSize, fontStyle) * characterSize;
    if (snap) x = Snap(x);
  }
}
