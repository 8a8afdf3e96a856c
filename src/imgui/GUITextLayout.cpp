/*
 * Turns a text into glyph quads, indices and pen positions in one pass, wrapping by moving the
 * quads of a broken word after they were placed. Layout fills the buffers relative to an anchor
 * point, and AlignCharacters shifts each line as it closes. GetTextOffset then places the anchor
 * in a rectangle; the cursor queries add that offset to a position or take it off a point, so one
 * layout serves rectangles at any place. Layout must run before a cursor query, because it gives
 * m_Positions its entries, one per code unit and one for the end.
 */
#include "imgui/GUITextLayout.h"

#include <algorithm>
#include <cmath>

#include "core/Logging.h"
#include "text/Font.h"

namespace {

// Warned once per font and override pair, not at every request of every frame.
void WarnOverrides(const Font& font, int fontSize, int fontStyle) {
  // Only the latest combination is remembered, so texts that alternate between two combinations
  // log at each change.
  static int lastFont = 0, lastSize = 0, lastStyle = 0;
  if (font.GetInstanceID() == lastFont && fontSize == lastSize && fontStyle == lastStyle) return;
  lastFont = font.GetInstanceID();
  lastSize = fontSize;
  lastStyle = fontStyle;
  LogWarning("Font size and style overrides are only supported for dynamic fonts.");
}

}  // namespace

void GUITextLayout::Layout(const uint16_t* text, int length, Font& font, int alignment,
                           float wrapWidth, float tabSize, int fontSize, int fontStyle) {
  m_Font = &font;
  // A value outside 0..8 becomes -1, which lays out like the left column and makes GetTextOffset
  // return (0, 0).
  m_Alignment = alignment >= 0 && alignment <= 8 ? alignment : -1;
  if (!font.IsDynamic() && (fontSize != 0 || fontStyle != 0)) {
    WarnOverrides(font, fontSize, fontStyle);
    fontSize = fontStyle = 0;
  }
  // Units past the limit are cut: 4 * (16382 + 1) = 65532 vertices still fit 16-bit indices.
  const int n = std::clamp(length, 0, kMaxCodeUnits);
  if (n > 0) font.CacheFontForText(text, n, fontSize, fontStyle);
  m_Vertices.assign(4 * static_cast<size_t>(n + 1), GUITextVertex{Vector3f(0, 0, 0), Vector2f()});
  m_Positions.assign(static_cast<size_t>(n + 1), Vector2f(0, 0));
  m_Indices.clear();
  const float lh = RoundToPixel(font.GetLineSpacing(fontSize));
  m_LineHeight = lh;
  const bool wrapping = wrapWidth != 0;
  const bool kerning = font.HasKerningPairs();
  const int ownSize = font.GetFontSize();

  // x is the pen; lineWidth leaves out trailing spaces, which wait in pendingSpace until a glyph
  // follows. wordStartX is the pen before the last run of spaces, lastSpaceEndX the pen after it,
  // and lastBreak the first unit that may move to the next line.
  float x = 0, y = 0, lineWidth = 0, wordWidth = 0, pendingSpace = 0;
  float wordStartX = 0, lastSpaceEndX = 0, maxWidth = 0;
  int lineStart = 0, lastBreak = 0;
  // Whitespace gets four equal corners and no indices: it draws nothing, yet unit i stays at
  // vertex 4 * i.
  auto degenerate = [&](int i, float px, float py) {
    for (int k = 0; k < 4; ++k) m_Vertices[4 * i + k] = {Vector3f(px, py, 0), Vector2f()};
  };
  auto move = [&](int first, int last, float dx, float dy) {
    for (int i = first; i <= last; ++i) {
      for (int k = 0; k < 4; ++k) {
        m_Vertices[4 * i + k].position.x += dx;
        m_Vertices[4 * i + k].position.y += dy;
      }
      m_Positions[i].x += dx;
      m_Positions[i].y += dy;
    }
  };

  for (int i = 0; i <= n; ++i) {
    m_Positions[i] = Vector2f(x, y);
    // The end of the text counts as a line feed, so the last line is aligned and adds its height
    // too. An empty text is therefore one line high.
    const uint16_t c = i < n ? text[i] : 10;
    if (c == 10) {
      degenerate(i, x, y);
      AlignCharacters(lineStart, i, lineWidth);
      maxWidth = std::max(maxWidth, lineWidth);
      y += lh;
      x = 0;
      lineWidth = 0;
      pendingSpace = 0;
      lineStart = lastBreak = i + 1;
      continue;
    }
    if (c == 32) {
      degenerate(i, x, y);
      wordWidth = 0;
      if (pendingSpace == 0) wordStartX = x;
      const float advance = font.GetCharacterWidth(32, fontSize, fontStyle);
      x += advance;
      pendingSpace += advance;
      lastSpaceEndX = x;
      lastBreak = i + 1;
      continue;
    }
    if (c == 9) {
      if (pendingSpace == 0) wordStartX = x;
      // The next stop lies strictly right of the pen: with tabSize 40, x = 30 goes to 40 and x =
      // 40 goes to 80.
      const float stop = tabSize > 0 ? (std::floor(x / tabSize) + 1) * tabSize : x;
      if (wrapping && stop > wrapWidth) {
        // The tab starts the next line; its own position stays at the end of this one.
        AlignCharacters(lineStart, i - 1, lineWidth);
        maxWidth = std::max(maxWidth, lineWidth);
        y += lh;
        x = tabSize;
        lineWidth = tabSize;
        maxWidth = std::max(maxWidth, tabSize);
        lastBreak = lineStart = i + 1;
        pendingSpace = 0;
        degenerate(i, x, y);
      } else {
        degenerate(i, stop, y);
        x = stop;
        lineWidth = stop;
        lastBreak = i + 1;
        lastSpaceEndX = stop;
        wordWidth = 0;
        pendingSpace = 0;
      }
      continue;
    }
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterRenderInfo(c, fontSize, fontStyle, vert, uv, flipped);
    const float advance = RoundToPixel(font.GetCharacterWidth(c, fontSize, fontStyle));
    const float vx = RoundToPixel(vert.x), vy = RoundToPixel(vert.y), vw = RoundToPixel(vert.width);
    const float vh = RoundToPixel(vert.height);
    if (kerning && i > 0)
      if (const Font::KerningPair* pair = font.FindKerningPair(text[i - 1], c)) {
        float k = pair->offset;
        // Pair offsets are in the font's own size: -2 at size 16 becomes -4 at size 32.
        if (fontSize != 0 && ownSize != 0)
          k = RoundToPixel(k * static_cast<float>(fontSize) / static_cast<float>(ownSize));
        x += k;
      }
    GUITextVertex* v = &m_Vertices[4 * i];
    // The glyph rectangle is subtracted from y because it counts upwards while the layout counts
    // downwards.
    v[0].position = Vector3f(x + vx, y - vy, 0);
    v[1].position = Vector3f(x + vx + vw, y - vy, 0);
    v[2].position = Vector3f(x + vx + vw, y - vy - vh, 0);
    v[3].position = Vector3f(x + vx, y - vy - vh, 0);
    v[1].uv = Vector2f(uv.x + uv.width, uv.y + uv.height);
    v[3].uv = Vector2f(uv.x, uv.y);
    // For a flipped glyph, corners 0 and 2 swap their texture coordinates while 1 and 3 keep
    // theirs.
    if (flipped) {
      v[0].uv = Vector2f(uv.x + uv.width, uv.y);
      v[2].uv = Vector2f(uv.x, uv.y + uv.height);
    } else {
      v[0].uv = Vector2f(uv.x, uv.y + uv.height);
      v[2].uv = Vector2f(uv.x + uv.width, uv.y);
    }
    const uint16_t b = static_cast<uint16_t>(4 * i);
    const uint16_t quad[6] = {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                              static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b};
    m_Indices.insert(m_Indices.end(), quad, quad + 6);
    // With glyphs 10 wide, spaces 5 wide and wrapWidth 30, "ab cd" breaks at c, since 25 + 10 >
    // 30. The first line is aligned by its width without the space, 20 (wordStartX), and c moves
    // left by 25 (lastSpaceEndX) to x = 0, one line down.
    if (wrapping && x + advance > wrapWidth) {
      if (lastBreak == lineStart) {
        // No break point on this line: the glyph that does not fit starts the next one.
        wordWidth = 0;
        lastBreak = i;
        wordStartX = lastSpaceEndX = x;
      }
      AlignCharacters(lineStart, lastBreak - 1, wordStartX);
      move(lastBreak, i, -lastSpaceEndX, lh);
      maxWidth = std::max(maxWidth, lineWidth);
      lineStart = lastBreak;
      x -= lastSpaceEndX;
      y += lh;
      // The part of the word already placed opens the new line; the current glyph is added below.
      lineWidth = wordWidth;
      lastSpaceEndX = 0;
      pendingSpace = 0;
    }
    x += advance;
    wordWidth += advance;
    lineWidth += pendingSpace + advance;
    pendingSpace = 0;
  }

  const float width = RoundToPixel(maxWidth);
  const int column = m_Alignment < 0 ? 0 : m_Alignment % 3;
  const float left = column == 0 ? 0.0f : column == 1 ? -RoundToPixel(maxWidth / 2) : -width;
  m_Bounds = Rectf(left, 0, width, y);
}

void GUITextLayout::AlignCharacters(int first, int last, float width) {
  const int column = m_Alignment < 0 ? 0 : m_Alignment % 3;
  if (column == 0 || first > last) return;
  const float dx = column == 1 ? RoundToPixel(-width / 2) : -width;
  for (int i = first; i <= last; ++i) {
    for (int k = 0; k < 4; ++k) m_Vertices[4 * i + k].position.x += dx;
    m_Positions[i].x += dx;
  }
}

Vector2f GUITextLayout::GetTextOffset(const Rectf& r) const {
  if (m_Alignment < 0) return Vector2f(0, 0);
  const int column = m_Alignment % 3, row = m_Alignment / 3;
  const float x = column == 0   ? RoundToPixel(r.x)
                  : column == 1 ? RoundToPixel(r.x + r.width / 2)
                                : RoundToPixel(r.x + r.width);
  const float h = m_Bounds.height;
  // The middle row centres the block: r.y = 10, height 40 and a block 20 high give (10 + 50 - 20)
  // / 2 = 20.
  const float y = row == 0   ? RoundToPixel(r.y)
                  : row == 1 ? RoundToPixel((r.y + (r.y + r.height) - h) / 2)
                             : RoundToPixel(r.y + r.height - h);
  return Vector2f(x, y);
}

Vector2f GUITextLayout::GetCursorPosition(const Rectf& rect, int index) const {
  const int last = GetLaidOutLength();
  index = std::clamp(index, 0, last);
  const Vector2f offset = GetTextOffset(rect);
  return Vector2f(m_Positions[index].x + offset.x, m_Positions[index].y + offset.y);
}

// Binary search over the pen positions, which are ordered by line and then by x: first the line is
// compared, then the halfway points to both neighbours.
int GUITextLayout::GetCursorIndex(const Rectf& rect, const Vector2f& point) const {
  const Vector2f offset = GetTextOffset(rect);
  const Vector2f p(point.x - offset.x, point.y - offset.y);
  const int last = GetLaidOutLength();
  const float lh = m_LineHeight;
  int lo = 0, hi = last;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const Vector2f& at = m_Positions[mid];
    if (at.y <= p.y - lh) {
      lo = mid + 1;
    } else if (p.y < at.y) {
      hi = mid - 1;
    } else {
      const Vector2f& right = m_Positions[mid == last ? mid : mid + 1];
      const Vector2f& left = m_Positions[mid == 0 ? 0 : mid - 1];
      // With positions 0, 10 and 20 on a line, index 1 takes x from 5 to 15. A neighbour on
      // another line counts as 10000 pixels away, so the first and last positions of a line also
      // take the points beyond them.
      if (p.x > (at.x + (right.y == at.y ? right.x : 10000.0f)) / 2) {
        lo = mid + 1;
      } else if (p.x < (at.x + (left.y == at.y ? left.x : -10000.0f)) / 2) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
  }
  // A point before the first position ends with hi = -1 and gives 0; one past the last gives the
  // end of the text.
  return hi < 0 ? 0 : hi;
}
