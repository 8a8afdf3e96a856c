// GUI texts: the screen rectangle in pixel-correct and scaled modes, grid fonts scaled by their
// cell size, overrides cleared on fonts that cannot honour them, the built-in font and its
// material, and drawn glyphs read back inside the reported rectangle.
#include <algorithm>
#include <cmath>

#include "GUILayerTestKit.h"
#include "gfx/GfxDevice.h"
#include "guilayer/GUIText.h"
#include "image/TextureFormat.h"
#include "shaders/Material.h"
#include "text/Font.h"
#include "text/TextGenerator.h"
#include "textures/Texture2D.h"

namespace {

// Adds makers for texts and grid fonts to the GUI layer fixture. Most expected values are computed
// from the font or a second generator instead of being fixed numbers.
class GUITextTest : public GUILayerTest {
 protected:
  GUIText& MakeText(const std::string& text, const Vector3f& position) {
    auto& element = MakeElement<GUIText>("GUIText", position);
    element.SetText(text);
    return element;
  }
  // A 16 x 16 grid font on a 256-pixel-wide texture: cells of 16 texture pixels.
  Font& MakeGridFont() {
    Texture2D* texture = NewObject<Texture2D>();
    objects.push_back(texture->GetInstanceID());
    texture->Reset();
    texture->InitTexture(256, 256, kTexFormatAlpha8);
    Font* font = NewObject<Font>();
    objects.push_back(font->GetInstanceID());
    font->Reset();
    font->m_AsciiStartOffset = 32;
    font->m_Texture = texture;
    font->m_DefaultMaterial = Korva::Material::GetDefaultMaterial();
    // Called once the offset, texture and material are in place, so that waking sees the finished
    // setup.
    font->AwakeFromLoad(kAwakeFromLoad);
    return *font;
  }
};

TEST_F(GUITextTest, PixelCorrectTextIsAnchoredOnAWholePixel) {
  manager->SetWindowRectangles(Rectf(0, 0, 320, 480));
  GUIText& text = MakeText("Hi", Vector3f(0.5f, 0.5f, 0));
  text.m_Anchor = kMiddleCenter;
  // A separate generator with the same text, anchor and spacing, and likewise no font of its own,
  // supplies the reference bounds. The test therefore holds whatever the built-in font's glyph
  // sizes are.
  TextGenerator generator;
  generator.SetFont(nullptr);
  generator.SetText("Hi");
  generator.anchor = kMiddleCenter;
  generator.lineSpacing = 1;
  generator.pixelCorrect = true;
  AABB bounds;
  generator.GetBounds(bounds);
  const Rectf camera(0, 0, 320, 480);
  // Position 0.5 puts the anchor at 160, 240 in a 320 x 480 camera. An offset of 0.4 gives 160.4,
  // which rounds back to 160, so both passes expect the same rectangle.
  for (float offset : {0.0f, 0.4f}) {
    text.m_PixelOffset = Vector2f(offset, 0);
    const Rectf r = text.GetScreenRect(camera);
    EXPECT_FLOAT_EQ(r.x + r.width * 0.5f, 160 + bounds.m_Center.x) << offset;
    EXPECT_FLOAT_EQ(r.y + r.height * 0.5f, 240 + bounds.m_Center.y) << offset;
    EXPECT_FLOAT_EQ(r.width, 2 * bounds.m_Extent.x);
  }
  // Here 160.6 rounds up to 161, and the left edge is that anchor plus the bounds' centre minus
  // their half width.
  text.m_PixelOffset = Vector2f(0.6f, 0);
  EXPECT_FLOAT_EQ(text.GetScreenRect(camera).x, 161 + bounds.m_Center.x - bounds.m_Extent.x);

  text.m_PixelCorrect = false;
  text.m_PixelOffset = Vector2f(0, 0);
  const Rectf scaled = text.GetScreenRect(camera);
  // The factors come to 0.1 * 0.05 * 320 = 1.6, so scaled text is 1.6 times as wide here as
  // pixel-correct text.
  EXPECT_FLOAT_EQ(scaled.width, 2 * bounds.m_Extent.x * 0.1f * 0.05f * 320)
      << "a tenth of the glyph size, a twentieth of the screen per unit";

  text.SetText("");
  // Empty text yields a rectangle at x = 0 with no width, not an empty one at the anchor's 160.
  const Rectf empty = text.GetScreenRect(camera);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.x, 0);
}

TEST_F(GUITextTest, GridFontsCoverTheirCellSizeAndDropSizeOverrides) {
  GUIText& text = MakeText("AB", Vector3f(0, 0, 0));
  Font& grid = MakeGridFont();
  text.SetFont(&grid);
  // A grid font cannot honour this size. GetScreenRect resets it to 0 and logs a warning as it
  // measures.
  text.m_FontSize = 20;
  const Rectf r = text.GetScreenRect(Rectf(0, 0, kWidth, kHeight));
  EXPECT_FLOAT_EQ(r.width, 2 * 16) << "two cells of 16 texture pixels";
  EXPECT_EQ(text.m_FontSize, 0);
  // With the override already cleared, a second call has nothing to report, so the message count
  // stays at 1.
  text.GetScreenRect(Rectf(0, 0, kWidth, kHeight));
  EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
}

TEST_F(GUITextTest, WithoutFontOrMaterialTheBuiltInFontAndItsMaterialAreUsed) {
  GUIText& text = MakeText("x", Vector3f(0, 0, 0));
  Font* font = nullptr;
  Korva::Material* material = nullptr;
  ASSERT_TRUE(text.GetFontAndMaterial(font, material));
  EXPECT_EQ(font, GetBuiltinFont());
  EXPECT_EQ(material, GetBuiltinFont()->m_DefaultMaterial.Dereference());
  EXPECT_EQ(text.GetMaterial(), material);

  // A font of its own without a material draws with the built-in font's material.
  Font& grid = MakeGridFont();
  // Font and material fall back separately: the text keeps its own font and borrows only the
  // material.
  grid.m_DefaultMaterial = nullptr;
  text.SetFont(&grid);
  ASSERT_TRUE(text.GetFontAndMaterial(font, material));
  EXPECT_EQ(font, &grid);
  EXPECT_EQ(material, GetBuiltinFont()->m_DefaultMaterial.Dereference());
}

TEST_F(GUITextTest, DrawnGlyphsLieInsideTheScreenRectangle) {
  MakeCamera("c");
  GUIText& text = MakeText("HH", Vector3f(0.5f, 0.5f, 0));
  text.m_Anchor = kMiddleCenter;
  manager->RenderCameras();
  // Four bytes per pixel, row by row: 64 * 48 * 4 = 12288 bytes.
  std::vector<uint8_t> pixels(kWidth * kHeight * 4);
  GetGfxDevice().CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data());
  const Rectf r = text.GetScreenRect(Rectf(0, 0, kWidth, kHeight));
  int lit = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (pixels[(y * kWidth + x) * 4] > 64) {
        ++lit;
        // The rectangle is widened to whole pixels, since a glyph may partly cover an edge pixel.
        // With edges at 10.3 and 20.6, columns 10 to 20 are accepted.
        if (x < std::floor(r.x) || x >= std::ceil(r.x + r.width) || y < std::floor(r.y) ||
            y >= std::ceil(r.y + r.height))
          ++outside;
      }
  // Without this check a blank image would pass, as it has no lit pixels outside either.
  EXPECT_GT(lit, 20) << "two white H glyphs";
  EXPECT_EQ(outside, 0);
  // Pixel (2, 2) starts at byte (2 * 64 + 2) * 4 = 520, and its first channel must still hold the
  // camera's black clear colour.
  EXPECT_EQ(pixels[(2 * kWidth + 2) * 4], 0) << "the corner stays clear";
}

}  // namespace
