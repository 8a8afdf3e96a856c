// Halos drawn by a camera on the OpenGL ES 2.0 device of a surfaceless EGL context, with a
// built-in halo shader that shows the vertex colours: the disc around the halo's centre takes
// its colour, the rest of the screen keeps the clear colour, and a layer the camera does not
// see draws nothing; checked by reading the pixels back.
#include <array>

#include "CameraTestKit.h"
#include "camera/HaloManager.h"
#include "gfx/GfxDevice.h"
#include "shaders/Material.h"

namespace {

constexpr int kHaloTargetSize = 32;

const char kHaloShader[] =
    "Shader \"Halo\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off"
    " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesColor;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "varying lowp vec4 c;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying lowp vec4 c;\n"
    "void main() { gl_FragColor = c; }\n"
    "#endif\n"
    "\" } } } } }";

class HaloPixelsTest : public GLES2CameraTest {
 protected:
  HaloPixelsTest() : GLES2CameraTest(kHaloTargetSize) {}
  void SetUp() override {
    GLES2CameraTest::SetUp();
    storage = std::make_unique<BuiltinShaderStorage>();
    storage->Provide("Internal-Halo.shader", kHaloShader);
    halos = NewObject<HaloManager>();
    SetManagerInContext(kHaloManagerSlot, halos);
    halos->AwakeFromLoad(kAwakeCreatedAtRuntime);
    Camera* camera = MakeCamera("c").camera;
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
  }
  void TearDown() override {
    SetManagerInContext(kHaloManagerSlot, nullptr);
    DestroyObjectNow(halos);
    storage.reset();
    GLES2CameraTest::TearDown();
  }

  std::unique_ptr<BuiltinShaderStorage> storage;
  HaloManager* halos = nullptr;
};

TEST_F(HaloPixelsTest, HaloDiscTakesItsColourOnTheLayersTheCameraSees) {
  const int handle = halos->AddHalo();
  halos->UpdateHalo(handle, Vector3f(0, 0, 10), ColorRGBA32(255, 0, 0, 255), 2.0f, 1);
  manager->RenderCameras();
  const std::array<int, 4> centre = Pixel(kHaloTargetSize / 2, kHaloTargetSize / 2);
  EXPECT_GT(centre[0], 200) << "the halo's colour at its centre";
  EXPECT_EQ(Pixel(1, 1), (std::array<int, 4>{0, 0, 255, 255})) << "the clear colour around it";

  halos->UpdateHalo(handle, Vector3f(0, 0, 10), ColorRGBA32(255, 0, 0, 255), 2.0f, 1u << 5);
  MakeCamera("c2", 1).camera->SetCullingMask(~(1u << 5));
  cameras.front()->camera->SetEnabled(false);
  cameras.back()->camera->SetClearFlags(Camera::kClearSolidColor);
  cameras.back()->camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
  manager->RenderCameras();
  EXPECT_EQ(Pixel(kHaloTargetSize / 2, kHaloTargetSize / 2), (std::array<int, 4>{0, 0, 255, 255}))
      << "a layer outside the culling mask";
}

}  // namespace
