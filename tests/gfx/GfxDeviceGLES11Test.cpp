/*
 * Runs the OpenGL ES 1.1 device on a real context and checks it from two sides: the GL calls
 * logged by GLCallRecorder and the pixels read back after drawing. Tests that draw with textures
 * install a callback through SetApplyTextureStageFunc, which binds a texture and hands the device
 * ready-made combiner words, taken from the global gStage. So gStage has to be filled before
 * SetTextureCombiners runs. The callbacks are set through free functions and not on the device,
 * which is why tests put them back to null when they finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DeviceTestContext.h"
#include "LogCapture.h"
#include "gfx/GpuProgram.h"
#include "gfx/gles11/GfxDeviceGLES.h"
#include "image/Image.h"
#include "image/TextureFormat.h"

namespace {

class GLES11Device : public DeviceTestContext {
 protected:
  int GlesVersion() const override { return 1; }
  GfxDeviceGLES& Dev() { return static_cast<GfxDeviceGLES&>(*m_Device); }
  // With projection and view at identity, vertex positions act as clip coordinates, so corners at
  // -1 and 1 cover the whole viewport.
  void Identity() {
    m_Device->SetProjectionMatrix(Matrix4x4f());
    m_Device->SetViewMatrix(Matrix4x4f());
  }
  // A full-screen quad through immediate mode with texture coordinates 0..1.
  void FullScreenQuad() {
    m_Device->ImmediateBegin(kPrimitiveQuads);
    const float xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      m_Device->ImmediateTexCoordAll((xs[i] + 1) / 2, (ys[i] + 1) / 2, 0);
      m_Device->ImmediateVertex(xs[i], ys[i], 0);
    }
    m_Device->ImmediateEnd();
  }
  int UploadRGBA(int w, int h, const uint8_t* pixels, int format = 4) {
    const int id = GfxDevice::NextUniqueID() + 1000;
    m_Device->UploadTexture2D(id, kTexDim2D, pixels, 0, w, h, format, 1, 0);
    m_Device->SetTextureParams(id, kTexDim2D, 0, 1, 1, false);
    return id;
  }
};

using Text = GLCallRecorder;

// Combiner words: (scale << 24) | (arg0 << 16) | (op << 8) | arg1; sources 0 previous, 1 texture,
// 2 constant, 3 primary.
constexpr uint32_t Word(uint32_t scale, uint32_t arg0, uint32_t op, uint32_t arg1) {
  // For example, Word(2, 1, 1, 3) is 0x02010103: texture times primary, scaled by two. Word(1, 1,
  // 0, 0) is 0x01010000 and passes the texture through.
  return (scale << 24) | (arg0 << 16) | (op << 8) | arg1;
}

struct StageSetup {
  int textureID;
  uint32_t color, alpha;
};
// The callback receives no user data from the test, so the texture and the two combiner words
// travel through this global.
StageSetup gStage;

void ApplyTestStage(GfxDevice& device, int unit, const ShaderLab::ParserTexEnv*, int,
                    const ShaderLab::PropertySheet*, TextureStageResult* result) {
  device.SetTexture(unit, gStage.textureID, kTexDim2D);
  result->colorCombiner = gStage.color;
  result->alphaCombiner = gStage.alpha;
}

}  // namespace

TEST_F(GLES11Device, CapsOnMesa) {
  const DeviceCaps& c = gGraphicsCaps;
  // These limits are what Mesa's driver reports; another driver or a Mesa build with other limits
  // would need other numbers.
  EXPECT_EQ(c.maxTexUnits, 8);
  EXPECT_EQ(c.maxTexCoords, 2);
  EXPECT_EQ(c.maxLights, 8);
  EXPECT_EQ(c.maxTextureSize, 16384);
  EXPECT_EQ(c.maxRenderTextureSize, 16384);
  EXPECT_EQ(c.shaderLevel, 6);
  // MESA_EXTENSION_OVERRIDE adds or removes extensions from the list Mesa reports, so the
  // capabilities derived from that list are checked only when it is not set.
  if (std::getenv("MESA_EXTENSION_OVERRIDE") == nullptr) {
    EXPECT_EQ(c.maxAnisotropy, 16);
    EXPECT_TRUE(c.hasMipLevelBias);
    EXPECT_TRUE(c.hasMipMaxLevel);
    EXPECT_TRUE(c.supportedTextureFormats[10]);
    EXPECT_FALSE(c.supportedTextureFormats[11]);  // so DXT3/5 decode in software
    EXPECT_FALSE(c.supportedTextureFormats[12]);
    EXPECT_TRUE(c.supportedTextureFormats[34]);
    EXPECT_TRUE(c.supportedTextureFormats[37]);  // EXT_texture_format_BGRA8888
    EXPECT_EQ(c.npotLevel, 2);
    // Listed for ES 1.1 contexts, but its entry points fail there: not taken.
    EXPECT_FALSE(c.gles11.hasVertexArrayObject);
    EXPECT_TRUE(c.gles11.hasDepth24);
    EXPECT_TRUE(c.supportedRenderTextureFormats[4]);
    EXPECT_TRUE(c.supportedRenderTextureFormats[5]);
    EXPECT_TRUE(c.supportedRenderTextureFormats[6]);
  }
  EXPECT_FALSE(c.supportedTextureFormats[30]);
  EXPECT_FALSE(c.gles11.isPowerVR);
  // The blend tables cannot take SrcColor as source: passes using it must fall back.
  EXPECT_FALSE(c.hasBlendSquare);
  EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES);
}

TEST_F(GLES11Device, UnsupportedBlendFactorsAreReportedAndLeaveBlendingOff) {
  struct Case {
    int src, dst;
    const char* message;
  } cases[] = {
      {kBlendSrcColor, kBlendZero, "Blend mode not supported by OpenGLES! Check source factor"},
      {kBlendOne, kBlendDstColor,
       "Blend mode not supported by OpenGLES! Check destination factor"}};
  GfxBlendState on;
  on.srcBlend = kBlendSrcAlpha;
  on.dstBlend = kBlendOneMinusSrcAlpha;
  for (const Case& c : cases) {
    // Blending is switched on before the recorder exists, so that the refused state shows up as a
    // change: exactly one Disable and no BlendFunc.
    m_Device->SetBlendState(m_Device->CreateBlendState(on), 0.0f);
    GfxBlendState d;
    d.srcBlend = c.src;
    d.dstBlend = c.dst;
    LogCapture log;
    GLCallRecorder rec;
    m_Device->SetBlendState(m_Device->CreateBlendState(d), 0.0f);
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
    EXPECT_EQ(rec.Named("Disable"), std::vector<std::string>{Text::Text("Disable", GL_BLEND)});
    EXPECT_EQ(rec.Count("BlendFunc"), 0);
  }
  GLCallRecorder rec;
  // The default state does not blend either, so it sends no factors to GL.
  m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendState()), 0.0f);
  EXPECT_EQ(rec.Count("BlendFunc"), 0);
}

TEST_F(GLES11Device, LightsAndMaterialReachGLAsTheFixedPipelineWantsThem) {
  GLCallRecorder rec;
  GfxVertexLight spot;
  spot.type = kLightSpot;
  spot.spotAngle = 60.0f;
  m_Device->SetLight(0, spot);
  // GL measures the spot cutoff from the axis to the edge of the cone, so the full angle of 60
  // degrees arrives as 30.
  EXPECT_EQ(
      rec.Named("Lightf"),
      (std::vector<std::string>{Text::Text("Lightf", GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f),
                                Text::Text("Lightf", GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f),
                                Text::Text("Lightf", GL_LIGHT0, GL_SPOT_CUTOFF, 30.0f),
                                Text::Text("Lightf", GL_LIGHT0, GL_SPOT_EXPONENT, 12.0f)}));
  rec.Clear();
  GfxVertexLight point;
  point.type = kLightPoint;
  m_Device->SetLight(1, point);
  // A cutoff of 180 is GL's special value for a light without a cone. It has to be sent for point
  // lights too, since the GL light may still hold the cutoff of an earlier spot light.
  EXPECT_EQ(rec.Named("Lightf").back(), Text::Text("Lightf", GL_LIGHT1, GL_SPOT_CUTOFF, 180.0f));
  GfxVertexLight directional;
  directional.position[0] = 0;
  directional.position[1] = 0;
  directional.position[2] = 1;
  directional.position[3] = 0;
  // The w of 0 marks a direction instead of a place. GL expects that vector to point towards the
  // light, and the device sends it negated, so a z of 1 reads back as -1.
  m_Device->SetLight(2, directional);
  float position[4];
  gGL.GetLightfv(GL_LIGHT2, GL_POSITION, position);
  EXPECT_FLOAT_EQ(position[2], -1.0f);  // view is identity: eye space = as sent
  const float c[4] = {1, 1, 1, 1};
  rec.Clear();
  // GL accepts a shininess from 0 to 128 and raises an error outside that range. The device
  // therefore has to limit the value: 2.0 arrives as 128 and -1.0, below, as 0.
  m_Device->SetMaterial(c, c, c, c, 2.0f);
  EXPECT_EQ(rec.Named("Materialf"), std::vector<std::string>{Text::Text(
                                        "Materialf", GL_FRONT_AND_BACK, GL_SHININESS, 128.0f)});
  rec.Clear();
  m_Device->SetMaterial(c, c, c, c, -1.0f);
  EXPECT_EQ(rec.Named("Materialf"), std::vector<std::string>{Text::Text(
                                        "Materialf", GL_FRONT_AND_BACK, GL_SHININESS, 0.0f)});
  LogCapture log;
  m_Device->SetColorMaterial(true, false, 1);
  EXPECT_TRUE(log.Contains(
      "Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!"));
}

TEST_F(GLES11Device, ImmediateQuadsFlushInBatchesOf252) {
  Identity();
  GLCallRecorder rec;
  m_Device->ImmediateBegin(kPrimitiveQuads);
  for (int i = 0; i < 300; ++i) m_Device->ImmediateVertex(0, 0, 0);
  m_Device->ImmediateEnd();
  const std::vector<std::string> draws = rec.Named("DrawElements");
  // A batch of 252 vertices holds 63 whole quads, so no quad is split between draws. With two
  // triangles per quad that makes 63 * 6 = 378 indices; the remaining 48 vertices are 12 quads, or
  // 72 indices.
  ASSERT_EQ(draws.size(), 2u);
  // The text is cut after the first digit of the index type, which leaves out the index pointer, a
  // value that can change from run to run.
  EXPECT_EQ(draws[0].substr(0, 22), "DrawElements(4, 378, 5");
  EXPECT_EQ(draws[1].substr(0, 21), "DrawElements(4, 72, 5");
  LogCapture log;
  // Valid units count from 0, so with eight units the number 8 is the first one out of range.
  m_Device->ImmediateTexCoord(8, 0, 0, 0);
  EXPECT_TRUE(log.Contains("Invalid unit for texcoord"));
}

TEST_F(GLES11Device, CombineModulateTimesTwoIsExact) {
  Identity();
  const uint8_t texel[4] = {128, 64, 255, 200};
  gStage = {UploadRGBA(1, 1, texel), Word(2, 1, 1, 3), Word(1, 1, 0, 0)};  // texture * primary, x2
  SetApplyTextureStageFunc(ApplyTestStage);
  TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, nullptr);
  ASSERT_NE(combiners, nullptr);
  m_Device->SetTextureCombiners(combiners, nullptr);
  ClearTo(0, 0, 0, 0);
  // Half a step above 128 keeps the byte at 128 even if the conversion truncates and the float
  // product lands slightly low.
  m_Device->ImmediateColor(128.5f / 255, 128.5f / 255, 128.5f / 255, 1.0f);  // primary byte 128
  FullScreenQuad();
  // Each channel is c * 128/255 * 2, rounded and saturated; alpha is the texture's.
  auto expected = [](int c) {
    // Worked through: 128 gives 128.502 and rounds to 129, 64 gives 64.25 and becomes 64, and 255
    // gives 256, which saturates at 255.
    return std::min(255, static_cast<int>(std::lround(c * 128.0 * 2.0 / 255.0)));
  };
  EXPECT_EQ(Pixel(16, 16), RGBA(expected(128), expected(64), expected(255), 200));
  m_Device->DeleteTextureCombiners(combiners);
  SetApplyTextureStageFunc(nullptr);
}

// The vertex-lit loop lets the device keep combiners that equal the last ones with the same
// sheet; forgetting them or lowering the flag applies them again.
TEST_F(GLES11Device, UnchangedCombinersAreKeptOnlyWhileReuseIsAllowed) {
  // The counter is static so that the lambda can reach it without a capture. It is set to zero
  // separately because a static is initialised only once, even if the test is repeated in one
  // process.
  static int applied = 0;
  applied = 0;
  SetApplyTextureStageFunc([](GfxDevice&, int, const ShaderLab::ParserTexEnv*, int,
                              const ShaderLab::PropertySheet*, TextureStageResult* result) {
    ++applied;
    result->colorCombiner = Word(1, 1, 1, 3);
    result->alphaCombiner = Word(1, 1, 0, 0);
  });
  TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, nullptr);
  ASSERT_NE(combiners, nullptr);
  m_Device->SetTextureCombiners(combiners, nullptr);
  m_Device->SetTextureCombiners(combiners, nullptr);
  // One call per SetTextureCombiners so far; creating the combiners does not run the callback.
  EXPECT_EQ(applied, 2) << "reuse is not allowed";
  SetTextureCombinerReuseAllowed(true);
  m_Device->SetTextureCombiners(combiners, nullptr);
  EXPECT_EQ(applied, 2);
  // Reuse is still allowed here, so the extra call to the callback comes only from the device
  // having forgotten the last combiners.
  m_Device->InvalidateTextureCombiners();
  m_Device->SetTextureCombiners(combiners, nullptr);
  EXPECT_EQ(applied, 3);
  // The flag is not part of the combiners and would stay raised after they are deleted, so it is
  // lowered by hand.
  SetTextureCombinerReuseAllowed(false);
  m_Device->DeleteTextureCombiners(combiners);
  SetApplyTextureStageFunc(nullptr);
}

TEST_F(GLES11Device, CombinerRefusals) {
  SetDescribeTextureStageFunc(
      [](const ShaderLab::ParserTexEnv*, int index, TextureStageDescription* d) {
        d->colorCombine =
            index == 0 ? Word(1, 1, 0xA0, 0) : Word(1, 1, 0x80, 0);  // multiply-add, then lerp
        d->dimension = kTexDim2D;
        return true;
      });
  EXPECT_EQ(m_Device->CreateTextureCombiners(9, nullptr), nullptr);  // more stages than units
  EXPECT_EQ(m_Device->CreateTextureCombiners(1, nullptr), nullptr);  // multiply-add
  // The operation is now the lerp, so the multiply-add refused above plays no part here and the
  // cube dimension is what is left to refuse.
  SetDescribeTextureStageFunc([](const ShaderLab::ParserTexEnv*, int, TextureStageDescription* d) {
    d->colorCombine = Word(1, 1, 0x80, 0);
    d->dimension = kTexDimCUBE;
    return true;
  });
  EXPECT_EQ(m_Device->CreateTextureCombiners(1, nullptr), nullptr);  // cube map
  SetDescribeTextureStageFunc(nullptr);
}

TEST_F(GLES11Device, BGRAUploadsKeepTheirChannels) {
  Identity();
  const uint8_t bgra[4] = {10, 20, 30, 255};  // blue 10, green 20, red 30
  gStage = {UploadRGBA(1, 1, bgra, kTexFormatBGRA32), Word(1, 1, 0, 0),
            Word(1, 1, 0, 0)};  // replace by texture
  SetApplyTextureStageFunc(ApplyTestStage);
  TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, nullptr);
  m_Device->SetTextureCombiners(combiners, nullptr);
  // Clearing to transparent black means that none of the expected channels, alpha included, can
  // come from the background.
  ClearTo(0, 0, 0, 0);
  FullScreenQuad();
  EXPECT_EQ(Pixel(5, 5), RGBA(30, 20, 10, 255));
  m_Device->DeleteTextureCombiners(combiners);
  SetApplyTextureStageFunc(nullptr);
}

TEST_F(GLES11Device, OversizedTopLevelsAreSkippedSoTheTextureStaysComplete) {
  Identity();
  // 4x4, 2x2 and 1x1 levels in green, blue and white; the GPU takes at most 2x2.
  std::vector<uint8_t> pixels;
  // Appends n texels of one colour. The levels lie one after the other, largest first: 16 + 4 + 1
  // texels, or 84 bytes.
  auto fill = [&](int n, uint8_t r, uint8_t g, uint8_t b) {
    for (int i = 0; i < n; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
  };
  fill(16, 0, 255, 0);
  fill(4, 0, 0, 255);
  fill(1, 255, 255, 255);
  // The device reads its size limit from the global capabilities, so lowering the number there is
  // enough to make the 4x4 level too large, whatever the real GPU can do.
  gGraphicsCaps.maxTextureSize = 2;
  const int id = GfxDevice::NextUniqueID() + 1000;
  // All three levels are handed over. The device has to step over the 4x4 data and number the rest
  // from 0, because GL treats a mipmapped texture with a missing level as incomplete and draws as
  // if texturing were off.
  m_Device->UploadTexture2D(id, kTexDim2D, pixels.data(), 0, 4, 4, kTexFormatRGBA32, 3, 0);
  m_Device->SetTextureParams(id, kTexDim2D, 0, 1, 1, true);
  gStage = {id, Word(1, 1, 0, 0), Word(1, 1, 0, 0)};
  SetApplyTextureStageFunc(ApplyTestStage);
  TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, nullptr);
  m_Device->SetTextureCombiners(combiners, nullptr);
  ClearTo(0, 0, 0, 0);
  // The quad covers far more pixels than the texture has texels, so GL magnifies and samples level
  // 0.
  FullScreenQuad();
  EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));  // GL level 0 is the 2x2 level
  m_Device->DeleteTextureCombiners(combiners);
  SetApplyTextureStageFunc(nullptr);
}

TEST_F(GLES11Device, NeverTestsDrawNothing) {
  Identity();
  // Without a depth buffer GL behaves as if the depth test passed, and the first case would draw
  // red.
  AttachDepthStencil();
  struct Case {
    bool depth;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    ClearTo(0, 0, 1, 1);
    if (c.depth) {
      GfxDepthState d;
      d.depthFunc = kFuncNever;
      m_Device->SetDepthState(m_Device->CreateDepthState(d));
    } else {
      // Back to the default depth state, so that in the second case only the alpha test can reject
      // the quad.
      m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState()));
      GfxBlendState b;
      b.alphaTest = kFuncNever;
      m_Device->SetBlendState(m_Device->CreateBlendState(b), 0.5f);
    }
    m_Device->ImmediateColor(1, 0, 0, 1);
    FullScreenQuad();
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255)) << (c.depth ? "ZTest Never" : "AlphaTest Never");
    m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendState()), 0.0f);
  }
}

TEST_F(GLES11Device, TheStreamingBufferSurvivesInvalidation) {
  DynamicVBO* streaming = &m_Device->GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  // The chunk is deliberately not given back, so that the invalidation below meets a buffer that
  // is still lent out.
  ASSERT_TRUE(
      streaming->GetChunk(kShaderChannelMaskVertex, 4, 0, kDrawTriangleStrip, &vertices, &indices));
  m_Device->InvalidateState();
  EXPECT_EQ(&m_Device->GetDynamicVBO(), streaming);
  // Invalidation ends the loan but keeps the object, so a pointer to the streaming buffer stays
  // good, also across ResetDevice.
  EXPECT_FALSE(streaming->IsChunkLent());
  m_Device->ResetDevice();
  EXPECT_EQ(&m_Device->GetDynamicVBO(), streaming);
}

TEST_F(GLES11Device, ShadersAndCubeUploadsAreRefused) {
  LogCapture log;
  struct FakeProgram : GpuProgram {
    void DeviceHook() override {}
  } program;
  m_Device->SetShaders(&program, nullptr, nullptr);
  EXPECT_TRUE(log.Contains("Shaders are not supported by OpenGLES!"));
  m_Device->UploadTextureCube(5000, nullptr, 0, 0, 1, 4, 1);
  EXPECT_TRUE(log.Contains("Cube textures are not supported by OpenGLES!"));
  EXPECT_FALSE(m_Device->IsShaderActive());
}

TEST_F(GLES11Device, RenderTexturesDrawIntoTexturesAndRegenerateMipmaps) {
  Identity();
  const int colorID = GfxDevice::NextUniqueID() + 2000;
  RenderSurfaceHandle color =
      m_Device->CreateRenderColorSurface(colorID, 8, 8, 0, 2);  // with mip maps
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 8, 8, 1, 0);
  ASSERT_TRUE(color.IsValid());
  ASSERT_TRUE(depth.IsValid());
  // The result tells whether the targets changed, not whether the call succeeded: the same pair a
  // second time gives false.
  EXPECT_TRUE(m_Device->SetRenderTargets(1, &color, depth));
  EXPECT_FALSE(m_Device->SetRenderTargets(1, &color, depth));  // unchanged
  EXPECT_EQ(gGL.CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
  // The viewport is set by hand after each change of target, here to the 8x8 texture and further
  // down back to the size of the screen.
  m_Device->SetViewport(0, 0, 8, 8);
  ClearTo(1, 0, 1, 1);
  GLCallRecorder rec;
  RenderSurfaceHandle none;
  // Invalid handles select the screen. Leaving the colour target is the moment its smaller levels
  // are rebuilt from what was drawn, so exactly one GenerateMipmapOES is expected here.
  EXPECT_TRUE(m_Device->SetRenderTargets(1, &none, none));
  EXPECT_EQ(rec.Count("GenerateMipmapOES"), 1);
  // Sample the render texture on the screen.
  m_Device->SetViewport(0, 0, kSize, kSize);
  m_Device->SetTextureParams(colorID, kTexDim2D, 0, 1, 1, false);
  gStage = {colorID, Word(1, 1, 0, 0), Word(1, 1, 0, 0)};
  SetApplyTextureStageFunc(ApplyTestStage);
  TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, nullptr);
  m_Device->SetTextureCombiners(combiners, nullptr);
  // The screen is cleared to black, so the magenta read back can only come from the render
  // texture.
  ClearTo(0, 0, 0, 1);
  FullScreenQuad();
  EXPECT_EQ(Pixel(10, 10), RGBA(255, 0, 255, 255));
  m_Device->DeleteTextureCombiners(combiners);
  SetApplyTextureStageFunc(nullptr);
  // Destroying the active target reports it and goes back to the screen.
  m_Device->SetRenderTargets(1, &color, depth);
  LogCapture log;
  // The handle is reset through the call, so the caller's copy turns invalid as well. The depth
  // surface is not destroyed along with the colour surface and needs a call of its own.
  m_Device->DestroyRenderSurface(color);
  EXPECT_TRUE(log.Contains(
      "RenderTexture warning: Destroying active render texture. Switching to main context."));
  EXPECT_FALSE(color.IsValid());
  EXPECT_FALSE(m_Device->GetActiveRenderColorSurface().IsValid());
  m_Device->DestroyRenderSurface(depth);
}

TEST_F(GLES11Device, ReadbackConvertsIntoTheImageFormat) {
  // A green of 0.5 is 127.5 in bytes and is expected to be stored as 128.
  ClearTo(1, 0.5f, 0, 1);
  struct Case {
    int format;
    int bytes;
    std::vector<uint8_t> expected;
  } cases[] = {{kTexFormatRGBA32, 4, {255, 128, 0, 255}},
               {kTexFormatRGB24, 3, {255, 128, 0}},
               {kTexFormatARGB32, 4, {255, 255, 128, 0}},
               {kTexFormatAlpha8, 1, {255}}};
  for (const Case& c : cases) {
    // The value 7 marks bytes that the readback has not written.
    std::vector<uint8_t> pixels(4 * 4 * c.bytes, 7);
    ImageView image(4, 4, 4 * c.bytes, c.format, pixels.data());
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 2, 2, 1, 1)) << c.format;
    // The 2x2 block goes to column 1, row 1 of an image four pixels wide, so its first pixel has
    // index 4 + 1 = 5. For RGB24 that means bytes 15 to 17.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + (4 + 1) * c.bytes,
                                   pixels.begin() + (4 + 2) * c.bytes),
              c.expected)
        << c.format;
    EXPECT_EQ(pixels[0], 7) << c.format;  // outside the rectangle: untouched
  }
  std::vector<uint8_t> pixels(16 * 2);
  ImageView rgb565(4, 4, 8, kTexFormatRGB565, pixels.data());
  // RGB565 is not a format the readback converts to, and the caller learns this from the result
  // alone.
  EXPECT_FALSE(m_Device->ReadbackImage(rgb565, 0, 0, 1, 1, 0, 0));
}
