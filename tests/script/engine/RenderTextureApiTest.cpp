// The RenderTexture API as scripts call it: construction with depth bits and the device's
// default format, size changes refused once the surfaces exist, and temporary buffers from the
// pool.
#include "FakeGfxDevice.h"
#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "gfx/GraphicsCaps.h"
#include "script/ScriptBindings.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace {

class RenderTextureApiTest : public ScriptEngineTest {
 protected:
  RenderTexture* Make(int width, int height, int depth) {
    MonoObject* texture = CallStatic("RenderTextureApi", "Make", {&width, &height, &depth});
    return ScriptingObjectToNative<RenderTexture>(texture);
  }
  // A device that renders to textures in every colour format, as the OpenGL ES 2.0 one on Mesa.
  void SetUp() override {
    ScriptEngineTest::SetUp();
    saved = gGraphicsCaps;
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    gGraphicsCaps.npotLevel = 2;
    for (int i = 0; i < kRenderTextureFormatCount; ++i)
      gGraphicsCaps.supportedRenderTextureFormats[i] = true;
  }
  void TearDown() override {
    gGraphicsCaps = saved;
    ScriptEngineTest::TearDown();
  }
  FakeGfxDevice device;
  DeviceCaps saved;
};

TEST_F(RenderTextureApiTest, DepthBitsAndTheDefaultFormat) {
  device.defaultRTFormat = 0;
  const struct { int bits, format; } cases[] = {{0, 0}, {-3, 0}, {16, 1}, {24, 2}};
  for (const auto& c : cases) {
    RenderTexture* texture = Make(64, 32, c.bits);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetHeight(), 32);
    EXPECT_EQ(texture->GetDepthFormat(), c.format) << c.bits;
    EXPECT_EQ(texture->GetColorFormat(), 0);  // 7 stands for the device's default
    EXPECT_FALSE(texture->IsCreated());
  }
}

TEST_F(RenderTextureApiTest, TheSizeIsFixedOnceTheSurfacesExist) {
  RenderTexture* texture = Make(64, 32, 24);
  LogCapture log;
  EXPECT_EQ(CallStaticText("RenderTextureApi", "ResizeAfterUse", {GetMonoWrapper(texture)}),
            "48x32 48x32");
  EXPECT_TRUE(log.Contains("Resizing of render texture that is loaded not supported!"));
  EXPECT_TRUE(log.Contains("Setting depth of render texture that is loaded not supported!"));
  EXPECT_EQ(texture->GetDepthFormat(), 2);
}

TEST_F(RenderTextureApiTest, TemporaryBuffersComeBackFromThePool) {
  EXPECT_EQ(CallStaticText("RenderTextureApi", "Temporary", {}), "32x16 True");
  EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1);
}

}  // namespace
