#include <hb.h>

#include <algorithm>
#include <vector>

#include "TextTestKit.h"
#include "text/BakedFont.h"

namespace {

// HarfBuzz's advance of a text in the same face at the same pixel size, without kerning and
// ligatures: an independent measure of the widths baked in.
double ShapedWidth(hb_font_t* font, const char* text, bool kerning) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text, -1, 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_feature_t features[2];
  hb_feature_from_string(kerning ? "+kern" : "-kern", -1, &features[0]);
  hb_feature_from_string("-liga", -1, &features[1]);
  hb_shape(font, buffer, features, 2);
  unsigned count = 0;
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  double width = 0;
  for (unsigned i = 0; i < count; ++i) width += positions[i].x_advance / 64.0;
  hb_buffer_destroy(buffer);
  return width;
}

TEST_F(TextTest, BakedFontAdvancesAgreeWithHarfBuzz) {
  Font* font = GetBakedFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetBuiltinFont(), font);  // no built-in resources file here
  for (int code = 33; code < 127; ++code) EXPECT_TRUE(font->HasCharacter(code)) << code;
  hb_blob_t* blob = hb_blob_create_from_file(KORVA_BUILTIN_FONT_FACE);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* shaper = hb_font_create(face);
  const int pixels = font->GetFontSize();
  hb_font_set_scale(shaper, pixels * 64, pixels * 64);
  for (const char* text :
       {"Hello, World", "Korva 0123456789", "The quick brown fox jumps", "{[(<@#$%&*>)]}"}) {
    TextGenerator generator;
    generator.SetFont(font);
    generator.SetText(text);
    AABB bounds;
    generator.GetBounds(bounds);
    EXPECT_NEAR(bounds.m_Extent.x * 2, ShapedWidth(shaper, text, false), 0.02 * std::strlen(text))
        << text;
  }
  // Pair kerning from the face's table, where it has one.
  if (const Font::KerningPair* pair = font->FindKerningPair('A', 'V')) {
    const double shaped = ShapedWidth(shaper, "AV", true) - ShapedWidth(shaper, "AV", false);
    EXPECT_NEAR(pair->offset, shaped, 0.1);
  }
  hb_font_destroy(shaper);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}

// The engine's shutdown destroys every object, the baked font's too, and a later start in the same
// process (the fuzz targets do one per input) asks for the built-in font again: it gets a live
// font, never the destroyed one.
TEST_F(TextTest, BuiltinFontIsMadeAnewOnceTheKeptOneIsDestroyed) {
  Font* first = GetBuiltinFont();
  ASSERT_NE(first, nullptr);
  DestroyObjectNow(first);
  Font* font = GetBuiltinFont();
  std::vector<Object*> fonts;
  Object::FindObjectsOfType(Font::GetClassIDStatic(), &fonts, false);
  ASSERT_NE(std::find(fonts.begin(), fonts.end(), font), fonts.end());
  EXPECT_TRUE(font->HasCharacter('A'));
  EXPECT_EQ(GetBakedFont(), font);
  EXPECT_EQ(GetBuiltinFont(), font);
}

}  // namespace
