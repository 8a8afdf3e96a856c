// A two-bone column drawn by its skinned mesh renderer on the OpenGL ES 2.0 device of a
// surfaceless EGL context: straight, then with its upper bone turned, read back pixel by pixel.
#include <array>

#include "MeshRenderersTestKit.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "math/Quaternionf.h"
#include "meshrenderers/SkinnedMeshRenderer.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Material.h"

namespace {

constexpr int kSize = 32;
// The view: x from -2 to 2, y from -1 to 3, so one pixel is 1/8 unit.
constexpr float kLeft = -2, kBottom = -1, kUnitsPerPixel = 4.0f / kSize;

const char kWhiteShader[] =
    "Shader \"White\" { SubShader { Pass { Cull Off ZTest Always Color (1, 1, 1, 1) } } }";

class SkinnedMeshRendererGLTest : public MeshRenderersTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Context.Create(2, kSize, kSize)) << m_Context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(2));
  }
  void TearDown() override {
    MeshRenderersTest::TearDown();
    if (material != nullptr) DestroyObjectNow(material);
    ResetFixedFunctionProgramCachesGLES20();
    ShutdownGfxDevice();
    m_Context.Destroy();
  }

  // Whether the pixel over world point (x, y) is lit after drawing the renderer.
  bool Covered(SkinnedMeshRenderer& renderer, float x, float y) {
    GfxDevice& d = GetGfxDevice();
    d.SetViewport(0, 0, kSize, kSize);
    const float black[4] = {0, 0, 0, 1};
    d.Clear(kGfxClearAll, black, 1, 0);
    Matrix4x4f projection, identity;
    projection.SetOrtho(kLeft, kLeft + 4, kBottom, kBottom + 4, -1, 1);
    d.SetViewMatrix(identity);
    d.SetProjectionMatrix(projection);
    if (material == nullptr)
      material = Korva::Material::CreateMaterialFromShaderText(kWhiteShader, 0);
    const ChannelBindings* channels = material->SetPass(0);
    EXPECT_NE(channels, nullptr);
    if (channels == nullptr) return false;
    const TransformInfo& info = renderer.GetTransformInfo();
    d.SetWorldMatrixAndType(info.worldMatrix, static_cast<int>(info.transformType));
    renderer.Render(0, *channels);
    uint8_t p[4] = {};
    d.CaptureScreenshot(static_cast<int>((x - kLeft) / kUnitsPerPixel),
                        static_cast<int>((y - kBottom) / kUnitsPerPixel), 1, 1, p);
    return p[0] > 200;
  }

  EglHeadlessContext m_Context;
  Korva::Material* material = nullptr;
};

TEST_F(SkinnedMeshRendererGLTest, TheColumnBendsWhereItsUpperBoneTurns) {
  // The column x in [-0.5, 0.5], y in [0, 2]; the upper row follows bone 1 at y 1, the middle
  // row both bones by half.
  std::vector<Vector3f> positions;
  for (int row = 0; row < 3; ++row) {
    positions.emplace_back(-0.5f, static_cast<float>(row), 0.0f);
    positions.emplace_back(0.5f, static_cast<float>(row), 0.0f);
  }
  Mesh* mesh = MakeMesh(positions, {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}, true);
  std::vector<BoneInfluence> weights(6);
  for (int v = 0; v < 6; ++v) {
    const int row = v / 2;
    weights[static_cast<size_t>(v)] = row == 0   ? BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}}
                                      : row == 1 ? BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}
                                                 : BoneInfluence{{1, 0, 0, 0}, {1, 0, 0, 0}};
  }
  mesh->SetBoneWeights(weights.data(), 6);
  Matrix4x4f poses[2];
  poses[1].SetTranslate(Vector3f(0, -1, 0));
  mesh->SetBindPoses(poses, 2);

  Korva::GameObject& go = MakeObject(nullptr, false, false);
  Korva::GameObject& lower = MakeObject(nullptr, false, false);
  Korva::GameObject& upper = MakeObject(nullptr, false, false);
  TransformOf(lower).SetParent(&TransformOf(go));
  TransformOf(upper).SetParent(&TransformOf(lower));
  TransformOf(upper).SetLocalPosition(Vector3f(0, 1, 0));
  auto* renderer = NewObject<SkinnedMeshRenderer>();
  renderer->Reset();
  renderer->SetQuality(2);
  go.AttachComponent(*renderer);
  renderer->AwakeFromLoad(kAwakeCreatedAtRuntime);
  renderer->SetBones({PPtr<Transform>(&TransformOf(lower)), PPtr<Transform>(&TransformOf(upper))});
  renderer->SetSharedMesh(PPtr<Mesh>(mesh));

  // Straight: never seen, so the draw skins it itself.
  EXPECT_TRUE(Covered(*renderer, 0, 0.5f));
  EXPECT_TRUE(Covered(*renderer, 0, 1.8f));
  EXPECT_FALSE(Covered(*renderer, 0.8f, 1.0f));

  // Turned 90° clockwise at y 1, skinned by the frame's batch: the top now points along +x.
  TransformOf(upper).SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), -1.5707963f));
  renderer->RendererBecameVisible();
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  ASSERT_EQ(SkinnedMeshRenderer::GetSkinnedThisFrame().size(), 1u);
  EXPECT_TRUE(Covered(*renderer, 0, 0.5f));
  EXPECT_FALSE(Covered(*renderer, 0, 1.8f));
  EXPECT_TRUE(Covered(*renderer, 0.8f, 1.0f));
  renderer->RendererBecameInvisible();
}

}  // namespace
