/*
 * Uploads textures and renders into surfaces through the GLES 2.0 device, then compares what the
 * GPU returns with bytes worked out on the CPU. Most uploads are drawn by the TextureSampler and
 * read back from the screen, while cube faces are read through a framebuffer object. The fixture
 * makes the sampler after the device context and drops it before, as both its ends call GL. Some
 * tests edit the global gGraphicsCaps to force a code path and must put it back, because the
 * device consults it on later calls and other tests share it.
 */
#include <gtest/gtest.h>
#include <squish.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "DeviceTestContext.h"
#include "LogCapture.h"
#include "TextureSampler.h"
#include "gfx/gles20/TexturesGLES20.h"
#include "image/Image.h"
#include "image/TextureFormat.h"

namespace {

// Holds the sampler by pointer so that its lifetime can sit inside that of the GL context, which a
// plain member would outlive.
class TexturesGLES20Test : public DeviceTestContext {
 protected:
  void SetUp() override {
    DeviceTestContext::SetUp();
    m_Sampler = std::make_unique<TextureSampler>();
    // The window surface's framebuffer is asked for rather than taken as 0, and it has to be asked
    // for here, before a test binds another one. Tests that bind their own framebuffer use this
    // value to get back.
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &m_Sampler->screen);
  }
  void TearDown() override {
    // The sampler's destructor deletes its GL program, so it must run while the context still
    // exists.
    m_Sampler.reset();
    DeviceTestContext::TearDown();
  }
  // The IDs double as GL texture names: the sampler and the cube test pass them straight to GL.
  int NewTexture() { return GfxDevice::NextUniqueID(); }
  std::unique_ptr<TextureSampler> m_Sampler;
};

// A fixed seed gives the same bytes on each run, so a mismatch at a given byte can be reproduced.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// What a texel of an uncompressed format looks like to a shader (alpha-only: colour 0).
std::vector<uint8_t> Expected(int format, const std::vector<uint8_t>& data, int count) {
  // The texels are treated as an image one row high, so the result is a tightly packed list
  // whatever the shape of the texture. An 8 x 4 texture is passed as 32 texels in one row.
  std::vector<uint8_t> rgba(static_cast<size_t>(count) * 4);
  ImageView(count, 1, count * 4, kTexFormatRGBA32, rgba.data())
      .BlitImage(ImageView(count, 1, ComputeRowBytes(count, format), format,
                           const_cast<uint8_t*>(data.data())));
  // The blit may fill the colour of an alpha-only texel with something else, but GL samples such a
  // texture as (0, 0, 0, A). Bytes 0 to 2 of each texel are therefore cleared and byte 3 is kept.
  if (format == kTexFormatAlpha8)
    for (int i = 0; i < count; ++i) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 0;
  return rgba;
}

}  // namespace

TEST_F(TexturesGLES20Test, UncompressedFormatsReachTheGPUWithTheirChannels) {
  for (int format : {int(kTexFormatRGBA32), int(kTexFormatARGB32), int(kTexFormatRGB24),
                     int(kTexFormatAlpha8), int(kTexFormatBGRA32), int(kTexFormatARGB4444),
                     int(kTexFormatRGB565), int(kTexFormatRGB24Alias)}) {
    const int id = NewTexture();
    // The format number is also the seed, so each format gets its own data.
    std::vector<uint8_t> data = RandomBytes(static_cast<size_t>(ComputeImageSize(8, 4, format)),
                                            static_cast<unsigned>(format));
    m_Device->UploadTexture2D(id, kTexDim2D, data.data(), static_cast<int>(data.size()), 8, 4,
                              format, 1, 0);
    // A format and type pair that GL rejects is reported here, before the pixel comparison fails
    // with a less direct message.
    EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR)) << format;
    const std::vector<uint8_t> read = m_Sampler->Read(id, 8, 4);
    const std::vector<uint8_t> expected = Expected(format, data, 32);
    // One step of tolerance covers different ways of widening short channels. A 5-bit 3 becomes 24
    // by repeating its bits, but 3 * 255 / 31 = 24.7 rounds to 25.
    for (size_t i = 0; i < read.size(); ++i)
      ASSERT_NEAR(read[i], expected[i], 1) << "format " << format << " byte " << i;
    m_Device->DeleteTexture(id);
  }
}

// Each compressed format goes through the device twice, once natively and once with its capability
// switched off. Our own decoder supplies the reference for both.
TEST_F(TexturesGLES20Test, CompressedFormatsUploadNativelyOrDecodeInSoftware) {
  // DXT1 and ETC1 upload natively on Mesa; its decode must equal ours.
  std::vector<uint8_t> rgba = RandomBytes(16 * 8 * 4, 5);
  // 16 x 8 texels are 4 x 2 blocks of 8 bytes, so 64 bytes.
  std::vector<uint8_t> dxt(static_cast<size_t>(ComputeImageSize(16, 8, kTexFormatDXT1)));
  squish::CompressImage(rgba.data(), 16, 8, dxt.data(), squish::kDxt1);
  // No ETC1 encoder is needed: random bytes serve as the blocks, and the two decoders have to
  // agree on them.
  std::vector<uint8_t> etc =
      RandomBytes(static_cast<size_t>(ComputeImageSize(16, 8, kTexFormatETC1_RGB)), 6);
  struct Case {
    int format;
    const std::vector<uint8_t>* data;
  } cases[] = {{kTexFormatDXT1, &dxt}, {kTexFormatETC1_RGB, &etc}};
  for (const Case& c : cases) {
    // Without native support the first upload would take the software path and the comparison with
    // the GPU's decoder would prove nothing.
    ASSERT_TRUE(gGraphicsCaps.supportedTextureFormats[c.format]) << c.format;
    std::vector<uint8_t> ours(16 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(c.format, 16, 8, c.data->data(), ours.data()));
    // DXT1 goes to GL as the opaque RGB format.
    if (c.format == kTexFormatDXT1)
      for (size_t i = 3; i < ours.size(); i += 4) ours[i] = 255;
    const int id = NewTexture();
    // The capture spans both uploads of a case. It must still be empty after the native one, which
    // shows that the fallback was not taken, and must hold the warning after the second.
    LogCapture log;
    m_Device->UploadTexture2D(id, kTexDim2D, c.data->data(), static_cast<int>(c.data->size()), 16,
                              8, c.format, 1, 0);
    EXPECT_TRUE(log.Records().empty());
    const std::vector<uint8_t> gpu = m_Sampler->Read(id, 16, 8);
    // The tolerance is 2 because the GPU's decoder and ours may round interpolated colours
    // differently.
    for (size_t i = 0; i < gpu.size(); ++i)
      ASSERT_NEAR(gpu[i], ours[i], 2) << "format " << c.format << " byte " << i;
    // The same blocks through the software path (as on a GPU without the format).
    gGraphicsCaps.supportedTextureFormats[c.format] = false;
    // A new texture is used, so the native result cannot be mistaken for the decoded one.
    const int soft = NewTexture();
    m_Device->UploadTexture2D(soft, kTexDim2D, c.data->data(), static_cast<int>(c.data->size()), 16,
                              8, c.format, 1, 0);
    // Restored straight after the upload, before a check can fail, so that other tests see the
    // real capability.
    gGraphicsCaps.supportedTextureFormats[c.format] = true;
    // Equality is exact here: the same decoder made both sides and 8-bit RGBA texels come back
    // unchanged. For DXT1 this also requires the fallback to deliver alpha 255.
    EXPECT_EQ(m_Sampler->Read(soft, 16, 8), ours);
    EXPECT_TRUE(log.Contains(
        c.format == kTexFormatDXT1
            ? "WARNING: DXT texture format is not supported, decompressing texture\n"
            : "WARNING: ETC texture format is not supported, decompressing texture\n"));
  }
  // PVRTC is never native on Mesa: decoded, with the warning, down to the 1x1 level.
  const std::vector<uint8_t> pvrtc(
      static_cast<size_t>(ComputeMipmapSize(8, 8, kTexFormatPVRTC4_RGB)), 0);
  LogCapture log;
  const int id = NewTexture();
  // Four levels are 8, 4, 2 and 1 texels wide, and the last two are smaller than a 4 x 4 block.
  // The test looks for GL errors and the warning, not at the decoded colours.
  m_Device->UploadTexture2D(id, kTexDim2D, pvrtc.data(), static_cast<int>(pvrtc.size()), 8, 8,
                            kTexFormatPVRTC4_RGB, 4, 0);
  EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(
      log.Contains("WARNING: PVRTC texture format is not supported, decompressing texture\n"));
}

TEST_F(TexturesGLES20Test, SkippedAndOversizedTopLevels) {
  // Six levels (32 .. 1), each a flat colour of its own.
  const int levels = 6;
  std::vector<uint8_t> chain(static_cast<size_t>(ComputeMipmapSize(32, 32, kTexFormatRGBA32)));
  // Level n has red n * 40, so a red value read back names the source level it came from: 0, 40,
  // 80, 120, 160 or 200. Levels lie one after another without gaps, the first taking 32 * 32 * 4 =
  // 4096 bytes.
  for (int level = 0, offset = 0; level < levels; ++level) {
    const int s = 32 >> level;
    for (int i = 0; i < s * s; ++i) {
      chain[offset + i * 4] = static_cast<uint8_t>(level * 40);
      chain[offset + i * 4 + 1] = 200;
      chain[offset + i * 4 + 2] = 0;
      chain[offset + i * 4 + 3] = 255;
    }
    offset += s * s * 4;
  }
  // Master limit 2: GL levels 0 to 3 get sources 2 to 5; level 0 is 8 x 8.
  const int limited = NewTexture();
  m_Device->UploadTexture2D(limited, kTexDim2D, chain.data(), static_cast<int>(chain.size()), 32,
                            32, kTexFormatRGBA32, levels, 2);
  // The sampler's nearest filter without mip maps reads GL level 0, which must hold source level
  // 2, so red is 2 * 40 = 80.
  std::vector<uint8_t> read = m_Sampler->Read(limited, 8, 8);
  EXPECT_EQ(read[0], 80);
  EXPECT_EQ(read[1], 200);
  // A top level over the device's limit is skipped too, so GL level 0 still exists.
  const int saved = gGraphicsCaps.maxTextureSize;
  // Pretending that the device stops at 16 makes the 32 x 32 level too large. The 16 x 16 level
  // then becomes GL level 0, with red 1 * 40 = 40.
  gGraphicsCaps.maxTextureSize = 16;
  const int oversized = NewTexture();
  m_Device->UploadTexture2D(oversized, kTexDim2D, chain.data(), static_cast<int>(chain.size()), 32,
                            32, kTexFormatRGBA32, levels, 0);
  gGraphicsCaps.maxTextureSize = saved;
  read = m_Sampler->Read(oversized, 16, 16);
  EXPECT_EQ(read[0], 40);
  EXPECT_EQ(read[1], 200);

  LogCapture log;
  m_Device->UploadTexture2D(NewTexture(), kTexDim3D, chain.data(), 0, 4, 4, kTexFormatRGBA32, 1, 0);
  EXPECT_TRUE(log.Contains("Incorrect texture dimension! (dimension = 3)"));
  // A format without decoder or GL form arrives as defined (zero) texels, without a GL error.
  const int tiled = NewTexture();
  // The source bytes start with the flat texel (0, 200, 0, 255), so passing them through
  // unconverted would show up as green instead of zeros.
  m_Device->UploadTexture2D(tiled, kTexDim2D, chain.data(), 0, 8, 8, 13, 1, 0);
  EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(m_Sampler->Read(tiled, 8, 8), std::vector<uint8_t>(8 * 8 * 4, 0));
}

// The sampler draws 2D textures, so each face is attached to a framebuffer object and read from
// there.
TEST_F(TexturesGLES20Test, CubeFacesInDeviceOrder) {
  const int size = 4;
  const int face = size * size * 4;
  std::vector<uint8_t> faces(static_cast<size_t>(face) * 6);
  for (int f = 0; f < 6; ++f)
    for (int i = 0; i < size * size; ++i) {
      // Reds run 10, 50, 90, 130, 170, 210. The added 10 keeps face 0 apart from the zeros that
      // the pixel array starts with.
      faces[f * face + i * 4] = static_cast<uint8_t>(f * 40 + 10);
      faces[f * face + i * 4 + 3] = 255;
    }
  const int id = NewTexture();
  // The faces are packed back to back, so the distance from one to the next equals the 64 bytes of
  // a face.
  m_Device->UploadTextureCube(id, faces.data(), static_cast<int>(faces.size()), face, size,
                              kTexFormatRGBA32, 1);
  GLuint fbo = 0;
  gGL.GenFramebuffers(1, &fbo);
  gGL.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  for (int f = 0; f < 6; ++f) {
    // The six face targets are consecutive GL constants in the order +X, -X, +Y, -Y, +Z, -Z, so
    // adding f walks through them.
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, static_cast<GLuint>(id), 0);
    uint8_t pixel[4] = {};
    gGL.ReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], f * 40 + 10) << "face " << f;
  }
  // Deleting a bound framebuffer makes GL fall back to name 0, which need not be the window
  // surface here, so the screen is bound first.
  gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_Sampler->screen));
  gGL.DeleteFramebuffers(1, &fbo);
}

TEST_F(TexturesGLES20Test, ReadbackIntoImagesOfEveryReadableFormat) {
  // 0.5 lies between 127 and 128 in 8 bits, hence the tolerance of 1 on the expected 128.
  ClearTo(1.0f, 0.5f, 0.0f, 1.0f);
  struct Case {
    int format;
    std::vector<uint8_t> texel;
  } cases[] = {{kTexFormatRGBA32, {255, 128, 0, 255}},
               {kTexFormatRGB24, {255, 128, 0}},
               {kTexFormatARGB32, {255, 255, 128, 0}},
               {kTexFormatAlpha8, {255}}};
  for (const Case& c : cases) {
    Image image(6, 6, c.format);
    // The fill value 7 occurs in none of the expected texels, so a byte that still holds it was
    // not written.
    std::memset(image.GetImageData(), 7, static_cast<size_t>(image.GetRowBytes()) * 6);
    // A 3 x 2 block from the screen's corner goes to column 2, row 1, and so covers columns 2 to 4
    // of rows 1 and 2. The checks below take two opposite corners of it, then a texel just left of
    // it and one in the row after it.
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 3, 2, 2, 1));
    const int bpp = GetBytesPerPixel(c.format);
    for (size_t k = 0; k < c.texel.size(); ++k) {
      EXPECT_NEAR(image.GetRowPtr(1)[2 * bpp + k], c.texel[k], 1) << c.format;
      EXPECT_NEAR(image.GetRowPtr(2)[4 * bpp + k], c.texel[k], 1) << c.format;
    }
    EXPECT_EQ(image.GetRowPtr(1)[1 * bpp], 7);  // outside the destination rectangle
    EXPECT_EQ(image.GetRowPtr(3)[2 * bpp], 7);
  }
  Image unsupported(2, 2, kTexFormatRGB565);
  EXPECT_FALSE(m_Device->ReadbackImage(unsupported, 0, 0, 2, 2, 0, 0));
}

TEST_F(TexturesGLES20Test, RenderSurfacesBindDrawAndRegenerateMipMaps) {
  const int id = NewTexture(), depthID = NewTexture();
  RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(id, 16, 16, 0, 2);
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(depthID, 16, 16, 2, 0);
  ASSERT_TRUE(color.IsValid());
  ASSERT_TRUE(depth.IsValid());
  EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Only the difference is checked, so target changes made earlier in the frame do not matter.
  const int changesBefore = m_Device->GetFrameStats().renderTargetChanges;
  EXPECT_TRUE(m_Device->SetRenderTargets(1, &color, depth));
  // Setting the same targets again returns false and is not counted, which is why the count grows
  // by one for two calls.
  EXPECT_FALSE(m_Device->SetRenderTargets(1, &color, depth));
  EXPECT_EQ(m_Device->GetFrameStats().renderTargetChanges, changesBefore + 1);
  EXPECT_EQ(gGL.CheckFramebufferStatus(GL_FRAMEBUFFER),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  m_Device->SetViewport(0, 0, 16, 16);
  ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
  // Back to the screen: the colour texture's mip chain is rebuilt, so its 1x1 level is green.
  RenderSurfaceHandle none;
  // A default-constructed handle stands for the screen.
  EXPECT_TRUE(m_Device->SetRenderTargets(1, &none, RenderSurfaceHandle()));
  // Starts at a value no framebuffer has, so a query that wrote nothing could not pass.
  GLint bound = -1;
  gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, m_Sampler->screen);
  const std::vector<uint8_t> read = m_Sampler->Read(id, 1, 1);
  EXPECT_EQ(read[1], 255);

  // Destroying the bound surface returns to the screen with the error.
  EXPECT_TRUE(m_Device->SetRenderTargets(1, &color, depth));
  LogCapture log;
  m_Device->DestroyRenderSurface(color);
  EXPECT_TRUE(log.Contains(
      "RenderTexture warning: Destroying active render texture. Switching to main context."));
  // Destroying takes the handle by reference and clears it, so the caller cannot go on using the
  // old surface.
  EXPECT_FALSE(color.IsValid());
  m_Device->DestroyRenderSurface(depth);
  EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TexturesGLES20Test, DepthSurfacesOfEveryKindAreValidGL) {
  // The rows go from packed depth-stencil through plain 24-bit depth to neither, first as textures
  // and then without. depthFormat is the value handed to the device as it stands.
  struct Case {
    bool packed, depth24;
    int depthFormat;
    bool texture;
  } cases[] = {{true, true, 2, true},   {false, true, 2, true}, {false, false, 2, true},
               {false, false, 1, true}, {true, true, 2, false}, {false, true, 2, false},
               {false, false, 1, false}};
  // The whole structure is saved because two fields change in each round. The loop uses EXPECT
  // rather than ASSERT, so a failing case does not leave the test before the caps are restored.
  const DeviceCaps saved = gGraphicsCaps;
  for (const Case& c : cases) {
    gGraphicsCaps.hasPackedDepthStencil = c.packed;
    gGraphicsCaps.hasDepth24 = c.depth24;
    const int id = NewTexture();
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(NewTexture(), 8, 8, 0, 0);
    // Texture ID 0 asks for a depth surface that has no texture.
    RenderSurfaceHandle depth =
        m_Device->CreateRenderDepthSurface(c.texture ? id : 0, 8, 8, c.depthFormat, 0);
    EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR))
        << c.packed << c.depth24 << c.depthFormat << c.texture;
    // Completeness is judged on colour and depth together, so both are attached, and both are 8 x
    // 8 as ES 2.0 demands equal sizes.
    m_Device->SetRenderTargets(1, &color, depth);
    EXPECT_EQ(gGL.CheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE))
        << c.packed << c.depth24 << c.depthFormat << c.texture;
    RenderSurfaceHandle none;
    // Going back to the screen first keeps the destruction below off the path for surfaces that
    // are still bound.
    m_Device->SetRenderTargets(1, &none, RenderSurfaceHandle());
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
  }
  gGraphicsCaps = saved;
}

TEST_F(TexturesGLES20Test, GrabCopiesTheScreenAndFramebufferFormats) {
  ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
  const int id = NewTexture();
  RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(id, 8, 8, 0, 0);
  // The grab must come before the sampler's Read, which draws over the same corner of the screen.
  m_Device->GrabIntoRenderTexture(color, RenderSurfaceHandle(), 0, 0, 8, 8);
  const std::vector<uint8_t> read = m_Sampler->Read(id, 8, 8);
  EXPECT_EQ(read[2], 255);
  EXPECT_EQ(read[0], 0);
  m_Device->DestroyRenderSurface(color);

  // The window surface here is an RGBA8 renderbuffer; an RGB565 one reads as format 4.
  EXPECT_EQ(GetDefaultFramebufferFormatGLES20(), 0);
  GLuint fbo = 0, rb = 0;
  gGL.GenFramebuffers(1, &fbo);
  gGL.GenRenderbuffers(1, &rb);
  gGL.BindRenderbuffer(GL_RENDERBUFFER, rb);
  gGL.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 4, 4);
  // The format is taken from whatever framebuffer is bound, so binding this one lets a single
  // window surface test a second answer.
  gGL.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
  EXPECT_EQ(GetDefaultFramebufferFormatGLES20(), 4);
  gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_Sampler->screen));
  gGL.DeleteFramebuffers(1, &fbo);
  gGL.DeleteRenderbuffers(1, &rb);
}
