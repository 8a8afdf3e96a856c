#include <gtest/gtest.h>

#include "MeshRenderersTestKit.h"
#include "gfx/RenderBatchQueue.h"
#include "scene/PrimitiveCreation.h"
#include "serialize/TransferNameConversions.h"

namespace {

const std::vector<Vector3f> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};

TEST_F(MeshRenderersTest, TheFilterHandsItsMeshToTheRendererWhicheverArrivesFirst) {
  Mesh* mesh = MakeMesh(kTriangle, {0, 1, 2});
  // Filter first, renderer added later: the added component's message brings the mesh over.
  Korva::GameObject& later = MakeObject(mesh);
  EXPECT_EQ(mesh, RendererOf(later).GetCachedMesh());
  EXPECT_EQ(mesh, RendererOf(later).GetMeshUsedForRendering());

  // A filter without a renderer only stores the reference.
  Korva::GameObject& alone = MakeObject(nullptr, true, false);
  auto* filter = static_cast<MeshFilter*>(alone.QueryComponentExact(MeshFilter::kClassID));
  filter->SetSharedMesh(PPtr<Mesh>(mesh));
  EXPECT_EQ(PPtr<Mesh>(mesh), filter->GetSharedMesh());

  // Changing the filter's mesh reaches the renderer; the old mesh no longer reaches it.
  Mesh* other = MakeMesh(kTriangle, {0, 2, 1});
  static_cast<MeshFilter*>(later.QueryComponentExact(MeshFilter::kClassID))
      ->SetSharedMesh(PPtr<Mesh>(other));
  EXPECT_EQ(other, RendererOf(later).GetCachedMesh());
  DestroyObjectNow(mesh);
  EXPECT_EQ(other, RendererOf(later).GetCachedMesh());

  // A destroyed mesh leaves the renderer with nothing to draw.
  DestroyObjectNow(other);
  EXPECT_EQ(nullptr, RendererOf(later).GetCachedMesh());
  EXPECT_EQ(nullptr, RendererOf(later).GetMeshUsedForRendering());

  const auto& renames = TransferNameConversions::Get().GetRenameMap();
  auto found = renames.find({"MeshFilter", "m_Mesh"});
  ASSERT_NE(renames.end(), found);
  EXPECT_EQ(1u, found->second.count("m_LodMesh"));
}

TEST_F(MeshRenderersTest, NonUniformScaleDrawsAPreScaledCopyThatFollowsScaleAndMesh) {
  Mesh* mesh = MakeMesh(kTriangle, {0, 1, 2});
  Korva::GameObject& go = MakeObject(mesh);
  MeshRenderer& renderer = RendererOf(go);
  Transform& transform = TransformOf(go);

  transform.SetLocalScale(Vector3f(2, 1, 1));
  Mesh* copy = renderer.GetMeshUsedForRendering();
  ASSERT_NE(nullptr, copy);
  ASSERT_NE(mesh, copy);
  EXPECT_EQ(13, copy->GetHideFlags());
  EXPECT_FLOAT_EQ(2.0f, copy->GetVertexBegin()[1].x);
  EXPECT_FLOAT_EQ(2.0f, copy->GetVertexBegin()[2].y);
  // Nothing changed: the same copy.
  EXPECT_EQ(copy, renderer.GetMeshUsedForRendering());

  // Editing the mesh rebuilds the copy at the next draw.
  const std::vector<Vector3f> moved = {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}};
  mesh->SetVertices(moved.data(), 3);
  EXPECT_FLOAT_EQ(6.0f, renderer.GetMeshUsedForRendering()->GetVertexBegin()[1].x);

  // A uniform scale again: the copy is destroyed at the next draw.
  const int copyID = copy->GetInstanceID();
  transform.SetLocalScale(Vector3f(1, 1, 1));
  EXPECT_EQ(mesh, renderer.GetMeshUsedForRendering());
  EXPECT_EQ(nullptr, renderer.GetScaledMesh());
  EXPECT_EQ(nullptr, Object::LookupInstanceID(copyID));

  // A statically batched renderer draws the combined mesh as it is.
  renderer.SetSubsetIndices({0});
  transform.SetLocalScale(Vector3f(1, 3, 1));
  EXPECT_EQ(mesh, renderer.GetMeshUsedForRendering());
}

TEST_F(MeshRenderersTest, LocalBoundsComeFromTheMeshOrTheBatchedSubmeshes) {
  // Two submeshes: one around x = 0..1, one around x = 10..11.
  Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {11, 0, 0}, {10, 1, 0}},
                        {0, 1, 2, 3, 4, 5});
  mesh->SetSubMeshCount(2);
  const UInt16 first[] = {0, 1, 2}, second[] = {3, 4, 5};
  ASSERT_TRUE(mesh->SetIndexData(first, 3, 0, 2, false, false));
  ASSERT_TRUE(mesh->SetIndexData(second, 3, 1, 2, false, false));
  mesh->RecalculateBounds();
  mesh->RecalculateSubMeshBounds(0);
  mesh->RecalculateSubMeshBounds(1);
  Korva::GameObject& go = MakeObject(mesh);
  MeshRenderer& renderer = RendererOf(go);

  renderer.UpdateLocalAABB();
  EXPECT_FLOAT_EQ(5.5f, renderer.GetTransformInfoRaw().localAABB.m_Center.x);
  EXPECT_EQ(0, renderer.GetStaticBatchIndex());

  renderer.SetMaterialCount(1);
  renderer.SetSubsetIndices({1});
  renderer.UpdateLocalAABB();
  EXPECT_FLOAT_EQ(10.5f, renderer.GetTransformInfoRaw().localAABB.m_Center.x);
  EXPECT_EQ(mesh->GetInstanceID(), renderer.GetStaticBatchIndex());

  renderer.SetMaterialCount(2);
  renderer.SetSubsetIndices({0, 1});
  renderer.UpdateLocalAABB();
  EXPECT_FLOAT_EQ(5.5f, renderer.GetTransformInfoRaw().localAABB.m_Center.x);
  EXPECT_FLOAT_EQ(5.5f, renderer.GetTransformInfoRaw().localAABB.m_Extent.x);

  Korva::GameObject& empty = MakeObject(nullptr);
  RendererOf(empty).UpdateLocalAABB();
  EXPECT_FLOAT_EQ(0.0f, RendererOf(empty).GetTransformInfoRaw().localAABB.m_Extent.x);
}

// The pass reads position, normal and uv: three channels per vertex.
ChannelBindings PositionNormalUV() {
  ChannelBindings channels;
  channels.Bind(kVertexChannelPosition, 1);
  channels.Bind(kVertexChannelNormal, 3);
  channels.Bind(kVertexChannelUV, 5);
  return channels;
}

struct BatchCase {
  const char* name;
  std::vector<int> vertexCounts;  // one instance per mesh of this many vertices
  int strip = -1;                 // instance index drawn from a triangle strip, -1 none
  int tangents = -1;              // instance index whose mesh also has tangents
  int bareMesh = -1;              // instance index whose mesh lacks normals and uvs
  std::vector<std::string> draws;
};

TEST_F(MeshRenderersTest, RunsOfSmallCompatibleMeshesBecomeOneDynamicBatch) {
  const BatchCase cases[] = {
      {"two at the limit", {300, 300}, -1, -1, -1, {"dynamic 600 10 2"}},
      {"one over the limit", {300, 301}, -1, -1, -1, {"mesh 1", "mesh 1"}},
      {"a single instance", {10}, -1, -1, -1, {"mesh 1"}},
      {"strips and lists", {10, 10}, 1, -1, -1, {"mesh 1", "mesh 1"}},
      {"tangents on one", {10, 10}, -1, 1, -1, {"mesh 1", "mesh 1"}},
      {"channels missing", {10, 10}, -1, -1, 0, {"mesh 1", "mesh 1"}},
      // The totals asked for are those of the two meshes batched, not of the one that ended
      // the run.
      {"ended by a big one", {300, 300, 301}, -1, -1, -1, {"dynamic 600 10 2", "mesh 1"}},
      {"three small", {4, 5, 6}, -1, -1, -1, {"dynamic 15 16 3"}},
  };
  const ChannelBindings channels = PositionNormalUV();
  for (const BatchCase& c : cases) {
    std::vector<RenderBatchItem> items;
    for (size_t i = 0; i < c.vertexCounts.size(); ++i) {
      const int n = c.vertexCounts[i];
      Mesh* mesh = MakeSpanMesh(n, static_cast<int>(i) != c.bareMesh);
      if (static_cast<int>(i) == c.strip) {
        const UInt16 strip[] = {0, 1, static_cast<UInt16>(n - 1)};
        ASSERT_TRUE(mesh->SetIndexData(strip, 3, 0, 2, true, false));
      }
      if (static_cast<int>(i) == c.tangents) {
        std::vector<Vector4f> tangents(static_cast<size_t>(n), Vector4f(1, 0, 0, 1));
        mesh->SetChannelArray(kVertexChannelTangent, tangents.data(), static_cast<UInt32>(n),
                              "tangents");
      }
      RenderBatchItem item;
      item.renderer = &RendererOf(MakeObject(mesh));
      item.transformType = 1;
      items.push_back(item);
    }
    device.draws.clear();
    MeshRenderer::RenderMultiple(items.data(), static_cast<int>(items.size()), channels);
    EXPECT_EQ(c.draws, device.draws) << c.name;
  }
}

TEST_F(MeshRenderersTest, SubmeshesOfOneCombinedMeshBecomeOneStaticBatch) {
  Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                        {0, 1, 2, 3, 4, 5}, true, true);
  mesh->SetSubMeshCount(3);
  const UInt16 first[] = {0, 1, 2}, second[] = {3, 4, 5};
  ASSERT_TRUE(mesh->SetIndexData(first, 3, 0, 2, false, false));
  ASSERT_TRUE(mesh->SetIndexData(second, 3, 1, 2, false, false));
  ASSERT_TRUE(mesh->SetIndexData(first, 3, 2, 2, true, false));
  std::vector<RenderBatchItem> items;
  for (UInt32 subset : {0u, 1u, 2u}) {
    MeshRenderer& renderer = RendererOf(MakeObject(mesh));
    renderer.SetSubsetIndices({subset});
    RenderBatchItem item;
    item.renderer = &renderer;
    item.subMeshIndex = static_cast<int>(subset);
    item.transformType = 1;
    items.push_back(item);
  }
  device.draws.clear();
  // The two lists go together; the strip submesh ends the run and is drawn alone.
  MeshRenderer::RenderMultiple(items.data(), 3, PositionNormalUV());
  EXPECT_EQ((std::vector<std::string>{"static 6 2", "mesh 1"}), device.draws);
}

// A primitive shape is drawn by the real components: its mesh filter hands the built-in mesh
// (none in tests: no built-in resources file) to its mesh renderer, which has a material slot.
TEST_F(MeshRenderersTest, PrimitivesGetTheRealMeshFilterAndRenderer) {
  Korva::GameObject* cube = CreatePrimitive(kPrimitiveCube);
  ASSERT_NE(nullptr, cube);
  objects.push_back(cube);
  auto* filter = dynamic_cast<MeshFilter*>(cube->QueryComponentExact(MeshFilter::kClassID));
  auto* renderer = dynamic_cast<MeshRenderer*>(cube->QueryComponentExact(MeshRenderer::kClassID));
  ASSERT_NE(nullptr, filter);
  ASSERT_NE(nullptr, renderer);
  EXPECT_EQ(1, renderer->GetMaterialCount());
  EXPECT_EQ(nullptr, renderer->GetCachedMesh());
  // A mesh given to the filter afterwards reaches the renderer.
  Mesh* mesh = MakeMesh(kTriangle, {0, 1, 2});
  filter->SetSharedMesh(PPtr<Mesh>(mesh));
  EXPECT_EQ(mesh, renderer->GetCachedMesh());
}

}  // namespace
