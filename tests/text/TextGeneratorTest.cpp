#include "TextTestKit.h"

namespace {

TEST_F(TextTest, TwoGlyphsOfAGridFont) {
  Font& font = MakeGridFont();
  TextGenerator generator;
  generator.SetFont(&font);
  generator.lineSpacing = 1.0f;
  generator.SetText("AB");
  const Output out = Generate(generator);
  ASSERT_EQ(out.vertices.size(), 8u);
  const Vector3f expected[8] = {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {0, -1, 0},
                                {1, 0, 0}, {2, 0, 0}, {2, -1, 0}, {1, -1, 0}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out.vertices[i].position, expected[i]) << i;
  EXPECT_EQ(out.indices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
  const float h = generator.GetLineHeight();
  EXPECT_EQ(out.bounds.m_Center, Vector3f(1, -h / 2, 0));
  EXPECT_EQ(out.bounds.m_Extent, Vector3f(1, h / 2, 0));
  // The glyph's texture rectangle: vertex 0 upper left, 2 lower right.
  EXPECT_EQ(out.vertices[0].uv, Vector2f(1 / 16.0f, 14 / 16.0f));
  EXPECT_EQ(out.vertices[2].uv, Vector2f(2 / 16.0f, 13 / 16.0f));
}

TEST_F(TextTest, AlignmentAnchorsAndTrailingWhitespace) {
  Font& font = MakeCharacterFont({{'A', 1.0f}, {'B', 2.0f}, {' ', 0.5f}});
  TextGenerator generator;
  generator.SetFont(&font);
  generator.lineSpacing = 1.0f;  // line height 2
  struct Case {
    const char* text;
    int16_t alignment, anchor;
    float firstX, firstY;  // of vertex 0
  } cases[] = {
      // Widest line 4: "A" centred in it, the block centred on the origin.
      {"A\nBB", kTextAlignCenter, kMiddleCenter, -2.0f + 1.5f, 2.0f},
      // Trailing spaces do not count: "A  " ends its glyph at the right edge.
      {"A  \nBB", kTextAlignRight, kUpperLeft, 3.0f, 0.0f},
      {"A", kTextAlignLeft, kLowerRight, -1.0f, 2.0f},
      {"A", kTextAlignLeft, 42, 0.0f, 0.0f},  // unknown anchors act as upper left
  };
  for (const Case& c : cases) {
    generator.alignment = c.alignment;
    generator.anchor = c.anchor;
    generator.SetText(c.text);
    const Output out = Generate(generator);
    EXPECT_EQ(out.vertices[0].position, Vector3f(c.firstX, c.firstY, 0)) << c.text;
  }
  generator.SetText("   ");
  const Output spaces = Generate(generator);
  EXPECT_EQ(spaces.vertices.size(), 12u);
  EXPECT_TRUE(spaces.indices.empty());
  EXPECT_EQ(spaces.bounds.m_Extent.x, 0.0f);
}

TEST_F(TextTest, KerningTabsAndSnapping) {
  Font& font = MakeCharacterFont({{'A', 1.0f}, {'V', 1.0f}, {' ', 0.5f}});
  font.SetKerningValues({{{'A', 'V'}, -0.25f}, {{' ', 'V'}, -0.5f}});
  TextGenerator generator;
  generator.SetFont(&font);
  generator.characterSize = 2.0f;
  generator.SetText("AV V");
  Output out = Generate(generator);
  EXPECT_EQ(out.vertices[4].position.x, 2.0f - 0.5f);
  // Also after a space, with the raw codes of both.
  EXPECT_EQ(out.vertices[12].position.x, 1.5f + 2.0f + 1.0f - 1.0f);
  // Tab stops every 3 units from the block's left edge.
  generator.tabWidth = 3.0f;
  generator.SetText("A\tV");
  out = Generate(generator);
  EXPECT_EQ(out.vertices[8].position.x, 3.0f);
  // Pixel snapping only for fonts that are not grids.
  generator.tabWidth = 0.0f;
  generator.characterSize = 1.3f;
  generator.pixelCorrect = true;
  generator.SetText("AA");
  out = Generate(generator);
  EXPECT_EQ(out.vertices[1].position.x, 1.0f);
  EXPECT_EQ(out.vertices[4].position.x, 1.0f);
}

TEST_F(TextTest, LongTextsStayWithinSixteenBitIndices) {
  Font& font = MakeCharacterFont({{'A', 1.0f}});
  TextGenerator generator;
  generator.SetFont(&font);
  generator.SetText(std::string(20000, 'A'));
  ASSERT_EQ(generator.GetCodeUnits().size(), TextGenerator::kMaxCodeUnits);
  const Output out = Generate(generator);
  EXPECT_EQ(out.vertices.size(), TextGenerator::kMaxCodeUnits * 4);
  EXPECT_EQ(out.indices.back(), 65532);
}

}  // namespace
