// Fixed-function passes written as shader text, drawn by the OpenGL ES 2.0 device (through the
// generated programs) and by the OpenGL ES 1.1 device (Mesa's fixed-function pipeline and
// GL_COMBINE): each scene's pixels are checked against their computed values, and the two
// devices must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ShaderLabTestKit.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VBO.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/Pass.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderConversion.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/SubShader.h"
#include "shaderlab/TexEnv.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"

using namespace ShaderLab;

namespace {

constexpr int kSize = 32;

using Image = std::vector<uint8_t>;

int At(const Image& image, int x, int y, int channel) {
  return image[(y * kSize + x) * 4 + channel];
}

// One scene: the pass text and what the test sets on the device around the pass.
struct Scene {
  const char* name;
  const char* shader;
  void (*draw)(GfxDevice& device, PropertySheet& properties, int textureID);
};

// A quad over the whole viewport with half-size extent at depth z in view space.
void Quad(GfxDevice& d, float z, float r, float g, float b, float a0, float a1,
          float extent = 1.0f) {
  d.ImmediateBegin(kPrimitiveQuads);
  const float xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    d.ImmediateNormal(0, 0, 1);
    d.ImmediateColor(r, g, b, xs[i] < 0 ? a0 : a1);
    d.ImmediateTexCoordAll((xs[i] + 1) / 2, (ys[i] + 1) / 2, 0);
    d.ImmediateVertex(xs[i] * extent, ys[i] * extent, z);
  }
  d.ImmediateEnd();
}

// No channel lands on a rounding tie when doubled against a primary of 128.
const uint8_t kTexel[4] = {100, 64, 255, 200};

const Scene kScenes[] = {
    {"CombineTextureTimesPrimaryDouble",
     "Shader \"A\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass {"
     " Cull Off ZTest Always BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color"
     " Bind \"TexCoord\", texcoord } SetTexture [_MainTex] { combine texture * primary double }"
     " } } }",
     [](GfxDevice& d, PropertySheet&, int) {
       Quad(d, 0, 128.5f / 255, 128.5f / 255, 128.5f / 255, 128.5f / 255, 128.5f / 255);
     }},
    {"DirectionalLight",
     "Shader \"B\" { SubShader { Pass { Cull Off ZTest Always Lighting On"
     " Material { Diffuse (1, 1, 1, 1) Ambient (0, 0, 0, 1) } } } }",
     [](GfxDevice& d, PropertySheet&, int) {
       const float none[4] = {0, 0, 0, 0};
       d.SetAmbient(none);
       GfxVertexLight light;
       light.type = kLightDirectional;
       // Forward direction 60 degrees off the view axis: N.L = cos 60 = 0.5.
       light.position[0] = 0;
       light.position[1] = -std::sin(3.14159265f / 3);
       light.position[2] = -0.5f;
       light.position[3] = 0;
       light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1;
       d.SetLight(0, light);
       d.DisableLights(1);
       Quad(d, 0, 1, 1, 1, 1, 1);
     }},
    {"LinearFog",
     "Shader \"C\" { SubShader { Pass { Cull Off ZTest Always Color (1, 1, 1, 1)"
     " Fog { Mode Linear Range 0, 40 Color (1, 0, 0, 1) } } } }",
     [](GfxDevice& d, PropertySheet&, int) {
       // A small quad ten units away, scaled up to the viewport: the generated programs take
       // the radial eye distance and the fixed-function pipeline the eye-plane one, which
       // agree this far out.
       Matrix4x4f projection;
       projection.Get(0, 0) = projection.Get(1, 1) = 10.0f;
       projection.Get(2, 2) = 0.05f;
       d.SetProjectionMatrix(projection);
       Quad(d, -10.0f, 1, 1, 1, 1, 1, 0.1f);
     }},
    {"AlphaTestGreater",
     "Shader \"D\" { SubShader { Pass { Cull Off ZTest Always AlphaTest Greater 0.5"
     " BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color } } } }",
     [](GfxDevice& d, PropertySheet&, int) { Quad(d, 0, 1, 1, 1, 0, 1); }},
};

// Draws every scene on a fresh device of the given version; one image per scene.
std::vector<Image> RenderScenes(int version) {
  std::vector<Image> images;
  EglHeadlessContext context;
  EXPECT_TRUE(context.Create(version, kSize, kSize)) << context.GetError();
  gGraphicsCaps.Reset();
  EXPECT_TRUE(InitializeGfxDevice(version));
  StartShaderLab();
  GfxDevice& device = GetGfxDevice();
  device.SetViewport(0, 0, kSize, kSize);
  const int textureID = GfxDevice::NextUniqueID() + 5000;
  device.UploadTexture2D(textureID, kTexDim2D, kTexel, 4, 1, 1, 4, 1, 0);
  device.SetTextureParams(textureID, kTexDim2D, 0, 1, 1, false);
  FakeTexture texture(textureID, kTexDim2D, 1, 1);
  for (const Scene& scene : kScenes) {
    ShaderErrors errors;
    std::unique_ptr<ParserShader> tree;
    std::unique_ptr<IntShader> shader(
        ParseShader(scene.shader, std::strlen(scene.shader), tree, errors, device.GetRenderer()));
    EXPECT_TRUE(shader) << scene.name << " on ES" << version;
    Image pixels(kSize * kSize * 4);
    if (shader) {
      PropertySheet& properties = *shader->GetProperties();
      properties.SetTexture(PropertyName("_MainTex"), &texture);
      device.SetProjectionMatrix(Matrix4x4f());
      device.SetViewMatrix(Matrix4x4f());
      device.SetWorldMatrix(Matrix4x4f());
      const float black[4] = {0, 0, 0, 0};
      device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
      Pass& pass = *shader->GetSubShader(0).GetPass(0);
      EXPECT_TRUE(pass.IsSupported(&properties)) << scene.name << " on ES" << version;
      pass.ApplyPass(&properties);
      scene.draw(device, properties, textureID);
      device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
      device.DisableLights(0);
    }
    images.push_back(pixels);
  }
  ShutdownShaderLab();
  ResetFixedFunctionProgramCachesGLES20();
  ShutdownGfxDevice();
  context.Destroy();
  return images;
}

int Doubled(int c) { return std::min(255, static_cast<int>(std::lround(c * 128.0 * 2.0 / 255.0))); }

}  // namespace

TEST(FixedFunctionPixels, ShaderTextScenesGiveTheirValuesOnBothDevices) {
  const std::vector<Image> es2 = RenderScenes(2);
  const std::vector<Image> es1 = RenderScenes(1);
  ASSERT_EQ(es2.size(), std::size(kScenes));
  ASSERT_EQ(es1.size(), std::size(kScenes));
  const int c = kSize / 2;
  for (const std::vector<Image>* images : {&es2, &es1}) {
    const char* device = images == &es2 ? "ES2" : "ES1";
    const std::vector<Image>& im = *images;
    // texture (128, 64, 255, 200) times primary 128, doubled, in colour and alpha.
    for (int ch = 0; ch < 4; ++ch)
      EXPECT_EQ(At(im[0], c, c, ch), Doubled(kTexel[ch])) << device << " channel " << ch;
    // Diffuse white at N.L = 0.5.
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(At(im[1], c, c, ch), 128, 1) << device;
    // Eye distance 10 in the range 0..40: three quarters white, one quarter red fog.
    EXPECT_EQ(At(im[2], c, c, 0), 255) << device;
    EXPECT_NEAR(At(im[2], c, c, 1), 191, 1) << device;
    EXPECT_NEAR(At(im[2], c, c, 2), 191, 1) << device;
    // Alpha rises from 0 at the left edge to 1 at the right: only the right half passes.
    for (int x = 0; x < kSize; ++x)
      EXPECT_EQ(At(im[3], x, c, 0), x >= kSize / 2 ? 255 : 0) << device << " column " << x;
  }
  for (size_t s = 0; s < std::size(kScenes); ++s) {
    int worst = 0;
    for (size_t i = 0; i < es1[s].size(); ++i)
      worst = std::max(worst, std::abs(es1[s][i] - es2[s][i]));
    EXPECT_LE(worst, 1) << kScenes[s].name;
  }
}

// The OpenGL ES 1.1 device refuses stages it has no GL_COMBINE form for, so the pass is not
// supported there; the ES 2.0 generator takes them all.
TEST(FixedFunctionPixels, StagesTheFixedFunctionDeviceCannotRunMakeThePassUnsupported) {
  struct Case {
    const char* stage;
    bool onES1;
  } cases[] = {
      {"SetTexture [_MainTex] { combine texture lerp (texture) primary }", true},
      {"SetTexture [_MainTex] { combine texture * primary + previous }", false},
      {"SetTexture [_Cube] { combine texture }", false},
  };
  for (int version : {1, 2}) {
    EglHeadlessContext context;
    ASSERT_TRUE(context.Create(version, kSize, kSize)) << context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(version));
    StartShaderLab();
    for (const Case& c : cases) {
      const std::string text = std::string(
                                   "Shader \"S\" { Properties { _MainTex (\"t\", 2D) = \"white\" {}"
                                   " _Cube (\"c\", CUBE) = \"\" {} } SubShader { Pass { ") +
                               c.stage + " } } }";
      ShaderErrors errors;
      std::unique_ptr<ParserShader> tree;
      std::unique_ptr<IntShader> shader(
          ParseShader(text.data(), text.size(), tree, errors, GetGfxDevice().GetRenderer()));
      // A shader none of whose subshaders runs does not come back at all.
      EXPECT_EQ(version == 2 || c.onES1, shader != nullptr)
          << c.stage << " on ES" << version
          << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
      if (shader) {
        EXPECT_TRUE(shader->GetSubShader(0).GetPass(0)->IsSupported(shader->GetProperties()));
      }
    }
    ShutdownShaderLab();
    ResetFixedFunctionProgramCachesGLES20();
    ShutdownGfxDevice();
    context.Destroy();
  }
}

// A texture stage built by hand names no texture (-1, whose bits also mark a built-in name):
// both devices bind the fallback texture for it instead of reading past the built-in table.
TEST(FixedFunctionPixels, AStageWithoutATextureNameBindsTheFallback) {
  for (int version : {1, 2}) {
    EglHeadlessContext context;
    ASSERT_TRUE(context.Create(version, kSize, kSize)) << context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(version));
    StartShaderLab();
    const char* text =
        "Shader \"S\" { SubShader { Pass { Cull Off ZTest Always BindChannels { Bind \"Vertex\","
        " vertex Bind \"Color\", color Bind \"TexCoord\", texcoord } SetTexture [_MainTex]"
        " { combine primary } } } }";
    ShaderErrors errors;
    std::unique_ptr<ParserShader> tree;
    std::unique_ptr<IntShader> shader(
        ParseShader(text, std::strlen(text), tree, errors, GetGfxDevice().GetRenderer()));
    ASSERT_TRUE(shader) << "ES" << version;
    Pass& pass = *shader->GetSubShader(0).GetPass(0);
    ASSERT_EQ(1u, pass.GetStages().size());
    pass.GetStages()[0].texture = -1;
    EXPECT_EQ(&GetFallbackTexEnv(kTexDimAny),
              FindTexEnv(shader->GetProperties(), PropertyName(-1), kTexDimAny));
    int dimension = 0, texGen = 0;
    GetTexEnvDimension(shader->GetProperties(), PropertyName(-1), dimension, texGen);
    EXPECT_EQ(-1, dimension);
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, kSize, kSize);
    const float black[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    device.SetProjectionMatrix(Matrix4x4f());
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    pass.ApplyPass(shader->GetProperties());
    Quad(device, 0, 1, 0, 0, 1, 1);
    Image pixels(kSize * kSize * 4);
    device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
    EXPECT_EQ(255, At(pixels, kSize / 2, kSize / 2, 0)) << "ES" << version;
    shader.reset();
    ShutdownShaderLab();
    ResetFixedFunctionProgramCachesGLES20();
    ShutdownGfxDevice();
    context.Destroy();
  }
}

// A blended sprite whose tint has no alpha draws nothing over what is behind it, on both
// devices, drawn as a mesh renderer draws it: from a buffer with positions and UVs, no colours.
TEST(FixedFunctionPixels, ATintWithoutAlphaLeavesTheBackgroundUnderABlendedSprite) {
  const char* text =
      "Shader \"Sample/Tinted Sprite\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {}"
      " _Color (\"Tint\", Color) = (1, 1, 1, 1) } SubShader { Tags { \"Queue\" = \"Transparent\" }"
      " Pass { Lighting Off Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Color [_Color]"
      " SetTexture [_MainTex] { combine texture * primary } } } }";
  float positions[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The mesh carries colours the pass does not bind: the pass's constant colour is the primary.
  uint8_t colors[4][4] = {{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}};
  uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  const uint8_t white[4] = {255, 255, 255, 255};
  struct Case {
    float tint[4];
    int expected[3];  // over a background of (0, 128, 255)
  } cases[] = {
      {{1, 1, 1, 0}, {0, 128, 255}},
      {{0, 0, 0, 0}, {0, 128, 255}},
      {{1, 0, 0, 1}, {255, 0, 0}},
  };
  for (int version : {1, 2}) {
    EglHeadlessContext context;
    ASSERT_TRUE(context.Create(version, kSize, kSize)) << context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(version));
    StartShaderLab();
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, kSize, kSize);
    const int textureID = GfxDevice::NextUniqueID() + 6000;
    device.UploadTexture2D(textureID, kTexDim2D, white, 4, 1, 1, 4, 1, 0);
    device.SetTextureParams(textureID, kTexDim2D, 0, 1, 1, false);
    FakeTexture texture(textureID, kTexDim2D, 1, 1);
    ShaderErrors errors;
    std::unique_ptr<ParserShader> tree;
    std::unique_ptr<IntShader> shader(
        ParseShader(text, std::strlen(text), tree, errors, device.GetRenderer()));
    ASSERT_TRUE(shader) << "ES" << version;
    PropertySheet& properties = *shader->GetProperties();
    properties.SetTexture(PropertyName("_MainTex"), &texture);
    VBO* vbo = device.CreateVBO();
    VertexBufferData vertices;
    vertices.channels[kShaderChannelVertex] = positions;
    vertices.channels[kShaderChannelTexCoord0] = uvs;
    vertices.channels[kShaderChannelColor] = colors;
    vertices.vertexCount = 4;
    vbo->UpdateVertexData(vertices);
    IndexBufferData index;
    index.indices = indices;
    index.count = 6;
    vbo->UpdateIndexData(index);
    for (const Case& c : cases) {
      device.SetProjectionMatrix(Matrix4x4f());
      device.SetViewMatrix(Matrix4x4f());
      device.SetWorldMatrix(Matrix4x4f());
      const float background[4] = {0, 128.0f / 255, 1, 1};
      device.Clear(kGfxClearColor | kGfxClearDepth, background, 1.0f, 0);
      properties.SetVector(PropertyName("_Color"), c.tint[0], c.tint[1], c.tint[2], c.tint[3]);
      const ChannelBindings* channels = shader->GetSubShader(0).GetPass(0)->ApplyPass(&properties);
      ASSERT_NE(channels, nullptr);
      for (bool batched : {false, true}) {
        device.Clear(kGfxClearColor | kGfxClearDepth, background, 1.0f, 0);
        if (batched) {
          // Two sprites of one material go through the dynamic batch.
          const uint32_t layout =
              kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
          device.BeginDynamicBatching(*channels, layout, 8, 14, false);
          for (int i = 0; i < 2; ++i)
            device.DynamicBatchMesh(Matrix4x4f(), vertices, 0, 4, index, 0, 6);
          device.EndDynamicBatching(0, 4);
        } else {
          vbo->DrawVBO(*channels, 0, 6, false, 2, 0, 4, 0);
        }
        Image pixels(kSize * kSize * 4);
        device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_NEAR(At(pixels, kSize / 2, kSize / 2, ch), c.expected[ch], 1)
              << "ES" << version << (batched ? " batched" : " alone") << " tint alpha " << c.tint[3]
              << " channel " << ch;
      }
    }
    device.DeleteVBO(vbo);
    shader.reset();
    ShutdownShaderLab();
    ResetFixedFunctionProgramCachesGLES20();
    ShutdownGfxDevice();
    context.Destroy();
  }
}
