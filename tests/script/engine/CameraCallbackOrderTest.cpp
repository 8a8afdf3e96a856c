// The order in which a rendering camera calls the scripts on its object, through the real
// script host: culling, before rendering, after rendering, then the render objects.
#include "FakeGfxDevice.h"
#include "ScriptEngineTestRuntime.h"
#include "camera/RenderManager.h"
#include "script/ScriptingUtilities.h"

namespace {

class CameraCallbackOrderTest : public ScriptEngineTest {};

TEST_F(CameraCallbackOrderTest, ScriptsSeeCullRenderAndRenderObjectInOrder) {
  FakeGfxDevice device;
  GetRenderManager().SetWindowRectangles(Rectf(0, 0, 128, 128));
  MonoString* tag = nullptr;
  MonoObject* camera = CallStatic("CameraApi", "Make", {MonoStringNew("camera"), tag});
  // A disabled script gets none of them: the messages skip it and it left the render-object walk.
  EXPECT_EQ(CallStaticText("CameraCallbacks", "Render", {camera}),
            "OnPreCull OnPreRender OnPostRender OnRenderObject | ");
}

}  // namespace
