// A camera's depth textures on the OpenGL ES 2.0 device of a surfaceless EGL context: the
// depth-and-normals texture drawn through the replacement shader found by name, cleared to its
// colour and published as a global texture; soft particles follow the quality setting, and a
// device without depth textures draws none.
#include <array>

#include "CameraTestKit.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "settings/QualitySettings.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace {

// Each test lets the render manager draw a camera whose replacement shaders and quality level come
// from managers the fixture put in their slots, then compares what the camera offers during its
// rendering with what is left afterwards. A depth texture can be fetched only while its camera
// renders, so the tests reach it from the listener's OnPostRender action. The shader keyword and
// the graphics capabilities are global state that outlives the render, so they are read, or put
// back, after RenderCameras returns.
constexpr int kSize = 16;

class DepthTexturesTest : public GLES2CameraTest {
 protected:
  DepthTexturesTest() : GLES2CameraTest(kSize) {}
  void SetUp() override {
    GLES2CameraTest::SetUp();
    mapper = NewObject<ScriptMapper>();
    SetManagerInContext(kScriptMapperSlot, mapper);
    // The replacement shaders are looked up by name, so each one is named before it goes to the
    // mapper. The "Opaque" tag and one empty pass are all the content they have.
    for (const char* name : {"Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture"}) {
      Korva::Material* material = Korva::Material::CreateMaterialFromShaderText(
          std::string("Shader \"") + name +
              "\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }",
          0);
      material->GetShader()->SetName(name);
      mapper->AddShader(material->GetShader());
      materials.push_back(material);
    }
    quality = NewObject<QualitySettings>();
    quality->Reset();
    SetManagerInContext(kQualitySettingsSlot, quality);
    camera = MakeCamera("c").camera;
  }
  // Each slot is emptied before its object is destroyed, so it never points at a dead manager. The
  // shader is read from the material first, because the material is gone by the time the shader is
  // destroyed. The base teardown comes last, as these objects were made on its context.
  void TearDown() override {
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    DestroyObjectNow(quality);
    SetManagerInContext(kScriptMapperSlot, nullptr);
    DestroyObjectNow(mapper);
    for (Korva::Material* m : materials) {
      Shader* shader = m->GetShader();
      DestroyObjectNow(m);
      DestroyObjectNow(shader);
    }
    GLES2CameraTest::TearDown();
  }
  bool SoftParticles() {
    // The keyword's number is looked up once per process; its enabled state is asked for on each
    // call.
    static const int keyword = ShaderLab::CreateShaderKeyword("SOFTPARTICLES_ON");
    return ShaderLab::IsShaderKeywordEnabled(keyword);
  }

  ScriptMapper* mapper = nullptr;
  QualitySettings* quality = nullptr;
  std::vector<Korva::Material*> materials;
  Camera* camera = nullptr;
};

TEST_F(DepthTexturesTest, DepthNormalsTextureIsClearedPublishedAndReturned) {
  camera->SetDepthTextureMode(Camera::kDepthNormalsTexture);
  RenderTexture* texture = nullptr;
  uint8_t p[4] = {};
  cameras.back()->listener->action = [&](const std::string& event) {
    if (event != "OnPostRender") return;
    texture = camera->GetDepthTexture(Camera::kDepthNormalsTexture);
    // Reading back needs the texture as the active target. The previous target is put back so that
    // whatever follows in the camera's render still goes where it did before.
    RenderTexture* active = RenderTexture::GetActive();
    RenderTexture::SetActive(texture);
    GetGfxDevice().CaptureScreenshot(kSize / 2, kSize / 2, 1, 1, p);
    RenderTexture::SetActive(active);
  };
  manager->RenderCameras();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetColorFormat(), RenderTexture::kFormatARGB32);
  EXPECT_EQ(texture->GetWidth(), kSize);
  EXPECT_NE(ShaderLab::g_GlobalProperties->GetTexEnv(
                ShaderLab::PropertyName("_CameraDepthNormalsTexture")),
            nullptr)
      << "published";
  // The same call that gave a texture inside OnPostRender gives null once the camera is done.
  EXPECT_EQ(camera->GetDepthTexture(Camera::kDepthNormalsTexture), nullptr);
  EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0) << "back to the pool after the camera";
  // 0.5 * 255 is 127.5, so either rounding, 127 or 128, is within the tolerance; 1.0 gives exactly
  // 255.
  EXPECT_NEAR(p[0], 128, 1) << "cleared to (0.5, 0.5, 1, 1)";
  EXPECT_NEAR(p[1], 128, 1);
  EXPECT_EQ(p[2], 255);
  EXPECT_FALSE(SoftParticles()) << "only with the depth texture";
}

TEST_F(DepthTexturesTest, SoftParticlesFollowTheQualityAndTheDevice) {
  quality->GetLevels()[static_cast<size_t>(quality->GetCurrentIndex())].softParticles = true;
  camera->SetDepthTextureMode(Camera::kDepthTexture);
  const bool depthTextures =
      gGraphicsCaps.supportedRenderTextureFormats[RenderTexture::kFormatDepth];
  manager->RenderCameras();
  EXPECT_EQ(SoftParticles(), depthTextures);

  // The first render has enabled the keyword where the device allows it, so the second one must
  // actively switch it off. The capability is global and is restored right after the render for
  // the tests that follow.
  gGraphicsCaps.supportedRenderTextureFormats[RenderTexture::kFormatDepth] = false;
  // A non-null marker that is never dereferenced: ending up null proves that the action ran and
  // was given no texture.
  RenderTexture* drawn = reinterpret_cast<RenderTexture*>(1);
  cameras.back()->listener->action = [&](const std::string& event) {
    if (event == "OnPostRender") drawn = camera->GetDepthTexture(Camera::kDepthTexture);
  };
  manager->RenderCameras();
  gGraphicsCaps.supportedRenderTextureFormats[RenderTexture::kFormatDepth] = depthTextures;
  EXPECT_FALSE(SoftParticles()) << "no depth textures on the device";
  EXPECT_EQ(drawn, nullptr);
}

}  // namespace
