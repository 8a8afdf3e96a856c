/*
 * Runs render textures and texture uploads on a real OpenGL ES 2.0 device in a headless context
 * and reads the results back by sampling. One test draws into a pooled render texture and grabs
 * the screen into it; the other compares the two device copies of a texture whose size is not a
 * power of two. Each test gets its own context and device.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../gfx/TextureSampler.h"
#include "ObjectModelTestSetup.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"
#include "textures/Texture2D.h"
#include "textures/TexturesClasses.h"

namespace {

// Render textures and uploads on the real OpenGL ES 2.0 device over Mesa.
class RenderTextureGLES20Test : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModelForTests(&RegisterTexturesClasses); }
  // The order matters: the device needs a current context, and the sampler and the framebuffer
  // query need the device.
  void SetUp() override {
    ASSERT_TRUE(m_Context.Create(2, 32, 32)) << m_Context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(2));
    m_Sampler = std::make_unique<TextureSampler>();
    // Asks for the bound framebuffer instead of assuming 0, while no render texture has been
    // activated yet.
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &m_Sampler->screen);
  }
  // Undoes the setup in reverse: the pooled textures and the sampler go while the device and its
  // context still exist.
  void TearDown() override {
    GetRenderBufferManager().Cleanup();
    m_Sampler.reset();
    ShutdownGfxDevice();
    m_Context.Destroy();
  }
  void Clear(float r, float g, float b) {
    const float color[4] = {r, g, b, 1.0f};
    GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
  }
  EglHeadlessContext m_Context;
  std::unique_ptr<TextureSampler> m_Sampler;
};

}  // namespace

TEST_F(RenderTextureGLES20Test, DrawIntoARenderTextureAndSampleIt) {
  RenderTexture* rt = GetRenderBufferManager().GetTempBuffer(16, 8, 2, 0, false, false, 1);
  ASSERT_NE(rt, nullptr);
  ASSERT_TRUE(RenderTexture::SetActive(rt));
  ASSERT_TRUE(rt->IsCreated());
  // Depth is a sampled texture on Mesa (native shadow maps).
  EXPECT_TRUE(rt->IsDepthSampled());
  EXPECT_EQ(gGL.CheckFramebufferStatus(GL_FRAMEBUFFER),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  Clear(1.0f, 0.0f, 1.0f);
  EXPECT_TRUE(RenderTexture::SetActive(nullptr));
  // Blackens the screen after the texture was cleared to magenta; had either clear hit the wrong
  // target, the texels read below would not be magenta.
  Clear(0.0f, 0.0f, 0.0f);
  const std::vector<uint8_t> read = m_Sampler->Read(rt->GetTextureID(), 16, 8);
  for (size_t i = 0; i < read.size(); i += 4) {
    ASSERT_EQ(read[i], 255);
    ASSERT_EQ(read[i + 1], 0);
    ASSERT_EQ(read[i + 2], 255);
  }
  // A grab copies the screen into the colour texture.
  Clear(0.0f, 1.0f, 0.0f);
  rt->GrabPixels(0, 0, 16, 8);
  // Green was 0 in this texture before, so 255 can only come from the grab.
  EXPECT_EQ(m_Sampler->Read(rt->GetTextureID(), 1, 1)[1], 255);
  GetRenderBufferManager().ReleaseTempBuffer(rt);
}

TEST_F(RenderTextureGLES20Test, NonPowerOfTwoTextureUploadsBothCopies) {
  Texture2D* texture = NewObject<Texture2D>(kMemTexture);
  texture->Reset();
  ASSERT_TRUE(texture->InitTexture(20, 12, kTexFormatRGB24));
  for (int i = 0; i < 20 * 12; ++i) {
    texture->GetRawImageData()[i * 3] = 200;
    // Only column 19, the last, gets green 90, which makes a repeated edge easy to tell from the
    // inside.
    texture->GetRawImageData()[i * 3 + 1] = static_cast<uint8_t>(i % 20 == 19 ? 90 : 10);
    texture->GetRawImageData()[i * 3 + 2] = 0;
  }
  texture->UploadTexture(false);
  // The padded copy repeats the last column (green 90) to the edge of the 32 x 16 surface.
  const std::vector<uint8_t> padded = m_Sampler->Read(texture->GetUnscaledTextureID(), 32, 16);
  EXPECT_EQ(padded[(0 * 32 + 0) * 4 + 1], 10);
  // Column 31 lies past the picture's 20 columns and row 15 below past its 12 rows, so both show
  // the padding.
  EXPECT_EQ(padded[(5 * 32 + 31) * 4 + 1], 90);
  EXPECT_EQ(padded[(15 * 32 + 3) * 4 + 0], 200);
  const std::vector<uint8_t> scaled = m_Sampler->Read(texture->GetTextureID(), 32, 16);
  EXPECT_EQ(scaled[(0 * 32 + 0) * 4 + 0], 200);
  // The scaled copy is stretched over the whole 32 x 16 surface, so its last column also shows the
  // picture's last.
  EXPECT_EQ(scaled[(0 * 32 + 31) * 4 + 1], 90);
  DestroyObjectNow(texture);
}
