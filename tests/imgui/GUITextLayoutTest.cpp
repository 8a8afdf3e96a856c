// The GUI text layout on fonts of chosen advances, where each case's pen positions can be worked
// out by hand: the wrapped line's alignment width, a glyph wider than the wrap width, tab stops,
// centring by whole pixels, kerning scaled to a size override, and the texture corners of a
// transposed glyph.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "LogCapture.h"
#include "ObjectModelTestSetup.h"
#include "imgui/GUITextLayout.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputClasses.h"
#include "mesh/MeshClasses.h"
#include "shaders/ShadersClasses.h"
#include "text/Font.h"
#include "text/TextClasses.h"
#include "textures/Texture2D.h"
#include "textures/TexturesClasses.h"

namespace {

std::vector<uint16_t> LayoutUnits(const char* text) {
  std::vector<uint16_t> units;
  for (const char* c = text; *c != 0; ++c) units.push_back(static_cast<uint8_t>(*c));
  return units;
}

constexpr float kTestLineSpacing = 20;

class GUITextLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    StartObjectModelForTests([] {
      RegisterTexturesClasses();
      RegisterMeshClasses();
      RegisterShadersClasses();
      RegisterTextClasses();
      RegisterInputClasses();
    });
  }
  void TearDown() override {
    for (Font* font : fonts) DestroyObjectNow(font);
    for (Texture2D* texture : textures) DestroyObjectNow(texture);
  }

  // A per-character font: advances by code, 'r' stored transposed in the atlas, the size 0
  // records and the same records again at size 20 (what a dynamic font would hold after caching
  // them at that size).
  Font& MakeFont(const std::map<char, float>& advances, bool dynamic = false) {
    Font* font = NewObject<Font>();
    fonts.push_back(font);
    font->Reset();
    font->m_GridFont = false;
    font->m_LineSpacing = kTestLineSpacing;
    font->m_FontSize = 16;
    for (int size : {0, 20})
      for (const auto& [code, advance] : advances) {
        CharacterInfo info;
        info.index = static_cast<unsigned char>(code);
        info.vert = Rectf(1, -2, advance - 2, -12);
        info.uv = Rectf(0.25f, 0.5f, 0.125f, 0.25f);
        info.width = advance;
        info.size = size;
        info.flipped = code == 'r';
        font->m_CharacterRects.push_back(info);
      }
    font->RebuildTables();
    // Set after the records: a dynamic font's load would drop them, and this platform has no
    // engine to make them again. With a texture of its own its cache is not reset.
    if (dynamic) {
      font->m_ConvertCase = Font::kDynamicFont;
      Texture2D* texture = NewObject<Texture2D>();
      texture->Reset();
      textures.push_back(texture);
      font->m_Texture = texture;
    }
    return *font;
  }

  std::vector<Font*> fonts;
  std::vector<Texture2D*> textures;
};

TEST_F(GUITextLayoutTest, PenPositionsOfWrappingTabsAndAlignment) {
  Font& font = MakeFont({{'a', 7}, {'b', 9}, {' ', 4}, {'w', 10}, {'W', 101}, {'m', 60}});
  const float lh = kTestLineSpacing;
  struct Case {
    const char* name;
    const char* text;
    int alignment;
    float wrap;
    int index;     // the pen looked at
    Vector2f pen;  // its position
    Rectf bounds;  // of the whole block
  };
  const Case cases[] = {
      // "a b" wrapped before b, right-aligned: line 1 is aligned with the width of a alone (7,
      // not 11 with the space), b starts line 2 and is aligned with its own width.
      {"wrapped line aligned without its space", "a b", 2, 12, 0, {-7, 0}, {-9, 0, 9, 2 * lh}},
      {"the moved word on line 2", "a b", 2, 12, 2, {-9, lh}, {-9, 0, 9, 2 * lh}},
      // A glyph wider than the wrap width at the start of a line moves down, leaving the first
      // line empty.
      {"wide glyph leaves an empty line", "m", 0, 50, 0, {0, lh}, {0, 0, 60, 2 * lh}},
      {"wide glyph after it", "m", 0, 50, 1, {60, lh}, {0, 0, 60, 2 * lh}},
      // Tab stops every 16 pixels: from 20 to 32, from 32 to 48.
      {"tab from 20", "ww\t\t", 0, 0, 3, {32, 0}, {0, 0, 48, lh}},
      {"tab from 32", "ww\t\t", 0, 0, 4, {48, 0}, {0, 0, 48, lh}},
      // A centred line 101 pixels wide moves by floor(-50.5 + 0.5) = -50; the bounds start at
      // -floor(50.5 + 0.5) = -51.
      {"centred odd width", "W", 1, 0, 0, {-50, 0}, {-51, 0, 101, lh}},
      {"centred odd width, end", "W", 1, 0, 1, {51, 0}, {-51, 0, 101, lh}},
      // A trailing line feed ends the text on an empty second line.
      {"trailing line feed", "a\n", 0, 0, 2, {0, lh}, {0, 0, 7, 2 * lh}},
  };
  GUITextLayout layout;
  for (const Case& test : cases) {
    const std::vector<uint16_t> text = LayoutUnits(test.text);
    layout.Layout(text.data(), static_cast<int>(text.size()), font, test.alignment, test.wrap, 16,
                  0, 0);
    EXPECT_EQ(layout.GetCursorPositions()[test.index], test.pen) << test.name;
    EXPECT_EQ(layout.GetBounds(), test.bounds) << test.name;
  }
}

TEST_F(GUITextLayoutTest, KerningIsScaledToTheRequestedSize) {
  Font& fixed = MakeFont({{'A', 10}, {'V', 10}});
  Font& dynamic = MakeFont({{'A', 10}, {'V', 10}}, true);
  for (Font* font : {&fixed, &dynamic}) {
    Font::KerningMap pairs;
    pairs[Font::KerningKey('A', 'V')] = -3;
    font->SetKerningValues(pairs);
  }
  const std::vector<uint16_t> text = LayoutUnits("AVA");
  GUITextLayout layout;
  struct Case {
    Font* font;
    int size;
    float pen;  // before the second A
  };
  // At size 20 the pair's -3 becomes floor(-3 · 20 / 16 + 0.5) = floor(-3.25) = -4; the font's
  // own size and no override keep -3; a fixed font ignores the override.
  const Case cases[] = {
      {&dynamic, 0, 17}, {&dynamic, 16, 17}, {&dynamic, 20, 16}, {&fixed, 20, 17}};
  LogCapture log;
  for (const Case& test : cases) {
    layout.Layout(text.data(), 3, *test.font, 0, 0, 16, test.size, 0);
    EXPECT_EQ(layout.GetCursorPositions()[1].x, 10) << "no pair before V's pen";
    EXPECT_EQ(layout.GetCursorPositions()[2].x, test.pen)
        << (test.font == &dynamic ? "dynamic" : "fixed") << " font at size " << test.size;
  }
  EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
}

TEST_F(GUITextLayoutTest, QuadCornersAndTransposedTextureCorners) {
  Font& font = MakeFont({{'w', 10}, {'r', 10}});
  const std::vector<uint16_t> text = LayoutUnits("wr");
  GUITextLayout layout;
  layout.Layout(text.data(), 2, font, 0, 0, 16, 0, 0);
  const std::vector<GUITextVertex>& v = layout.GetVertices();
  // Quad corners from the vertex rectangle (1, -2, 8, -12) at pens 0 and 10: rows y - vy.
  EXPECT_EQ(v[0].position, Vector3f(1, 2, 0));
  EXPECT_EQ(v[1].position, Vector3f(9, 2, 0));
  EXPECT_EQ(v[2].position, Vector3f(9, 14, 0));
  EXPECT_EQ(v[7].position, Vector3f(11, 14, 0));
  // uv (0.25, 0.5, 0.125, 0.25): corners 1 and 3 are the same for both; an upright glyph has
  // corner 0 at (u, v + h) and corner 2 at (u + w, v), a transposed one the other two.
  const Vector2f upright[4] = {{0.25f, 0.75f}, {0.375f, 0.75f}, {0.375f, 0.5f}, {0.25f, 0.5f}};
  const Vector2f transposed[4] = {{0.375f, 0.5f}, {0.375f, 0.75f}, {0.25f, 0.75f}, {0.25f, 0.5f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[k].uv, upright[k]) << "corner " << k;
    EXPECT_EQ(v[4 + k].uv, transposed[k]) << "transposed corner " << k;
  }
}

}  // namespace
