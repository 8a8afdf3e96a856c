// The Renderer and Skybox API as scripts call it: shared and instanced materials with their
// slot rules, the enabled flag and the scene registration it drives, world bounds, and a
// skybox's material.
#include "FakeGfxDevice.h"
#include "ScriptEngineTestRuntime.h"
#include "camera/Skybox.h"
#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "meshrenderers/MeshRenderer.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptBindings.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

namespace {

// The fake device is a member, so it exists before SetUp and outlasts TearDown, and renderers
// destroyed there still have a device.
class RendererApiTest : public ScriptEngineTest {
 protected:
  // Adds the components in the order given, after the Transform, and activates the object last, so
  // that all of them are present when it becomes active.
  Korva::GameObject& MakeObject(std::initializer_list<int> classes) {
    Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
    gameObject->Reset();
    AddComponent(*gameObject, Transform::kClassID);
    for (int classID : classes) AddComponent(*gameObject, classID);
    gameObject->Activate();
    return *gameObject;
  }
  Korva::Material* MakeMaterial(const char* name) {
    Korva::Material* material = Korva::Material::CreateMaterial(*Shader::GetDefault(), 0);
    material->SetName(name);
    return material;
  }
  FakeGfxDevice device;
};

TEST_F(RendererApiTest, SharedMaterialsAreCopiedOnceForTheRenderer) {
  MeshRenderer* renderer = MakeObject({MeshRenderer::kClassID}).QueryComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  // With no slots the script first reads null and a count of 0; assigning Stone makes the one slot
  // that is still the only one at the end.
  renderer->SetMaterialCount(0);
  EXPECT_EQ(CallStaticText("RendererApi", "Materials",
                           {GetMonoWrapper(renderer), GetMonoWrapper(MakeMaterial("Stone"))}),
            "null 0 | Stone 1 | Stone (Instance) False True True Stone | null");
  EXPECT_EQ(renderer->GetMaterialCount(), 1);
}

TEST_F(RendererApiTest, MaterialsInstantiateEverySlotAndSharedOnesKeepEmptySlots) {
  MeshRenderer* renderer = MakeObject({MeshRenderer::kClassID}).QueryComponent<MeshRenderer>();
  // Slot 1 is left empty on purpose. The shared list reports it as null, while the instanced list
  // fills it with a copy of the default material, whose name is asked for instead of written out.
  renderer->SetMaterialCount(2);
  renderer->SetMaterialPPtr(0, MakeMaterial("A"));
  EXPECT_EQ(CallStaticText("RendererApi", "AllMaterials", {GetMonoWrapper(renderer)}),
            "A;null; A (Instance);" +
                std::string(Korva::Material::GetDefaultMaterial()->GetName()) + " (Instance);");
}

// Enabling puts the renderer on the list whose next update registers it with the scene;
// disabling takes it off.
TEST_F(RendererApiTest, EnabledJoinsAndLeavesTheRendererList) {
  MeshRenderer* renderer = MakeObject({MeshRenderer::kClassID}).QueryComponent<MeshRenderer>();
  // Empties the list that activation put the renderer on; otherwise the checks below could not
  // tell an old entry from one made by enabling.
  UpdateAllRenderers();
  ASSERT_FALSE(renderer->IsInUpdateList());
  // Mono reads a bool argument as one byte through its address, so these are MonoBoolean variables
  // and not literals.
  MonoBoolean off = 0, on = 1;
  CallStatic("RendererApi", "Enable", {GetMonoWrapper(renderer), &off});
  EXPECT_FALSE(renderer->GetEnabled());
  EXPECT_FALSE(renderer->IsInUpdateList());
  EXPECT_EQ(CallStaticText("RendererApi", "Enabled", {GetMonoWrapper(renderer)}), "False");
  CallStatic("RendererApi", "Enable", {GetMonoWrapper(renderer), &on});
  EXPECT_TRUE(renderer->IsInUpdateList());
  EXPECT_EQ(CallStaticText("RendererApi", "Enabled", {GetMonoWrapper(renderer)}), "True");
  UpdateAllRenderers();
}

TEST_F(RendererApiTest, BoundsAreTheMeshBoundsInTheWorld) {
  Korva::GameObject& object = MakeObject({MeshFilter::kClassID, MeshRenderer::kClassID});
  Mesh* mesh = NewObject<Mesh>();
  mesh->Reset();
  // The corners span -1 to 1 in x and y and 0 to 2 in z: centre (0, 0, 1), extents (1, 1, 1).
  // Scaling by 2 and moving by 10 in x gives centre (10, 0, 2) and extents (2, 2, 2), the text
  // expected below.
  const Vector3f corners[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 2}};
  mesh->SetVertices(corners, 3);
  const SInt32 triangle[] = {0, 1, 2};
  mesh->SetTriangles(triangle, 3);
  mesh->RecalculateBounds();
  object.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
  Transform* transform = object.QueryComponent<Transform>();
  transform->SetPosition(Vector3f(10, 0, 0));
  transform->SetLocalScale(Vector3f(2, 2, 2));
  MeshRenderer* renderer = object.QueryComponent<MeshRenderer>();
  EXPECT_EQ(CallStaticText("RendererApi", "Bounds", {GetMonoWrapper(renderer)}), "10,0,2 2,2,2");
}

TEST_F(RendererApiTest, SkyboxMaterialIsAPlainStore) {
  Skybox* skybox = MakeObject({Skybox::kClassID}).QueryComponent<Skybox>();
  ASSERT_NE(skybox, nullptr);
  Korva::Material* sky = MakeMaterial("Sky");
  EXPECT_EQ(CallStaticText("RendererApi", "Sky", {GetMonoWrapper(skybox), GetMonoWrapper(sky)}),
            "null Sky");
  // The skybox returns the very material it was given, with no "(Instance)" copy as a renderer
  // makes.
  EXPECT_EQ(skybox->GetMaterial(), sky);
}

}  // namespace
