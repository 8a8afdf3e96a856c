// GUI styles on the built-in font and a real device: the state the interaction flags choose,
// the text layout's wrapping, tabs, alignment and cursor mapping, measuring with padding and
// fixed sizes, and drawing read back from the device inside the clip stack's projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "GUIPixelsContext.h"
#include "LogCapture.h"
#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/GraphicsCaps.h"
#include "image/TextureFormat.h"
#include "imgui/GUIClip.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/GUITextLayout.h"
#include "imgui/InputEvent.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputClasses.h"
#include "mesh/MeshClasses.h"
#include "platform/ScreenManager.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Shader.h"
#include "shaders/ShadersClasses.h"
#include "text/BuiltinShaderMaterial.h"
#include "text/Font.h"
#include "text/TextClasses.h"
#include "text/TextGenerator.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "textures/TexturesClasses.h"

namespace {

[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary([] {
  RegisterTexturesClasses();
  RegisterMeshClasses();
  RegisterShadersClasses();
  RegisterTextClasses();
  RegisterInputClasses();
});

std::vector<uint16_t> Units(const char* text) {
  std::vector<uint16_t> units;
  for (const char* c = text; *c != 0; ++c) units.push_back(static_cast<uint8_t>(*c));
  return units;
}

struct Content {
  explicit Content(const char* text, Texture* image = nullptr) : units(Units(text)) {
    view.text = units.data();
    view.length = static_cast<int>(units.size());
    view.image = image;
  }
  std::vector<uint16_t> units;
  GUIContentView view;
};

class GUIStyleTest : public testing::Test {
 protected:
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 96;

  void SetUp() override {
    ASSERT_TRUE(gui.Start(2, kWidth, kHeight));
    font = GetGUIDefaultFont();
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override {
    for (Object* o : owned) DestroyObjectNow(o);
    gui.Stop();
  }

  // A point-filtered texture of one colour.
  Texture2D& MakeTexture(int width, int height, std::array<uint8_t, 4> color) {
    Texture2D* texture = NewObject<Texture2D>();
    owned.push_back(texture);
    texture->Reset();
    texture->InitTexture(width, height, kTexFormatRGBA32);
    texture->GetSettings().m_FilterMode = 0;
    uint8_t* data = texture->GetRawImageData();
    for (int i = 0; i < width * height; ++i) std::memcpy(data + i * 4, color.data(), 4);
    texture->UpdateImageData();
    return *texture;
  }

  // Starts a repaint pass: the clip stack loads the pixel projection over the whole screen.
  void BeginRepaint() {
    const float black[4] = {0, 0, 0, 1};
    GetGfxDevice().Clear(kGfxClearAll, black, 1, 0);
    repaint.type = InputEvent::kRepaint;
    GetGUIClipState().Begin(repaint, repaint.type);
  }
  // Screen pixel (x, y) with y down from the top.
  std::array<int, 4> Pixel(int x, int y) {
    uint8_t p[4] = {};
    GetGfxDevice().CaptureScreenshot(x, kHeight - 1 - y, 1, 1, p);
    return {p[0], p[1], p[2], p[3]};
  }

  // The lit pixels (red above 127) of the whole screen, as their bounding rectangle (x, y down).
  Rectf LitBounds() {
    std::vector<uint8_t> screen(kWidth * kHeight * 4);
    GetGfxDevice().CaptureScreenshot(0, 0, kWidth, kHeight, screen.data());
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int row = 0; row < kHeight; ++row)
      for (int x = 0; x < kWidth; ++x)
        if (screen[(row * kWidth + x) * 4] > 127) {
          const int y = kHeight - 1 - row;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    if (right < 0) return Rectf(0, 0, 0, 0);
    return Rectf(left, top, right - left + 1, bottom - top + 1);
  }

  float Advance(char c) { return std::floor(font->GetCharacterWidth(c) + 0.5f); }
  float LineHeight() { return std::floor(font->GetLineSpacing() + 0.5f); }

  GUIPixelsContext gui;
  std::vector<Object*> owned;
  Font* font = nullptr;
  InputEvent repaint;
};

TEST_F(GUIStyleTest, StateChoiceFollowsFlagsAndBackgrounds) {
  Texture2D& texture = MakeTexture(2, 2, {255, 255, 255, 255});
  enum {
    N = GUIStyle::kNormal,
    H = GUIStyle::kHover,
    A = GUIStyle::kActive,
    F = GUIStyle::kFocused,
    ON = GUIStyle::kOnNormal,
    OH = GUIStyle::kOnHover,
    OA = GUIStyle::kOnActive,
    OF = GUIStyle::kOnFocused
  };
  struct Row {
    std::vector<int> backgrounds;
    bool hover, active, on, focus, enabled;
    int expected;
  };
  const Row rows[] = {
      {{N, H, A, F}, false, false, false, false, true, N},
      {{N, H, A, F}, true, false, false, false, true, H},
      {{N}, true, false, false, false, true, N},     // hover without a background
      {{N, H}, false, false, false, true, true, H},  // focus falls back to hover
      {{N, H, F}, true, false, false, true, true, F},
      {{N, H, A, F}, true, true, false, true, true, A},
      {{N, H, A}, false, true, false, false, true, N},     // active needs hover
      {{N, H, A, F}, true, true, false, false, false, N},  // disabled
      {{N, ON, OH}, true, false, true, false, true, OH},
      {{N, ON, OH}, false, false, true, false, true, ON},
      {{N, OH}, false, false, true, false, true, N},  // no on-normal background
      {{ON, OA, OH, OF}, true, true, true, true, false, ON},
      {{ON, OF}, false, false, true, true, true, OF},
  };
  for (const Row& row : rows) {
    GUIStyle style;
    for (int s : row.backgrounds) style.states[s].background = &texture;
    GetGUIDrawingState().enabled = row.enabled;
    EXPECT_EQ(style.ChooseState(row.hover, row.active, row.on, row.focus), row.expected)
        << "hover " << row.hover << " active " << row.active << " on " << row.on << " focus "
        << row.focus << " enabled " << row.enabled;
  }
  GetGUIDrawingState().enabled = true;
}

TEST_F(GUIStyleTest, LayoutWrapsAtSpacesAndBreaksLongWords) {
  GUITextLayout layout;
  const float lh = LineHeight();
  ASSERT_GT(lh, 0);

  // Empty text: one line, one cursor position.
  layout.Layout(nullptr, 0, *font, 0, 0, 16, 0, 0);
  EXPECT_EQ(layout.GetBounds(), Rectf(0, 0, 0, lh));
  EXPECT_EQ(layout.GetCursorPositions().size(), 1u);
  EXPECT_TRUE(layout.GetIndices().empty());

  // "a b" wrapped after the space: b starts the second line; the first line is a alone.
  const std::vector<uint16_t> ab = Units("a b");
  const float a = Advance('a');
  const float space = font->GetCharacterWidth(' ');
  layout.Layout(ab.data(), 3, *font, 0, a + space + 1, 16, 0, 0);
  EXPECT_EQ(layout.GetCursorPositions()[2], Vector2f(0, lh));
  EXPECT_EQ(layout.GetBounds().height, 2 * lh);
  EXPECT_EQ(layout.GetIndices().size(), 12u) << "two glyphs";

  // A word wider than the wrap width breaks before the glyph that does not fit.
  const std::vector<uint16_t> word = Units("mmmm");
  const float m = Advance('m');
  layout.Layout(word.data(), 4, *font, 0, 2 * m + 1, 16, 0, 0);
  EXPECT_EQ(layout.GetCursorPositions()[2], Vector2f(0, lh));
  EXPECT_EQ(layout.GetBounds().height, 2 * lh);

  // A final line feed leaves an empty last line.
  const std::vector<uint16_t> feed = Units("a\n");
  layout.Layout(feed.data(), 2, *font, 0, 0, 16, 0, 0);
  EXPECT_EQ(layout.GetBounds().height, 2 * lh);

  // Tabs go to the next stop.
  std::vector<uint16_t> tab = Units("\t\t");
  layout.Layout(tab.data(), 2, *font, 0, 0, 16, 0, 0);
  EXPECT_EQ(layout.GetCursorPositions()[1].x, 16);
  EXPECT_EQ(layout.GetCursorPositions()[2].x, 32);
}

TEST_F(GUIStyleTest, AlignmentAndCursorQueries) {
  GUITextLayout layout;
  const std::vector<uint16_t> text = Units("ab\ncd");
  layout.Layout(text.data(), 5, *font, 1, 0, 16, 0, 0);  // upper centre
  const float width = layout.GetBounds().width;
  EXPECT_EQ(layout.GetBounds().x, -std::floor(width / 2 + 0.5f));
  const Rectf rect(10, 20, 100, 40);
  const Vector2f offset = layout.GetTextOffset(rect);
  EXPECT_EQ(offset, Vector2f(60, 20));
  const float lh = layout.GetLineHeight();
  // Index to position and back, for every index.
  for (int i = 0; i <= 5; ++i) {
    const Vector2f p = layout.GetCursorPosition(rect, i);
    EXPECT_EQ(layout.GetCursorIndex(rect, Vector2f(p.x, p.y + lh / 2)), i) << i;
  }
  // Left of a line: its first index; below the last line: the last index.
  EXPECT_EQ(layout.GetCursorIndex(rect, Vector2f(0, 20 + lh * 1.5f)), 3);
  EXPECT_EQ(layout.GetCursorIndex(rect, Vector2f(200, 500)), 5);
  EXPECT_EQ(layout.GetCursorPosition(rect, 99), layout.GetCursorPosition(rect, 5));
  EXPECT_EQ(layout.GetCursorPosition(rect, -3), layout.GetCursorPosition(rect, 0));
}

TEST_F(GUIStyleTest, MeasuringAddsPaddingAndHonoursFixedSizes) {
  GUIStyle style;
  style.padding.left = 3;
  style.padding.right = 5;
  style.padding.top = 2;
  style.padding.bottom = 4;
  const Content hello("Hello");
  const Vector2f natural = style.CalcSize(hello.view);
  GUITextLayout layout;
  layout.Layout(hello.units.data(), 5, *font, 0, 0, 16, 0, 0);
  EXPECT_GT(layout.GetBounds().width, 0);
  EXPECT_EQ(natural, Vector2f(layout.GetBounds().width + 8, layout.GetBounds().height + 6));

  const Content empty("");
  EXPECT_EQ(style.CalcSize(empty.view), Vector2f(8, font->GetLineSpacing() + 6));

  style.fixedWidth = 50;
  EXPECT_EQ(style.CalcSize(hello.view), Vector2f(50, natural.y));
  style.fixedHeight = 7;
  EXPECT_EQ(style.CalcSize(hello.view), Vector2f(50, 7));
  EXPECT_EQ(style.CalcHeight(hello.view, 10), 7);
  float minWidth = 0, maxWidth = 0;
  style.CalcMinMaxWidth(hello.view, minWidth, maxWidth);
  EXPECT_EQ(minWidth, 50);
  EXPECT_EQ(maxWidth, 50);
  style.fixedWidth = style.fixedHeight = 0;

  // A word-wrapping style: at most 32 pixels narrow, the full line wide, more lines when narrow.
  style.wordWrap = true;
  const Content sentence("the quick brown fox jumps over the lazy dog");
  style.CalcMinMaxWidth(sentence.view, minWidth, maxWidth);
  EXPECT_EQ(minWidth, 32 + 8);
  EXPECT_GT(maxWidth, 100);
  // A word of exactly 300 pixels: one glyph without kerning against itself, repeated.
  char repeated = 0;
  for (const char c : std::string("0123456789mnoxMW_"))
    if (Advance(c) > 0 && 300 % static_cast<int>(Advance(c)) == 0 &&
        font->FindKerningPair(c, c) == nullptr) {
      repeated = c;
      break;
    }
  ASSERT_NE(repeated, 0) << "no glyph of the built-in font divides 300 pixels";
  const std::string word(300 / static_cast<int>(Advance(repeated)), repeated);
  const Content wide(word.c_str());
  float wideMin = 0, wideMax = 0;
  style.CalcMinMaxWidth(wide.view, wideMin, wideMax);
  EXPECT_EQ(wideMin, 32 + 8);
  EXPECT_EQ(wideMax, 300 + 8);
  style.wordWrap = false;
  style.CalcMinMaxWidth(wide.view, wideMin, wideMax);
  EXPECT_EQ(wideMin, 300 + 8) << "without wrapping the text's width is the least too";
  style.wordWrap = true;
  const float oneLine = style.CalcHeight(sentence.view, maxWidth);
  EXPECT_EQ(oneLine, LineHeight() + 6);
  EXPECT_GT(style.CalcHeight(sentence.view, maxWidth / 2), oneLine);

  // Images: left of the text adds their width, above adds their height.
  Texture2D& image = MakeTexture(10, 12, {255, 0, 0, 255});
  const Content pictured("Hello", &image);
  style.wordWrap = false;
  const Vector2f withImage = style.CalcSize(pictured.view);
  EXPECT_EQ(withImage.x, natural.x + 10);
  style.imagePosition = GUIStyle::kImageAbove;
  EXPECT_EQ(style.CalcSize(pictured.view).y, natural.y + 12);
  style.imagePosition = GUIStyle::kImageOnly;
  EXPECT_EQ(style.CalcSize(pictured.view), Vector2f(18, 18));
  EXPECT_EQ(style.GetLineHeight(), font->GetLineSpacing());
}

TEST_F(GUIStyleTest, CursorPositionsAreInsideThePaddedBox) {
  GUIStyle style;
  style.padding.left = 4;
  style.padding.top = 3;
  style.contentOffset = Vector2f(1, 1);
  const Content text("abc");
  const Rectf rect(10, 10, 100, 30);
  EXPECT_EQ(style.GetCursorPixelPosition(rect, text.view, 0), Vector2f(15, 14));
  const Vector2f end = style.GetCursorPixelPosition(rect, text.view, 3);
  EXPECT_EQ(end.x, 15 + Advance('a') + Advance('b') + Advance('c'));
  EXPECT_EQ(style.GetCursorStringIndex(rect, text.view, Vector2f(end.x + 5, end.y + 2)), 3);
  EXPECT_EQ(style.GetCursorStringIndex(rect, text.view, Vector2f(0, 0)), 0);
}

TEST_F(GUIStyleTest, DrawingFillsTheSnappedRectangleInsideTheClip) {
  Texture2D& red = MakeTexture(4, 4, {255, 0, 0, 255});
  GUIStyle style;
  style.states[GUIStyle::kNormal].background = &red;
  const Content none("");
  BeginRepaint();
  style.Draw(Rectf(4.4f, 6.6f, 16, 8), none.view, false, false, false, false);
  EXPECT_EQ(Pixel(4, 7), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(19, 14), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(20, 7)[0], 0);
  EXPECT_EQ(Pixel(4, 15)[0], 0);
  EXPECT_EQ(Pixel(3, 7)[0], 0);

  // Inside a group 10 pixels wide at (30, 0): local coordinates, cut at the group's edge.
  GetGUIClipState().Push(repaint, repaint.type, Rectf(30, 0, 10, 48), Vector2f(0, 0),
                         Vector2f(0, 0), false);
  style.Draw(Rectf(2, 20, 30, 4), none.view, false, false, false, false);
  EXPECT_EQ(Pixel(32, 21)[0], 255);
  EXPECT_EQ(Pixel(39, 21)[0], 255);
  EXPECT_EQ(Pixel(41, 21)[0], 0) << "clipped by the group";
  EXPECT_EQ(Pixel(31, 21)[0], 0);
  GetGUIClipState().Pop(repaint, repaint.type);

  // Disabled: half alpha over black.
  GetGUIDrawingState().enabled = false;
  style.Draw(Rectf(4, 30, 8, 8), none.view, false, false, false, false);
  EXPECT_NEAR(Pixel(6, 32)[0], 128, 2);
  GetGUIDrawingState().enabled = true;
}

TEST_F(GUIStyleTest, TextIsDrawnInTheTextColourWithinItsBox) {
  GUIStyle style;
  style.states[GUIStyle::kNormal].textColor = ColorRGBAf(0, 1, 0, 1);
  const Content text("HH");
  BeginRepaint();
  style.Draw(Rectf(2, 2, 60, 20), text.view, false, false, false, false);
  std::vector<uint8_t> screen(kWidth * kHeight * 4);
  ASSERT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kWidth, kHeight, screen.data()));
  int lit = 0, outside = 0, red = 0;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &screen[(row * kWidth + x) * 4];
      const int y = kHeight - 1 - row;
      red += p[0] > 0;
      if (p[1] > 0) (x >= 2 && x < 62 && y >= 2 && y < 22 ? lit : outside)++;
    }
  EXPECT_EQ(red, 0);
  EXPECT_GT(lit, 10);
  EXPECT_EQ(outside, 0);
}

TEST_F(GUIStyleTest, CursorAndSelectionQuads) {
  GUIStyle style;
  style.states[GUIStyle::kNormal].textColor = ColorRGBAf(0, 0, 0, 0);  // text leaves no mark
  const Content text("abc");
  const Rectf rect(4, 4, 50, 20);
  BeginRepaint();
  const Vector2f at = style.GetCursorPixelPosition(rect, text.view, 1);
  style.DrawCursor(rect, text.view, 1, ColorRGBAf(1, 1, 1, 1));
  const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y) + 2;
  EXPECT_EQ(Pixel(cx, cy)[0], 255);
  EXPECT_EQ(Pixel(cx + 1, cy)[0], 0) << "one pixel wide";

  // A selection on one line: from the first position to one past the last.
  BeginRepaint();
  const Vector2f b = style.GetCursorPixelPosition(rect, text.view, 3);
  style.DrawWithTextSelection(rect, text.view, false, false, false, true, false, 1, 3,
                              ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 1, 1));
  EXPECT_EQ(Pixel(cx, cy)[2], 255);
  EXPECT_EQ(Pixel(static_cast<int>(b.x), cy)[2], 255);
  EXPECT_EQ(Pixel(static_cast<int>(b.x) + 1, cy)[2], 0);

  // Disabled: no cursor.
  BeginRepaint();
  GetGUIDrawingState().enabled = false;
  style.DrawCursor(rect, text.view, 1, ColorRGBAf(1, 1, 1, 1));
  EXPECT_EQ(Pixel(cx, cy)[0], 0);
  GetGUIDrawingState().enabled = true;
}

// Images shrink to the padded box and never grow: left of no text by the smaller of the two
// ratios, alone by the width ratio (both at most 1).
TEST_F(GUIStyleTest, ImagesShrinkToTheBoxAndNeverGrow) {
  Texture2D& wide = MakeTexture(64, 32, {255, 0, 0, 255});
  Texture2D& small = MakeTexture(8, 8, {255, 0, 0, 255});
  struct Case {
    const char* name;
    Texture2D* image;
    int imagePosition;
    Rectf box;
    Rectf drawn;
  };
  const Case cases[] = {
      {"64 x 32 left of no text in 40 x 16",
       &wide,
       GUIStyle::kImageLeft,
       {10, 10, 40, 16},
       {10, 10, 32, 16}},
      {"8 x 8 in a large box keeps its size",
       &small,
       GUIStyle::kImageLeft,
       {10, 10, 100, 60},
       {10, 10, 8, 8}},
      {"64 x 32 alone in 20 x 40: the width ratio",
       &wide,
       GUIStyle::kImageOnly,
       {10, 10, 20, 40},
       {10, 10, 20, 10}},
      {"8 x 8 alone in 100 x 60", &small, GUIStyle::kImageOnly, {10, 10, 100, 60}, {10, 10, 8, 8}},
  };
  for (const Case& test : cases) {
    GUIStyle style;
    style.imagePosition = test.imagePosition;
    const Content content("", test.image);
    BeginRepaint();
    style.Draw(test.box, content.view, false, false, false, false);
    EXPECT_EQ(LitBounds(), test.drawn) << test.name;
  }
}

// Text wider than its box spills over unless the style clips, and only then is the clip narrowed.
TEST_F(GUIStyleTest, ClippingCutsOnlyContentThatExceedsTheBox) {
  const Content wide("MMMMMMMMMMMM");
  for (int clipping : {GUIStyle::kOverflow, GUIStyle::kClip}) {
    GUIStyle style;
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
    style.clipping = clipping;
    BeginRepaint();
    style.Draw(Rectf(10, 10, 30, 24), wide.view, false, false, false, false);
    const Rectf lit = LitBounds();
    if (clipping == GUIStyle::kClip)
      EXPECT_LE(lit.x + lit.width, 40) << "cut at the box";
    else
      EXPECT_GT(lit.x + lit.width, 60) << "spills over";
  }
}

// Selections: one line is one quad a pixel wider than the span; across lines, the rest of the
// first line, the full lines between and the start of the last one, which is left out when the
// selection ends at the start of its line. Disabled drawing shows none.
TEST_F(GUIStyleTest, SelectionQuadsAcrossLines) {
  GUIStyle style;
  style.states[GUIStyle::kNormal].textColor = ColorRGBAf(0, 0, 0, 0);
  const Content text("ab\ncd\nef");
  const Rectf rect(4, 4, 100, 80);
  const float lh = LineHeight();
  auto select = [&](int first, int last) {
    BeginRepaint();
    style.DrawWithTextSelection(rect, text.view, false, false, false, true, false, first, last,
                                ColorRGBAf(0, 0, 0, 0), ColorRGBAf(1, 0, 0, 1));
  };
  auto at = [&](int index) { return style.GetCursorPixelPosition(rect, text.view, index); };
  auto lit = [&](float x, float y) {
    return Pixel(static_cast<int>(x), static_cast<int>(y))[0] > 127;
  };

  select(0, 1);
  const Vector2f a0 = at(0), a1 = at(1);
  EXPECT_EQ(LitBounds(), Rectf(a0.x, a0.y, a1.x - a0.x + 1, lh)) << "one line, one pixel wider";

  select(1, 7);
  const Vector2f b = at(7);
  const float mid = a1.y + lh + lh / 2;
  EXPECT_TRUE(lit(a1.x, a1.y + 2)) << "first line from the start";
  EXPECT_FALSE(lit(a1.x - 1, a1.y + 2)) << "nothing before the start";
  EXPECT_TRUE(lit(rect.x + rect.width - 1, a1.y + 2)) << "to the box's right edge";
  EXPECT_TRUE(lit(rect.x, mid)) << "the middle line, full width";
  EXPECT_TRUE(lit(rect.x + rect.width - 1, mid));
  EXPECT_TRUE(lit(b.x, b.y + 2)) << "the last line to the end, inclusive";
  EXPECT_FALSE(lit(b.x + 1, b.y + 2));

  select(1, 6);  // ends at the start of the third line
  const Vector2f c = at(6);
  EXPECT_EQ(c.x, rect.x);
  EXPECT_FALSE(lit(c.x, c.y + 2)) << "no quad for an empty last part";
  EXPECT_TRUE(lit(rect.x, mid));

  GetGUIDrawingState().enabled = false;
  select(0, 7);
  EXPECT_EQ(LitBounds(), Rectf(0, 0, 0, 0)) << "disabled: no selection";
  GetGUIDrawingState().enabled = true;
}

// A cursor at the end of a text that reaches the box's right edge is drawn one pixel inside it;
// a composition is underlined in the text colour, max(0.03 lh, 1) thick at 0.95 lh minus that
// thickness, from its first pen to one pixel past its last.
TEST_F(GUIStyleTest, CursorAtTheRightEdgeAndTheCompositionUnderline) {
  GUIStyle style;
  style.states[GUIStyle::kNormal].textColor = ColorRGBAf(0, 0, 0, 0);
  style.alignment = 2;  // upper right: the text ends at the box's edge
  const Content text("abc");
  const Rectf rect(4, 4, 60, 30);
  const Vector2f end = style.GetCursorPixelPosition(rect, text.view, 3);
  ASSERT_EQ(end.x, rect.x + rect.width);
  BeginRepaint();
  style.DrawWithTextSelection(rect, text.view, false, false, false, true, false, 3, 3,
                              ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 0, 0));
  const float lh = LineHeight();
  EXPECT_EQ(LitBounds(), Rectf(end.x - 1, end.y, 1, lh));

  // The text itself is red too, but "abc" leaves the rows below its baseline empty.
  style.alignment = 0;
  style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
  const Vector2f a = style.GetCursorPixelPosition(rect, text.view, 0);
  const Vector2f b = style.GetCursorPixelPosition(rect, text.view, 2);
  BeginRepaint();
  style.DrawWithTextSelection(rect, text.view, false, false, false, true, true, 0, 2,
                              ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0));
  const float spacing = font->GetLineSpacing();
  const float thickness = std::max(0.03f * spacing, 1.0f);
  ASSERT_EQ(thickness, 1.0f) << "the built-in font's lines are under 33 pixels";
  const int row = static_cast<int>(std::ceil(a.y + 0.95f * spacing - thickness - 0.5f));
  for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x); ++x)
    EXPECT_GT(Pixel(x, row)[0], 127) << "underline at " << x << ", " << row;
  EXPECT_EQ(Pixel(static_cast<int>(b.x) + 1, row)[0], 0) << "one pixel past the last pen";
  EXPECT_EQ(Pixel(static_cast<int>(a.x) + 1, row - 1)[0], 0) << "one row thick";
  EXPECT_EQ(Pixel(static_cast<int>(a.x) + 1, row + 1)[0], 0);
}

TEST(GUIEdgeOffsetsTest, AddAndRemoveGrowAndShrinkByTheFourEdges) {
  GUIEdgeOffsets edges;
  edges.left = 2;
  edges.right = 3;
  edges.top = 4;
  edges.bottom = 5;
  EXPECT_EQ(edges.Add(Rectf(10, 10, 100, 50)), Rectf(8, 6, 105, 59));
  EXPECT_EQ(edges.Remove(Rectf(10, 10, 100, 50)), Rectf(12, 14, 95, 41));
  // Colours reach the device as bytes: clamped, times 255, plus a half, truncated.
  const ColorRGBA32 bytes(ColorRGBAf(0.5f, 1.2f, -0.1f, 0.998f));
  EXPECT_EQ(bytes.r, 128);
  EXPECT_EQ(bytes.g, 255);
  EXPECT_EQ(bytes.b, 0);
  EXPECT_EQ(bytes.a, 254);
  EXPECT_EQ(RoundToPixel(2.5f), 3);
  EXPECT_EQ(RoundToPixel(-2.5f), -2);
  EXPECT_EQ(RoundToPixel(4.49f), 4);
}

}  // namespace

// What a skin's activation sets: styles naming no font measure with the GUI's default font, and
// a default of none is the built-in font again.
TEST_F(GUIStyleTest, StylesWithoutAFontFollowTheDefaultFontAndNoneIsTheBuiltInOne) {
  Font* other = NewObject<Font>();
  owned.push_back(other);
  other->Reset();
  other->m_LineSpacing = 33;
  other->RebuildTables();
  GUIStyle style;
  SetGUIDefaultFont(other);
  EXPECT_EQ(style.GetCurrentFont(), other);
  EXPECT_EQ(style.GetLineHeight(), 33);
  GUIStyle own;
  own.font = font;
  EXPECT_EQ(own.GetCurrentFont(), font) << "a style's own font wins over the default";

  SetGUIDefaultFont(nullptr);
  EXPECT_EQ(style.GetCurrentFont(), GetBuiltinFont());
  EXPECT_EQ(style.GetLineHeight(), font->GetLineSpacing());
}
