/*
 * Measures and breaks UTF-8 text with glyph advances from two FreeType faces opened on first use.
 * Text is decoded to code points, each is mapped to a glyph, and the glyph's design advance is
 * scaled to the point size. Widths, glyph positions, truncation and wrapping all sum these same
 * advances, without kerning, so their results agree. If a face can't be opened, fixed proportions
 * of the point size take its place. Layout splits at newlines, wraps, caps the line count and then
 * truncates; SizeOfText measures what it returns.
 */
#include "viewkit/TextMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>

#include "core/Logging.h"

namespace viewkit {

namespace {

// Malformed input doesn't stop decoding: a byte that can't start or complete a sequence becomes
// U+FFFD and decoding resumes at the byte after it.
std::vector<uint32_t> DecodeUTF8(const std::string& text) {
  std::vector<uint32_t> codes;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    // The lead byte's top bits give the number of continuation bytes: 0xE2 >> 4 is 14, so two
    // follow. A stray continuation byte such as 0x80 matches no case and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Rejects a sequence that would run past the end of the text, so the reads of text[i + k]
    // below stay in range.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
      codes.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For E2 80 A6 it is 0x0F, leaving 2; the loop
    // then makes 0x80 and finally 0x2026.
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = text[i + k];
      if ((next & 0xC0) != 0x80) bad = true;
      code = (code << 6) | (next & 0x3F);
    }
    codes.push_back(bad ? 0xFFFD : code);
    // A broken sequence skips just its lead byte, so C3 41 yields U+FFFD and then "A" instead of
    // losing the "A".
    i += bad ? 1 : extra + 1;
  }
  return codes;
}

struct Faces {
  FT_Library library = nullptr;
  FT_Face faces[2] = {nullptr, nullptr};
  std::once_flag once;
};

Faces& GetFaces() {
  static Faces faces;
  // Runs once even with concurrent first callers. A font that fails to open isn't tried again, and
  // the faces are not freed here, so pointers handed out by TextMetrics::Face stay usable.
  std::call_once(faces.once, [] {
    if (FT_Init_FreeType(&faces.library) != 0) return;
    for (int bold = 0; bold < 2; ++bold) {
      if (FT_New_Face(faces.library, TextMetrics::FontPath(bold != 0), 0, &faces.faces[bold]) !=
          0) {
        // Null makes the measuring functions use their fallbacks; the other weight can still load.
        faces.faces[bold] = nullptr;
        LogError(std::string("viewkit: the system font is missing: ") +
                 TextMetrics::FontPath(bold != 0));
      }
    }
  });
  return faces;
}

// Advance of one glyph in points at size (unhinted design advance, so sizes scale linearly).
float Advance(FT_Face face, uint32_t glyph, float size) {
  // Without a face each code point counts as half the point size; a glyph that fails to load
  // counts as zero.
  if (face == nullptr) return size * 0.5f;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0;
  // Unscaled advances are in font units: 1024 units of a 2048-unit em at 17 points give 8.5.
  return static_cast<float>(face->glyph->advance.x) * size / face->units_per_EM;
}

uint32_t GlyphIndex(FT_Face face, uint32_t code) {
  return face != nullptr ? FT_Get_Char_Index(face, code) : 0;
}

// Encodes the half-open range [begin, end). Bytes that decoding replaced come back as the encoding
// of U+FFFD, not as they were.
std::string EncodeUTF8(const std::vector<uint32_t>& codes, size_t begin, size_t end) {
  std::string out;
  for (size_t i = begin; i < end; ++i) {
    const uint32_t c = codes[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

const char* const kEllipsis = "\xE2\x80\xA6";

}  // namespace

const char* TextMetrics::FontPath(bool bold) {
  return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

void* TextMetrics::Face(bool bold) { return GetFaces().faces[bold ? 1 : 0]; }

float Font::LineHeight() const {
  FT_Face face = static_cast<FT_Face>(TextMetrics::Face(bold));
  if (face == nullptr) return pointSize * 1.2f;
  return static_cast<float>(face->height) * pointSize / face->units_per_EM;
}

float Font::Ascender() const {
  FT_Face face = static_cast<FT_Face>(TextMetrics::Face(bold));
  if (face == nullptr) return pointSize;
  return static_cast<float>(face->ascender) * pointSize / face->units_per_EM;
}

std::vector<GlyphPosition> TextMetrics::Glyphs(const std::string& text, const Font& font) {
  FT_Face face = static_cast<FT_Face>(Face(font.bold));
  std::vector<GlyphPosition> glyphs;
  float x = 0;
  for (uint32_t code : DecodeUTF8(text)) {
    // Skipped here and in Width alike, so the pen positions match the measured width.
    if (code == '\n' || code == '\r') continue;
    const uint32_t index = GlyphIndex(face, code);
    glyphs.push_back({index, x});
    x += Advance(face, index, font.pointSize);
  }
  return glyphs;
}

float TextMetrics::Width(const std::string& text, const Font& font) {
  FT_Face face = static_cast<FT_Face>(Face(font.bold));
  float width = 0;
  for (uint32_t code : DecodeUTF8(text))
    if (code != '\n' && code != '\r')
      width += Advance(face, GlyphIndex(face, code), font.pointSize);
  return width;
}

Size TextMetrics::SizeOfLine(const std::string& text, const Font& font) {
  return {Width(text, font), font.LineHeight()};
}

std::string TextMetrics::TruncateTail(const std::string& text, const Font& font, float width) {
  if (Width(text, font) <= width) return text;
  const std::vector<uint32_t> codes = DecodeUTF8(text);
  const float ellipsis = Width(kEllipsis, font);
  FT_Face face = static_cast<FT_Face>(Face(font.bold));
  float used = 0;
  size_t keep = 0;
  while (keep < codes.size()) {
    const float advance = Advance(face, GlyphIndex(face, codes[keep]), font.pointSize);
    // Reserves room for the ellipsis before accepting a character. With width 50, ellipsis 10 and
    // advances of 12, three characters fit (36 + 10) and a fourth would need 58. If none fits, the
    // ellipsis stands alone.
    if (used + advance + ellipsis > width) break;
    used += advance;
    ++keep;
  }
  return EncodeUTF8(codes, 0, keep) + kEllipsis;
}

std::vector<std::string> TextMetrics::Layout(const std::string& text, const Font& font, float width,
                                             int lineBreakMode, int maxLines) {
  std::vector<std::string> lines;
  std::vector<std::string> paragraphs;
  size_t start = 0;
  // Yields at least one paragraph, even for empty text, and "a\n" gives "a" and "". Layout
  // therefore has at least one line before any limit is applied.
  while (true) {
    const size_t end = text.find('\n', start);
    paragraphs.push_back(
        text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const bool wrap = lineBreakMode == kLineBreakWordWrap || lineBreakMode == kLineBreakCharacterWrap;
  FT_Face face = static_cast<FT_Face>(Face(font.bold));
  bool cut = false;
  for (const std::string& paragraph : paragraphs) {
    if (!wrap) {
      lines.push_back(paragraph);
      continue;
    }
    const std::vector<uint32_t> codes = DecodeUTF8(paragraph);
    size_t lineStart = 0;
    // The second condition admits an empty paragraph once, so a blank line keeps its height.
    while (lineStart < codes.size() || (lineStart == 0 && codes.empty())) {
      if (codes.empty()) {
        lines.push_back("");
        break;
      }
      float used = 0;
      size_t i = lineStart;
      size_t lastSpace = std::string::npos;
      while (i < codes.size()) {
        const float advance = Advance(face, GlyphIndex(face, codes[i]), font.pointSize);
        if (codes[i] == ' ') lastSpace = i;
        // The test on i puts at least one character on each line, so the loop advances however
        // narrow the width. Spaces may overhang because they are trimmed below.
        if (used + advance > width && i > lineStart && codes[i] != ' ') break;
        used += advance;
        ++i;
      }
      size_t lineEnd = i, next = i;
      // With room for four equal characters, "aa bb" stops at i = 4 with lastSpace = 2: the line
      // is "aa" and the next starts at 3. With no usable space the word is broken at i.
      if (i < codes.size() && lineBreakMode == kLineBreakWordWrap &&
          lastSpace != std::string::npos && lastSpace > lineStart) {
        lineEnd = lastSpace;
        next = lastSpace + 1;
      }
      while (lineEnd > lineStart && codes[lineEnd - 1] == ' ') --lineEnd;
      lines.push_back(EncodeUTF8(codes, lineStart, lineEnd));
      while (next < codes.size() && codes[next] == ' ') ++next;
      lineStart = next;
    }
  }
  if (maxLines > 0 && static_cast<int>(lines.size()) > maxLines) {
    lines.resize(maxLines);
    cut = true;
  }
  if (lineBreakMode == kLineBreakTailTruncation)
    for (std::string& line : lines) line = TruncateTail(line, font, width);
  if (cut) {
    std::string& last = lines.back();
    last =
        Width(last + kEllipsis, font) <= width ? last + kEllipsis : TruncateTail(last, font, width);
  }
  return lines;
}

Size TextMetrics::SizeOfText(const std::string& text, const Font& font, Size constraint,
                             int lineBreakMode) {
  const float width = constraint.width > 0 ? constraint.width : 1e9f;
  int maxLines = 0;
  // Counts whole lines only, but at least one: height 50 with line height 20 allows two.
  if (constraint.height > 0)
    maxLines = std::max(1, static_cast<int>(constraint.height / font.LineHeight()));
  const std::vector<std::string> lines = Layout(text, font, width, lineBreakMode, maxLines);
  float widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, Width(line, font));
  // Unwrapped lines can be wider than the constraint, hence the cap. Rounding up avoids a box
  // slightly too small for its text.
  return {std::ceil(std::min(widest, width)), std::ceil(lines.size() * font.LineHeight())};
}

float TextMetrics::FittingFontSize(const std::string& text, const Font& font, float width,
                                   float minimumSize) {
  float size = font.pointSize;
  // From 17 with a minimum of 14.5 it tries 17, 16 and 15, then returns 14.5 without checking that
  // it fits. A font already at or below the minimum keeps its size.
  while (size > minimumSize && Width(text, font.WithSize(size)) > width)
    size = std::max(minimumSize, size - 1.0f);
  return size;
}

}  // namespace viewkit
