// The same immediate-mode scenes drawn by the OpenGL ES 1.1 device (Mesa's fixed-function
// pipeline) and by the OpenGL ES 2.0 device must give the same pixels.
#include <gtest/gtest.h>

#include <vector>

#include "TestProgramGLES20.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"

namespace {

const int kSize = 64;

void Quad(GfxDevice& d, float x0, float y0, float x1, float y1, float r, float g, float b,
          float a) {
  d.ImmediateColor(r, g, b, a);
  d.ImmediateBegin(kPrimitiveQuads);
  d.ImmediateVertex(x0, y0, 0);
  d.ImmediateVertex(x1, y0, 0);
  d.ImmediateVertex(x1, y1, 0);
  d.ImmediateVertex(x0, y1, 0);
  d.ImmediateEnd();
}

void Scene(GfxDevice& d) {
  d.SetViewport(0, 0, kSize, kSize);
  d.SetProjectionMatrix(Matrix4x4f());
  d.SetViewMatrix(Matrix4x4f());
  const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  d.Clear(kGfxClearColor, grey, 1.0f, 0);
  Quad(d, -1, -1, 0.5f, 0.5f, 1, 0, 0, 1);
  Quad(d, -0.5f, -0.5f, 1, 1, 0, 1, 0, 1);
  // Half-transparent white over the top band.
  GfxBlendState alpha;
  alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
  alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
  d.SetBlendState(d.CreateBlendState(alpha), 0.0f);
  Quad(d, -1, 0.75f, 1, 1, 1, 1, 1, 0.5f);
  d.SetBlendState(d.CreateBlendState(GfxBlendState()), 0.0f);
  // A long triangle strip along the bottom: both devices flush it part-way, and no triangle
  // may go missing at the joins.
  d.ImmediateColor(0, 0, 1, 1);
  d.ImmediateBegin(kPrimitiveTriangleStrip);
  const int n = 2400;
  for (int i = 0; i < n; ++i) {
    const float x = -1.0f + 2.0f * static_cast<float>(i / 2) / static_cast<float>(n / 2 - 1);
    d.ImmediateVertex(x, (i & 1) ? -0.75f : -0.95f, 0);
  }
  d.ImmediateEnd();
  // Culling: a counter-clockwise quad is a back face and disappears.
  GfxRasterState cull;
  cull.cullMode = kCullBack;
  d.SetRasterState(d.CreateRasterState(cull));
  d.ImmediateColor(1, 1, 0, 1);
  d.ImmediateBegin(kPrimitiveTriangles);
  d.ImmediateVertex(-0.2f, -0.2f, 0);
  d.ImmediateVertex(0.2f, -0.2f, 0);
  d.ImmediateVertex(0.0f, 0.2f, 0);
  d.ImmediateEnd();
  d.SetReverseBackfacing(true);
  d.ImmediateBegin(kPrimitiveTriangles);
  d.ImmediateVertex(0.4f, -0.2f, 0);
  d.ImmediateVertex(0.8f, -0.2f, 0);
  d.ImmediateVertex(0.6f, 0.2f, 0);
  d.ImmediateEnd();
  d.SetReverseBackfacing(false);
}

std::vector<uint8_t> Render(int version) {
  EglHeadlessContext context;
  EXPECT_TRUE(context.Create(version, kSize, kSize)) << context.GetError();
  gGraphicsCaps.Reset();
  EXPECT_TRUE(InitializeGfxDevice(version));
  std::vector<uint8_t> pixels(kSize * kSize * 4);
  {
    std::unique_ptr<TestProgramGLES20> program;
    if (version == 2) program = std::make_unique<TestProgramGLES20>();
    Scene(GetGfxDevice());
    GetGfxDevice().CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
  }
  ShutdownGfxDevice();
  return pixels;
}

}  // namespace

TEST(DeviceCompare, ImmediateScenesMatchPixelForPixel) {
  const std::vector<uint8_t> es1 = Render(1);
  const std::vector<uint8_t> es2 = Render(2);
  int differing = 0;
  for (size_t i = 0; i < es1.size(); i += 4)
    if (std::memcmp(&es1[i], &es2[i], 4) != 0) ++differing;
  EXPECT_EQ(differing, 0);
  auto at = [&](const std::vector<uint8_t>& p, int x, int y) {
    const uint8_t* q = &p[(y * kSize + x) * 4];
    return std::vector<int>{q[0], q[1], q[2], q[3]};
  };
  EXPECT_EQ(at(es1, 8, 32), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(at(es1, 40, 40), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(at(es1, 8, 4), (std::vector<int>{0, 0, 255, 255}));      // inside the strip band
  EXPECT_EQ(at(es1, 32, 30), (std::vector<int>{0, 255, 0, 255}));    // the back face is gone
  EXPECT_EQ(at(es1, 51, 30), (std::vector<int>{255, 255, 0, 255}));  // reversed: drawn
  // Every column of the strip band is covered.
  for (int x = 0; x < kSize; ++x) EXPECT_EQ(at(es2, x, 3)[2], 255) << x;
}
