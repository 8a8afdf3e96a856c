// Objects lit through the render loops on the OpenGL ES 2.0 device of a surfaceless EGL
// context: additional-light passes add each pixel light's colour, vertex-lit passes take the
// chosen lights as fixed-function lights, and unlit objects stay dark; checked by reading the
// pixels back.
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "CameraTestKit.h"
#include "ObjectModelTestSetup.h"
#include "camera/RenderLoop.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "lighting/Light.h"
#include "lighting/RenderSettings.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Material.h"

namespace {

constexpr int kLitSize = 32;

// A 4×4 quad facing the camera (normal towards -Z) drawn in immediate mode.
class QuadRenderer : public BaseRenderer {
 public:
  explicit QuadRenderer(Korva::Material* material)
      : BaseRenderer(kRendererMesh), m_Material(material) {}
  void Render(int, const ChannelBindings&) override {
    GfxDevice& d = GetGfxDevice();
    d.ImmediateBegin(kPrimitiveQuads);
    const float xs[4] = {-2, 2, 2, -2}, ys[4] = {-2, -2, 2, 2};
    for (int i = 0; i < 4; ++i) {
      d.ImmediateNormal(0, 0, -1);
      d.ImmediateVertex(xs[i], ys[i], 0);
    }
    d.ImmediateEnd();
  }
  void UpdateTransformInfo() override {}
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Korva::Material> GetMaterial(int) const override {
    return PPtr<Korva::Material>(m_Material);
  }

 private:
  Korva::Material* m_Material;
};

// The vertex program every pass below shares: the position through the model-view-projection.
#define KORVA_MVP_VERTEX_PROGRAM                                      \
  "#ifdef VERTEX\n"                                                   \
  "attribute vec4 _glesVertex;\n"                                     \
  "uniform mat4 glstate_matrix_mvp;\n"                                \
  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n" \
  "#endif\n"

const char kForwardShader[] =
    "Shader \"LitAdd\" { SubShader {"
    " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off ZTest Always Color (0, 0, 0, 1) }"
    " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Cull Off ZTest Always ZWrite Off"
    " Blend One One Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" KORVA_MVP_VERTEX_PROGRAM
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _LightColor0;\n"
    "void main() { gl_FragColor = vec4(_LightColor0.rgb, 1.0); }\n"
    "#endif\n"
    "\" } } } } }";

// Base pass: the material colour times the ambient; additional passes add the light colour
// times the material colour.
const char kColorAmbientShader[] =
    "Shader \"ColorAmbient\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) } SubShader {"
    " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off ZTest Always"
    " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" KORVA_MVP_VERTEX_PROGRAM
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Color;\n"
    "uniform lowp vec4 glstate_lightmodel_ambient;\n"
    "void main() { gl_FragColor = vec4((_Color * glstate_lightmodel_ambient * 2.0).rgb, 1.0); }\n"
    "#endif\n"
    "\" } } }"
    " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Cull Off ZTest Always ZWrite Off"
    " Blend One One Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" KORVA_MVP_VERTEX_PROGRAM
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Color;\n"
    "uniform lowp vec4 _LightColor0;\n"
    "void main() { gl_FragColor = vec4((_LightColor0 * _Color).rgb, 1.0); }\n"
    "#endif\n"
    "\" } } } } }";

// Two passes: the base pass shows the object's first vertex light's colour.
const char kVertexLightShader[] =
    "Shader \"VertexLightColor\" { SubShader {"
    " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off ZTest Always"
    " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" KORVA_MVP_VERTEX_PROGRAM
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 korva_LightColor0;\n"
    "void main() { gl_FragColor = vec4(korva_LightColor0.rgb, 1.0); }\n"
    "#endif\n"
    "\" } } }"
    " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Cull Off ZTest Always ZWrite Off"
    " Blend One One Color (0, 0, 0, 1) } } }";

const char kVertexLitShader[] =
    "Shader \"VertexLit\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" }"
    " Cull Off ZTest Always Lighting On"
    " Material { Diffuse (1, 1, 1, 1) Ambient (0, 0, 0, 1) } } } }";

class LitRenderLoopTest : public CameraTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Context.Create(2, kLitSize, kLitSize)) << m_Context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(2));
    CameraTest::SetUp();
    settings = NewObject<RenderSettings>();
    settings->Reset();
    settings->SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
    SetManagerInContext(kRenderSettingsSlot, settings);
    camera = MakeCamera("c").camera;
  }
  void TearDown() override {
    for (Korva::GameObject* go : lightObjects) DestroySceneObjectNow(*go);
    SetManagerInContext(kRenderSettingsSlot, nullptr);
    DestroyObjectNow(settings);
    for (Korva::Material* m : materials) DestroyObjectNow(m);
    CameraTest::TearDown();
    ResetFixedFunctionProgramCachesGLES20();
    ShutdownGfxDevice();
    m_Context.Destroy();
  }
  Light& AddLight(int type, const Vector3f& position, const ColorRGBAf& color, float xDegrees) {
    Korva::GameObject* go = NewObject<Korva::GameObject>();
    lightObjects.push_back(go);
    Transform* t = NewObject<Transform>();
    t->Reset();
    t->SetLocalPosition(position);
    t->SetLocalRotation(EulerToQuaternion(Vector3f(xDegrees * 3.14159265f / 180.0f, 0, 0)));
    go->AttachComponent(*t);
    Light* light = NewObject<Light>();
    light->Reset();
    light->SetType(type);
    light->SetColor(color);
    light->SetRange(100);
    go->AttachComponent(*light);
    go->Activate();
    return *light;
  }
  // Draws one quad 5 units in front of the camera through the loop of the path; the centre
  // pixel.
  std::array<int, 4> DrawQuad(const char* shaderText, int path) {
    return DrawQuad(*NewMaterial(shaderText), path);
  }
  Korva::Material* NewMaterial(const char* shaderText) {
    Korva::Material* material = Korva::Material::CreateMaterialFromShaderText(shaderText, 0);
    materials.push_back(material);
    return material;
  }
  // z: how far in front of the camera; layer: the layer the cull keeps for the node (-1, as a
  // node made by hand, has the renderer asked).
  std::array<int, 4> DrawQuad(Korva::Material& material, int path, float z = 5, int layer = -1) {
    QuadRenderer quad(&material);
    VisibleNodes nodes(1);
    VisibleNode& node = nodes[0];
    node.transformInfo.worldMatrix.SetTranslate(Vector3f(0, 0, z));
    node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 0.1f));
    node.transformInfo.worldAABB = AABB(Vector3f(0, 0, z), Vector3f(2, 2, 0.1f));
    node.layer = layer;
    node.renderer = &quad;
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, kLitSize, kLitSize);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearAll, black, 1, 0);
    device.SetProjectionMatrix(camera->GetProjectionMatrix());
    DoRenderLoop(camera->GetRenderLoop(), path, nodes);
    uint8_t p[4] = {};
    device.CaptureScreenshot(kLitSize / 2, kLitSize / 2, 1, 1, p);
    return {p[0], p[1], p[2], p[3]};
  }

  // Draws a quad at each x, 10 units in front of the camera, through the forward loop in one
  // frame; the pixel at the middle of each.
  std::vector<std::array<int, 4>> DrawQuadsAt(Korva::Material& material,
                                              const std::vector<float>& xs) {
    std::vector<std::unique_ptr<QuadRenderer>> quads;
    VisibleNodes nodes(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
      quads.push_back(std::make_unique<QuadRenderer>(&material));
      VisibleNode& node = nodes[i];
      node.transformInfo.worldMatrix.SetTranslate(Vector3f(xs[i], 0, 10));
      node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 0.1f));
      node.transformInfo.worldAABB = AABB(Vector3f(xs[i], 0, 10), Vector3f(2, 2, 0.1f));
      node.layer = -1;
      node.renderer = quads.back().get();
    }
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, kLitSize, kLitSize);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearAll, black, 1, 0);
    device.SetProjectionMatrix(camera->GetProjectionMatrix());
    DoRenderLoop(camera->GetRenderLoop(), 1, nodes);
    std::vector<std::array<int, 4>> pixels;
    for (float x : xs) {
      // 10 units away the view is 2 · 10 · tan 30° wide.
      const int column = static_cast<int>(kLitSize / 2 + x / 11.547f * kLitSize);
      uint8_t p[4] = {};
      device.CaptureScreenshot(column, kLitSize / 2, 1, 1, p);
      pixels.push_back({p[0], p[1], p[2], p[3]});
    }
    return pixels;
  }

  EglHeadlessContext m_Context;
  RenderSettings* settings = nullptr;
  Camera* camera = nullptr;
  std::vector<Korva::GameObject*> lightObjects;
  std::vector<Korva::Material*> materials;
};

TEST_F(LitRenderLoopTest, AdditionalLightPassesAddEachPixelLight) {
  EXPECT_EQ(DrawQuad(kForwardShader, 1), (std::array<int, 4>{0, 0, 0, 255})) << "no lights";
  Light& red = AddLight(kLightKindPoint, Vector3f(0, 0, 4), ColorRGBAf(0.5f, 0, 0, 1), 0);
  Light& green = AddLight(kLightKindPoint, Vector3f(0, 0, 4), ColorRGBAf(0, 0.5f, 0, 1), 0);
  red.SetRenderMode(kLightRenderImportant);
  green.SetRenderMode(kLightRenderImportant);
  const std::array<int, 4> lit = DrawQuad(kForwardShader, 1);
  EXPECT_NEAR(lit[0], 128, 1);
  EXPECT_NEAR(lit[1], 128, 1);
  EXPECT_EQ(lit[2], 0);
  green.SetCullingMask(0);
  EXPECT_NEAR(DrawQuad(kForwardShader, 1)[1], 0, 1) << "a light that culls the object's layer";
}

// Whatever the loops or the device keep from one draw to the next, a change between two frames
// of the same material, ambient, light or render settings reaches the pixels.
TEST_F(LitRenderLoopTest, ChangesBetweenFramesReachTheDraws) {
  Korva::Material& material = *NewMaterial(kColorAmbientShader);
  auto near = [](const std::array<int, 4>& p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
  };
  settings->SetAmbientLight(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
  EXPECT_PRED4(near, DrawQuad(material, 1), 128, 128, 128);
  settings->SetAmbientLight(ColorRGBAf(1, 0, 0.5f, 1));
  EXPECT_PRED4(near, DrawQuad(material, 1), 255, 0, 128) << "ambient";
  material.SetColor(ShaderLab::PropertyName("_Color"), ColorRGBAf(0.5f, 1, 0, 1));
  EXPECT_PRED4(near, DrawQuad(material, 1), 128, 0, 0) << "material colour";
  Light& light = AddLight(kLightKindPoint, Vector3f(0, 0, 4), ColorRGBAf(0, 0.5f, 0, 1), 0);
  light.SetRenderMode(kLightRenderImportant);
  EXPECT_PRED4(near, DrawQuad(material, 1), 128, 128, 0) << "a light added";
  light.SetColor(ColorRGBAf(0.5f, 0.25f, 0, 1));
  EXPECT_PRED4(near, DrawQuad(material, 1), 192, 64, 0) << "light colour";
  RenderSettings* other = NewObject<RenderSettings>();
  other->Reset();
  other->SetAmbientLight(ColorRGBAf(0, 0, 1, 1));
  SetManagerInContext(kRenderSettingsSlot, other);
  const std::array<int, 4> replaced = DrawQuad(material, 1);
  SetManagerInContext(kRenderSettingsSlot, settings);
  DestroyObjectNow(other);
  EXPECT_PRED4(near, replaced, 0, 0, 0) << "other render settings: their ambient, no lights";
}

// The loop keeps an object's light choice from one frame to the next: a light that moves, turns
// darker or stops lighting the object's layer, and an object that moves away from a light, are
// chosen anew.
TEST_F(LitRenderLoopTest, AKeptLightChoiceFollowsTheLightsAndTheObject) {
  Korva::Material& material = *NewMaterial(kForwardShader);
  Light& light = AddLight(kLightKindPoint, Vector3f(0, 0, 4), ColorRGBAf(0.5f, 0, 0, 1), 0);
  light.SetRenderMode(kLightRenderImportant);
  light.SetRange(3);
  EXPECT_NEAR(DrawQuad(material, 1, 5, 0)[0], 128, 1);
  EXPECT_NEAR(DrawQuad(material, 1, 5, 0)[0], 128, 1) << "the same frame again";
  EXPECT_NEAR(DrawQuad(material, 1, 20, 0)[0], 0, 1) << "the object out of the light's range";
  EXPECT_NEAR(DrawQuad(material, 1, 5, 0)[0], 128, 1) << "and back";
  light.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, -10));
  light.TransformChanged();
  EXPECT_NEAR(DrawQuad(material, 1, 5, 0)[0], 0, 1) << "the light moved away";
  light.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, 4));
  light.TransformChanged();
  EXPECT_NEAR(DrawQuad(material, 1, 5, 0)[0], 128, 1) << "and back";
  light.SetCullingMask(0xFFFFFFFEu);
  EXPECT_NEAR(DrawQuad(material, 1, 5, 0)[0], 0, 1) << "the object's layer culled";
  EXPECT_NEAR(DrawQuad(material, 1, 5, 1)[0], 128, 1) << "an object on another layer";
}

// Objects of a multi-pass material draw their base passes one after the other as one run of
// the device: each draw still gets its own object's lights.
TEST_F(LitRenderLoopTest, BasePassesOfAMultiPassMaterialTakeEachObjectsLights) {
  Korva::Material& material = *NewMaterial(kVertexLightShader);
  Light& light = AddLight(kLightKindPoint, Vector3f(-2.5f, 0, 9), ColorRGBAf(0.25f, 0, 0, 1), 0);
  light.SetRenderMode(kLightRenderNotImportant);
  light.SetRange(1.5f);
  const std::vector<std::array<int, 4>> alone = DrawQuadsAt(material, {-2.5f});
  const std::vector<std::array<int, 4>> pair = DrawQuadsAt(material, {-2.5f, 2.5f});
  ASSERT_GT(alone[0][0], 60) << "the lit quad shows its vertex light";
  EXPECT_EQ(pair[0], alone[0]);
  EXPECT_EQ(pair[1], (std::array<int, 4>{0, 0, 0, 255})) << "the quad out of the light's range";
  const std::vector<std::array<int, 4>> swapped = DrawQuadsAt(material, {2.5f, -2.5f});
  EXPECT_EQ(swapped[0], pair[1]);
  EXPECT_EQ(swapped[1], alone[0]);
}

TEST_F(LitRenderLoopTest, VertexLitPassesTakeTheChosenLights) {
  EXPECT_EQ(DrawQuad(kVertexLitShader, 0), (std::array<int, 4>{0, 0, 0, 255}));
  // Shining along +Z at the quad, then turned 60 degrees: N·L = 1, then 0.5.
  Light& sun = AddLight(kLightKindDirectional, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1), 0);
  std::array<int, 4> full = DrawQuad(kVertexLitShader, 0);
  EXPECT_NEAR(full[0], 255, 1);
  EXPECT_NEAR(full[2], 255, 1);
  sun.QueryComponent<Transform>()->SetLocalRotation(
      EulerToQuaternion(Vector3f(60 * 3.14159265f / 180.0f, 0, 0)));
  sun.TransformChanged();
  EXPECT_NEAR(DrawQuad(kVertexLitShader, 0)[1], 128, 2);
}

}  // namespace
