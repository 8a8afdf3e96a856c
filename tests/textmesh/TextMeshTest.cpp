// Text meshes: the mesh built from the text (quad sizes for grid and per-character fonts, four
// vertices per code unit, bounds), an unchanged text that leaves the mesh alone, an empty text,
// a mesh renderer added later, and the rebuild of every text mesh after a font reload.
#include <gtest/gtest.h>

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "mesh/MeshClasses.h"
#include "meshrenderers/MeshRenderer.h"
#include "meshrenderers/MeshRenderersClasses.h"
#include "renderer/RendererClasses.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "shaders/ShadersClasses.h"
#include "text/Font.h"
#include "text/TextClasses.h"
#include "text/TextGenerator.h"
#include "textmesh/TextMesh.h"
#include "textmesh/TextMeshClasses.h"
#include "textures/TexturesClasses.h"

namespace {

[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(
    [] {
      RegisterGraphicsClasses();
      RegisterTexturesClasses();
      RegisterShadersClasses();
      RegisterMeshClasses();
      RegisterRendererClasses();
      RegisterMeshRenderersClasses();
      RegisterTextClasses();
      RegisterTextMeshClasses();
    },
    &InitializeGameObjectUtility);

// Keeps instance IDs instead of pointers, so an object that is already gone looks up as null and
// is skipped at teardown.
class TextMeshTest : public testing::Test {
 protected:
  void TearDown() override {
    // Newest first: a font made after its text mesh is destroyed before it. Game objects go with
    // their whole hierarchy, so components added to them need no entry in the list.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (Object* object = Object::LookupInstanceID(*it)) {
        if (auto* go = dynamic_cast<Korva::GameObject*>(object))
          DestroyGameObjectHierarchy(*go);
        else
          DestroyObjectNow(object);
      }
    objects.clear();
  }
  // Without a renderer the game object starts with a Transform and the text mesh alone, which lets
  // a test add the renderer after the mesh is built.
  TextMesh& MakeText(bool withRenderer = true) {
    Korva::GameObject& go = withRenderer
                                ? CreateGameObject("text", "Transform", "MeshRenderer", nullptr)
                                : CreateGameObject("text", "Transform", nullptr);
    objects.push_back(go.GetInstanceID());
    return *static_cast<TextMesh*>(AddComponent(go, TextMesh::kClassID));
  }
  Font& MakeGridFont() {
    Font* font = NewObject<Font>();
    objects.push_back(font->GetInstanceID());
    font->Reset();
    font->m_AsciiStartOffset = 32;
    font->AwakeFromLoad(kAwakeFromLoad);
    return *font;
  }
  static Vector3f Position(Mesh& mesh, int i) { return mesh.GetVertexBegin()[i]; }

  std::vector<SInt32> objects;
};

TEST_F(TextMeshTest, QuadsFollowTheFontKindAndEveryCodeUnitHasFourVertices) {
  TextMesh& text = MakeText();
  text.SetText("A B");
  Mesh& mesh = *text.GetMeshIfBuilt();
  EXPECT_EQ(mesh.GetHideFlags(), 13);
  EXPECT_EQ(mesh.GetVertexCount(), 12u) << "the space has its unreferenced quad";
  ASSERT_EQ(mesh.GetSubMeshCountFast(), 1u);
  // Two visible glyphs at six indices each; the space adds four vertices but no triangles.
  EXPECT_EQ(mesh.GetSubMeshFast(0).indexCount, 12u);
  Rectf vert, uv;
  bool flipped = false;
  // No font was set on the text, so the expected width comes from the built-in font's own quad for
  // 'A'.
  GetBuiltinFont()->GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);
  EXPECT_FLOAT_EQ(Position(mesh, 1).x - Position(mesh, 0).x, vert.width * 0.1f)
      << "a per-character font's glyphs at a tenth of their size";

  Font& grid = MakeGridFont();
  text.SetFont(&grid);
  text.m_CharacterSize = 2;
  text.m_OffsetZ = 0.5f;
  // Writing the public fields does not rebuild the mesh, so the new size and offset need this
  // explicit call.
  text.ApplyToMesh();
  // A grid cell is one unit wide and the character size is 2, so the quad is 2 wide. The tenth
  // used for per-character fonts does not apply.
  EXPECT_FLOAT_EQ(Position(mesh, 1).x - Position(mesh, 0).x, 2.0f) << "grid cells: one unit";
  EXPECT_FLOAT_EQ(Position(mesh, 0).z, 0.5f);
  EXPECT_FLOAT_EQ(mesh.GetLocalAABB().m_Center.z, 0.5f);
  EXPECT_GT(mesh.GetLocalAABB().m_Extent.x, 0.0f);
  auto* renderer = text.GetGameObject().QueryComponent<MeshRenderer>();
  EXPECT_EQ(renderer->GetSharedMesh().Dereference(), &mesh);
}

TEST_F(TextMeshTest, AnUnchangedTextLeavesTheMeshAloneAndAnEmptyOneEmptiesIt) {
  TextMesh& text = MakeText();
  text.SetText("ab");
  Mesh& mesh = *text.GetMeshIfBuilt();
  // A probe: a rebuild would move the bounds to z = 3, so a centre still at 0 after the same text
  // is set again shows that the mesh was left alone.
  text.m_OffsetZ = 3;
  text.SetText("ab");
  EXPECT_EQ(mesh.GetLocalAABB().m_Center.z, 0.0f) << "not rebuilt";
  // This text differs from "ab", so the mesh is rebuilt and now takes up the offset of 3. One
  // submesh stays, with no indices, and the bounds shrink to a point at that offset.
  text.SetText("");
  EXPECT_EQ(mesh.GetVertexCount(), 0u);
  ASSERT_EQ(mesh.GetSubMeshCountFast(), 1u);
  EXPECT_EQ(mesh.GetSubMeshFast(0).indexCount, 0u);
  EXPECT_EQ(mesh.GetLocalAABB().m_Center, Vector3f(0, 0, 3));
  EXPECT_EQ(mesh.GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
}

TEST_F(TextMeshTest, AMeshRendererAddedLaterDrawsTheText) {
  TextMesh& text = MakeText(false);
  // The mesh is built before there is a renderer to take it; the renderer must find it when it is
  // added.
  text.SetText("late");
  auto* renderer =
      static_cast<MeshRenderer*>(AddComponent(text.GetGameObject(), MeshRenderer::kClassID));
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->GetSharedMesh().Dereference(), text.GetMeshIfBuilt());
}

TEST_F(TextMeshTest, AFontReloadRebuildsInactiveTextMeshesToo) {
  TextMesh& text = MakeText();
  Font& grid = MakeGridFont();
  text.SetFont(&grid);
  text.SetText("xy");
  text.GetGameObject().Deactivate();
  // Set after the last rebuild, so the bounds can reach z = 7 only if the font's reload rebuilds
  // this deactivated text.
  text.m_OffsetZ = 7;
  grid.AwakeFromLoad(kAwakeCreatedAtRuntime);  // the font changed at run time
  EXPECT_EQ(text.GetMeshIfBuilt()->GetLocalAABB().m_Center.z, 7.0f);
}

}  // namespace
