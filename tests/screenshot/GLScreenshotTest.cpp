/*
 * Draws known colours into an 8x6 headless GL context, sends them through the real capture path
 * and decodes the resulting PNG to check size, orientation and tile order. The fixture creates the
 * context for the GLES version given as test parameter, and its Capture helper takes one
 * screenshot from queueing to finished file. A further test reads back with no fixture context at
 * all.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "PngTestSupport.h"
#include "gfx/EglHeadlessContext.h"
#include "screenshot/GLScreenshotCapture.h"

namespace {

// Real read-back from a surfaceless Mesa context: known colours drawn with scissored clears, a
// screenshot queued, captured at the present step and written by the writer thread.
class GLScreenshot : public testing::TestWithParam<int> {
 protected:
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 6;

  void SetUp() override {
    ASSERT_TRUE(context.Create(GetParam(), kWidth, kHeight)) << context.GetError();
  }
  void TearDown() override {
    // Joins the writer before the fixture's members are destroyed, also when an assertion ended
    // the test early.
    WaitForScreenshotWriter();
    SetScreenshotCaptureHost(nullptr);
  }

  // A clear respects the scissor box, so this paints a rectangle without shaders and works the
  // same on both GLES versions. Coordinates start at the bottom left. The scissor test is switched
  // off again so later drawing is not clipped.
  static void Fill(int x, int y, int width, int height, float r, float g, float b) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  // Blue frame, red bottom-left quarter, one green pixel in the top-right corner.
  static void DrawFrame() {
    Fill(0, 0, kWidth, kHeight, 0, 0, 1);
    Fill(0, 0, kWidth / 2, kHeight / 2, 1, 0, 0);
    Fill(kWidth - 1, kHeight - 1, 1, 1, 0, 1, 0);
  }

  std::string Capture(const std::string& name, int superSize,
                      GLScreenshotCaptureHost::RenderFunction render) {
    // The host is a local, so it has to be uninstalled before returning. Waiting for the writer
    // first means the file is complete when the caller gets its path.
    GLScreenshotCaptureHost host(Rectf(0, 0, kWidth, kHeight), std::move(render));
    SetScreenshotCaptureHost(&host);
    QueueScreenshot(name, superSize);
    if (IsScreenshotQueued()) UpdateCaptureScreenshot();  // as the present step does
    WaitForScreenshotWriter();
    SetScreenshotCaptureHost(nullptr);
    return platform.GetPersistentDataFolder() + "/" + name;
  }

  static void ExpectColour(const DecodedPng& png, int x, int yFromTop, int r, int g, int b) {
    const unsigned char* p = png.At(x, yFromTop);
    EXPECT_EQ(p[0], r) << x << "," << yFromTop;
    EXPECT_EQ(p[1], g) << x << "," << yFromTop;
    EXPECT_EQ(p[2], b) << x << "," << yFromTop;
  }

  FakePlatform platform;
  LogCapture log;
  EglHeadlessContext context;
};

TEST_P(GLScreenshot, CapturesTheFrameBuffer) {
  DrawFrame();
  const std::string path = Capture("frame.png", 0, nullptr);
  EXPECT_TRUE(log.Records().empty());
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePng(path, &png, &error)) << error;
  ASSERT_EQ(png.width, kWidth);
  ASSERT_EQ(png.height, kHeight);
  EXPECT_FALSE(png.hasAlpha);
  ExpectColour(png, kWidth - 1, 0, 0, 255, 0);   // top right
  ExpectColour(png, 0, kHeight - 1, 255, 0, 0);  // bottom left
  // The two pixels straddle the red quarter's edge. Row 3 from the top is GL row 6 - 1 - 3 = 2,
  // the quarter's highest row; column 3 is its last red column and column 4 is already blue.
  ExpectColour(png, kWidth / 2 - 1, kHeight / 2, 255, 0, 0);
  ExpectColour(png, kWidth / 2, kHeight / 2, 0, 0, 255);
  ExpectColour(png, 0, 0, 0, 0, 255);  // top left
}

// Every tile is drawn in its own colour, so each output pixel tells which tile it came from.
TEST_P(GLScreenshot, SuperSamplesThroughTheRenderCallback) {
  int renders = 0;
  const std::string path = Capture("super.png", 2, [&](int column, int row, int superSize) {
    EXPECT_EQ(superSize, 2);
    ++renders;
    Fill(0, 0, kWidth, kHeight, static_cast<float>(column), static_cast<float>(row), 0.5f);
    // White marks the tile's pixel (0, 0), which shows where each tile's origin lands in the
    // result.
    Fill(0, 0, 1, 1, 1, 1, 1);
  });
  EXPECT_EQ(renders, 4);
  EXPECT_TRUE(log.Records().empty());
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePng(path, &png, &error)) << error;
  ASSERT_EQ(png.width, 2 * kWidth);
  ASSERT_EQ(png.height, 2 * kHeight);
  for (int y = 0; y < 2 * kHeight; ++y)
    for (int x = 0; x < 2 * kWidth; ++x) {
      // y counts from the bottom as GL does, while the decoded image starts at the top: y = 0 is
      // row 11.
      const int fromTop = 2 * kHeight - 1 - y;
      if (x < 2 && y < 2) {
        ExpectColour(png, x, fromTop, 255, 255, 255);  // the tiles' bottom-left pixels
      } else {
        // Tile pixel (l, k) lands at (2l + column, 2k + row), so the remainders name the tile.
        // Output pixel (5, 2) is pixel (2, 1) of tile (1, 0): full red, no green.
        const unsigned char* p = png.At(x, fromTop);
        EXPECT_EQ(p[0], x % 2 == 1 ? 255 : 0) << x << "," << y;
        EXPECT_EQ(p[1], y % 2 == 1 ? 255 : 0) << x << "," << y;
        // 0.5 scales to 127.5, which may be stored as 127 or 128.
        EXPECT_NEAR(p[2], 128, 1) << x << "," << y;
      }
    }
}

TEST_P(GLScreenshot, FilesPassPngcheckAndIdentify) {
  if (!HasTool("pngcheck"))
    GTEST_SKIP() << "pngcheck is not installed (scripts/install-deps installs it)";
  if (!HasTool("identify"))
    GTEST_SKIP() << "ImageMagick identify is not installed (scripts/install-deps installs it)";
  DrawFrame();
  const struct {
    const char* name;
    int superSize;
    const char* identified;
  } cases[] = {{"plain.png", 0, "8x6 PNG 8 sRGB"}, {"twice.png", 2, "16x12 PNG 8 sRGB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Capture(c.name, c.superSize, nullptr);
    std::string output;
    EXPECT_EQ(RunTool("pngcheck " + QuoteForShell(path), &output), 0) << output;
    EXPECT_NE(output.find("OK: "), std::string::npos) << output;
    EXPECT_NE(output.find("RGB, non-interlaced"), std::string::npos) << output;
    // The format prints size, file type, bit depth and colour space without a newline, so the
    // whole output can be compared. RunTool also captures standard error, so a warning from
    // identify fails the comparison.
    EXPECT_EQ(
        RunTool("identify -format '%wx%h %m %z %[colorspace]' " + QuoteForShell(path), &output), 0);
    EXPECT_EQ(output, c.identified);
  }
}

TEST(GLScreenshotReadBack, FailsWithoutACurrentContext) {
  // Room for 2 x 2 pixels of 4 bytes each.
  UInt8 pixels[16];
  EXPECT_FALSE(ReadPixelsFromCurrentGLContext(0, 0, 2, 2, pixels));
}

// Runs each fixture test twice, with 1 and 2 as the GLES version passed to the context.
INSTANTIATE_TEST_SUITE_P(GlesVersions, GLScreenshot, testing::Values(1, 2));

}  // namespace
