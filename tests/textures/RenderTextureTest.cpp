/*
 * Tests render textures and their buffer pool against a fake device with set capabilities. A
 * texture is only described by its fields until Create or a first activation makes its surfaces;
 * from then on size changes are refused until it is released. The pool hands out temporary
 * buffers, takes them back and destroys those left unused too long. Tests change the global
 * capabilities freely, since the fixture saves and restores them.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TexturesTestSetup.h"
#include "gfx/GraphicsCaps.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace {

// Render-texture capabilities of a device like the OpenGL ES 2.0 one on Mesa.
class RenderTextureTest : public TextureTest {
 protected:
  void SetUp() override {
    saved = gGraphicsCaps;
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.hasCubemaps = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    gGraphicsCaps.npotLevel = 2;
    gGraphicsCaps.hasNativeDepthTexture = true;
    gGraphicsCaps.hasNativeShadowMap = true;
    // Formats 2, 8 and 10 are left unsupported, so the creation checks have a format to refuse.
    for (int i = 0; i < kRenderTextureFormatCount; ++i)
      gGraphicsCaps.supportedRenderTextureFormats[i] = i != 2 && i != 8 && i != 10;
  }
  // Pool buffers are not in the list, so the pool cleans up its own first. The capabilities are
  // restored last, after the textures are gone.
  void TearDown() override {
    GetRenderBufferManager().Cleanup();
    for (Object* object : made) DestroyObjectNow(object);
    gGraphicsCaps = saved;
  }
  // Sets fields only and touches no surface, so a test can still change the format or shape before
  // creating it.
  RenderTexture* Make(int width = 64, int height = 64) {
    RenderTexture* texture = NewObject<RenderTexture>(kMemTexture);
    texture->Reset();
    texture->SetWidth(width);
    texture->SetHeight(height);
    made.push_back(texture);
    return texture;
  }
  DeviceCaps saved;
  std::vector<Object*> made;
};

}  // namespace

TEST_F(RenderTextureTest, LoadNormalisationAndFormatResolution) {
  RenderTexture* flat = Make(0, 256);
  flat->AwakeFromLoad(kAwakeFromLoad);
  // A zero width is raised to 1 on load.
  EXPECT_EQ(flat->GetWidth(), 1);
  RenderTexture* cube = Make(256, 128);
  cube->SetIsCubemap(true);
  cube->AwakeFromLoad(kAwakeFromLoad);
  // A cube map's height follows its width, 256, and not the other way round.
  EXPECT_EQ(cube->GetHeight(), 256);
  RenderTexture* npot = Make(100, 64);
  npot->GetSettings().m_WrapMode = 0;
  npot->AwakeFromLoad(kAwakeFromLoad);
  // 100 is not a power of two, so wrap mode 0 is replaced by 1.
  EXPECT_EQ(npot->GetWrapMode(), 1);
  RenderTexture* depth = Make(64, 64);
  depth->SetColorFormat(RenderTexture::kFormatDepth);
  depth->SetMipMap(true);
  depth->GetSettings().m_WrapMode = 0;
  depth->AwakeFromLoad(kAwakeFromLoad);
  // Loading a depth format also drops the mipmaps and the anisotropy and replaces wrap mode 0,
  // although both sides are powers of two here.
  EXPECT_FALSE(depth->HasMipMap());
  EXPECT_EQ(depth->GetWrapMode(), 1);
  EXPECT_EQ(depth->GetAnisoLevel(), 0);
  // The device defaults never reach the device: 7 and 9 are resolved on load and when set.
  device.defaultRTFormat = 4;
  device.defaultHDRFormat = 0;
  for (int format : {7, 9}) {
    RenderTexture* loaded = Make();
    loaded->GetSettings();  // the loaded field as a serialized file would give it
    loaded->SetColorFormat(format);
    // Format 7 turns into the device's default 4, and 9 into its HDR default 0, already when set.
    EXPECT_EQ(loaded->GetColorFormat(), format == 7 ? 4 : 0);
  }
}

TEST_F(RenderTextureTest, CreateChecksWithTheirMessages) {
  LogCapture log;
  struct Case {
    int width, height;
    bool cube;
    int format;
    const char* message;
  } cases[] = {
      {0, 64, false, 0, "RenderTexture.Create failed: width & height must be larger than 0"},
      {64, 32, true, 0,
       "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
      {5000, 3000, false, 0, "RenderTexture.Create failed: requested size is too large."},
      {64, 64, false, 2, "RenderTexture.Create failed: format unsupported."},
      {64, 64, true, 1, "RenderTexture.Create failed: cubemap not supported."},
  };
  for (const Case& c : cases) {
    RenderTexture* texture = Make(c.width, c.height);
    texture->SetIsCubemap(c.cube);
    texture->SetColorFormat(c.format);
    // The log is emptied for each case, so an earlier message cannot satisfy the check.
    log.Clear();
    EXPECT_FALSE(texture->Create()) << c.message;
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
    EXPECT_FALSE(texture->IsCreated());
  }
  // The fixture's level of 2 would not trigger this refusal; the teardown puts the old value back.
  gGraphicsCaps.npotLevel = 0;
  RenderTexture* npot = Make(100, 64);
  log.Clear();
  EXPECT_FALSE(npot->Create());
  EXPECT_TRUE(log.Contains("RenderTexture.Create failed: non-power-of-two sizes not supported."));
  // A device limited to 1024: a 4096 request is halved until it fits and keeps that size.
  gGraphicsCaps.maxRenderTextureSize = 1024;
  RenderTexture* large = Make(4096, 4096);
  // 4096 becomes 2048 and then 1024. By contrast, 5000 x 3000 was refused above against a limit of
  // 4096.
  EXPECT_TRUE(large->Create());
  EXPECT_EQ(large->GetWidth(), 1024);
  EXPECT_EQ(large->GetHeight(), 1024);
}

TEST_F(RenderTextureTest, SampledDepthAndMemoryAccounting) {
  RenderTexture* color = Make(64, 32);
  ASSERT_TRUE(color->Create());
  EXPECT_TRUE(color->IsDepthSampled());
  // The surfaces and the texture share device IDs: colour under the main ID, sampled depth under
  // one of its own.
  EXPECT_EQ(color->GetColorSurface().object->textureID, color->GetTextureID());
  EXPECT_EQ(color->GetDepthSurface().object->textureID, color->GetDepthTextureID());
  EXPECT_EQ(device.GetFrameStats().renderTextureBytes, color->GetMemoryFootprint());
  // Four bytes of colour and four of depth per texel: 8192 + 8192 = 16384.
  EXPECT_EQ(ComputeRenderTextureMemory(64, 32, 0, 2, false, false), 64 * 32 * 4 + 64 * 32 * 4);

  RenderTexture* depth = Make(64, 64);
  depth->SetColorFormat(RenderTexture::kFormatDepth);
  ASSERT_TRUE(depth->Create());
  EXPECT_EQ(depth->GetColorSurface().object->textureID, 0);
  // With the depth format the depth surface takes the main texture ID and colour has no texture.
  // The depth is then not reported as sampled separately.
  EXPECT_EQ(depth->GetDepthSurface().object->textureID, depth->GetTextureID());
  EXPECT_FALSE(depth->IsDepthSampled());
  // Depth alone is counted, 16384 bytes, with nothing for colour.
  EXPECT_EQ(ComputeRenderTextureMemory(64, 64, 1, 2, false, false), 64 * 64 * 4);
  // Six colour faces share one depth buffer, which takes two bytes a texel at depth 1: 6144 + 512
  // = 6656.
  EXPECT_EQ(ComputeRenderTextureMemory(16, 16, 0, 1, true, false), 16 * 16 * 4 * 6 + 16 * 16 * 2);

  // Setters are refused while created, allowed after a release.
  LogCapture log;
  color->SetWidth(128);
  EXPECT_TRUE(log.Contains("Resizing of render texture that is loaded not supported!"));
  EXPECT_EQ(color->GetWidth(), 64);
  color->Release();
  depth->Release();
  // The device's count drops back to zero once both textures are released, so each release must
  // subtract what its creation added.
  EXPECT_EQ(device.GetFrameStats().renderTextureBytes, 0);
  color->SetWidth(128);
  EXPECT_EQ(color->GetWidth(), 128);
}

TEST_F(RenderTextureTest, ActivationViewportsAndRelease) {
  RenderTexture* texture = Make(64, 32);
  // The first activation creates the surfaces and sets the viewport to the texture's size.
  EXPECT_TRUE(RenderTexture::SetActive(texture));
  EXPECT_TRUE(texture->IsCreated());
  EXPECT_EQ(RenderTexture::GetActive(), texture);
  EXPECT_EQ(device.viewport[2], 64);
  EXPECT_EQ(device.viewport[3], 32);
  // A probe: activating the texture that is already active returns false and must not write the
  // viewport again.
  device.viewport[2] = 0;
  EXPECT_FALSE(RenderTexture::SetActive(texture));
  EXPECT_EQ(device.viewport[2], 0);  // left alone
  EXPECT_TRUE(RenderTexture::SetActive(nullptr));
  // Activating the screen returns true even when it is already active, unlike a texture.
  EXPECT_TRUE(RenderTexture::SetActive(nullptr));
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);

  RenderTexture::SetActive(texture);
  LogCapture log;
  // Releasing the active texture is allowed, but it logs a message and makes the screen active.
  texture->Release();
  EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);

  RenderTexture* grab = Make(64, 64);
  // The rectangle is clipped to the texture: x from -10 to 90 becomes 0 to 64, while the height of
  // 50 fits.
  grab->GrabPixels(-10, 0, 100, 50);
  ASSERT_EQ(device.grabs.size(), 1u);
  EXPECT_EQ(device.grabs[0][0], 0);
  EXPECT_EQ(device.grabs[0][2], 64);
  EXPECT_EQ(device.grabs[0][3], 50);
}

TEST_F(RenderTextureTest, PoolReusesOldestFirstAndResetsTheDeviceSampling) {
  RenderBufferManager& pool = GetRenderBufferManager();
  RenderTexture* a = pool.GetTempBuffer(64, 64, 2, 0, false, false, 1);
  RenderTexture* b = pool.GetTempBuffer(64, 64, 2, 0, false, false, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a, b);
  // Activation creates the buffer, so it has a device texture whose sampling settings can be
  // checked later.
  RenderTexture::SetActive(a);
  a->SetFilterMode(0);
  a->SetWrapMode(0);
  // Released in the opposite order to their creation, so the next request tells release order from
  // creation order.
  pool.ReleaseTempBuffer(b);
  pool.ReleaseTempBuffer(a);
  // Moves the pool on by a frame; buffers released this recently survive it.
  pool.DestroyStaleBuffers();
  RenderTexture* again = pool.GetTempBuffer(64, 64, 2, 0, false, false, 1);
  EXPECT_EQ(again, b);  // released first
  // Emptied so that the first entry belongs to the next request, which must undo the filter and
  // wrap modes of 0 set above.
  device.params.clear();
  RenderTexture* second = pool.GetTempBuffer(64, 64, 2, 0, false, true, 1);
  ASSERT_EQ(second, a);
  EXPECT_EQ(a->GetFilterMode(), 1);
  EXPECT_EQ(a->GetWrapMode(), 1);
  EXPECT_TRUE(a->IsScriptOwned());
  // The defaults reach the device texture at once: a later SetFilterMode(1) would be a no-op.
  ASSERT_FALSE(device.params.empty());
  EXPECT_EQ(device.params[0].textureID, a->GetTextureID());
  EXPECT_EQ(device.params[0].filter, 1);
  EXPECT_EQ(device.params[0].wrap, 1);
  RenderTexture::SetActive(nullptr);

  LogCapture log;
  pool.ReleaseTempBuffer(a);
  // The buffer is already back in the pool, so a second release is reported as if it had never
  // been handed out.
  pool.ReleaseTempBuffer(a);
  EXPECT_TRUE(
      log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
}

TEST_F(RenderTextureTest, PoolExpiryNamesAndRefusedRequests) {
  RenderBufferManager& pool = GetRenderBufferManager();
  pool.Cleanup();
  while (pool.GetFrame() < 10) pool.DestroyStaleBuffers();
  // Handed out and released at frame 10. It is still there 15 frames later, at frame 25, and gone
  // at frame 26.
  RenderTexture* t = pool.GetTempBuffer(32, 32, 0, 0, false, false, 1);
  const int id = t->GetInstanceID();
  pool.ReleaseTempBuffer(t);  // frame 10
  while (pool.GetFrame() < 25) pool.DestroyStaleBuffers();
  EXPECT_NE(Object::LookupInstanceID(id), nullptr);
  EXPECT_EQ(pool.GetFreeCount(), 1);
  pool.DestroyStaleBuffers();  // start of frame 26
  EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
  EXPECT_EQ(pool.GetFreeCount(), 0);

  // Names count every buffer ever made, across clean-ups.
  RenderTexture* first = pool.GetTempBuffer(8, 8, 0, 0, false, false, 1);
  const std::string name = first->GetName();
  // The prefix "TempBuffer " is 11 characters long, so the number starts there. It is read instead
  // of assumed, because earlier tests may have made buffers.
  const int number = std::stoi(name.substr(11));
  EXPECT_EQ(name.substr(0, 11), "TempBuffer ");
  pool.Cleanup();
  RenderTexture* next = pool.GetTempBuffer(8, 8, 0, 0, false, false, 1);
  EXPECT_EQ(std::string(next->GetName()), "TempBuffer " + std::to_string(number + 1));

  EXPECT_EQ(pool.GetTempBuffer(-1, -1, 0, 0, false, false, 1), nullptr);  // no camera
  // A cube map must be square, so this request gives null instead of a buffer.
  EXPECT_EQ(pool.GetTempBuffer(128, 64, 0, 0, true, false, 1), nullptr);
  // The last argument is 0 here and 1 in the other requests; it switches off sRGB reading and
  // writing.
  RenderTexture* gamma = pool.GetTempBuffer(8, 8, 0, 0, false, false, 0);
  EXPECT_FALSE(gamma->GetSRGBReadWrite());
}
