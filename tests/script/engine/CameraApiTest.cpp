// The Camera API as scripts call it: parameters and the matrices a script fixes, the aspect
// that follows the window until set, screen and viewport conversions, layer cull distances,
// the main and the current camera, the render target and the errors.
#include "FakeGfxDevice.h"
#include "ScriptEngineTestRuntime.h"
#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "script/ScriptBindings.h"
#include "textures/RenderTexture.h"

namespace {

class CameraApiTest : public ScriptEngineTest {
 protected:
  MonoObject* MakeCamera(const char* name) {
    MonoString* tag = nullptr;
    return CallStatic("CameraApi", "Make", {MonoStringNew(name), tag});
  }
  std::string Api(const char* method, std::initializer_list<void*> arguments = {}) {
    return CallStaticText("CameraApi", method, arguments);
  }
};

TEST_F(CameraApiTest, ParametersAndTheMatricesAScriptFixes) {
  MonoObject* camera = MakeCamera("camera");
  EXPECT_EQ(Api("Parameters", {camera}),
            "40.000 0.500 50.000 3.000 2 1 0.750 False | True 7.000 True True");
}

TEST_F(CameraApiTest, TheAspectFollowsTheWindowUntilAScriptSetsIt) {
  MonoObject* camera = MakeCamera("camera");
  RenderManager& manager = GetRenderManager();
  manager.SetWindowRectangles(Rectf(0, 0, 200, 100));
  EXPECT_EQ(Api("Aspect", {camera}), "2.000 200.000 100.000");
  float aspect = 1.5f;
  CallStatic("CameraApi", "SetAspect", {camera, &aspect});
  manager.SetWindowRectangles(Rectf(0, 0, 300, 100));
  EXPECT_EQ(Api("Aspect", {camera}), "1.500 300.000 100.000");
}

TEST_F(CameraApiTest, ScreenViewportAndWorldConversions) {
  GetRenderManager().SetWindowRectangles(Rectf(0, 0, 128, 128));
  MonoObject* camera = MakeCamera("camera");
  // The pixel rectangle's corners are 0 and 1 in viewport space; the depth is kept; a ray does
  // not depend on the depth of its screen point.
  EXPECT_EQ(Api("Conversions", {camera}),
            "(0.000,0.000,10.000) (1.000,1.000,10.000) (64.000,64.000,10.000) True "
            "(0.000,0.000,1.000)");
}

TEST_F(CameraApiTest, LayerCullDistancesTakeExactlyOnePerLayer) {
  MonoObject* camera = MakeCamera("camera");
  EXPECT_EQ(Api("CullDistances", {camera}),
            "NullReferenceException: (null) | "
            "KorvaException:  Array needs to contain exactly 32 floats for layerCullDistances. | "
            "KorvaException:  Array needs to contain exactly 32 floats for layerCullDistances. | "
            "set");
}

TEST_F(CameraApiTest, TheMainCameraIsTheFirstEnabledOneTaggedSo) {
  EXPECT_EQ(Api("NoMainCamera"), "True");
  EXPECT_EQ(Api("MainCamera"), "first first second");
}

TEST_F(CameraApiTest, TheCameraIsCurrentWhileItRendersAndTargetsMoveItBetweenLists) {
  FakeGfxDevice device;
  MonoObject* camera = MakeCamera("camera");
  EXPECT_EQ(Api("Render", {camera}), "current:True True");

  RenderTexture* texture = NewObject<RenderTexture>();
  EXPECT_EQ(Api("Target", {camera, GetMonoWrapper(texture)}), "True True");
  Camera* native = ScriptingObjectToNative<Camera>(camera);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->GetTargetTexture(), nullptr);
  Destroy(texture);
}

TEST_F(CameraApiTest, DestroyedCamerasRaise) {
  MonoObject* camera = MakeCamera("camera");
  Camera* native = ScriptingObjectToNative<Camera>(camera);
  Destroy(native->GetGameObjectPtr());
  EXPECT_EQ(Api("Destroyed", {camera}), "NullReferenceException:  NullReferenceException: ");
}

}  // namespace
