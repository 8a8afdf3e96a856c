/*
 * Checks drawing in two ways: a recording canvas keeps the calls as records that can be compared,
 * and a Cairo canvas draws pixels that are read back from a snapshot. Text measurement and bitmap
 * coding are tested apart from both, and the view tree test renders one tree to each canvas. Views
 * and canvases work in points while bitmaps are probed in pixels, so on a canvas of scale 2 the
 * probed coordinates are twice the drawn ones.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "viewkit/CairoCanvas.h"
#include "viewkit/Label.h"
#include "viewkit/RecordingCanvas.h"
#include "viewkit/View.h"

using namespace viewkit;

TEST(RecordingCanvas, RecordsColoursImagesAndTextsInDeviceCoordinates) {
  RecordingCanvas canvas;
  auto picture = Bitmap::Filled({10, 10}, Color::White());
  picture->sourceName = "images/a.png";
  // Set before SaveState, so the colour holds inside the saved state and is still in force after
  // RestoreState.
  canvas.SetFillColor({1, 0, 0, 1});
  canvas.SaveState();
  // The shift turns the text's origin (10, 10) into (9, 11) in the record; RestoreState drops it,
  // so later rectangles are recorded as given.
  canvas.Translate(-1, 1);
  canvas.DrawText("Hi", Rect(10, 10, 50, 20), Font::BoldSystem(14), kTextAlignmentCenter,
                  kLineBreakTailTruncation);
  canvas.RestoreState();
  canvas.DrawImage(*picture, Rect(0, 0, 26, 26));
  canvas.DrawText("plain", Rect(0, 0, 80, 0), Font::System(12), kTextAlignmentLeft,
                  kLineBreakWordWrap);
  canvas.FillRect(Rect(1, 2, 3, 4));
  // In a text line, a and b carry the alignment and line break values: a1 b4 is centred with tail
  // truncation, a0 b0 is left with word wrap.
  EXPECT_EQ(canvas.Lines(), (std::vector<std::string>{
                                "color FF0000FF",
                                "text 'Hi' {{9, 11}, {50, 20}} 14 bold a1 b4 FF0000FF",
                                "image images/a.png {{0, 0}, {26, 26}}",
                                "text 'plain' {{0, 0}, {80, 0}} 12 a0 b0 FF0000FF",
                                "fill {{1, 2}, {3, 4}} FF0000FF",
                            }));
  // The null rectangle draws nothing.
  canvas.Clear();
  canvas.DrawImage(*picture, Rect::Null());
  canvas.DrawText("x", Rect::Null(), Font::System(12), 0, 0);
  EXPECT_TRUE(canvas.Records().empty());
}

TEST(TextMetrics, MeasuresWithTheRealFontAndLaysOutLines) {
  const Font bold = Font::BoldSystem(14);
  const Font regular = Font::System(14);
  // DejaVu Sans: bold is wider, widths scale with the size, line spacing is about 1.16 em.
  EXPECT_GT(TextMetrics::Width("Badge", bold), TextMetrics::Width("Badge", regular));
  EXPECT_NEAR(TextMetrics::Width("Badge", bold.WithSize(28)), 2 * TextMetrics::Width("Badge", bold),
              1e-3);
  EXPECT_NEAR(bold.LineHeight(), 14 * 1.164, 0.05);
  EXPECT_EQ(TextMetrics::Width("", bold), 0);
  // The limit is taken from the measured width of the first two words plus one point, so the break
  // falls before "gamma" without fixed numbers for the font.
  const float w = TextMetrics::Width("alpha beta", regular);
  EXPECT_EQ(TextMetrics::Layout("alpha beta gamma", regular, w + 1, kLineBreakWordWrap),
            (std::vector<std::string>{"alpha beta", "gamma"}));
  EXPECT_EQ(TextMetrics::Layout("one\ntwo", regular, 500, kLineBreakWordWrap),
            (std::vector<std::string>{"one", "two"}));
  // A word longer than the width is broken between characters.
  const std::vector<std::string> broken = TextMetrics::Layout(
      "abcdefghij", regular, TextMetrics::Width("abcd", regular) + 0.5f, kLineBreakWordWrap);
  // Half a point beyond "abcd" leaves no room for the next letter, so the first piece is exactly
  // four characters.
  EXPECT_EQ(broken.front(), "abcd");
  const std::string cut = TextMetrics::TruncateTail("truncate me please", regular, 60);
  EXPECT_LE(TextMetrics::Width(cut, regular), 60);
  // The ellipsis is one character but three bytes in UTF-8, hence the comparison of the last three
  // bytes.
  EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
  // A width of 1000 keeps the font's own size of 14, while a width of 1 cannot be met and the
  // search ends at the given minimum of 8.
  EXPECT_EQ(TextMetrics::FittingFontSize("wide text", bold, 1000, 8), 14);
  EXPECT_EQ(TextMetrics::FittingFontSize("wide text", bold, 1, 8), 8);
  // Invalid UTF-8 measures as replacement characters rather than failing.
  EXPECT_GT(TextMetrics::Width("\xFF\xFE", regular), 0);
}

TEST(CairoCanvas, DrawsFillsImagesAndTextIntoPixels) {
  CairoCanvas canvas({40, 20}, 2.0f);
  canvas.SetFillColor({0, 0, 1, 1});
  canvas.FillRect(Rect(0, 0, 10, 20));
  auto red = Bitmap::Filled({4, 4}, {1, 0, 0, 1});
  canvas.DrawImage(*red, Rect(20, 0, 10, 10));
  canvas.SetFillColor(Color::Black());
  canvas.DrawText("M", Rect(30, 0, 10, 20), Font::BoldSystem(14), kTextAlignmentLeft,
                  kLineBreakClip);
  std::shared_ptr<Bitmap> picture = canvas.Snapshot();
  ASSERT_EQ(picture->PixelWidth(), 80);
  ASSERT_EQ(picture->PixelHeight(), 40);
  // Pixel (5, 5) is point (2.5, 2.5), inside the blue fill; pixel (50, 10) is point (25, 5),
  // inside the image, which covers x from 20 to 30 and y from 0 to 10.
  EXPECT_EQ(picture->PixelARGB(5, 5), 0xFF0000FFu);
  EXPECT_EQ(picture->PixelARGB(50, 10), 0xFFFF0000u);
  EXPECT_EQ(picture->PixelARGB(50, 30), 0u);  // below the image: untouched
  // The letter's rectangle starts at point 30, which is pixel column 60. Counting alpha above 128
  // leaves out the faint pixels at the glyph's edges.
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 60; x < 80; ++x) inked += (picture->PixelARGB(x, y) >> 24) > 128;
  EXPECT_GT(inked, 40);  // the glyph left ink
}

// The interface of a landscape game is drawn turned a quarter: its lines keep their glyphs'
// advances, and so does every measurement after such a drawing.
TEST(CairoCanvas, TurnedTextKeepsItsAdvances) {
  const Font font = Font::BoldSystem(14);
  const float width = TextMetrics::Width("MMMMMM", font);
  // A wide enough line keeps the later bound meaningful: at 60 points it still asks for more than
  // (60 - 14) * 2 = 92 pixel rows of ink.
  ASSERT_GT(width, 60);
  // The second pass draws and measures again, which would show any state that the first turned
  // drawing left behind in the font.
  for (int pass = 0; pass < 2; ++pass) {
    CairoCanvas canvas({40, 100}, 2.0f);
    canvas.SetFillColor(Color::Black());
    // After the quarter turn a text point (x, y) lands at (30 - y, x), so this shift keeps the
    // 20-point line on the canvas, in columns 10 to 30.
    canvas.Translate(30, 0);
    canvas.ConcatTransform(AffineTransform::Rotation(1.5707963f));
    canvas.DrawText("MMMMMM", Rect(0, 0, 100, 20), font, kTextAlignmentLeft, kLineBreakClip);
    std::shared_ptr<Bitmap> picture = canvas.Snapshot();
    int first = -1, last = -1;
    for (int y = 0; y < picture->PixelHeight(); ++y)
      for (int x = 0; x < picture->PixelWidth(); ++x)
        if ((picture->PixelARGB(x, y) >> 24) > 128) {
          // Rows are scanned from the top, so first stays at the topmost inked row and last ends
          // at the lowest.
          if (first < 0) first = y;
          last = y;
        }
    SCOPED_TRACE(pass);
    // One font size of slack allows for the blank margins beside the outer letters, and the factor
    // 2 turns points into pixels.
    EXPECT_GT(last - first, (width - 14) * 2);  // the line runs down the turned canvas
    EXPECT_FLOAT_EQ(TextMetrics::Width("MMMMMM", font), width);
  }
}

TEST(Bitmap, PNGRoundTripKeepsPixelsAndRowOrderAndResizeHalves) {
  Bitmap picture(4, 2);
  picture.Pixels()[0] = 0xFFFF0000u;  // top-left red
  // Index 7 is row 1, column 3 in a bitmap 4 pixels wide. Marking opposite corners in different
  // colours exposes flipped rows or swapped channels.
  picture.Pixels()[7] = 0xFF00FF00u;  // bottom-right green
  std::vector<uint8_t> png;
  ASSERT_TRUE(picture.EncodePNG(&png));
  // Decoded at scale 2, the 4 by 2 pixels measure 2 by 1 points.
  std::shared_ptr<Bitmap> back = Bitmap::Decode(png, 2.0f);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->PointSize(), (Size{2, 1}));
  EXPECT_EQ(back->PixelARGB(0, 0), 0xFFFF0000u);
  EXPECT_EQ(back->PixelARGB(3, 1), 0xFF00FF00u);
  EXPECT_EQ(back->PixelARGB(1, 0), 0u);
  EXPECT_EQ(back->decodedBytes, png.size());
  std::shared_ptr<Bitmap> half = back->Resized(Rect(0, 0, 2, 1));
  EXPECT_EQ(half->PixelWidth(), 2);
  EXPECT_EQ(half->PixelHeight(), 1);
  // Column 3 is the last of 4, so the requested width of 5 is cut down to the single column that
  // exists.
  std::shared_ptr<Bitmap> crop = back->Cropped(3, 1, 5, 5);
  EXPECT_EQ(crop->PixelWidth(), 1);
  EXPECT_EQ(crop->PixelARGB(0, 0), 0xFF00FF00u);
  // Bytes that are no image, and no bytes at all, give a null pointer that the caller has to check
  // for.
  EXPECT_EQ(Bitmap::Decode({1, 2, 3}), nullptr);
  EXPECT_EQ(Bitmap::Decode({}), nullptr);
}

TEST(RenderViewTree, DrawsBackgroundsContentAndSubviewsWithTransformsAndAlpha) {
  auto root = MakeView<View>(Rect(0, 0, 100, 100));
  root->backgroundColor = Color::White();
  auto panel = MakeView<View>(Rect(10, 10, 20, 20));
  panel->backgroundColor = Color{0, 0, 0, 1};
  panel->alpha = 0.5f;
  auto hiddenView = MakeView<View>(Rect(50, 50, 10, 10));
  hiddenView->backgroundColor = Color{1, 0, 0, 1};
  hiddenView->hidden = true;
  auto label = MakeView<Label>(Rect(0, 60, 100, 20));
  label->text = "Hi";
  root->addSubview(panel);
  root->addSubview(hiddenView);
  root->addSubview(label);
  RecordingCanvas records;
  RenderViewTree(*root, records);
  const std::vector<DrawRecord> fills = records.OfKind(DrawRecord::kFillRect);
  // The two fills are the root's and the panel's, parent first; the hidden view and the label
  // without a background add none.
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[1].rect, Rect(10, 10, 20, 20));
  EXPECT_EQ(fills[1].alpha, 0.5f);
  ASSERT_EQ(records.OfKind(DrawRecord::kText).size(), 1u);
  CairoCanvas raster({100, 100});
  RenderViewTree(*root, raster);
  std::shared_ptr<Bitmap> picture = raster.Snapshot();
  const uint32_t grey = picture->PixelARGB(20, 20);  // black at half alpha over white
  EXPECT_EQ(grey >> 24, 0xFFu);
  // Half of white shows through the black, about 128 of 255, and the tolerance of 1 allows for
  // rounding either way.
  EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 1);
  EXPECT_EQ(picture->PixelARGB(55, 55), 0xFFFFFFFFu);  // the hidden view drew nothing
  // Named for this process: another test process may write its own picture at the same time.
  const std::string path =
      testing::TempDir() + "/viewkit-render-" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(raster.WritePNG(path));
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
}
