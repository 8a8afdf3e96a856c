// Grab passes on the OpenGL ES 2.0 device: a two-pass shader whose GrabPass copies the screen
// and whose second pass draws the grabbed image inverted over it, in screen space.
#include <array>
#include <cstring>
#include <memory>

#include "CameraTestKit.h"
#include "camera/Camera.h"
#include "camera/GrabPass.h"
#include "camera/RenderManager.h"
#include "gfx/GfxDevice.h"
#include "shaderlab/Pass.h"
#include "shaderlab/PropertySheet.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/RenderBufferManager.h"

namespace {

constexpr int kGrabSize = 32;

const char kHalfShader[] =
    "Shader \"Green\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Lighting Off"
    " Color (0, 1, 0, 1) } } }";
// The grabbed image on the first texture unit, and on the second (eye-linear coordinates on a
// later unit, as the GUI's clip texture has them).
const char* const kInvertShaders[] = {
    "Shader \"Invert\" { SubShader { GrabPass { } Pass { Cull Off ZTest Always ZWrite Off"
    " Lighting Off BindChannels { Bind \"Vertex\", vertex }"
    " SetTexture [_GrabTexture] { combine one - texture } } } }",
    "Shader \"Invert2\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader {"
    " GrabPass { } Pass { Cull Off ZTest Always ZWrite Off Lighting Off"
    " BindChannels { Bind \"Vertex\", vertex Bind \"TexCoord\", texcoord }"
    " SetTexture [_MainTex] { combine texture } SetTexture [_GrabTexture] { combine one - texture"
    " } } } }",
};

class GrabPassTest : public GLES2CameraTest {
 protected:
  GrabPassTest() : GLES2CameraTest(kGrabSize) {}

  // A quad at eye depth 5 from x0 to x1 (eye units), through the material's pass.
  void Quad(Korva::Material& material, int pass, float x0, float x1) {
    GfxDevice& device = GetGfxDevice();
    if (material.SetPass(pass, 0) == nullptr) return;
    device.ImmediateBegin(kPrimitiveQuads);
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {-10, -10, 10, 10};
    for (int i = 0; i < 4; ++i) device.ImmediateVertex(xs[i], ys[i], -5);
    device.ImmediateEnd();
  }
};

TEST_F(GrabPassTest, AGrabbedScreenDrawsBackInverted) {
  Camera* camera = MakeCamera("c").camera;
  manager->SetActiveCamera(camera);
  GfxDevice& device = GetGfxDevice();
  std::unique_ptr<Korva::Material, void (*)(Korva::Material*)> green(
      Korva::Material::CreateMaterialFromShaderText(kHalfShader, 0),
      [](Korva::Material* m) { DestroyObjectNow(m); });
  for (const char* shader : kInvertShaders) {
    device.SetViewport(0, 0, kGrabSize, kGrabSize);
    device.SetProjectionMatrix(camera->GetProjectionMatrix());
    device.SetViewMatrix(Matrix4x4f::kIdentity);
    device.SetWorldMatrix(Matrix4x4f::kIdentity);
    const float red[4] = {1, 0, 0, 1};
    device.Clear(kGfxClearAll, red, 1, 0);
    Quad(*green, 0, 0, 10);  // the right half green

    std::unique_ptr<Korva::Material, void (*)(Korva::Material*)> invert(
        Korva::Material::CreateMaterialFromShaderText(shader, 0),
        [](Korva::Material* m) { DestroyObjectNow(m); });
    ASSERT_EQ(invert->GetPassCount(), 2);
    EXPECT_EQ(invert->SetPass(0, 0), nullptr) << "a grab pass draws nothing itself";
    Quad(*invert, 1, -10, 10);
    // Colour and alpha inverted.
    EXPECT_EQ(Pixel(4, kGrabSize / 2), (std::array<int, 4>{0, 255, 255, 0})) << shader;
    EXPECT_EQ(Pixel(kGrabSize - 5, kGrabSize / 2), (std::array<int, 4>{255, 0, 255, 0})) << shader;

    // The grab goes back to the temporary pool when the camera has finished.
    const int free = GetRenderBufferManager().GetFreeCount();
    ReleaseGrabTextures();
    EXPECT_EQ(GetRenderBufferManager().GetFreeCount(), free + 1);
  }
  manager->SetActiveCamera(nullptr);
}

}  // namespace
