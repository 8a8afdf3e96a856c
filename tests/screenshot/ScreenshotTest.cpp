#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "PngTestSupport.h"
#include "files/FileUtilities.h"
#include "math/Matrix4x4f.h"
#include "screenshot/Screenshot.h"

#if defined(KORVA_SANITIZE_address)
// The refused-allocation cases ask for more memory than any machine has; the sanitizer's
// allocator must answer null there as the system allocator does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

// Renders nothing; each read-back fills tile pixel (l, k) with (l, k, 16 j + i, 255), where j and
// i are the offsets of the last render, and records the calls the capture makes.
class FakeCaptureHost : public ScreenshotCaptureHost {
 public:
  Rectf window{0, 0, 4, 3};
  int failingRead = -1;  // index of the read that fails, -1 for none
  std::vector<std::string> calls;

  Rectf GetWindowRect() override { return window; }
  bool ReadPixels(int x, int y, int width, int height, UInt8* rgba32) override {
    calls.push_back("read " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(width) + " " + std::to_string(height));
    if (m_Reads++ == failingRead) return false;
    for (int k = 0; k < height; ++k)
      for (int l = 0; l < width; ++l) {
        UInt8* p = rgba32 + (static_cast<size_t>(k) * width + l) * 4;
        p[0] = static_cast<UInt8>(l);
        p[1] = static_cast<UInt8>(k);
        p[2] = static_cast<UInt8>(16 * m_Column + m_Row);
        p[3] = 255;
      }
    return true;
  }
  void BeginSuperSampling(int superSize) override {
    calls.push_back("begin " + std::to_string(superSize));
  }
  void RenderWithProjectionOffset(int column, int row, int superSize) override {
    calls.push_back("render " + std::to_string(column) + " " + std::to_string(row) + " " +
                    std::to_string(superSize));
    m_Column = column;
    m_Row = row;
  }
  void EndSuperSampling() override { calls.push_back("end"); }

 private:
  int m_Reads = 0;
  int m_Column = 0;
  int m_Row = 0;
};

class Screenshot : public testing::Test {
 protected:
  void SetUp() override { SetScreenshotCaptureHost(&host); }
  void TearDown() override {
    WaitForScreenshotWriter();
    SetScreenshotCaptureHost(nullptr);
  }

  std::string Documents(const std::string& name) {
    return platform.GetPersistentDataFolder() + "/" + name;
  }

  // Queues, captures and waits for the file.
  void Take(const std::string& name, int superSize) {
    QueueScreenshot(name, superSize);
    ASSERT_TRUE(IsScreenshotQueued());
    UpdateCaptureScreenshot();
    EXPECT_FALSE(IsScreenshotQueued());
    WaitForScreenshotWriter();
  }

  void ExpectOneError(const std::string& message) {
    const std::vector<LogRecord> records = log.Records();
    ASSERT_EQ(records.size(), 1u) << (records.empty() ? "" : records[0].message);
    EXPECT_EQ(records[0].message, message);
    EXPECT_EQ(records[0].mode, kLogModeError);
    EXPECT_NE(records[0].file.find("src/screenshot/Screenshot.cpp"), std::string::npos)
        << records[0].file;
    EXPECT_GT(records[0].line, 0);
  }

  FakePlatform platform;
  LogCapture log;
  FakeCaptureHost host;
};

TEST_F(Screenshot, WritesTheReadBackAsRgbPngTopRowFirst) {
  host.window = Rectf(2, 1, 4.9f, 3.2f);  // fractions are dropped
  Take("shot.png", 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"read 2 1 4 3"}));
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePng(Documents("shot.png"), &png, &error)) << error;
  EXPECT_EQ(png.width, 4);
  EXPECT_EQ(png.height, 3);
  EXPECT_FALSE(png.hasAlpha);
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 4; ++l) {
      // Read-back row k counts from the bottom.
      const unsigned char* p = png.At(l, 2 - k);
      EXPECT_EQ(p[0], l);
      EXPECT_EQ(p[1], k);
      EXPECT_EQ(p[2], 0);
    }
  EXPECT_TRUE(log.Records().empty());
}

// The super size is clamped to 0..16; up to 1 the screen is read once, from 2 on it is
// re-rendered n x n times and the file is n times the window in each direction.
TEST_F(Screenshot, ClampsTheSuperSize) {
  const struct {
    int requested, width, height, renders;
  } cases[] = {{-3, 4, 3, 0}, {0, 4, 3, 0},      {1, 4, 3, 0},
               {2, 8, 6, 4},  {16, 64, 48, 256}, {40, 64, 48, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    host.calls.clear();
    const std::string name = "size" + std::to_string(c.requested) + ".png";
    Take(name, c.requested);
    DecodedPng png;
    std::string error;
    ASSERT_TRUE(DecodePng(Documents(name), &png, &error)) << error;
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    int renders = 0;
    for (const std::string& call : host.calls) renders += call.rfind("render", 0) == 0;
    EXPECT_EQ(renders, c.renders);
  }
  EXPECT_TRUE(log.Records().empty());
}

TEST_F(Screenshot, SuperSamplingInterleavesTheTiles) {
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    host.calls.clear();
    const std::string name = "super" + std::to_string(n) + ".png";
    Take(name, n);

    // Rows outside, columns inside, each tile rendered then read, the state restored once.
    std::vector<std::string> expected{"begin " + std::to_string(n)};
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        expected.push_back("render " + std::to_string(j) + " " + std::to_string(i) + " " +
                           std::to_string(n));
        expected.push_back("read 0 0 4 3");
      }
    expected.push_back("end");
    EXPECT_EQ(host.calls, expected);

    DecodedPng png;
    std::string error;
    ASSERT_TRUE(DecodePng(Documents(name), &png, &error)) << error;
    ASSERT_EQ(png.width, 4 * n);
    ASSERT_EQ(png.height, 3 * n);
    // Result pixel (n l + j, n k + i) is pixel (l, k) of the tile with offsets (j, i).
    for (int y = 0; y < 3 * n; ++y)
      for (int x = 0; x < 4 * n; ++x) {
        const unsigned char* p = png.At(x, 3 * n - 1 - y);
        EXPECT_EQ(p[0], x / n);
        EXPECT_EQ(p[1], y / n);
        EXPECT_EQ(p[2], 16 * (x % n) + y % n) << x << "," << y;
      }
    // Pixel (1, 0) comes from the tile with column offset 1 and row offset 0.
    EXPECT_EQ(png.At(1, 3 * n - 1)[2], 16);
  }
}

TEST_F(Screenshot, FailedReadBackDropsTheRequest) {
  const struct {
    int superSize, failingRead;
    std::vector<std::string> calls;
  } cases[] = {
      {0, 0, {"read 0 0 4 3"}},
      {2, 1, {"begin 2", "render 0 0 2", "read 0 0 4 3", "render 1 0 2", "read 0 0 4 3", "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.superSize);
    FakeCaptureHost failing;
    failing.failingRead = c.failingRead;
    SetScreenshotCaptureHost(&failing);
    log.Clear();
    Take("failed.png", c.superSize);
    EXPECT_EQ(failing.calls, c.calls);
    ExpectOneError("Failed to capture screen shot");
    EXPECT_FALSE(FileExists(Documents("failed.png")));
  }
}

TEST_F(Screenshot, WithoutAHostTheCaptureFails) {
  SetScreenshotCaptureHost(nullptr);
  Take("nohost.png", 0);
  ExpectOneError("Failed to capture screen shot");
  EXPECT_FALSE(FileExists(Documents("nohost.png")));
}

// The image is sized and allocated before anything is rendered, with an allocation allowed to
// fail: a capture that cannot have its memory is reported and dropped.
TEST_F(Screenshot, RefusesImagesThatCannotBeAllocated) {
  const struct {
    Rectf window;
    int superSize;
    const char* message;
  } cases[] = {
      {Rectf(0, 0, 16777216, 16777216), 16,
       "Failed to capture screen shot: out of memory for a 268435456x268435456 image "
       "(288230376151711744 bytes)"},
      {Rectf(0, 0, 268435456, 268435456), 0,
       "Failed to capture screen shot: out of memory for a 268435456x268435456 image "
       "(288230376151711744 bytes)"},
      {Rectf(0, 0, 33554432, 1), 16,
       "Failed to capture screen shot: a 536870912x16 image is too large"},
      {Rectf(0, 0, 1073741824, 2), 16,
       "Failed to capture screen shot: a 17179869184x32 image is too large"},
      {Rectf(0, 0, 4, 3), 0, nullptr},  // the next request works again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.superSize);
    host.calls.clear();
    host.window = c.window;
    log.Clear();
    Take("large.png", c.superSize);
    if (c.message == nullptr) {
      EXPECT_TRUE(log.Records().empty());
      EXPECT_TRUE(FileExists(Documents("large.png")));
      continue;
    }
    ExpectOneError(c.message);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(FileExists(Documents("large.png")));
  }
}

TEST_F(Screenshot, UnwritablePathLogsAndTheNextScreenshotWorks) {
  Take("missing/folder/shot.png", 0);
  // The file layer says which path it could not open; the writer adds its own error.
  const std::vector<LogRecord> records = log.Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(log.Count("Failed to store screen shot"), 1);
  EXPECT_EQ(records.back().message, "Failed to store screen shot");
  EXPECT_EQ(records.back().mode, kLogModeError);
  EXPECT_NE(records.back().file.find("src/screenshot/Screenshot.cpp"), std::string::npos);
  log.Clear();
  Take("shot.png", 0);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_TRUE(FileExists(Documents("shot.png")));
}

// The second capture joins the first writer before starting its own, and both files are whole.
TEST_F(Screenshot, ConsecutiveScreenshotsAreBothWritten) {
  QueueScreenshot("first.png", 16);
  UpdateCaptureScreenshot();
  QueueScreenshot("second.png", 2);
  UpdateCaptureScreenshot();
  WaitForScreenshotWriter();
  DecodedPng first, second;
  std::string error;
  ASSERT_TRUE(DecodePng(Documents("first.png"), &first, &error)) << error;
  ASSERT_TRUE(DecodePng(Documents("second.png"), &second, &error)) << error;
  EXPECT_EQ(first.width, 64);
  EXPECT_EQ(second.width, 8);
  EXPECT_TRUE(log.Records().empty());
}

TEST_F(Screenshot, ANewRequestReplacesThePendingOne) {
  QueueScreenshot("replaced.png", 0);
  QueueScreenshot("kept.png", 2);
  UpdateCaptureScreenshot();
  WaitForScreenshotWriter();
  EXPECT_FALSE(FileExists(Documents("replaced.png")));
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePng(Documents("kept.png"), &png, &error)) << error;
  EXPECT_EQ(png.width, 8);
}

TEST(ScreenshotPath, StaysInsideTheDocumentsFolder) {
  const struct {
    const char* name;
    const char* path;  // null: refused
  } cases[] = {
      {"shot.png", "/docs/shot.png"},
      {"sub/shot.png", "/docs/sub/shot.png"},
      {"./a//b/../shot.png", "/docs/a/shot.png"},
      {"/shot.png", "/docs/shot.png"},  // joined, so a leading "/" stays inside
      {"../shot.png", nullptr},
      {"a/../../shot.png", nullptr},
      {"/../etc/passwd", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"a/..", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = "unchanged";
    EXPECT_EQ(MakeScreenshotPath("/docs", c.name, &path), c.path != nullptr);
    EXPECT_EQ(path, c.path != nullptr ? c.path : "unchanged");
  }
  std::string path;
  EXPECT_FALSE(MakeScreenshotPath("", "shot.png", &path));
}

TEST_F(Screenshot, RefusedNameQueuesNothing) {
  QueueScreenshot("../outside.png", 0);
  EXPECT_FALSE(IsScreenshotQueued());
  const std::vector<LogRecord> records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(
      records[0].message,
      "Screen shot file name \"../outside.png\" must name a file inside the documents folder");
  EXPECT_EQ(records[0].mode, kLogModeError);
}

TEST(ScreenshotSuperSampling, LowersMipBiasByOnePlusLog2) {
  EXPECT_EQ(GetScreenshotMipBiasReduction(2), 2.0f);
  EXPECT_EQ(GetScreenshotMipBiasReduction(16), 5.0f);
  EXPECT_FLOAT_EQ(GetScreenshotMipBiasReduction(3), 1.0f + std::log2(3.0f));
}

TEST(ScreenshotSuperSampling, OffsetsProjectionsBySubPixels) {
  Matrix4x4f perspective;
  perspective.SetPerspective(60.0f, 4.0f / 3.0f, 0.3f, 1000.0f);
  Matrix4x4f orthographic;
  orthographic.SetOrtho(-4, 4, -3, 3, 0.3f, 1000.0f);
  const struct {
    bool ortho;
    int column, row, n;
    float dx, dy;  // (column / n - 0.5) / (200 / 2), (row / n - 0.5) / (100 / 2)
  } cases[] = {
      {false, 0, 0, 2, -0.005f, -0.01f},  {false, 1, 0, 2, 0.0f, -0.01f},
      {false, 3, 1, 4, 0.0025f, -0.005f}, {true, 0, 0, 2, -0.005f, -0.01f},
      {true, 1, 1, 2, 0.0f, 0.0f},        {true, 2, 3, 4, 0.0f, 0.005f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ortho << " " << c.column << " " << c.row << " " << c.n);
    const Matrix4x4f before = c.ortho ? orthographic : perspective;
    Matrix4x4f after = before;
    OffsetScreenshotProjection(after, c.ortho, 200.0f, 100.0f, c.column, c.row, c.n);
    for (int e = 0; e < 16; ++e) {
      float expected = before[e];
      if (c.ortho && e == 12) expected -= c.dx;
      if (c.ortho && e == 13) expected -= c.dy;
      if (!c.ortho && e == 8) expected += c.dx;
      if (!c.ortho && e == 9) expected += c.dy;
      EXPECT_FLOAT_EQ(after[e], expected) << "element " << e;
    }
  }
}

}  // namespace
