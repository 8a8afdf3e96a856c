// The GUI layer elements and text meshes as scripts reach them: hit tests against a camera or
// the window, a GUI texture's members, a GUI text's text and its own material instance, a text
// mesh rebuilt only for a new text, and a destroyed element.
#include "ScriptEngineTestRuntime.h"
#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "graphics/Transform.h"
#include "guilayer/GUIText.h"
#include "guilayer/GUITexture.h"
#include "image/TextureFormat.h"
#include "mesh/Mesh.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptingUtilities.h"
#include "shaders/Material.h"
#include "textmesh/TextMesh.h"
#include "textures/Texture2D.h"

namespace {

// Passes native GUI textures, GUI texts and text meshes to managed methods and compares the text
// these return, and the native state they leave, with what is expected. SetUp installs a render
// manager with a 64 by 48 window, against which the hit tests are worked out. Add creates the
// component under test on a fresh game object, and its managed wrapper is what the script
// receives.
class GUIApiTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    manager = NewObject<RenderManager>();
    SetManagerInContext(kRenderManagerSlot, manager);
    manager->SetWindowRectangles(Rectf(0, 0, 64, 48));
  }
  void TearDown() override {
    // The slot is emptied before the manager is destroyed, so the context never points at a dead
    // object.
    SetManagerInContext(kRenderManagerSlot, nullptr);
    DestroyObjectNow(manager);
    ScriptEngineTest::TearDown();
  }
  // The class id picks the component to create, which is what makes the cast to T valid. Pass
  // holder when the test also needs the game object, for example to place its transform.
  template <class T>
  T& Add(Korva::GameObject** holder = nullptr) {
    Korva::GameObject* gameObject = nullptr;
    AddScript("Receiver", &gameObject);
    if (holder != nullptr) *holder = gameObject;
    return *static_cast<T*>(AddComponent(*gameObject, T::kClassID));
  }
  RenderManager* manager = nullptr;
};

TEST_F(GUIApiTest, HitTestsUseTheCameraRectOrTheWindowAtTheOrigin) {
  Korva::GameObject* go = nullptr;
  GUITexture& element = Add<GUITexture>(&go);
  // Position gives the centre and scale the size, both as fractions of the rectangle: across a 64
  // wide window, centre 32 and width 32 give 16 to 48.
  go->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
  go->QueryComponent<Transform>()->SetLocalScale(Vector3f(0.5f, 0.5f, 1));
  Camera& camera = *static_cast<Camera*>(AddComponent(*go, Camera::kClassID));
  camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));  // 32 x 48 from x 32
  // Window: 16-48 by 12-36. Camera rect 32 wide: 8-24 by 12-36 (its origin is not added).
  EXPECT_EQ(
      CallStaticText("GUIApi", "HitTests", {GetMonoWrapper(&element), GetMonoWrapper(&camera)}),
      "1000 10");
  // The camera rectangle now matches the window, so the element spans 16-48 by 12-36 for both. The
  // second digit turns from 0 to 1, while the window's answers stay as they were.
  camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
  EXPECT_EQ(
      CallStaticText("GUIApi", "HitTests", {GetMonoWrapper(&element), GetMonoWrapper(&camera)}),
      "1100 10");
}

TEST_F(GUIApiTest, GUITextureMembersReachTheElement) {
  GUITexture& element = Add<GUITexture>();
  Texture2D* texture = NewObject<Texture2D>();
  texture->Reset();
  texture->InitTexture(4, 4, kTexFormatRGBA32);
  EXPECT_EQ(
      CallStaticText("GUIApi", "Texture", {GetMonoWrapper(&element), GetMonoWrapper(texture)}),
      "none True 0.50 -4,-2,8,4");
  EXPECT_EQ(element.GetTexture(), texture);
  EXPECT_EQ(element.GetColor().b, 0.25f);
  EXPECT_EQ(element.m_PixelInset.height, 4.0f);
  // Detached first, so the element doesn't keep a reference to a destroyed texture.
  element.SetTexture(nullptr);
  DestroyObjectNow(texture);
}

TEST_F(GUIApiTest, GUITextKeepsOneInstanceOfTheBuiltInFontMaterial) {
  GUIText& element = Add<GUIText>();
  // Fetched before the script runs, because the script's access replaces the element's material
  // with an instance named after this one.
  Korva::Material* shared = element.GetMaterial();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(CallStaticText("GUIApi", "Text", {GetMonoWrapper(&element)}),
            std::string(shared->GetName()) + " (Instance)|True");
  EXPECT_EQ(element.GetText(), "score 12");
  // The element now holds a material of its own, and the owner id ties that instance to this
  // element.
  EXPECT_NE(element.m_Material.Dereference(), shared);
  EXPECT_EQ(element.m_Material->GetOwnerRenderer(), element.GetInstanceID());
}

TEST_F(GUIApiTest, TextMeshesRebuildOnlyForANewText) {
  TextMesh& text = Add<TextMesh>();
  CallStatic("GUIApi", "SetMeshText", {GetMonoWrapper(&text), MonoStringNew("abc")});
  Mesh* mesh = text.GetMeshIfBuilt();
  ASSERT_NE(mesh, nullptr);
  // Four vertices per character: 12 for "abc", and 8 for "ab" below.
  EXPECT_EQ(mesh->GetVertexCount(), 12u);
  // Writing the field directly rebuilds nothing, so the offset works as a marker. Setting "abc"
  // again leaves the centre at z 0, and only the new text "ab" brings it to 2.
  text.m_OffsetZ = 2;
  CallStatic("GUIApi", "SetMeshText", {GetMonoWrapper(&text), MonoStringNew("abc")});
  EXPECT_EQ(mesh->GetLocalAABB().m_Center.z, 0.0f);
  CallStatic("GUIApi", "SetMeshText", {GetMonoWrapper(&text), MonoStringNew("ab")});
  EXPECT_EQ(mesh->GetVertexCount(), 8u);
  EXPECT_EQ(mesh->GetLocalAABB().m_Center.z, 2.0f);
}

TEST_F(GUIApiTest, DestroyedElementsRaise) {
  GUIText& element = Add<GUIText>();
  // The wrapper is taken while the element is alive; after Destroy the native reference must not
  // be used.
  MonoObject* wrapper = GetMonoWrapper(&element);
  Destroy(element.GetGameObjectPtr());
  EXPECT_EQ(CallStaticText("GUIApi", "Destroyed", {wrapper}), "NullReferenceException: ");
}

}  // namespace
