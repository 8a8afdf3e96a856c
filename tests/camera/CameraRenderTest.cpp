// Cameras rendered through the render manager on the OpenGL ES 2.0 device of a surfaceless EGL
// context: message order, clears checked by reading pixels back, deferred camera changes, and
// the registry's deferred removals applied after off-screen cameras.
#include <array>

#include "CameraTestKit.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "renderer/Renderer.h"
#include "textures/RenderTexture.h"

namespace {

using Strings = std::vector<std::string>;

// Adds a real device to the camera fixture. The context comes first because the device issues its
// GL calls through it, and the scene comes after the device. TearDown runs the same steps
// backwards, so cameras and the manager are gone before the device they may use.
class CameraRenderTest : public CameraTest {
 protected:
  static constexpr int kSize = 32;
  void SetUp() override {
    ASSERT_TRUE(m_Context.Create(2, kSize, kSize)) << m_Context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(2));
    CameraTest::SetUp();
    // Has to follow the base SetUp, which creates the manager. With the window as large as the
    // surface, viewport pixels and read-back pixels coincide.
    manager->SetWindowRectangles(Rectf(0, 0, kSize, kSize));
  }
  void TearDown() override {
    CameraTest::TearDown();
    ShutdownGfxDevice();
    m_Context.Destroy();
  }
  // Returns ints because gtest prints them as numbers, where bytes would show up as characters.
  std::array<int, 4> Pixel(int x, int y) {
    uint8_t p[4] = {};
    GetGfxDevice().CaptureScreenshot(x, y, 1, 1, p);
    return {p[0], p[1], p[2], p[3]};
  }
  EglHeadlessContext m_Context;
};

TEST_F(CameraRenderTest, CamerasRenderInDepthOrderWithTheirMessages) {
  // Made in the opposite order to their depths, so the expected log can only come from sorting: -1
  // renders before 1.
  MakeCamera("front", 1);
  MakeCamera("back", -1);
  manager->RenderCameras();
  EXPECT_EQ(CameraListener::Log(),
            (Strings{"back.OnPreCull", "back.OnPreRender", "back.OnPostRender", "front.OnPreCull",
                     "front.OnPreRender", "front.OnPostRender"}));
}

TEST_F(CameraRenderTest, SolidColorClearIsLimitedToTheViewport) {
  CameraObject& c = MakeCamera("c");
  c.camera->SetClearFlags(Camera::kClearSolidColor);
  c.camera->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
  c.camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
  const float blue[4] = {0, 0, 1, 1};
  // Paints the whole surface blue through the device, so that pixels the camera leaves alone can
  // be recognised.
  GetGfxDevice().SetViewport(0, 0, kSize, kSize);
  GetGfxDevice().Clear(kGfxClearAll, blue, 1, 0);
  manager->RenderCameras();
  // Half of 32 pixels is 16, so the camera covers x from 0 to 15: column 4 turns red and column 28
  // stays blue.
  EXPECT_EQ(Pixel(4, 16), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(28, 16), (std::array<int, 4>{0, 0, 255, 255})) << "outside the scissor";
  int viewport[4];
  GetGfxDevice().GetViewport(viewport);
  EXPECT_EQ(viewport[2], kSize / 2);

  c.camera->SetClearFlags(Camera::kClearNothing);
  // Green would show up if the camera still cleared; the red of the previous pass has to remain.
  c.camera->SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
  manager->RenderCameras();
  EXPECT_EQ(Pixel(4, 16), (std::array<int, 4>{255, 0, 0, 255})) << "clear flags 4 clear nothing";
}

TEST_F(CameraRenderTest, ChangesDuringAPassWaitForItsEnd) {
  CameraObject& first = MakeCamera("first", 0);
  CameraObject& late = MakeCamera("late", 1, true);
  late.camera->SetEnabled(false);
  CameraObject& doomed = MakeCamera("doomed", 2);
  // Runs on the last message of the first camera, while the other two depths are still to come.
  // The late camera must not join this pass, and the doomed one must not render although it is
  // still listed.
  first.listener->action = [&](const std::string& event) {
    if (event != "OnPostRender") return;
    late.camera->SetEnabled(true);
    doomed.camera->SetEnabled(false);
  };
  manager->RenderCameras();
  EXPECT_EQ(CameraListener::Log(),
            (Strings{"first.OnPreCull", "first.OnPreRender", "first.OnPostRender"}));
  EXPECT_EQ(manager->GetScreenCameras().size(), 2u) << "late added, doomed removed after the pass";
  first.listener->action = nullptr;
  CameraListener::Log().clear();
  manager->RenderCameras();
  // The two remaining cameras, first and late, send three messages each.
  EXPECT_EQ(CameraListener::Log().size(), 6u);
}

TEST_F(CameraRenderTest, CameraDisabledByItsOwnPreCullIsNotRendered) {
  CameraObject& c = MakeCamera("c");
  c.listener->action = [&](const std::string& event) {
    if (event == "OnPreCull") c.camera->SetEnabled(false);
  };
  manager->RenderCameras();
  // The enabled state is looked at again after OnPreCull, so neither OnPreRender nor OnPostRender
  // follows.
  EXPECT_EQ(CameraListener::Log(), Strings{"c.OnPreCull"});
}

TEST_F(CameraRenderTest, OffscreenCamerasApplyTheRegistrysDeferredRemovals) {
  RenderTexture* texture = NewObject<RenderTexture>();
  texture->Reset();
  texture->SetWidth(16);
  texture->SetHeight(16);
  texture->AwakeFromLoad(kAwakeCreatedAtRuntime);
  CameraObject& c = MakeCamera("offscreen");
  // Having a target moves the camera from the screen list to the texture list, which
  // RenderOffscreenCameras goes through.
  c.camera->SetTargetTexture(texture);
  ASSERT_EQ(manager->GetTextureCameras().size(), 1u);
  CameraObject& r = MakeRendered("object", Vector3f(0, 0, 5));
  // Brings the new renderer into the scene as a node, which the test needs before it can watch the
  // node go.
  UpdateAllRenderers();
  ASSERT_EQ(scene->GetNodeCount(), 1);
  // Disables the renderer in the middle of the camera's pass, when its node can't be taken out at
  // once. The removal has to be carried out by the end of the off-screen pass.
  r.listener->action = [&](const std::string& event) {
    if (event == "OnWillRenderObject") r.renderer->SetEnabled(false);
  };
  const PixelRect before = manager->GetCurrentPixelViewport();
  manager->RenderOffscreenCameras();
  EXPECT_EQ(scene->GetNodeCount(), 0) << "no on-screen camera came to apply it";
  EXPECT_EQ(manager->GetCurrentPixelViewport(), before);
  // Released before the texture is destroyed, so the camera does not keep a dead target.
  c.camera->SetTargetTexture(nullptr);
  DestroyObjectNow(texture);
}

TEST_F(CameraRenderTest, StandAloneRenderRestoresTheDeviceState) {
  CameraObject& c = MakeCamera("c");
  c.camera->SetEnabled(false);
  GfxDevice& device = GetGfxDevice();
  // Four different numbers, none of them the window's, so a viewport left behind by the camera is
  // noticed. The two matrices set below serve the same purpose.
  device.SetViewport(3, 4, 5, 6);
  Matrix4x4f view, projection;
  view.SetTranslate(Vector3f(1, 2, 3));
  projection.SetScale(Vector3f(2, 2, 2));
  device.SetProjectionMatrix(projection);
  device.SetViewMatrix(view);
  c.camera->RenderFromScript(2);
  EXPECT_EQ(CameraListener::Log(), (Strings{"c.OnPreCull", "c.OnPreRender", "c.OnPostRender"}))
      << "a disabled camera renders when asked";
  int viewport[4];
  device.GetViewport(viewport);
  EXPECT_EQ(viewport[0], 3);
  EXPECT_EQ(viewport[3], 6);
  // Element (0, 3) is the x translation of the view set above, and (0, 0) of the projection is its
  // x scale.
  EXPECT_FLOAT_EQ(device.GetViewMatrix().Get(0, 3), 1.0f);
  EXPECT_FLOAT_EQ(device.GetProjectionMatrix().Get(0, 0), 2.0f);
  EXPECT_EQ(manager->GetActiveCamera(), nullptr);
}

TEST_F(CameraRenderTest, BuiltinValuesOfTheCamera) {
  CameraObject& c = MakeCamera("c");
  c.camera->SetNear(1);
  c.camera->SetFar(100);
  c.camera->PrepareDevice(0);
  const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  const Vector4f projection = values.GetVector(kShaderVecProjectionParams);
  EXPECT_FLOAT_EQ(projection.y, 1);
  EXPECT_FLOAT_EQ(projection.z, 100);
  // w is 1 / far, here 1 / 100.
  EXPECT_FLOAT_EQ(projection.w, 0.01f);
  const Vector4f z = values.GetVector(kShaderVecZBufferParams);
  // x is 1 - far / near = 1 - 100 and y is far / near = 100.
  EXPECT_FLOAT_EQ(z.x, -99);
  EXPECT_FLOAT_EQ(z.y, 100);
  const Vector4f screen = values.GetVector(kShaderVecScreenParams);
  EXPECT_FLOAT_EQ(screen.x, kSize);
  // z is 1 + 1 / width, which is 1.03125 for 32 pixels.
  EXPECT_FLOAT_EQ(screen.z, 1 + 1.0f / kSize);
}

}  // namespace
