/*
 * Joins several meshes into one and checks the outcome: vertices are appended in entry order,
 * indices are shifted by the vertices before them, and channels a source lacks are filled with
 * defaults. Small helpers build the sources, wrap them as combine entries and read the indices
 * back. The tests go from hand-worked quads, strips and skins to generated meshes held against
 * products computed here. The last one checks that a refused combine logs its reason and leaves
 * the destination as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "LogCapture.h"
#include "MeshTestSupport.h"
#include "math/Matrix3x3f.h"
#include "math/Vector4f.h"
#include "mesh/MeshCombiner.h"

namespace {

const std::vector<Vector3f> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Reads the raw index bytes as 16-bit values, so 12 bytes give 6 indices. The result is a copy, so
// it outlasts later changes to the mesh.
std::vector<UInt16> Indices(const Mesh& mesh) {
  const UInt16* p = reinterpret_cast<const UInt16*>(mesh.GetIndexBuffer().data());
  return std::vector<UInt16>(p, p + mesh.GetIndexBuffer().size() / 2);
}

// Puts the vertices at the origin, as the strip tests compare indices and counts, not positions. A
// refused strip fails the test but the mesh is still returned.
MeshPtr StripMesh(const std::vector<UInt16>& strip, UInt32 vertices) {
  MeshPtr mesh = MakeMesh(std::vector<Vector3f>(vertices, Vector3f(0, 0, 0)), {});
  EXPECT_TRUE(
      mesh->SetIndexData(strip.data(), static_cast<UInt32>(strip.size()), 0, 2, true, true));
  return mesh;
}

// Stores raw pointers, so the caller's MeshPtr must outlive the combine. A null is passed on as an
// entry of its own.
std::vector<MeshCombineEntry> Entries(std::initializer_list<Mesh*> meshes) {
  std::vector<MeshCombineEntry> entries;
  for (Mesh* m : meshes) {
    MeshCombineEntry e;
    e.mesh = m;
    entries.push_back(e);
  }
  return entries;
}

// The null entry adds nothing, so the second quad starts at vertex 4 and its 0,1,2,0,2,3 become
// 4,5,6,4,6,7. The first flag chooses one merged submesh or one per source, the second whether the
// entry transforms apply.
TEST_F(MeshTest, CombinesTwoQuadsMergedOrPerSource) {
  MeshPtr a = MakeMesh(kQuad, {0, 1, 2, 0, 2, 3});
  MeshPtr b = MakeMesh(kQuad, {0, 1, 2, 0, 2, 3});
  std::vector<MeshCombineEntry> entries = Entries({a.get(), nullptr, b.get()});
  entries[2].transform.SetTranslate(Vector3f(0, 0, 5));
  MeshPtr merged = NewMesh();
  MeshCombiner::CombineMeshes(entries, *merged, true, true);
  EXPECT_EQ(merged->GetVertexCount(), 8u);
  ASSERT_EQ(merged->GetSubMeshCount(), 1);
  EXPECT_EQ(merged->GetSubMeshFast(0).indexCount, 12u);
  EXPECT_EQ(merged->GetSubMeshFast(0).vertexCount, 8u);
  EXPECT_EQ(Indices(*merged), std::vector<UInt16>({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  // Vertex 6 is corner 2 of the second quad (4 + 2), its (1, 1, 0) moved 5 along z.
  EXPECT_EQ(merged->GetVertexBegin()[6], Vector3f(1, 1, 5));
  EXPECT_EQ(merged->GetLocalAABB().m_Extent, Vector3f(0.5f, 0.5f, 2.5f));

  MeshPtr separate = NewMesh();
  MeshCombiner::CombineMeshes(entries, *separate, false, false);
  ASSERT_EQ(separate->GetSubMeshCount(), 2);
  EXPECT_EQ(separate->GetSubMeshFast(1).firstByte, 12u);
  EXPECT_EQ(separate->GetSubMeshFast(1).firstVertex, 4u);
  EXPECT_EQ(separate->GetVertexBegin()[6], Vector3f(1, 1, 0));
}

TEST_F(MeshTest, CombinedStripsAreJoinedKeepingTheirWinding) {
  // Two strips of 4: the join repeats the last index and the first (offset) one: 10 indices.
  MeshPtr a = StripMesh({0, 1, 2, 3}, 4);
  MeshPtr b = StripMesh({0, 1, 2, 3}, 4);
  MeshPtr out = NewMesh();
  MeshCombiner::CombineMeshes(Entries({a.get(), b.get()}), *out, true, false);
  EXPECT_EQ(Indices(*out), std::vector<UInt16>({0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
  EXPECT_EQ(out->GetSubMeshFast(0).isTriStrip, 1u);
  // 10 indices span 8 windows of three; the 4 round the join repeat an index and are not counted.
  EXPECT_EQ(out->GetSubMeshFast(0).triangleCount, 4u);
  // After an odd strip the join takes three indices so the second strip keeps its winding.
  MeshPtr odd = StripMesh({0, 1, 2, 3, 4}, 5);
  MeshCombiner::CombineMeshes(Entries({odd.get(), b.get()}), *out, true, false);
  // Triangles in a strip alternate direction, so the second strip must start at an even position.
  // 5 indices and 3 for the join put it at 8; a join of two would put it at 7 and flip it.
  EXPECT_EQ(Indices(*out), std::vector<UInt16>({0, 1, 2, 3, 4, 4, 5, 5, 5, 6, 7, 8}));
  // A strip and a list together both become lists; the strip's degenerate triangles go.
  MeshPtr degenerate = StripMesh({0, 1, 2, 2, 3}, 4);
  MeshPtr list = MakeMesh(kQuad, {0, 1, 2});
  MeshCombiner::CombineMeshes(Entries({degenerate.get(), list.get()}), *out, true, false);
  EXPECT_EQ(out->GetSubMeshFast(0).isTriStrip, 0u);
  // Of the windows 0,1,2 and 1,2,2 and 2,2,3 the first alone has three different corners. The list
  // still shifts by 4, as the strip mesh's unused vertex 3 is kept.
  EXPECT_EQ(Indices(*out), std::vector<UInt16>({0, 1, 2, 4, 5, 6}));
}

// The sources take vertices 0 to 3, 4 to 7 and 8 to 11, so 5 is a plain vertex and 9 a lit one.
// The mesh with one bind pose goes first so that the lit mesh's bone offset is not zero.
TEST_F(MeshTest, CombinedChannelsGetDefaultsAndSkinsTheirOffsets) {
  MeshPtr plain = MakeMesh(kQuad, {0, 1, 2});
  MeshPtr lit = MakeMesh(kQuad, {0, 1, 2}, std::vector<Vector3f>(4, Vector3f(0, 0, 1)));
  Matrix4x4f poses[2];
  lit->SetBindPoses(poses, 2);
  std::vector<BoneInfluence> skin(4, BoneInfluence{{1, 0, 0, 0}, {1, 0, 0, 0}});
  lit->SetBoneWeights(skin.data(), 4);
  MeshPtr skinnedFirst = MakeMesh(kQuad, {0, 1, 2});
  skinnedFirst->SetBindPoses(poses, 1);
  std::vector<BoneInfluence> one(4, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
  skinnedFirst->SetBoneWeights(one.data(), 4);

  MeshPtr out = NewMesh();
  MeshCombiner::CombineMeshes(Entries({skinnedFirst.get(), plain.get(), lit.get()}), *out, true,
                              false);
  ASSERT_EQ(out->GetVertexCount(), 12u);
  EXPECT_EQ(out->GetNormalBegin()[5], Vector3f(0, 1, 0));
  EXPECT_EQ(out->GetNormalBegin()[9], Vector3f(0, 0, 1));
  ASSERT_EQ(out->GetSkin().size(), 12u);
  // Vertices from a source without a skin still get an entry, with zero weight.
  EXPECT_EQ(out->GetSkin()[5].weight[0], 0.0f);
  // The lit mesh's bone 1 comes after the first mesh's one bind pose.
  EXPECT_EQ(out->GetSkin()[9].boneIndex[0], 2);
  EXPECT_EQ(out->GetBindPose().size(), 3u);
}

template <class T>
bool SameBits(const T& a, const T& b) {
  // Unlike a float comparison, this tells +0 from -0 and lets a NaN match the same NaN. T must
  // have no padding, whose bytes may differ between equal values.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The combined channels equal the per-vertex matrix products (positions through
// MultiplyPoint3, normals and tangents through the column-normalised 3x3) bit for bit, on
// generated meshes under generated transforms, with and without transforms.
TEST_F(MeshTest, CombinedChannelsMatchThePerVertexProducts) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> value(-5.0f, 5.0f);
  const auto vec = [&] { return Vector3f(value(rng), value(rng), value(rng)); };
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<MeshPtr> meshes;
    std::vector<MeshCombineEntry> entries;
    for (int m = 0; m < 3; ++m) {
      const int n = 3 + static_cast<int>(rng() % 30);
      std::vector<Vector3f> positions(n), normals(n);
      std::vector<Vector2f> uvs(n);
      std::vector<Vector4f> tangents(n);
      std::vector<int> triangles;
      for (int i = 0; i < n; ++i) {
        positions[i] = vec();
        normals[i] = vec();
        uvs[i] = Vector2f(value(rng), value(rng));
        tangents[i] = Vector4f(vec(), i % 2 ? 1.0f : -1.0f);
        triangles.push_back(static_cast<int>(rng() % n));
      }
      triangles.resize(triangles.size() / 3 * 3);
      meshes.push_back(
          MakeMesh(positions, triangles, m == 1 ? std::vector<Vector3f>() : normals, uvs));
      // Mesh 1 goes without normals and mesh 2 without tangents, so both default fills are met
      // beside sources that have the channel.
      if (m != 2)
        meshes.back()->SetChannelArray(kVertexChannelTangent, tangents.data(), n, "tangents");
      MeshCombineEntry e;
      e.mesh = meshes.back().get();
      // With every element random the matrix also scales and shears, so normalising the columns
      // below makes a difference.
      for (float& f : e.transform.m_Data) f = value(rng);
      entries.push_back(e);
    }
    for (bool useTransforms : {true, false}) {
      MeshPtr out = NewMesh();
      MeshCombiner::CombineMeshes(entries, *out, true, useTransforms);
      // Where the current source starts in the output: after meshes of 10 and 7 vertices the third
      // begins at 17.
      UInt32 base = 0;
      for (const MeshCombineEntry& e : entries) {
        const Mesh& m = *e.mesh;
        Matrix3x3f turn(e.transform);
        for (int c = 0; c < 3; ++c) {
          Vector3f column(turn.Get(0, c), turn.Get(1, c), turn.Get(2, c));
          // A zero column stays zero, since dividing by its length would give NaNs.
          if (Magnitude(column) > 0.0f) column = column / Magnitude(column);
          turn.Get(0, c) = column.x;
          turn.Get(1, c) = column.y;
          turn.Get(2, c) = column.z;
        }
        for (UInt32 i = 0; i < m.GetVertexCount(); ++i) {
          const Vector3f p = m.GetVertexBegin()[i];
          ASSERT_TRUE(SameBits(out->GetVertexBegin()[base + i],
                               useTransforms ? e.transform.MultiplyPoint3(p) : p));
          const Vector3f normal = m.GetNormalBegin().IsNull() ? Vector3f(0, 1, 0)
                                  : useTransforms ? turn.MultiplyVector3(m.GetNormalBegin()[i])
                                                  : m.GetNormalBegin()[i];
          ASSERT_TRUE(SameBits(out->GetNormalBegin()[base + i], normal));
          StrideIterator<Vector4f> t = m.GetChannelBegin<Vector4f>(kVertexChannelTangent);
          Vector4f tangent(1, 0, 0, 1);
          // The matrix turns x, y and z alone; w, set to 1 or -1 above, must come through
          // unchanged.
          if (!t.IsNull())
            tangent = useTransforms
                          ? Vector4f(turn.MultiplyVector3(Vector3f(t[i].x, t[i].y, t[i].z)), t[i].w)
                          : t[i];
          ASSERT_TRUE(
              SameBits(out->GetChannelBegin<Vector4f>(kVertexChannelTangent)[base + i], tangent));
          ASSERT_TRUE(SameBits(out->GetChannelBegin<Vector2f>(kVertexChannelUV)[base + i],
                               m.GetChannelBegin<Vector2f>(kVertexChannelUV)[i]));
        }
        base += m.GetVertexCount();
      }
    }
  }
}

TEST_F(MeshTest, RefusedCombinesLeaveTheDestinationAlone) {
  MeshPtr a = MakeMesh(kQuad, {0, 1, 2});
  MeshPtr out = MakeMesh(kQuad, {0, 2, 3});
  const std::vector<UInt16> before = Indices(*out);
  {
    LogCapture log;
    MeshCombiner::CombineMeshes(Entries({a.get(), out.get()}), *out, true, false);
    EXPECT_TRUE(log.Contains("Output mesh can't be the same as one of the input meshes!"));
  }
  {
    LogCapture log;
    std::vector<MeshCombineEntry> entries = Entries({a.get()});
    entries[0].subMeshIndex = 1;
    MeshCombiner::CombineMeshes(entries, *out, true, false);
    EXPECT_TRUE(log.Contains("Submesh index out of range: 1!"));
  }
  {
    // More vertices than 16-bit indices reach.
    MeshPtr big = MakeMesh(std::vector<Vector3f>(40000), {0, 1, 2});
    LogCapture log;
    // The same source may be listed twice: 40000 + 40000 vertices pass the 65536 that 16 bits can
    // address.
    MeshCombiner::CombineMeshes(Entries({big.get(), big.get()}), *out, true, false);
    EXPECT_TRUE(log.Contains("65536", true));
  }
  EXPECT_EQ(Indices(*out), before);
  EXPECT_EQ(out->GetVertexCount(), 4u);
}

}  // namespace
