// What a script on a rendered object hears from the cameras through the real script host: the
// renderer about to be drawn, and the renderer becoming visible and, at the end of the frame it
// was not seen in, invisible.
#include "FakeGfxDevice.h"
#include "ScriptEngineTestRuntime.h"
#include "camera/RenderManager.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "meshrenderers/MeshRenderer.h"
#include "renderer/Scene.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptingUtilities.h"

namespace {

class VisibilityCallbacksTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    m_Scene = NewObject<Korva::Scene>();
    SetManagerInContext(kSceneSlot, m_Scene);
  }
  void TearDown() override {
    UpdateAllRenderers();
    SetManagerInContext(kSceneSlot, nullptr);
    DestroyObjectNow(m_Scene);
    ScriptEngineTest::TearDown();
  }
  Korva::Scene* m_Scene = nullptr;
};

TEST_F(VisibilityCallbacksTest, ScriptsHearWillRenderAndVisibilityChanges) {
  FakeGfxDevice device;
  GetRenderManager().SetWindowRectangles(Rectf(0, 0, 128, 128));
  Korva::GameObject* gameObject = nullptr;
  AddScript("VisibilityProbe", &gameObject);
  AddComponent(*gameObject, MeshFilter::kClassID);
  AddComponent(*gameObject, MeshRenderer::kClassID);
  Mesh* mesh = NewObject<Mesh>();
  mesh->Reset();
  const Vector3f corners[] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  mesh->SetVertices(corners, 3);
  const SInt32 triangle[] = {0, 1, 2};
  mesh->SetTriangles(triangle, 3);
  mesh->RecalculateBounds();
  gameObject->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);

  MonoString* tag = nullptr;
  MonoObject* camera = CallStatic("CameraApi", "Make", {MonoStringNew("camera"), tag});
  MonoObject* object = GetMonoWrapper(gameObject);
  float z = 5;
  CallStatic("VisibilityCalls", "Place", {object, &z});
  Trace();

  auto frame = [&] {
    UpdateAllRenderers();
    CallStatic("VisibilityCalls", "Render", {camera});
    m_Scene->EndFrameVisibility();
    return Trace();
  };
  EXPECT_EQ(frame(), "OnBecameVisible OnWillRenderObject");
  EXPECT_EQ(frame(), "OnWillRenderObject");  // still visible: no second notice
  z = -5;                                    // behind the camera
  CallStatic("VisibilityCalls", "Place", {object, &z});
  EXPECT_EQ(frame(), "OnBecameInvisible");
  EXPECT_EQ(frame(), "");
  Destroy(gameObject);
  DestroyObjectNow(mesh);
}

}  // namespace
