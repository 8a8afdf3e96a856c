/*
 * Checks how items described by JSON are drawn: text on one or several lines, badges, images, and
 * the frames worked out for labels and web views. The drawing tests let static renderer functions
 * draw into a RecordingCanvas and compare the records it collects, so order, position, font and
 * colour are checked without looking at pixels. Named colours and the badge picture come from the
 * theme currently selected in the ZQTheming singleton. That singleton and the device profile are
 * shared state, so a test that changes the screen scale or theme drops the instance and selects a
 * theme again before it draws.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SdkTestFixture.h"
#include "platform/linux/DeviceModel.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ui/ZQSkinnedItemRenderer.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/RecordingCanvas.h"

using viewkit::DrawRecord;
using viewkit::RecordingCanvas;
using viewkit::Rect;

namespace {

// The constructor selects the theme before each test body runs, and the destructor puts the screen
// scale back to 2, because the badge test lowers it in the global device profile, which outlives
// the fixture.
class RendererTest : public SdkTest {
 protected:
  RendererTest() { ZQTheming::sharedInstance().setCurrentTheme(std::string("lantreltheme")); }
  ~RendererTest() override { GetDevice().profile.screenScale = 2.0f; }
  // Dereferences the parse result without checking it, so callers must pass valid JSON.
  static PlatformValue Item(const std::string& json) { return *ZQJSONRead(json); }
  RecordingCanvas canvas;
};

}  // namespace

TEST_F(RendererTest, OneLineTextPasses) {
  // The item member holds only extra keys, without braces. They are joined to the shared position
  // and size keys below to form one JSON object, so a fragment must not repeat a key from there.
  struct Case {
    const char* item;
    std::vector<std::string> lines;
  };
  const char* base = R"("x": 10, "y": 20, "w": 100, "h": 20, "size": 12)";
  // The order of the lines matters, since later passes paint over earlier ones. An outline draws
  // the text four times, moved one point diagonally from (10, 20) to x 9 or 11 and y 19 or 21,
  // then once unmoved on top. An emboss draws the highlight at +0.7, the shadow at -0.7, then the
  // text itself. Six-digit colours gain an opaque FF, while eight-digit ones keep their own alpha,
  // as in FFFFFF80. In the last case no colour is set at all, so the text uses the canvas's black.
  const Case cases[] = {
      {R"("bgcolor": "outline", "color": "FFFFFF")",
       {"color 000000FF", "text 'Hi' {{9, 19}, {100, 20}} 12 bold a0 b4 000000FF",
        "text 'Hi' {{11, 19}, {100, 20}} 12 bold a0 b4 000000FF",
        "text 'Hi' {{9, 21}, {100, 20}} 12 bold a0 b4 000000FF",
        "text 'Hi' {{11, 21}, {100, 20}} 12 bold a0 b4 000000FF", "color FFFFFFFF",
        "text 'Hi' {{10, 20}, {100, 20}} 12 bold a0 b4 FFFFFFFF"}},
      // An outline without "color": the last, unmoved pass stays in the outline colour.
      {R"("bgcolor": "FF0000", "halign": "right")",
       {"color FF0000FF", "text 'Hi' {{9, 19}, {100, 20}} 12 bold a2 b4 FF0000FF",
        "text 'Hi' {{11, 19}, {100, 20}} 12 bold a2 b4 FF0000FF",
        "text 'Hi' {{9, 21}, {100, 20}} 12 bold a2 b4 FF0000FF",
        "text 'Hi' {{11, 21}, {100, 20}} 12 bold a2 b4 FF0000FF",
        "text 'Hi' {{10, 20}, {100, 20}} 12 bold a2 b4 FF0000FF"}},
      {R"("mbhighcolor": "FFFFFF80", "mbshadowcolor": "00000080", "color": "highlight", "halign": "center")",
       {"color FFFFFF80", "text 'Hi' {{10.7, 20.7}, {100, 20}} 12 bold a1 b4 FFFFFF80",
        "color 00000080", "text 'Hi' {{9.3, 19.3}, {100, 20}} 12 bold a1 b4 00000080",
        "color FFCC00FF", "text 'Hi' {{10, 20}, {100, 20}} 12 bold a1 b4 FFCC00FF"}},
      // An emboss needs both colours.
      {R"("mbhighcolor": "FFFFFF")", {"text 'Hi' {{10, 20}, {100, 20}} 12 bold a0 b4 000000FF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Records pile up from one draw to the next, so without this the comparison would also see the
    // lines of earlier cases.
    canvas.Clear();
    const PlatformValue item = Item(std::string("{") + base + ", " + c.item + "}");
    ZQSkinnedItemRenderer::renderOneLineTextItem(canvas, &item, std::string("Hi"), Rect());
    EXPECT_EQ(canvas.Lines(), c.lines);
  }
  // The state is restored: the next fill colour is the one before.
  EXPECT_EQ(canvas.CurrentState().fill, viewkit::Color::Black());
  canvas.Clear();
  const PlatformValue item = Item(R"({"x": 0, "y": 0, "w": 10, "h": 10, "color": "FFFFFF"})");
  // A missing text leaves no record whatsoever, not even the colour change that the item's "color"
  // would otherwise cause.
  ZQSkinnedItemRenderer::renderOneLineTextItem(canvas, &item, std::nullopt, Rect());
  EXPECT_TRUE(canvas.Records().empty());
}

TEST_F(RendererTest, OneLineTextShrinksOnlyWhenLeftAlignedWithAMinimumSize) {
  const std::string longText = "A title far too long for its place";
  struct Case {
    const char* keys;
    bool shrinks;
  };
  // The first case has no "halign", which counts as left. A minimum of 1000 lies above the
  // 16-point size and is ignored, so the text keeps its size instead of growing.
  const Case cases[] = {
      {R"("minsize": 9)", true},
      {R"("minsize": 9, "halign": "center")", false},
      {R"("minsize": 9, "halign": "right")", false},
      {R"("minsize": 1000)", false},
      {R"("halign": "left")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    canvas.Clear();
    const PlatformValue item =
        Item(std::string(R"({"x": 5, "y": 5, "w": 120, "h": 20, "size": 16, )") + c.keys + "}");
    ZQSkinnedItemRenderer::renderOneLineTextItem(canvas, &item, longText, Rect());
    const std::vector<DrawRecord> texts = canvas.OfKind(DrawRecord::kText);
    ASSERT_EQ(texts.size(), 1u);
    if (c.shrinks) {
      // The size actually used must fall from 9 up to, but not including, 16. In the other cases a
      // recorded minimum of 0 means that no shrinking was requested.
      EXPECT_EQ(texts[0].minimumFontSize, 9);
      EXPECT_LT(texts[0].fontSize, 16);
      EXPECT_GE(texts[0].fontSize, 9);
    } else {
      EXPECT_EQ(texts[0].minimumFontSize, 0);
      EXPECT_EQ(texts[0].fontSize, 16);
    }
  }
}

TEST_F(RendererTest, MultiLineCentredAndStretchyLabels) {
  const PlatformValue plain = Item(
      R"({"x": 10, "y": 10, "w": 80, "h": 60, "size": 11, "color": "CCCCCC", "halign": "center"})");
  ZQSkinnedItemRenderer::renderMultiLineTextItem(canvas, &plain, std::string("two words"), Rect());
  EXPECT_EQ(canvas.Lines(),
            (std::vector<std::string>{
                "color CCCCCCFF", "text 'two words' {{10, 10}, {80, 60}} 11 bold a1 b0 CCCCCCFF"}));
  // Centred vertically: one line of text sits in the middle of the 60-point item.
  canvas.Clear();
  const PlatformValue centred =
      Item(R"({"x": 10, "y": 10, "w": 80, "h": 60, "size": 11, "valign": "center"})");
  ZQSkinnedItemRenderer::renderMultiLineTextItem(canvas, &centred, std::string("one"),
                                                 Rect(0, 0, 320, 80));
  const std::vector<DrawRecord> texts = canvas.OfKind(DrawRecord::kText);
  ASSERT_EQ(texts.size(), 1u);
  const float lineHeight = viewkit::Font::BoldSystem(11).LineHeight();
  // The line height is rounded up before the remaining space is halved. A line that rounds up to
  // 14 points, for example, would start at 10 + (60 - 14) / 2 = 33.
  EXPECT_NEAR(texts[0].rect.origin.y, 10 + (60 - std::ceil(lineHeight)) / 2, 0.01);
  EXPECT_EQ(texts[0].lineBreakMode, viewkit::kLineBreakWordWrap);

  const PlatformValue stretchy = Item(R"({"size": 13, "color": "FFFFFF"})");
  const std::string text = "a long text that wraps over several lines of the stretchy label";
  // Only the origin and width of the given frame survive. The height of 20 is replaced by the
  // measured height of the text wrapped at 100 points.
  auto label =
      ZQSkinnedItemRenderer::createLabelForStretchyItem(&stretchy, text, Rect(10, 10, 100, 20));
  EXPECT_EQ(label->numberOfLines, 0);
  EXPECT_FALSE(label->adjustsFontSizeToFitWidth);
  EXPECT_EQ(label->textColor, viewkit::Color::White());
  EXPECT_EQ(label->frame().size.width, 100);
  EXPECT_EQ(label->frame().size.height,
            viewkit::TextMetrics::SizeOfText(text, viewkit::Font::BoldSystem(13), {100, 0},
                                             viewkit::kLineBreakWordWrap)
                .height);
  // The line height here belongs to the 11-point font above, not the label's 13-point one, so this
  // only proves that the text wrapped over several lines.
  EXPECT_GT(label->frame().size.height, 3 * lineHeight);
}

TEST_F(RendererTest, BadgeSizesPlacementAndLabelFitting) {
  // The fixture's double-resolution badge (52 × 44) on a 62 × 36 item: the width rule halves it.
  const PlatformValue item = Item(R"({"x": 250, "y": 12, "w": 62, "h": 36})");
  ZQSkinnedItemRenderer::renderBadgeForButton(canvas, &item, "3", Rect(), nullptr);
  std::vector<DrawRecord> images = canvas.OfKind(DrawRecord::kImage);
  ASSERT_EQ(images.size(), 1u);
  // The badge sits flush with the item's top right corner: x is 250 + 62 - 26 = 286 and y stays
  // 12.
  EXPECT_EQ(images[0].rect, Rect(286, 12, 26, 22));
  std::vector<DrawRecord> texts = canvas.OfKind(DrawRecord::kText);
  ASSERT_EQ(texts.size(), 1u);
  // 14-point bold measures 17 points, exactly round(0.79 × 22): the font stays.
  EXPECT_EQ(texts[0].fontSize, 14);
  EXPECT_EQ(texts[0].color, viewkit::Color::White());
  EXPECT_EQ(texts[0].alignment, 1);
  // A quarter of the spare height goes above the label: (22 - 17) * 0.25 = 1.25, so it starts at y
  // 13.25. The rectangle keeps the full badge size.
  EXPECT_EQ(texts[0].rect, Rect(286, 12 + (22 - 17) * 0.25f, 26, 22));

  // A single-resolution 30 × 30 badge on a 40 × 40 item is drawn at 26 × 26 (the height limit
  // of 22 is then not applied), and the label is refitted to round(0.79 × 26) = 21 points.
  GetDevice().profile.screenScale = 1.0f;
  // The reference obtained from the singleton must be fetched after this call, and the new
  // instance needs its theme selected again.
  ZQTheming::releaseSharedInstance();
  ZQTheming& theming = ZQTheming::sharedInstance();
  theming.setCurrentTheme(std::string("lantreltheme"));
  const std::string badge = theming.currentThemePath() + "/images/global_components/badge.png";
  // An output stream does not create missing directories, so the folder has to exist before the
  // picture is written.
  std::filesystem::create_directories(std::filesystem::path(badge).parent_path());
  std::vector<uint8_t> png;
  viewkit::Bitmap::Filled({30, 30}, {1, 0, 0, 1})->EncodePNG(&png);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the renderer needs it.
  std::ofstream(badge, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  canvas.Clear();
  const PlatformValue square = Item(R"({"x": 0, "y": 0, "w": 40, "h": 40})");
  ZQSkinnedItemRenderer::renderBadgeForButton(canvas, &square, "12", Rect(), nullptr);
  images = canvas.OfKind(DrawRecord::kImage);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].rect, Rect(14, 0, 26, 26));
  texts = canvas.OfKind(DrawRecord::kText);
  const float size = texts[0].fontSize;
  // Together these two checks pin the font to the step where the target is first reached: this
  // size measures at least 21 points, and one point less falls short.
  EXPECT_GE(ZQSkinnedItemRenderer::measuredHeight("12", viewkit::Font::BoldSystem(size)), 21);
  EXPECT_LT(ZQSkinnedItemRenderer::measuredHeight("12", viewkit::Font::BoldSystem(size - 1)), 21);
}

TEST_F(RendererTest, BadgeLabelMovesLeftWithoutAFullThemeAndNeedsTheBadgeImage) {
  ZQTheming::releaseSharedInstance();
  InstallTheme("flattheme");
  ZQTheming::sharedInstance().setCurrentTheme(std::string("flattheme"));
  const PlatformValue item = Item(R"({"x": 250, "y": 12, "w": 62, "h": 36})");
  ZQSkinnedItemRenderer::renderBadgeForButton(canvas, &item, "3", Rect(), nullptr);
  ASSERT_EQ(canvas.OfKind(DrawRecord::kText).size(), 1u);
  // With the theme used by the other tests the same item's label starts at 286, so the shift is
  // one point.
  EXPECT_EQ(canvas.OfKind(DrawRecord::kText)[0].rect.origin.x, 285);  // no status bar skins
  // Without the badge picture nothing is drawn.
  ZQTheming::releaseSharedInstance();
  ZQTheming::sharedInstance().setCurrentTheme(std::string("nosuch"));
  canvas.Clear();
  ZQSkinnedItemRenderer::renderBadgeForButton(canvas, &item, "3", Rect(), nullptr);
  EXPECT_TRUE(canvas.Records().empty());
}

TEST_F(RendererTest, FontFittingStepsAtMostFifteenFonts) {
  const viewkit::Font bold14 = viewkit::Font::BoldSystem(14);
  EXPECT_EQ(ZQSkinnedItemRenderer::getFontForTargetFontHeight(17, "7", bold14), bold14);
  // When the start font is too tall the search goes down, and its result may measure less than the
  // target but not more.
  const viewkit::Font down = ZQSkinnedItemRenderer::getFontForTargetFontHeight(12, "7", bold14);
  EXPECT_LE(ZQSkinnedItemRenderer::measuredHeight("7", down), 12);
  EXPECT_LT(down.pointSize, 14);
  // A target out of reach within 15 fonts falls back to the 14-point font.
  EXPECT_EQ(ZQSkinnedItemRenderer::getFontForTargetFontHeight(100, "7", bold14), bold14);
  // The fallback is fixed at 14 points and does not return the font the search started from, here
  // 20.
  EXPECT_EQ(
      ZQSkinnedItemRenderer::getFontForTargetFontHeight(100, "7", viewkit::Font::BoldSystem(20)),
      bold14);
}

TEST_F(RendererTest, AlignmentImagesAndStretchRectangles) {
  struct Case {
    const char* json;
    int alignment;
  };
  // A "halign" that is not a string, such as 3, is treated like a missing one and gives left
  // alignment.
  const Case cases[] = {{R"({"halign": "center"})", 1},
                        {R"({"halign": "right"})", 2},
                        {R"({"halign": "left"})", 0},
                        {R"({"halign": 3})", 0},
                        {R"({})", 0}};
  for (const Case& c : cases) {
    const PlatformValue item = Item(c.json);
    EXPECT_EQ(ZQSkinnedItemRenderer::textAlignmentFromItem(&item), c.alignment) << c.json;
  }
  auto picture = viewkit::Bitmap::Filled({4, 4}, viewkit::Color::White());
  picture->sourceName = "p.png";
  const PlatformValue item = Item(R"({"x": 1, "y": 2, "w": 3, "h": 4})");
  ZQSkinnedItemRenderer::renderImageItem(canvas, &item, picture.get(), Rect(0, 0, 50, 50));
  // The final true makes the picture fill the given bounds instead of the item's own frame. A null
  // picture draws nothing even then, so three calls leave two records.
  ZQSkinnedItemRenderer::renderImageItem(canvas, &item, picture.get(), Rect(0, 0, 50, 50), true);
  ZQSkinnedItemRenderer::renderImageItem(canvas, &item, nullptr, Rect(0, 0, 50, 50), true);
  EXPECT_EQ(canvas.Lines(), (std::vector<std::string>{"image p.png {{1, 2}, {3, 4}}",
                                                      "image p.png {{0, 0}, {50, 50}}"}));
  // The result is in fractions of the given size: x values are divided by 100 and y values by 200,
  // so 10 and 20 both become 0.1.
  EXPECT_EQ(ZQSkinnedItemRenderer::stretchRectFromStretchString("{{10, 20}, {30, 40}}",
                                                                Rect(0, 0, 100, 200)),
            Rect(0.1f, 0.1f, 0.3f, 0.2f));
  EXPECT_EQ(ZQSkinnedItemRenderer::createYouTubeWebViewForFrame(Rect(1, 2, 3, 4))->frame(),
            Rect(1, 2, 3, 4));
}
