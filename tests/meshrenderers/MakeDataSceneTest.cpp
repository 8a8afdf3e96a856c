/*
 * Runs MakeDataFromDescription in two ways: on scene lines with a mistake, where the error text is
 * compared, and on the built-in resources, where the written file is loaded back. The second test
 * follows each primitive from its renderer to mesh, material and shader. Its order matters: the
 * file is written, its path is remapped, and only then are the resources initialized and the
 * shapes created.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "LogCapture.h"
#include "MakeData.h"
#include "MeshRenderersTestKit.h"
#include "files/PathUtilities.h"
#include "resources/BuiltinResourceManager.h"
#include "scene/PrimitiveCreation.h"
#include "serialize/PersistentManager.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

namespace {

// Scene lines name the object, mesh and material they use; each mistake names its line.
TEST_F(MeshRenderersTest, SceneLinesOfADescriptionNameTheirMistakes) {
  const std::string assets = "file a\nobject \"Box\" 0 0 0\nmesh \"Cube\" cube\n";
  const std::pair<std::string, std::string> bad[] = {
      {"meshrenderer \"Nobody\" \"Cube\" \"Blue\"", "line 4: unknown object Nobody"},
      {"meshrenderer \"Box\" \"Sphere\" \"Blue\"", "line 4: unknown mesh Sphere"},
      {"meshrenderer \"Box\" \"Cube\" \"Blue\"", "line 4: unknown material Blue"},
      {"camera \"Box\" background=1,2", "line 4: expected background=r,g,b,a, not background=1,2"},
      {"rotate \"Box\" 1 x 3", "line 4: bad rotate"},
      {"light \"Box\" lamp", "line 4: expected directional, point or spot, not lamp"},
      {"light \"Box\"", "line 4: expected directional, point or spot, not nothing"},
      {"ambient 0.2,0.2,0.2,1", "line 4: ambient outside a level"},
  };
  // The material Blue is unknown in the first three cases, yet the first two report the object and
  // the mesh: names are checked in that order and the first mistake is the one returned.
  for (const auto& [line, message] : bad) {
    std::string error;
    EXPECT_FALSE(MakeDataFromDescription(
        assets + line + "\n", std::string(KORVA_BINARY_DIR) + "/meshrenderers-bad", &error));
    EXPECT_EQ(message, error) << line;
  }
}

// The built-in resources file that korva-mkdata writes gives every primitive shape its mesh and
// the default material, as the engine asks for them by name.
TEST_F(MeshRenderersTest, PrimitivesGetTheirMeshesFromTheWrittenBuiltinResources) {
  // Capturing starts before anything else, because the test ends by treating each logged message
  // as a failure.
  LogCapture log;
  PathNamePersistentManager manager(0, 2);
  manager.ClampHighestInstanceID();
  const std::string folder = std::string(KORVA_BINARY_DIR) + "/meshrenderers-builtin";
  std::string error;
  // Written as korva-mkdata writes it, without a device (the recording one runs no
  // fixed-function passes).
  SetGfxDevice(nullptr);
  // The result is kept in a variable so that the recording device is back in place before
  // ASSERT_TRUE can leave the test.
  const bool written = MakeDataFromDescription("builtin-resources\n", folder, &error);
  SetGfxDevice(&device);
  ASSERT_TRUE(written) << error;
  // Requests for the built-in resources path now open the file written above, so this has to come
  // before InitializeResources.
  manager.SetPathRemap(kBuiltinResourcesFilePath, JoinPath(folder, "korva default resources"));
  BuiltinResourceManager& builtins = GetBuiltinResourceManager();
  builtins.InitializeResources();

  // Extents are half sizes: the capsule is 1 wide and 2 high, and the plane is 10 by 10 with no
  // height.
  struct Expected {
    int type;
    const char* mesh;
    Vector3f extents;
  };
  const Expected shapes[] = {
      {kPrimitiveSphere, "Sphere", {0.5f, 0.5f, 0.5f}},
      {kPrimitiveCapsule, "Capsule", {0.5f, 1.0f, 0.5f}},
      {kPrimitiveCylinder, "Cylinder", {0.5f, 1.0f, 0.5f}},
      {kPrimitiveCube, "Cube", {0.5f, 0.5f, 0.5f}},
      {kPrimitivePlane, "Plane", {5.0f, 0.0f, 5.0f}},
  };
  for (const Expected& shape : shapes) {
    Korva::GameObject* go = CreatePrimitive(shape.type);
    ASSERT_NE(nullptr, go);
    objects.push_back(go);
    Mesh* mesh = RendererOf(*go).GetCachedMesh();
    ASSERT_NE(nullptr, mesh) << shape.mesh;
    EXPECT_STREQ(shape.mesh, mesh->GetName());
    const Vector3f extent = mesh->GetLocalAABB().m_Extent;
    EXPECT_NEAR(shape.extents.x, extent.x, 1e-5f) << shape.mesh;
    EXPECT_NEAR(shape.extents.y, extent.y, 1e-5f) << shape.mesh;
    EXPECT_NEAR(shape.extents.z, extent.z, 1e-5f) << shape.mesh;
    // Right bounds alone would not show that the mesh has triangles to draw.
    EXPECT_GT(mesh->GetTotalIndexCount(), 0u) << shape.mesh;
    Korva::Material* material = RendererOf(*go).GetMaterial(0).Dereference();
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Default-Diffuse", material->GetName());
    ASSERT_NE(nullptr, material->GetShader());
    EXPECT_STREQ("Diffuse", material->GetShader()->GetName());
  }
  // ADD_FAILURE does not stop the test, so the clean-up below still runs.
  for (const LogRecord& record : log.Records()) ADD_FAILURE() << record.message;
  // The shapes are destroyed before the meshes and materials they use, and the list is emptied so
  // that it keeps no pointers to destroyed objects.
  for (Korva::GameObject* go : objects) DestroyGameObject(*go);
  objects.clear();
  // Only resources that were really loaded have an object under their instance ID; the lookup
  // gives null for the rest, and they are skipped.
  for (const BuiltinResource& row : builtins.GetResources())
    if (Object* loaded = Object::LookupInstanceID(row.instanceID)) {
      // The persistent mark is taken off before the object is destroyed.
      Object::SetIsPersistent(loaded, false);
      DestroyObjectNow(loaded);
    }
  // The manager is shared beyond this test, so its table is reset once the loaded objects are
  // gone.
  builtins.Reset();
}

}  // namespace
