// The Graphics and GL drawing API as scripts call it, on the OpenGL ES 2.0 device of a
// surfaceless EGL context, checked by reading pixels back: meshes drawn now with the last
// applied pass (one submesh, all of them, none without a live pass), blits and their refusals,
// textures drawn into a screen rectangle, and the sky clear.
#include <array>
#include <cstring>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "camera/Camera.h"
#include "camera/Skybox.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "graphics/Transform.h"
#include "image/TextureFormat.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptBindings.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "textures/Texture2D.h"

namespace {

// Draws through the scripts' Graphics and GL calls on a real OpenGL ES 2.0 device and reads single
// pixels back to see what arrived. Every test gets its own context and device on a 32 by 32
// surface, built in SetUp and taken down in reverse order. The pixels read lie well inside the
// areas they stand for, so edge rounding doesn't decide a result.
constexpr int kSize = 32;
using Pixel = std::array<int, 4>;

class GraphicsApiTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    // The context has to exist before the capabilities and the device are set up on it. A failure
    // here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(m_Context.Create(2, kSize, kSize)) << m_Context.GetError();
    gGraphicsCaps.Reset();
    // GL programs belong to the context they were made in, so programs cached under a previous
    // test's context can't be used in this one.
    ResetFixedFunctionProgramCachesGLES20();
    ASSERT_TRUE(InitializeGfxDevice(2));
    GetGfxDevice().SetViewport(0, 0, kSize, kSize);
  }
  void TearDown() override {
    // The device goes first, since releasing its GL objects needs the context.
    ShutdownGfxDevice();
    m_Context.Destroy();
    ScriptEngineTest::TearDown();
  }
  // The buffer starts at zero, so a capture that writes nothing gives 0,0,0,0. That equals none of
  // the named colours, which all have alpha 255.
  Pixel At(int x, int y) {
    uint8_t p[4] = {};
    GetGfxDevice().CaptureScreenshot(x, y, 1, 1, p);
    return {p[0], p[1], p[2], p[3]};
  }
  MonoObject* Halves() { return CallStatic("GraphicsApi", "Halves", {}); }
  EglHeadlessContext m_Context;
};

const Pixel kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};

TEST_F(GraphicsApiTest, MeshesDrawWithTheLastAppliedPass) {
  MonoObject* mesh = Halves();
  CallStatic("GraphicsApi", "Submeshes", {mesh});
  // x 4 and x 28 fall in the left and right halves, one for each submesh, so a swapped or missing
  // submesh shows up as a wrong colour.
  EXPECT_EQ(At(4, 16), kGreen);
  EXPECT_EQ(At(28, 16), kBlue);
  CallStatic("GraphicsApi", "AllMoved", {mesh});
  // Drawing the whole mesh uses one pass for both halves, so both are red; the point at y 4 lies
  // outside the moved mesh.
  EXPECT_EQ(At(4, 28), kRed);
  EXPECT_EQ(At(28, 28), kRed);
  EXPECT_EQ(At(16, 4), kBlack);
}

TEST_F(GraphicsApiTest, NoMeshIsDrawnOnceThePassShaderIsGone) {
  MonoObject* mesh = Halves();
  LogCapture log;
  CallStatic("GraphicsApi", "WithoutPass", {mesh});
  EXPECT_TRUE(log.Contains("DrawMesh requires material.SetPass before!"));
  // The message alone isn't enough: the black pixel shows that the draw was really dropped.
  EXPECT_EQ(At(16, 16), kBlack);
}

TEST_F(GraphicsApiTest, BlitsCopyThroughTheMaterialAndReportMisuse) {
  Texture2D* yellow = NewObject<Texture2D>();
  yellow->Reset();
  ASSERT_TRUE(yellow->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
  // Steps through the 2 x 2 x 4 = 16 bytes one pixel at a time, with red, green and alpha full and
  // blue at 0, which makes yellow.
  for (int i = 0; i < 16; i += 4) {
    uint8_t* p = yellow->GetRawImageData() + i;
    p[0] = p[1] = p[3] = 255;
    p[2] = 0;
  }
  // Comes after the pixel writes, so the texture awakes with its finished image.
  yellow->AwakeFromLoad(kAwakeCreatedAtRuntime);
  LogCapture log;
  CallStatic("GraphicsApi", "Blits", {GetMonoWrapper(yellow)});
  EXPECT_TRUE(log.Contains("Invalid pass number for Graphics.Blit"));
  EXPECT_TRUE(log.Contains("Graphics.Blit: material is null"));
  EXPECT_TRUE(log.Contains("Graphics.BlitMultiTap: material is null"));
  // Two points near opposite corners show that the copy covers the target and not just a part of
  // it.
  EXPECT_EQ(At(3, 3), kYellow);
  EXPECT_EQ(At(30, 29), kYellow);
}

TEST_F(GraphicsApiTest, TexturesFillTheirScreenRectangle) {
  Texture2D* texture = NewObject<Texture2D>();
  texture->Reset();
  ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
  // The texels are all white, so the green read back further down can't come from the texture
  // itself.
  std::memset(texture->GetRawImageData(), 255, 4 * 4 * 4);
  texture->AwakeFromLoad(kAwakeCreatedAtRuntime);
  GfxDevice& device = GetGfxDevice();
  const float black[4] = {0, 0, 0, 1};
  device.Clear(kGfxClearAll, black, 1, 0);
  Matrix4x4f pixels;
  // Left 0, right 32, bottom 32 and top 0 make one unit equal to one pixel.
  pixels.SetOrtho(0, kSize, kSize, 0, -1, 100);  // y down, as GUI space
  device.SetProjectionMatrix(pixels);
  device.SetViewMatrix(Matrix4x4f());
  device.SetWorldMatrix(Matrix4x4f());
  LogCapture log;
  // The first call draws with a null texture and must leave the black of the clear. The second
  // uses the same rectangle, which covers x 4 but not x 28.
  MonoBoolean without = 0, with = 1;
  CallStatic("GraphicsApi", "Rectangle", {GetMonoWrapper(texture), &without});
  EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
  EXPECT_EQ(At(4, 16), kBlack);
  CallStatic("GraphicsApi", "Rectangle", {GetMonoWrapper(texture), &with});
  EXPECT_EQ(At(4, 16), kGreen);
  EXPECT_EQ(At(28, 16), kBlack);
}

TEST_F(GraphicsApiTest, ClearWithSkyboxDrawsTheCamerasSky) {
  Korva::GameObject* object = NewObject<Korva::GameObject>();
  object->Reset();
  AddComponent(*object, Transform::kClassID);
  AddComponent(*object, Camera::kClassID);
  AddComponent(*object, Skybox::kClassID);
  object->Activate();
  // Value arguments reach a managed method by address, so they have to be variables here.
  float r = 0, g = 0, b = 1;
  Camera* camera = object->QueryComponent<Camera>();
  object->QueryComponent<Skybox>()->SetMaterial(
      ScriptingObjectToNative<Korva::Material>(CallStatic("GraphicsApi", "Solid", {&r, &g, &b})));
  CallStatic("GraphicsApi", "Sky", {GetMonoWrapper(camera)});
  EXPECT_EQ(At(16, 16), kBlue);
}

}  // namespace
