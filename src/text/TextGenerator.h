// TextGenerator: lays out one string in one Font and writes a textured quad per code unit (20-
// byte vertices, 16-bit indices) with the bounds of the text block. Lines end only at newlines;
// each line is aligned inside the widest one and the block is placed around an anchor at the
// origin. A short-lived value: callers fill one, generate and drop it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/AABB.h"
#include "math/Vector2f.h"

class Font;

// The vertex a text quad is made of: position, then one texture coordinate.
struct TextVertex {
  Vector3f position;
  Vector2f uv;
};
static_assert(sizeof(TextVertex) == 20, "the text vertex layout");

enum TextAlignment : int16_t { kTextAlignLeft = 0, kTextAlignCenter = 1, kTextAlignRight = 2 };
enum TextAnchor : int16_t {
  kUpperLeft = 0,
  kUpperCenter,
  kUpperRight,
  kMiddleLeft,
  kMiddleCenter,
  kMiddleRight,
  kLowerLeft,
  kLowerCenter,
  kLowerRight
};

class TextGenerator {
 public:
  // 16-bit indices reach 65,536 vertices: texts are cut at this many code units.
  static constexpr size_t kMaxCodeUnits = 16384;

  // Null sets the built-in font.
  void SetFont(Font* font);
  Font* GetFont() const;
  // Converts UTF-8 to code units; anything past kMaxCodeUnits is dropped.
  void SetText(const std::string& utf8);
  void SetCodeUnits(const std::vector<uint16_t>& units);
  const std::vector<uint16_t>& GetCodeUnits() const { return m_Text; }

  bool CacheFont();
  float GetLineHeight() const;
  // Writes 4 vertices per code unit and 6 indices per glyph; the buffers hold at least 4 and 6
  // per code unit.
  void Generate(TextVertex* vertices, uint16_t* indices, int& vertexCount, int& indexCount,
                AABB& bounds);
  void GetBounds(AABB& bounds);

  float offsetZ = 0.0f;
  int16_t alignment = kTextAlignLeft;
  int16_t anchor = kUpperLeft;
  float characterSize = 1.0f;
  float lineSpacing = 0.0f;
  float tabWidth = 0.0f;
  bool pixelCorrect = false;
  int fontSize = 0;
  int fontStyle = 0;

 private:
  float NextTabStop(float position) const;
  // The width of the line starting at index start (trailing whitespace left out); sets the
  // start of the next line.
  float MeasureLine(size_t start, size_t& next) const;
  void Layout(int& lines, float& widest) const;

  Font* m_Font = nullptr;
  std::vector<uint16_t> m_Text;
};

// The built-in font ("Arial.ttf", class 128) of the built-in resources, else the baked one;
// fetched on first need and kept, and fetched again once the kept one is destroyed.
Font* GetBuiltinFont();
// Forgets the cached built-in font (tests, shutdown).
void ResetBuiltinFontCache();
