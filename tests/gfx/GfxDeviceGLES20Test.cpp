/*
 * Exercises a GLES 2.0 rendering device against a live GL context, mostly by comparing the GL
 * calls it issues with an expected list. Fixture tests work on the ready-made m_Device, while some
 * plain tests build their own context and device and have to put global state back. The usual
 * pattern is to bring the device to a known state, construct a GLCallRecorder so that only later
 * calls are logged, then change state and compare. Many tests apply the same state object twice
 * and expect silence the second time, because the device skips what GL already holds. Others read
 * pixels back to check the visible result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "DeviceTestContext.h"
#include "LogCapture.h"
#include "TestProgramGLES20.h"
#include "gfx/DevicePlatformInfo.h"
#include "gfx/VBO.h"
#include "gfx/gles20/GfxDeviceGLES20.h"

namespace {

// This is a plain substring search, so callers pass the name with its leading minus to ask whether
// an extension is being removed. An unset variable gives false. A name that is the start of a
// longer one matches that one too.
bool ExtensionOverridden(const char* name) {
  const char* o = std::getenv("MESA_EXTENSION_OVERRIDE");
  return o != nullptr && std::strstr(o, name) != nullptr;
}

class GLES20Device : public DeviceTestContext {
 protected:
  // The cast is unchecked and holds only while the fixture's device really is a GfxDeviceGLES20.
  // Tests use it for members such as GetState and GetStateObjectCount.
  GfxDeviceGLES20& Dev() { return static_cast<GfxDeviceGLES20&>(*m_Device); }
};

using Text = GLCallRecorder;

}  // namespace

TEST(GLES20DeviceSetup, PrintsDriverLinesThenCreatesTheDevice) {
  // Declared first so that it is destroyed last: the device is shut down further below while its
  // context still exists.
  EglHeadlessContext context;
  ASSERT_TRUE(context.Create(2, 8, 8));
  // The caps are a global that an earlier test in the same process may have filled, so they are
  // emptied before the device detects its own.
  gGraphicsCaps.Reset();
  LogCapture log;
  ASSERT_TRUE(InitializeGfxDevice(2));
  const std::string console = log.Console();
  const size_t renderer = console.find("Renderer: llvmpipe");
  const size_t vendor = console.find("Vendor:   Mesa");
  const size_t version = console.find("Version:  OpenGL ES 3");
  const size_t extensions = console.find("GL_EXT_texture_filter_anisotropic");
  const size_t creating = console.find("Creating OpenGLES2.0 graphics device\n");
  // A string that was not found gives npos, the largest size_t, so a missing earlier line makes
  // its own comparison fail. Only the last position could be npos and still pass the chain, which
  // is why it gets a separate check.
  EXPECT_LT(renderer, vendor);
  EXPECT_LT(vendor, version);
  EXPECT_LT(version, extensions);
  EXPECT_LT(extensions, creating);
  EXPECT_NE(creating, std::string::npos);
  EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES20);
  ShutdownGfxDevice();
  EXPECT_FALSE(IsGfxDevice());
}

// No context is made here: an API number the factory does not know has to fail and leave no global
// device behind.
TEST(GLES20DeviceSetup, NoDeviceForAnUnknownApi) {
  EXPECT_FALSE(InitializeGfxDevice(3));
  EXPECT_FALSE(IsGfxDevice());
}

TEST(GLES20DeviceSetup, VideoMemoryEstimate) {
  EXPECT_EQ(EstimateVideoMemoryMB(1000), 62);  // P 1024: min(256, 24) = 24 < 62
  EXPECT_EQ(EstimateVideoMemoryMB(512), 32);   // P 512: min(128, 0) = 0 < 512 / 16
  EXPECT_EQ(EstimateVideoMemoryMB(600), 256);  // P 1024: min(256, 424)
  // The upper end is exclusive, so 5.0 is outside a range that ends at 5.0. 4.3.2 lies inside from
  // 4.3, and 4.2.1 falls below it.
  EXPECT_TRUE(IsVersionInRange("4.3.2", "4.3", "5.0"));
  EXPECT_FALSE(IsVersionInRange("5.0", "4.3", "5.0"));
  EXPECT_FALSE(IsVersionInRange("4.2.1", "4.3", "5.0"));
}

TEST_F(GLES20Device, CapsOnMesa) {
  const DeviceCaps& c = gGraphicsCaps;
  if (std::getenv("MESA_EXTENSION_OVERRIDE") != nullptr) {
    // Mesa then also drops extensions it always offers; only the removed ones are certain.
    if (ExtensionOverridden("-GL_OES_packed_depth_stencil")) {
      EXPECT_FALSE(c.hasTwoSidedStencil);
    }
    if (ExtensionOverridden("-GL_OES_mapbuffer")) {
      EXPECT_FALSE(c.hasMapBuffer);
    }
    if (ExtensionOverridden("-GL_OES_vertex_array_object")) {
      EXPECT_FALSE(c.hasVertexArrayObject);
    }
    if (ExtensionOverridden("-GL_EXT_texture_compression_s3tc")) {
      EXPECT_FALSE(c.supportedTextureFormats[11]);
    }
    return;
  }
  // From here on the exact figures depend on the driver the suite runs on, so a different driver
  // can change them without any change in the device code.
  EXPECT_EQ(c.maxTexUnits, 8);
  EXPECT_EQ(c.maxTexImageUnits, 8);
  EXPECT_EQ(c.maxTexCoords, 8);
  EXPECT_EQ(c.maxVertexAttribs, 16);
  EXPECT_EQ(c.maxTextureSize, 16384);
  EXPECT_EQ(c.maxCubeMapSize, 16384);
  EXPECT_EQ(c.maxRenderTextureSize, 16384);
  EXPECT_EQ(c.maxAnisotropy, 16);
  EXPECT_EQ(c.shaderLevel, 30);
  EXPECT_EQ(c.maxLights, 4);
  EXPECT_FALSE(c.hasMipLevelBias);
  EXPECT_TRUE(c.hasMipMaxLevel);
  EXPECT_FALSE(c.hasMultisample);
  EXPECT_TRUE(c.hasBlendMinMax);
  EXPECT_EQ(c.npotLevel, 2);
  EXPECT_TRUE(c.hasNativeDepthTexture);
  EXPECT_TRUE(c.hasDepth24);
  EXPECT_FALSE(c.supportedTextureFormats[30]);  // PVRTC
  EXPECT_FALSE(c.supportedTextureFormats[35]);  // ATC
  EXPECT_FALSE(c.supportedTextureFormats[37]);  // BGRA32 (APPLE only)
  EXPECT_FALSE(c.supportedTextureFormats[5]);
  EXPECT_TRUE(c.supportedRenderTextureFormats[0]);
  EXPECT_TRUE(c.supportedRenderTextureFormats[4]);
  EXPECT_TRUE(c.supportedRenderTextureFormats[5]);
  EXPECT_TRUE(c.supportedRenderTextureFormats[6]);
  EXPECT_TRUE(c.supportedRenderTextureFormats[7]);
  EXPECT_FALSE(c.supportedRenderTextureFormats[8]);
  // The flags are joined into one check, so a failure says that at least one is set but not which.
  // None of these GPU-specific flags may be raised by a software renderer's name.
  EXPECT_FALSE(c.isPowerVR || c.isAdreno || c.isMali || c.alphaTestGreaterWorkaround ||
               c.bufferUploadWorkaround || c.colorMaskWorkaround);
  EXPECT_FALSE(c.useVertexLMRGBM);
  // What the suite's extension override takes away.
  const bool s3tc = !ExtensionOverridden("-GL_EXT_texture_compression_s3tc");
  EXPECT_EQ(c.supportedTextureFormats[10],
            s3tc || !ExtensionOverridden("-GL_EXT_texture_compression_dxt1"));
  EXPECT_EQ(c.supportedTextureFormats[11], s3tc);
  EXPECT_EQ(c.supportedTextureFormats[12], s3tc);
  EXPECT_EQ(c.supportedTextureFormats[34],
            !ExtensionOverridden("-GL_OES_compressed_ETC1_RGB8_texture"));
  const bool packed = !ExtensionOverridden("-GL_OES_packed_depth_stencil");
  EXPECT_EQ(c.hasPackedDepthStencil, packed);
  EXPECT_EQ(c.hasTwoSidedStencil, packed);
  EXPECT_EQ(c.hasNativeShadowMap, packed);
  EXPECT_EQ(c.hasVertexArrayObject, !ExtensionOverridden("-GL_OES_vertex_array_object"));
  EXPECT_EQ(c.hasMapBuffer, !ExtensionOverridden("-GL_OES_mapbuffer"));
}

// Fakes the GL renderer string and the platform data, then creates a device directly and looks at
// the caps it derived. Both fakes must be in place before creation, because the caps are checked
// straight afterwards with no further detection step.
TEST(GLES20DeviceSetup, RendererStringSetsVendorFlagsAndTheAlphaWorkaround) {
  EglHeadlessContext context;
  ASSERT_TRUE(context.Create(2, 8, 8));
  ASSERT_TRUE(LoadGLFunctions());
  gGraphicsCaps.Reset();
  GLCallRecorder recorder;
  // Static so that the captureless lambda below can reach it. With a capture the lambda would no
  // longer convert to the plain function pointer that the GL table holds.
  static PFNGLGETSTRINGPROC real = recorder.forward().GetString;
  recorder.forward().GetString = [](GLenum name) -> const GLubyte* {
    static const GLubyte kRenderer[] = "PowerVR SGX 543";
    // Only the renderer query is faked. Other strings, such as version and extensions, still come
    // from the real driver, so the rest of the detection sees consistent answers.
    return name == GL_RENDERER ? kRenderer : real(name);
  };
  // The platform data is global, so it is saved here and put back at the end. The ASSERTs that
  // could leave the test early all come before this point.
  const DevicePlatformInfo saved = GetDevicePlatformInfo();
  DevicePlatformInfo platform = saved;
  platform.deviceModel = 10;
  platform.systemVersion = "4.3.1";
  SetDevicePlatformInfo(platform);
  GfxDeviceGLES20* device = CreateGfxDeviceGLES20();
  EXPECT_TRUE(gGraphicsCaps.isPowerVR);
  EXPECT_TRUE(gGraphicsCaps.alphaTestGreaterWorkaround);
  EXPECT_FALSE(gGraphicsCaps.bufferUploadWorkaround);
  EXPECT_TRUE(gGraphicsCaps.colorMaskWorkaround);
  GfxBlendState desc;
  desc.alphaTest = kFuncGreater;
  DeviceBlendState* greater = device->CreateBlendState(desc);
  // With the workaround on, a greater-than test against a tiny reference is dropped: 0.005 leaves
  // alpha testing disabled, while 0.5 with the same state object keeps kFuncGreater. The decision
  // therefore depends on the reference passed at set time, not on the descriptor alone.
  device->SetBlendState(greater, 0.005f);
  EXPECT_EQ(device->GetState().alphaFunc, kFuncDisabled);
  device->SetBlendState(greater, 0.5f);
  EXPECT_EQ(device->GetState().alphaFunc, kFuncGreater);
  // This device came straight from CreateGfxDeviceGLES20 and was never installed through
  // InitializeGfxDevice, so the test owns it and deletes it itself.
  delete device;
  SetDevicePlatformInfo(saved);
}

// State objects are looked up by descriptor: an equal descriptor returns the existing pointer, and
// a difference in a single field makes a new object. Later tests rely on this when they compare or
// reapply states by pointer.
TEST_F(GLES20Device, EqualDescriptorsShareOneStateObject) {
  GfxBlendState a;
  a.srcBlend = kBlendSrcAlpha;
  a.dstBlend = kBlendOneMinusSrcAlpha;
  GfxBlendState b = a;
  b.alphaToMask = 1;  // ignored by the device, still a different object
  const size_t before = Dev().GetStateObjectCount(0);
  DeviceBlendState* first = m_Device->CreateBlendState(a);
  EXPECT_EQ(m_Device->CreateBlendState(a), first);
  EXPECT_NE(m_Device->CreateBlendState(b), first);
  // Three creations add two objects, since the second request for a returned the first one. The
  // count is taken relative to before because device setup may already have created blend states.
  EXPECT_EQ(Dev().GetStateObjectCount(0), before + 2);
  GfxDepthState d;
  d.depthFunc = kFuncGreater;
  // The descriptor's own enum values are translated to GL constants when the object is created, so
  // applying the state later needs no lookup.
  EXPECT_EQ(m_Device->CreateDepthState(d)->glFunc, static_cast<unsigned>(GL_GREATER));
  GfxStencilState s;
  s.stencilPassOpFront = kStencilOpIncrWrap;
  s.stencilFuncBack = kFuncNever;
  DeviceStencilState* stencil = m_Device->CreateStencilState(s);
  EXPECT_EQ(stencil->depthPassOpFront, static_cast<unsigned>(GL_INCR_WRAP));
  EXPECT_EQ(stencil->stencilFuncBack, static_cast<unsigned>(GL_NEVER));
  EXPECT_EQ(m_Device->CreateRasterState(GfxRasterState()),
            m_Device->CreateRasterState(GfxRasterState()));
}

TEST_F(GLES20Device, BlendStateIssuesOnlyWhatChanged) {
  GfxBlendState alpha;
  alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
  alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
  DeviceBlendState* blended = m_Device->CreateBlendState(alpha);
  DeviceBlendState* opaque = m_Device->CreateBlendState(GfxBlendState());
  GLCallRecorder rec;
  m_Device->SetBlendState(blended, 0.0f);
  std::vector<std::string> expected = {
      Text::Text("ColorMask", 1, 1, 1, 1),
      Text::Text("BlendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                 GL_ONE_MINUS_SRC_ALPHA),
      Text::Text("BlendEquationSeparate", GL_FUNC_ADD, GL_FUNC_ADD),
      Text::Text("Enable", GL_BLEND)};
  // Index 2 is the BlendEquationSeparate entry. Erasing it shifts Enable up, so the list must keep
  // its order if calls are added.
  if (!gGraphicsCaps.hasBlendMinMax) expected.erase(expected.begin() + 2);  // equations never set
  EXPECT_EQ(rec.calls(), expected);
  rec.Clear();
  m_Device->SetBlendState(opaque, 0.0f);
  // The colour mask is the same in both states, and the factors do not matter while blending is
  // off, so Disable is the only call left.
  EXPECT_EQ(rec.calls(), std::vector<std::string>{Text::Text("Disable", GL_BLEND)});
  rec.Clear();
  m_Device->SetBlendState(opaque, 0.0f);
  m_Device->SetBlendState(opaque, 0.25f);  // a new reference is recorded without GL calls
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(Dev().GetState().alphaValue, 0.25f);
  // A null state is ignored as a whole: the reference stays at 0.25 and does not become 0.5.
  m_Device->SetBlendState(nullptr, 0.5f);
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(Dev().GetState().alphaValue, 0.25f);
  // The factors are still applied: only blending comes back on.
  m_Device->SetBlendState(blended, 0.0f);
  EXPECT_EQ(rec.calls(), std::vector<std::string>{Text::Text("Enable", GL_BLEND)});
}

// A clear must write all channels, whatever mask the last blend state left behind. The device
// opens the mask for the clear and leaves it open, so the next SetBlendState has to restore the
// partial one even though it gets the same object as before.
TEST_F(GLES20Device, ClearRestoresAPartialColorMask) {
  GfxBlendState desc;
  desc.renderTargetWriteMask = kColorWriteR | kColorWriteA;
  DeviceBlendState* partial = m_Device->CreateBlendState(desc);
  m_Device->SetBlendState(partial, 0.0f);
  GLCallRecorder rec;
  ClearTo(0, 0, 1, 1);
  EXPECT_EQ(rec.Named("ColorMask"), std::vector<std::string>{Text::Text("ColorMask", 1, 1, 1, 1)});
  rec.Clear();
  m_Device->SetBlendState(partial, 0.0f);
  // Red and alpha stay on, which gives 1, 0, 0, 1. If the clear did not also make the device
  // forget its applied blend state, this list would be empty and later draws would write green and
  // blue.
  EXPECT_EQ(rec.Named("ColorMask"), std::vector<std::string>{Text::Text("ColorMask", 1, 0, 0, 1)});
  // Blue arrives although the partial state masks it out, which shows that the clear ran with the
  // mask open.
  EXPECT_EQ(Pixel(3, 3), RGBA(0, 0, 255, 255));
}

TEST_F(GLES20Device, DepthStateAndNeverTest) {
  struct Case {
    int func;
    std::vector<std::string> calls;
  } cases[] = {
      {kFuncDisabled, {Text::Text("Disable", GL_DEPTH_TEST)}},
      {kFuncAlways, {Text::Text("DepthFunc", GL_ALWAYS), Text::Text("Enable", GL_DEPTH_TEST)}},
      // Never keeps the test on, failing every fragment (as the fixed-function device does).
      {kFuncNever, {Text::Text("DepthFunc", GL_NEVER), Text::Text("Enable", GL_DEPTH_TEST)}},
      {kFuncLEqual, {Text::Text("DepthFunc", GL_LEQUAL), Text::Text("Enable", GL_DEPTH_TEST)}},
  };
  // Starts the loop from the default descriptor. The cases change only depthFunc, so a call that
  // sets the depth write mask would make the exact comparison fail. The cases also run in order,
  // each starting from the state the one before it left.
  m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState()));
  for (const Case& c : cases) {
    GfxDepthState d;
    d.depthFunc = c.func;
    DeviceDepthState* state = m_Device->CreateDepthState(d);
    GLCallRecorder rec;
    m_Device->SetDepthState(state);
    // Enable is expected with each new comparison function, even when the previous case already
    // left the test on. Disabling, by contrast, sends no DepthFunc.
    EXPECT_EQ(rec.calls(), c.calls) << c.func;
    rec.Clear();
    m_Device->SetDepthState(state);
    EXPECT_TRUE(rec.calls().empty());
  }
}

TEST_F(GLES20Device, RasterStateCullingAndOffset) {
  GfxRasterState biased;
  biased.cullMode = kCullFront;
  biased.depthBias = 2;
  biased.slopeScaledDepthBias = 1.5f;
  GfxRasterState plain;
  plain.cullMode = kCullOff;
  // Applied before the recorder exists, so its own calls stay out of the list and only the
  // transition to the plain state is checked.
  m_Device->SetRasterState(m_Device->CreateRasterState(biased));
  GLCallRecorder rec;
  m_Device->SetRasterState(m_Device->CreateRasterState(plain));
  // Going back to zero bias both resets the offset values and turns the offset off, in that order,
  // after the culling change.
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{Text::Text("Disable", GL_CULL_FACE),
                                                   Text::Text("PolygonOffset", 0.0f, 0.0f),
                                                   Text::Text("Disable", GL_POLYGON_OFFSET_FILL)}));
}

// With two-sided support each face gets its own operations. Without it the front face's settings
// serve both, so REPLACE is expected and the back face's INVERT is dropped.
TEST_F(GLES20Device, StencilStateUsesBothFacesWhenTheGpuHasThem) {
  GfxStencilState s;
  s.stencilEnable = 1;
  s.stencilPassOpFront = kStencilOpReplace;
  s.stencilPassOpBack = kStencilOpInvert;
  DeviceStencilState* state = m_Device->CreateStencilState(s);
  GLCallRecorder rec;
  m_Device->SetStencilState(state, 3);
  if (gGraphicsCaps.hasTwoSidedStencil) {
    EXPECT_EQ(rec.Named("StencilOpSeparate"),
              (std::vector<std::string>{
                  Text::Text("StencilOpSeparate", GL_FRONT, GL_KEEP, GL_KEEP, GL_REPLACE),
                  Text::Text("StencilOpSeparate", GL_BACK, GL_KEEP, GL_KEEP, GL_INVERT)}));
    EXPECT_EQ(rec.Count("StencilOp"), 0);
  } else {
    EXPECT_EQ(rec.Named("StencilOp"),
              std::vector<std::string>{Text::Text("StencilOp", GL_KEEP, GL_KEEP, GL_REPLACE)});
    EXPECT_EQ(rec.Named("StencilFunc"),
              std::vector<std::string>{Text::Text("StencilFunc", GL_ALWAYS, 3, 255)});
    EXPECT_EQ(rec.Count("StencilOpSeparate"), 0);
  }
  EXPECT_EQ(rec.calls().back(), Text::Text("StencilMask", 255));
  rec.Clear();
  // Both the object and the reference value 3 are unchanged, so nothing is sent.
  m_Device->SetStencilState(state, 3);
  EXPECT_TRUE(rec.calls().empty());
}

TEST_F(GLES20Device, FrontFaceFollowsTheTwoFlags) {
  GLCallRecorder rec;
  m_Device->SetReverseBackfacing(true);
  Matrix4x4f mirrored;
  mirrored.SetScale(Vector3f(-1, 1, 1));
  m_Device->SetWorldMatrixAndType(mirrored, kTransformNonUniformScale | kTransformOddNegativeScale);
  m_Device->SetReverseBackfacing(false);
  // The winding flips when exactly one of the two flags is set. Reversed alone gives CCW, reversed
  // and mirrored cancel out to CW, and mirrored alone gives CCW again.
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{Text::Text("FrontFace", GL_CCW),
                                                   Text::Text("FrontFace", GL_CW),
                                                   Text::Text("FrontFace", GL_CCW)}));
  EXPECT_EQ(Dev().GetState().normalization, 4);
}

TEST_F(GLES20Device, InvalidateStateResetsTheShadowAndBuiltins) {
  const float white[4] = {1, 1, 1, 1};
  // Real values go in first so that the reset is visible: without them, fields already at their
  // reset values would pass even if InvalidateState did nothing.
  m_Device->SetMaterial(white, white, white, white, 0.5f);
  m_Device->SetScissorRect(1, 2, 3, 4);
  m_Device->InvalidateState();
  const DeviceStateGLES20& s = Dev().GetState();
  // The reset values are ones no real setting uses, such as -1 for an enum or -1000 for an offset,
  // so a later comparison against a wanted value finds a difference.
  EXPECT_EQ(s.depthFunc, -1);
  EXPECT_EQ(s.blending, -1);
  EXPECT_EQ(s.colorWriteMask, -1);
  EXPECT_EQ(s.matShininess, -1.0f);
  EXPECT_EQ(s.offsetFactor, -1000.0f);
  EXPECT_EQ(s.textures[0].texID, -1);
  EXPECT_EQ(s.textures[0].bias, 1000000.0f);
  EXPECT_EQ(s.activeProgramName, -1);
  EXPECT_EQ(s.scissor, -1);
  // This flag goes to a usable value instead of an unknown marker, as do the builtin colour
  // vectors checked below.
  EXPECT_TRUE(s.vertexColorsPresent);
  EXPECT_EQ(m_Device->GetFogParams().mode, -1);
  const BuiltinShaderParamValues& b = m_Device->GetBuiltinParamValues();
  EXPECT_EQ(b.vectors[kShaderVecFFColor], Vector4f(1, 1, 1, 1));
  EXPECT_EQ(b.vectors[kShaderVecFFMatShininess], Vector4f(1, 1, 1, 1));
  EXPECT_EQ(b.vectors[kShaderVecFFFogParams], Vector4f(0, 0, 0, 0));
}

TEST_F(GLES20Device, ResetForgetsTheAppliedStateObjectsAndKeepsTheStreamingBuffer) {
  GfxDepthState d;
  d.depthFunc = kFuncLess;
  DeviceDepthState* depth = m_Device->CreateDepthState(d);
  m_Device->SetDepthState(depth);
  // The address is kept so that the check after the reset proves it is the same object, not a new
  // one of the same kind.
  DynamicVBO* streaming = &m_Device->GetDynamicVBO();
  m_Device->ResetDevice();
  EXPECT_EQ(&m_Device->GetDynamicVBO(), streaming);
  GLCallRecorder rec;
  m_Device->SetDepthState(depth);  // GL is at defaults again: the same object applies anew
  EXPECT_EQ(rec.Count("DepthFunc"), 1);
  // A plain invalidation keeps the current pointers, so the same object issues nothing.
  m_Device->InvalidateState();
  rec.Clear();
  m_Device->SetDepthState(depth);
  EXPECT_TRUE(rec.calls().empty());
}

TEST_F(GLES20Device, ViewportScissorAndClearReachThePixels) {
  ClearTo(1, 0, 0, 1);
  m_Device->SetScissorRect(0, 0, 8, 8);
  EXPECT_TRUE(m_Device->IsScissorEnabled());
  ClearTo(0, 1, 0, 1);
  m_Device->DisableScissor();
  EXPECT_FALSE(m_Device->IsScissorEnabled());
  // The second clear was limited to the 8 by 8 corner, so (2, 2) turns green while (20, 20) keeps
  // the red of the first clear.
  EXPECT_EQ(Pixel(2, 2), RGBA(0, 255, 0, 255));
  EXPECT_EQ(Pixel(20, 20), RGBA(255, 0, 0, 255));
  int viewport[4];
  m_Device->GetViewport(viewport);
  EXPECT_EQ(viewport[2], kSize);
  int scissor[4];
  m_Device->GetScissorRect(scissor);
  // Turning the scissor off does not wipe its rectangle: the width of 8 can still be read back.
  EXPECT_EQ(scissor[2], 8);
}

// A camera's depth clear waits for the first draw that tests against it, and a draw whose test
// cannot fail runs without it: what reaches the colour buffer is as if each clear ran at once.
TEST_F(GLES20Device, DepthClearsWaitForTheDrawThatTestsAgainstThem) {
  AttachDepthStencil();
  TestProgramGLES20 program;
  ASSERT_TRUE(program.linked());
  ChannelBindings bindings;
  bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
  bindings.Bind(kShaderChannelColor, kVertexCompColor);
  // No depth offset (with one, or one not known, every test runs as asked).
  GfxRasterState raster;
  raster.cullMode = kCullOff;
  m_Device->SetRasterState(m_Device->CreateRasterState(raster));
  // A full-screen quad at window depth (z + 1) / 2.
  auto draw = [&](float z, uint8_t r, uint8_t g, uint8_t b, int func, bool write) {
    GfxDepthState d;
    d.depthFunc = func;
    d.depthWrite = write;
    m_Device->SetDepthState(m_Device->CreateDepthState(d));
    QuadMesh quad(-1, -1, 1, 1, r, g, b);
    // The depth has to be patched into the positions before Vertices() hands them to the buffer
    // below.
    for (auto& p : quad.positions) p[2] = z;
    VBO* vbo = m_Device->CreateVBO();
    vbo->UpdateVertexData(quad.Vertices());
    vbo->UpdateIndexData(quad.Indices());
    vbo->DrawVBO(bindings, 0, 6, false, 2, 0, 4, 0);
    m_Device->DeleteVBO(vbo);
  };
  // The clears that use this colour leave out the colour bit, so its value never reaches the
  // picture.
  const float none[4] = {0, 0, 0, 0};
  struct Case {
    const char* what;
    int scissorWidth;  // of the depth clear; 0 for none
    int func;
    std::array<uint8_t, 4> left, right;
  } cases[] = {
      // The clear lands before a test that reads it (else the green quad fails against red's).
      {"LESS after a whole clear", 0, kFuncLess, RGBA(0, 255, 0, 255), RGBA(0, 255, 0, 255)},
      // Outside a scissored clear red's depth stands, so the test there still fails.
      {"LEQUAL after a clear of the left half", 16, kFuncLEqual, RGBA(0, 255, 0, 255),
       RGBA(255, 0, 0, 255)},
      {"ALWAYS after a clear of the left half", 16, kFuncAlways, RGBA(0, 255, 0, 255),
       RGBA(0, 255, 0, 255)},
  };
  for (const Case& c : cases) {
    ClearTo(0, 0, 1, 1);
    // Red goes in at z 0, window depth 0.5, and writes it. Green follows at z 0.4, window depth
    // 0.7, which passes against a cleared 1.0 but fails LESS and LEQUAL against red's 0.5.
    draw(0.0f, 255, 0, 0, kFuncLess, true);
    if (c.scissorWidth > 0) m_Device->SetScissorRect(0, 0, c.scissorWidth, kSize);
    m_Device->Clear(kGfxClearDepth | kGfxClearStencil, none, 1.0f, 0);
    // The scissor goes off before the draw that may trigger the waiting clear, so the clear must
    // keep the rectangle that was in force when it was requested.
    m_Device->DisableScissor();
    draw(0.4f, 0, 255, 0, c.func, false);
    // With a scissor 16 wide, x = 4 lies inside the cleared part and x = 28 outside it, so the two
    // samples tell both halves apart.
    EXPECT_EQ(Pixel(4, 16), c.left) << c.what;
    EXPECT_EQ(Pixel(28, 16), c.right) << c.what;
  }

  // Depth clears one over the other with nothing between reach GL as the one a depth-writing
  // draw needs; a draw that cannot fail the test runs with it off; a clear still waiting when the
  // frame is shown is replaced by the next frame's clear of colour and depth.
  ClearTo(0, 0, 1, 1);
  GLCallRecorder rec;
  m_Device->Clear(kGfxClearDepth | kGfxClearStencil, none, 1.0f, 0);
  m_Device->Clear(kGfxClearDepth | kGfxClearStencil, none, 1.0f, 0);
  // Depth 0.7 cannot fail LEQUAL against a waiting clear to 1.0, and the draw writes no depth. It
  // therefore needs neither the clear nor the test, and both clears stay pending.
  draw(0.4f, 0, 255, 0, kFuncLEqual, false);
  EXPECT_EQ(rec.Count("Clear"), 0);
  EXPECT_EQ(rec.Named("Disable"), std::vector<std::string>{Text::Text("Disable", GL_DEPTH_TEST)});
  m_Device->Clear(kGfxClearDepth | kGfxClearStencil, none, 1.0f, 0);
  rec.Clear();
  draw(0.0f, 255, 0, 0, kFuncLess, true);
  // The three clears requested since the recorder was made collapse into this one. It is an ASSERT
  // because the order checks below mean little without exactly one clear.
  ASSERT_EQ(rec.Count("Clear"), 1);
  // Gives the index of the first recorded call that starts with the text, or the list size when
  // there is none. The opening bracket in \"Clear(\" keeps longer names such as ClearColor from
  // matching.
  const auto at = [&](const std::string& name) {
    for (size_t i = 0; i < rec.calls().size(); ++i)
      if (rec.calls()[i].rfind(name, 0) == 0) return i;
    return rec.calls().size();
  };
  EXPECT_LT(at("Clear("), at("DrawElements("));
  // The previous draw left the depth test off, so it has to be back on before this one, which both
  // tests and writes depth.
  EXPECT_LT(at("Enable(" + std::to_string(GL_DEPTH_TEST)), at("DrawElements("));
  EXPECT_EQ(Pixel(16, 16), RGBA(255, 0, 0, 255));
  m_Device->Clear(kGfxClearDepth | kGfxClearStencil, none, 1.0f, 0);
  rec.Clear();
  m_Device->PresentFrame();
  // Showing the frame does not flush the waiting depth clear.
  EXPECT_EQ(rec.Count("Clear"), 0);
  const float blue[4] = {0, 0, 1, 1};
  m_Device->Clear(kGfxClearAll, blue, 1.0f, 0);
  // A single call with all three bits is expected: the clear left over from the previous frame
  // must not appear as a second entry.
  EXPECT_EQ(rec.Named("Clear"),
            std::vector<std::string>{Text::Text(
                "Clear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)});
}
