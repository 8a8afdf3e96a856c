/*
 * Tests how fonts are stored and how they answer questions about glyphs, widths and line spacing.
 * Storage tests record the field layout or pass a font through bytes into a second one, sometimes
 * with the bytes altered on the way. The others set fields directly on grid, character-table or
 * dynamic fonts and query the result, calling AwakeFromLoad after some edits. Messages are checked
 * through the fixture's log, which also has to stay silent in places.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "TextTestKit.h"
#include "TransferRecorder.h"
#include "TransferTestSupport.h"
#include "shaders/Material.h"
#include "textures/Texture.h"

namespace {

// Runs the font's own Transfer against a recorder and keeps the lines that do not start with a
// space. Nested fields are indented, so only the outermost ones remain, along with the version and
// alignment marks.
std::vector<std::string> TopLevelFields(Font& font) {
  TransferRecorder recorder;
  font.Transfer(recorder);
  std::vector<std::string> lines;
  for (const std::string& line : recorder.lines)
    if (line[0] != ' ') lines.push_back(line);
  return lines;
}

TEST_F(TextTest, StoredLayoutOfAFont) {
  Font& font = MakeGridFont();
  // The order is part of the stored format. The size is listed as a float although m_FontSize is
  // an int in memory, which the next two tests build on.
  EXPECT_EQ(TopLevelFields(font), (std::vector<std::string>{"Version 3",
                                                            "m_Name string 0x1",
                                                            "m_AsciiStartOffset int 0x0",
                                                            "m_FontCountX int 0x0",
                                                            "m_FontCountY int 0x0",
                                                            "m_Kerning float 0x0",
                                                            "m_LineSpacing float 0x0",
                                                            "m_PerCharacterKerning vector 0x40000",
                                                            "m_ConvertCase int 0x0",
                                                            "m_DefaultMaterial PPtr<Material> 0x0",
                                                            "m_CharacterRects vector 0x1",
                                                            "m_Texture PPtr<Texture> 0x1",
                                                            "m_KerningValues map 0x1",
                                                            "m_GridFont bool 0x1",
                                                            "Align",
                                                            "m_FontData vector 0x1",
                                                            "Align",
                                                            "m_FontSize float 0x1",
                                                            "m_Ascent float 0x1",
                                                            "m_DefaultStyle unsigned int 0x1",
                                                            "m_FontNames vector 0x1"}));
}

TEST_F(TextTest, FontSizeIsStoredAsAFloatAndDynamicFontsDropTheirGlyphs) {
  Font& font = MakeCharacterFont({{65, 3.0f}});
  font.m_FontSize = 24;
  font.SetKerningValues({{{65, 86}, -0.5f}});
  transfer_test::Bytes bytes = transfer_test::WriteBytes(font);
  // The target starts without glyphs, so the one found after reading must have come from the
  // bytes.
  Font& copy = MakeCharacterFont({});
  transfer_test::ReadBytes(bytes, copy);
  EXPECT_EQ(copy.m_FontSize, 24);
  ASSERT_EQ(copy.m_CharacterRects.size(), 1u);
  ASSERT_NE(copy.FindKerningPair(65, 86), nullptr);
  EXPECT_EQ(copy.FindKerningPair(65, 86)->offset, -0.5f);

  font.m_ConvertCase = Font::kDynamicFont;
  Font& dynamic = MakeCharacterFont({});
  transfer_test::ReadBytes(transfer_test::WriteBytes(font), dynamic);
  // Checked ahead of AwakeFromLoad: the glyph written with the font is already dropped by the read
  // itself.
  EXPECT_TRUE(dynamic.m_CharacterRects.empty());
  dynamic.AwakeFromLoad(kAwakeFromLoad);
  EXPECT_TRUE(m_Log.Contains("Font does not contain font names!"));
  EXPECT_TRUE(m_Log.Contains("Dynamic Font Rendering is not supported on this platform!"));
  // No names were stored, so loading logs that and falls back to a single default name.
  EXPECT_EQ(dynamic.m_FontNames, std::vector<std::string>{"Arial"});
  // Without a cache texture it cannot cache, and its texts find no glyphs.
  const uint16_t text[] = {65};
  EXPECT_FALSE(dynamic.CacheFontForText(text, 1));
  EXPECT_FALSE(dynamic.HasCharacter(65));
}

// The stored size is a float held as an int: values no int holds read as 0, with an error.
TEST_F(TextTest, StoredFontSizesThatNoIntHoldsAreRefused) {
  Font& font = MakeCharacterFont({{65, 3.0f}});
  font.SetName("Label");
  font.m_FontSize = 24;
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(font);
  const float stored = 24.0f;
  // Finds the size by the byte pattern of 24.0f instead of a fixed offset, so fields added before
  // it do not break the test. The pattern must not occur earlier in the data, as the first match
  // is taken.
  const auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const UInt8*>(&stored),
                              reinterpret_cast<const UInt8*>(&stored) + 4);
  ASSERT_NE(at, bytes.end());
  // An int reaches from -2147483648 to 2147483647: 2.2e9 and -3e9 fall outside and give 0, as do
  // the infinities and NaN, while 2.0e9 fits exactly. Fractions are cut towards zero, so -12.5
  // becomes -12.
  const struct {
    float value;
    int size;
  } cases[] = {{INFINITY, 0}, {-INFINITY, 0},       {NAN, 0},     {2.2e9f, 0},
               {-3e9f, 0},    {2.0e9f, 2000000000}, {-12.5f, -12}};
  for (const auto& c : cases) {
    transfer_test::Bytes forged = bytes;
    std::memcpy(&forged[static_cast<size_t>(at - bytes.begin())], &c.value, 4);
    // Cleared for each case, or an error from an earlier value would count for a later one.
    m_Log.Clear();
    Font& copy = MakeCharacterFont({});
    transfer_test::ReadBytes(forged, copy);
    EXPECT_EQ(copy.m_FontSize, c.size) << c.value;
    // The error must appear exactly when the size was refused. This works because no case stores a
    // genuine 0. The message can give the name since m_Name is read before the size.
    EXPECT_EQ(m_Log.Contains("Font 'Label' has a stored font size of", true), c.size == 0)
        << c.value;
    ASSERT_EQ(copy.m_CharacterRects.size(), 1u);  // the rest of the font still reads
  }
}

TEST_F(TextTest, GridFontCellsAndTheirLimits) {
  Font& font = MakeGridFont();
  Rectf vert, uv;
  bool flipped = true;
  font.GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);
  // The start offset is 32, so 'A' is cell 65 - 32 = 33. With 16 columns that is column 1, row 2.
  // Rows count from the top but v from the bottom, so v starts at 1 - 3/16 = 13/16.
  EXPECT_EQ(font.ConvertCharacter('A'), 33);
  EXPECT_EQ(vert, Rectf(0, 0, 1, -1));
  EXPECT_EQ(uv, Rectf(1 / 16.0f, 13 / 16.0f, 1 / 16.0f, 1 / 16.0f));
  EXPECT_FALSE(flipped);
  EXPECT_TRUE(font.HasCharacter('A'));
  EXPECT_FALSE(font.HasCharacter(31));  // below the start offset: a huge cell index
  font.m_PerCharacterKerning = {{'A', 0.5f}, {'A', 0.9f}};
  font.m_Kerning = 2.0f;
  font.AwakeFromLoad(kAwakeFromLoad);
  // The width is the code's own factor times m_Kerning: 0.5 * 2.0 = 1.0. 'B' has no entry and gets
  // the plain 2.0.
  EXPECT_EQ(font.GetCharacterWidth('A'), 1.0f);  // the first entry of a code wins
  EXPECT_EQ(font.GetCharacterWidth('B'), 2.0f);
  // Case conversion maps lower case onto the upper-case cells.
  font.m_ConvertCase = 1;
  EXPECT_EQ(font.ConvertCharacter('a'), 33);
  // A stored start offset at the end of the int range: cells are held to the range instead of
  // wrapping round into the table.
  font.m_ConvertCase = 0;
  font.m_AsciiStartOffset = INT32_MIN;
  // 65 - INT32_MIN is 2147483713, past the int range, so it is held at INT32_MAX.
  EXPECT_EQ(font.ConvertCharacter('A'), INT32_MAX);
  font.m_AsciiStartOffset = INT32_MAX;
  // 0 - INT32_MAX still fits, one above INT32_MIN, so this result is exact and not clamped.
  EXPECT_EQ(font.ConvertCharacter(0), -INT32_MAX);
  font.AwakeFromLoad(kAwakeFromLoad);
  EXPECT_FALSE(font.HasCharacter('A'));
  font.m_AsciiStartOffset = 32;
  font.m_ConvertCase = 1;
  // No cells: no glyphs, and no division by zero.
  font.m_FontCountX = 0;
  font.AwakeFromLoad(kAwakeFromLoad);
  EXPECT_FALSE(font.HasCharacter('A'));
  font.GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);
  // Without cells there is no area to point at, so the rectangle is all zero and the pixel scale
  // falls back to 1.
  EXPECT_EQ(uv, Rectf(0, 0, 0, 0));
  EXPECT_EQ(font.GetGridPixelScale(), 1.0f);
}

TEST_F(TextTest, CharacterTablesOverridesAndLineSpacing) {
  // Code 65 appears twice to show which record is kept, which is the opposite of the grid font's
  // factors, and 300 lies beyond a single byte.
  Font& font = MakeCharacterFont({{65, 3.0f}, {65, 5.0f}, {300, 7.0f}}, 1.5f);
  EXPECT_EQ(font.GetCharacterWidth(65), 5.0f);  // the later record of an index wins
  EXPECT_EQ(font.GetCharacterWidth(300), 7.0f);
  EXPECT_EQ(font.GetCharacterWidth(66), 0.0f);
  EXPECT_FALSE(font.HasCharacter(66));
  font.m_FontSize = 20;
  EXPECT_EQ(font.GetCharacterWidth(65, 20), 5.0f);  // its own size is no override
  EXPECT_TRUE(m_Log.Records().empty());
  // Size 12 and style 1 differ from the font's own, so the override is reported but ignored, and
  // the width stays 5.
  EXPECT_EQ(font.GetCharacterWidth(65, 12, 1), 5.0f);
  EXPECT_EQ(m_Log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
  // Spacing scales with the requested size: 1.5 * 40 / 20 = 3.0. A requested size of 0 means no
  // scaling, and so does a font size of 0, which could not be divided by.
  EXPECT_EQ(font.GetLineSpacing(40), 3.0f);
  EXPECT_EQ(font.GetLineSpacing(0), 1.5f);
  font.m_FontSize = 0;
  EXPECT_EQ(font.GetLineSpacing(40), 1.5f);
}

TEST_F(TextTest, DynamicCacheLargerThanTheLimitIsClamped) {
  Font& font = MakeCharacterFont({});
  font.m_ConvertCase = Font::kDynamicFont;
  font.m_CacheWidth = 4096;
  font.m_CacheHeight = 8192;
  // Resetting fails here, but the limit is applied all the same: the height drops from 8192 to
  // 4096, and the width, already at the limit, stays.
  EXPECT_FALSE(font.ResetCachedTexture());
  EXPECT_TRUE(m_Log.Contains("Failed to generate dynamic font texture", true));
  EXPECT_EQ(font.m_CacheWidth, 4096);
  EXPECT_EQ(font.m_CacheHeight, 4096);
}

}  // namespace
