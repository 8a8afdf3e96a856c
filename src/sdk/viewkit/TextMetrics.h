// Fonts and text measurement shared by every drawing back end: the system font is DejaVu Sans
// (regular and bold) read through FreeType, unhinted, so a text measures the same in a record
// and in a raster. Lines are laid out by word wrap or cut with tail truncation ("…").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewkit/Geometry.h"

namespace viewkit {

struct Font {
  float pointSize = 17.0f;
  bool bold = false;
  static Font System(float size) { return {size, false}; }
  static Font BoldSystem(float size) { return {size, true}; }
  Font WithSize(float size) const { return {size, bold}; }
  bool operator==(const Font& o) const { return pointSize == o.pointSize && bold == o.bold; }
  float LineHeight() const;  // the face's line spacing at this size
  float Ascender() const;
};

// The platform's numbers: 0 left, 1 centre, 2 right.
enum TextAlignment { kTextAlignmentLeft = 0, kTextAlignmentCenter = 1, kTextAlignmentRight = 2 };
// 0 word wrap, 1 character wrap, 2 clip, 3 head, 4 tail, 5 middle truncation.
enum LineBreakMode {
  kLineBreakWordWrap = 0,
  kLineBreakCharacterWrap = 1,
  kLineBreakClip = 2,
  kLineBreakHeadTruncation = 3,
  kLineBreakTailTruncation = 4,
  kLineBreakMiddleTruncation = 5,
};

struct GlyphPosition {
  uint32_t index;  // the face's glyph index
  float x;         // pen position from the line's start, points
};

class TextMetrics {
 public:
  // The advance width of one line of text.
  static float Width(const std::string& text, const Font& font);
  // The lines of text laid out in width: word wrap breaks at spaces (a word longer than the
  // width is broken between characters) and at "\n"; any other mode keeps one line per "\n"
  // paragraph, cutting tail truncation with "…". maxLines 0 is unlimited; the last kept line of
  // a cut text is tail-truncated.
  static std::vector<std::string> Layout(const std::string& text, const Font& font, float width,
                                         int lineBreakMode, int maxLines = 0);
  // The size the laid-out text takes (width of the widest line, lines × line height), at most
  // the constraint's height when that is positive.
  static Size SizeOfText(const std::string& text, const Font& font, Size constraint,
                         int lineBreakMode);
  // One line's size, never wrapped.
  static Size SizeOfLine(const std::string& text, const Font& font);
  // The largest size from font's down to minimumSize (in steps of 1 point, then exactly
  // minimumSize) at which the line fits width.
  static float FittingFontSize(const std::string& text, const Font& font, float width,
                               float minimumSize);
  // The line cut at the end with "…" so that it fits width (unchanged when it fits).
  static std::string TruncateTail(const std::string& text, const Font& font, float width);
  static std::vector<GlyphPosition> Glyphs(const std::string& text, const Font& font);
  // The FreeType face (FT_Face) of the weight, loaded once; null when the font file is missing.
  static void* Face(bool bold);
  static const char* FontPath(bool bold);
};

}  // namespace viewkit
