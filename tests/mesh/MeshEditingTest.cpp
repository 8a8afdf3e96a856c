/*
 * Exercises edits to a mesh that already exists: new indices, vertices, channels, submesh counts
 * and bone weights, and the normals, bounds and strips worked out from them. The hand-made cases
 * mostly start from a four-corner quad; those for refused edits look for the log message and for
 * state that must not have changed. The generated cases hold the mesh's own results against a
 * reference computed beside them: normals against sums over the collected triangles, bounds
 * against a plain min and max chain. Where a test writes the index buffer directly, it has to ask
 * for new bounds itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "LogCapture.h"
#include "MeshTestSupport.h"
#include "math/Vector2f.h"
#include "mesh/MeshSkinning.h"

namespace {

// The valid indices are 0 to 3, so 4 is the first one out of bounds in the tests below.
const std::vector<Vector3f> kEditedQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST_F(MeshTest, SetTrianglesMakesOneListSubmesh) {
  MeshPtr mesh = MakeMesh(kEditedQuad, {0, 1, 2, 0, 2, 3});
  ASSERT_EQ(mesh->GetSubMeshCount(), 1);
  const SubMesh& s = mesh->GetSubMeshFast(0);
  EXPECT_EQ(s.indexCount, 6u);
  EXPECT_EQ(s.triangleCount, 2u);
  EXPECT_EQ(s.firstVertex, 0u);
  EXPECT_EQ(s.vertexCount, 4u);
  EXPECT_EQ(s.localAABB.m_Center, Vector3f(0.5f, 0.5f, 0));
  EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(0.5f, 0.5f, 0));
}

// Tries a count that is no multiple of 3, an index equal to the vertex count, an index too wide
// for 16 bits and a null pointer. A fresh mesh is made for each case, so one refusal cannot hide
// the damage of another.
TEST_F(MeshTest, RefusedIndexDataLeavesTheMeshUnchanged) {
  const int bad3[] = {0, 1, 2, 3, 0};
  const int outOfRange[] = {0, 1, 4};
  const int wide[] = {0, 1, 70000};
  struct Case {
    const int* indices;
    UInt32 count;
    const char* message;
  } cases[] = {
      {bad3, 5,
       "Failed setting triangles. The number of supplied triangle indices must be a "
       "multiple of 3."},
      {outOfRange, 3,
       "Failed setting triangles. Some indices are referencing out of bounds "
       "vertices."},
      {wide, 3, "Failed setting triangles. Some indices are referencing out of bounds vertices."},
      {nullptr, 3, "failed setting triangles. triangles is NULL"},
  };
  for (const Case& c : cases) {
    MeshPtr mesh = MakeMesh(kEditedQuad, {0, 1, 2});
    mesh->SetSubMeshCount(2);
    // The second submesh gets indices of its own, so that losing it or rewriting its part of the
    // buffer would show in the comparison with the saved copy.
    const UInt16 second[] = {0, 2, 3};
    ASSERT_TRUE(mesh->SetIndexData(second, 3, 1, 2, false, true));
    const IndexContainer before = mesh->GetIndexBuffer();
    LogCapture log;
    EXPECT_FALSE(mesh->SetTriangles(c.indices, c.count));
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
    // The second submesh survives a refused set_triangles.
    EXPECT_EQ(mesh->GetSubMeshCount(), 2);
    EXPECT_EQ(mesh->GetIndexBuffer(), before);
  }
  MeshPtr mesh = MakeMesh(kEditedQuad, {0, 1, 2});
  LogCapture log;
  const UInt16 any[] = {0, 1, 2};
  // MakeMesh leaves one submesh, so submesh 1 does not exist until SetSubMeshCount makes it.
  EXPECT_FALSE(mesh->SetIndexData(any, 3, 1, 2, false, true));
  EXPECT_TRUE(log.Contains("Failed setting triangles. Submesh index is out of bounds."));
}

TEST_F(MeshTest, IndicesPastSixteenBitsAreRefusedEvenWhenTheVerticesExist) {
  // 70001 vertices: index 70000 is a vertex, but it would be stored as 4464.
  std::vector<Vector3f> positions(70001);
  MeshPtr mesh = MakeMesh(positions, {});
  const int indices[] = {0, 1, 70000};
  LogCapture log;
  EXPECT_FALSE(mesh->SetTriangles(indices, 3));
  EXPECT_TRUE(log.Contains("Indices above 65535", true));
  // The mesh was made without triangles, so a count of 0 shows that not even the two valid indices
  // were stored.
  EXPECT_EQ(mesh->GetSubMeshFast(0).indexCount, 0u);
}

// An array of the wrong length is refused and does not create the channel. A null array with count
// 0 is not an error: it removes the channel.
TEST_F(MeshTest, ChannelArraysMustMatchTheVertexCount) {
  MeshPtr mesh = MakeMesh(kEditedQuad, {0, 1, 2});
  const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
  LogCapture log;
  EXPECT_FALSE(mesh->SetChannelArray(kVertexChannelNormal, normals.data(), 3, "normals"));
  EXPECT_TRUE(
      log.Contains("Mesh.normals is out of bounds. The supplied array needs to be the "
                   "same size as the Mesh.vertices array."));
  EXPECT_FALSE(mesh->IsAvailable(kVertexChannelNormal));
  const std::vector<Vector3f> four(4, Vector3f(0, 0, 1));
  EXPECT_TRUE(mesh->SetChannelArray(kVertexChannelNormal, four.data(), 4, "normals"));
  EXPECT_TRUE(mesh->IsAvailable(kVertexChannelNormal));
  EXPECT_TRUE(mesh->SetChannelArray(kVertexChannelNormal, nullptr, 0, "normals"));
  EXPECT_FALSE(mesh->IsAvailable(kVertexChannelNormal));
}

// Going from 3 to 5 vertices keeps entries 0 to 2 of both UV channels and gives 3 and 4 the
// default. As the count changes, the bounds follow the new positions at once.
TEST_F(MeshTest, GrowingVerticesKeepsOldValuesAndDefaultsTheNew) {
  const std::vector<Vector2f> uvs = {{0.25f, 0.5f}, {1, 0}, {1, 1}};
  MeshPtr mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}, {}, uvs);
  // The value 9 occurs nowhere in the first UV set, so a mix-up between the two channels would be
  // seen.
  const std::vector<Vector2f> uv2 = {{9, 9}, {9, 9}, {9, 9}};
  mesh->SetChannelArray(kVertexChannelUV2, uv2.data(), 3, "uv2");
  const std::vector<Vector3f> five(5, Vector3f(2, 2, 2));
  mesh->SetVertices(five.data(), 5);
  StrideIterator<Vector2f> uv = mesh->GetChannelBegin<Vector2f>(kVertexChannelUV);
  StrideIterator<Vector2f> second = mesh->GetChannelBegin<Vector2f>(kVertexChannelUV2);
  EXPECT_EQ(uv[0].x, 0.25f);
  EXPECT_EQ(uv[4].x, 0.0f);
  EXPECT_EQ(second[1].x, 9.0f);
  // The new entries of the second set are 0 like those of the first, not a repeat of its last
  // value 9.
  EXPECT_EQ(second[4].x, uv[4].x);
  EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(2, 2, 2));
  // The same count again keeps the bounds until they are recalculated.
  mesh->SetVertices(kEditedQuad.data(), 4);
  const std::vector<Vector3f> moved(4, Vector3f(5, 5, 5));
  // The count stays at 4, so this moves the vertices and leaves the old bounds in place. Callers
  // that move vertices must call RecalculateBounds afterwards.
  mesh->SetVertices(moved.data(), 4);
  EXPECT_NE(mesh->GetLocalAABB().m_Center, Vector3f(5, 5, 5));
  mesh->RecalculateBounds();
  EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(5, 5, 5));
}

// Added submeshes are empty and start at the end of the existing indices: 6 indices of 2 bytes put
// them at byte 12. Shrinking to one submesh leaves those 12 bytes.
TEST_F(MeshTest, SubmeshCountAndClear) {
  MeshPtr mesh = MakeMesh(kEditedQuad, {0, 1, 2, 0, 2, 3});
  Matrix4x4f pose;
  mesh->SetBindPoses(&pose, 1);
  mesh->SetSubMeshCount(3);
  ASSERT_EQ(mesh->GetSubMeshCount(), 3);
  EXPECT_EQ(mesh->GetSubMeshFast(2).firstByte, 12u);
  EXPECT_EQ(mesh->GetSubMeshFast(1).indexCount, 0u);
  mesh->SetSubMeshCount(1);
  EXPECT_EQ(mesh->GetIndexBuffer().size(), 12u);
  mesh->Clear();
  EXPECT_EQ(mesh->GetVertexCount(), 0u);
  EXPECT_EQ(mesh->GetSubMeshCount(), 1);
  // Clear drops the vertices but keeps the bind poses, and one submesh remains.
  EXPECT_EQ(mesh->GetBindPose().size(), 1u);
}

// Both triangles face +z: the first has edges (1, 0, 0) and (1, 1, 0), whose cross product is (0,
// 0, 1). The fifth vertex gathers no triangle, so its sum stays zero and must not turn into NaN
// when it is normalised.
TEST_F(MeshTest, RecalculatedNormalsAreAreaWeightedAndZeroWhenUnused) {
  std::vector<Vector3f> positions = kEditedQuad;
  positions.push_back(Vector3f(7, 7, 7));  // used by no triangle
  MeshPtr mesh = MakeMesh(positions, {0, 1, 2, 0, 2, 3});
  mesh->RecalculateNormals();
  StrideIterator<Vector3f> n = mesh->GetNormalBegin();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n[i], Vector3f(0, 0, 1));
  EXPECT_EQ(n[4], Vector3f(0, 0, 0));
}

// Normals recalculated straight from the index buffer match the sums over the collected
// triangle list, bit for bit, whatever the sub-meshes are.
TEST_F(MeshTest, RecalculatedNormalsMatchTheCollectedTriangles) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
  std::uniform_int_distribution<int> vertex(0, 39);
  std::vector<Vector3f> positions(40);
  for (Vector3f& p : positions) p = Vector3f(coordinate(rng), coordinate(rng), coordinate(rng));
  const auto indices = [&](int count) {
    std::vector<UInt16> out(static_cast<size_t>(count));
    for (UInt16& i : out) i = static_cast<UInt16>(vertex(rng));
    return out;
  };
  // The layouts cover a single list, an empty submesh between two lists, a strip between two lists
  // and a strip alone. A strip of 12 indices has 10 windows of three, so its count cannot be
  // treated as whole triangles in a row.
  struct Layout {
    std::vector<int> counts;  // index count per sub-mesh; negative: a strip
  } layouts[] = {{{60}}, {{30, 0, 45}}, {{24, -10, 18}}, {{-12}}};
  for (const Layout& layout : layouts) {
    MeshPtr mesh = MakeMesh(positions, {0, 1, 2});
    mesh->SetSubMeshCount(static_cast<UInt32>(layout.counts.size()));
    for (size_t s = 0; s < layout.counts.size(); ++s) {
      const int count = layout.counts[s];
      const std::vector<UInt16> list = indices(count < 0 ? -count : count);
      ASSERT_TRUE(mesh->SetIndexData(list.data(), static_cast<UInt32>(list.size()),
                                     static_cast<int>(s), 2, count < 0, true));
    }
    // The collected list gives strips and lists in one form, three indices to a triangle, which is
    // what the reference call needs. It must be taken after the loop above has set the submeshes.
    TriangleIndices triangles;
    mesh->GetTriangles(triangles);
    std::vector<Vector3f> expected(positions.size());
    MeshSkinning::RecalculateNormals(reinterpret_cast<const UInt8*>(positions.data()), 12,
                                     triangles.data(), static_cast<UInt32>(positions.size()),
                                     static_cast<UInt32>(triangles.size() / 3),
                                     reinterpret_cast<UInt8*>(expected.data()), 12);
    mesh->RecalculateNormals();
    StrideIterator<Vector3f> n = mesh->GetNormalBegin();
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(n[i], expected[i]) << i;
  }
}

// The bounds as the plain chain min = Min(min, p), max = Max(max, p) gives them: the sign of a
// zero and what a NaN leaves behind depend on the order of the points.
void ChainBounds(const std::vector<Vector3f>& points, Vector3f& min, Vector3f& max) {
  // Starting from +infinity and -infinity makes any ordinary first point replace both. With no
  // points min stays above max, which the submesh check uses to recognise an empty result.
  const float inf = std::numeric_limits<float>::infinity();
  min = Vector3f(inf, inf, inf);
  max = Vector3f(-inf, -inf, -inf);
  for (const Vector3f& p : points) {
    min = Min(min, p);
    max = Max(max, p);
  }
}
// Byte comparison is needed because == takes +0 and -0 as equal and a NaN as different from
// itself.
bool SameBits(const AABB& a, const AABB& b) { return std::memcmp(&a, &b, sizeof(AABB)) == 0; }

// Mesh and submesh bounds equal the plain chain's bit for bit on generated points drawn from a
// pool rich in ties (+0 and −0), infinities and NaNs, with submeshes that reach past the
// vertices.
TEST_F(MeshTest, BoundsMatchThePlainMinMaxChain) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const float pool[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, -3.0f, inf, -inf, nan};
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> any(-10.0f, 10.0f);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 23);
    const int nanOdds = trial % 3 == 0 ? 40 : 1000;  // most trials without NaNs
    // An axis on which every point is ±0 (a flat mesh) shows the sign the ties leave.
    const int flatAxis = static_cast<int>(rng() % 4);
    std::vector<Vector3f> points(static_cast<size_t>(n));
    for (Vector3f& p : points) {
      int axis = 0;
      for (float* c : {&p.x, &p.y, &p.z}) {
        const int pick = static_cast<int>(rng() % 1000);
        *c = pick < nanOdds       ? nan
             : axis++ == flatAxis ? pool[pick % 2]
             : pick < 600         ? pool[pick % 8]
                                  : any(rng);
      }
    }
    // Index 0 exists even when there is a single point, so this triangle is valid for each
    // generated size.
    MeshPtr mesh = MakeMesh(points, {0, 0, 0});
    Vector3f min, max;
    ChainBounds(points, min, max);
    // An AABB holds a centre and a half size. The expected box is built from min and max before
    // comparing, as rounding in those two steps is part of the bits.
    ASSERT_TRUE(SameBits(mesh->GetLocalAABB(), AABB((min + max) * 0.5f, (max - min) * 0.5f)))
        << trial;

    // A submesh of random indices, some of them past the last vertex.
    const int count = static_cast<int>(rng() % 40);
    std::vector<UInt16> indices(static_cast<size_t>(count));
    std::vector<Vector3f> reached;
    for (UInt16& i : indices) {
      // In one trial out of four the indices run up to n + 1: with 5 vertices, 5 and 6 can occur
      // and reach nothing. The reference collects just the points that exist.
      i = static_cast<UInt16>(rng() % (trial % 4 == 1 ? n + 2 : n));
      if (i < n) reached.push_back(points[i]);
    }
    // The buffer is written directly because SetTriangles refuses indices past the last vertex.
    // The size is in bytes, two for an index.
    mesh->GetIndexBufferMutable().resize(2 * indices.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (count != 0)
      std::memcpy(mesh->GetIndexBufferMutable().data(), indices.data(), 2 * indices.size());
    SubMesh& sub = mesh->GetSubMeshesMutable()[0];
    // The submesh has to be told its new length by hand, and the bounds recalculated after that,
    // since a direct write updates neither.
    sub.indexCount = static_cast<UInt32>(count);
    mesh->RecalculateBounds();
    ChainBounds(reached, min, max);
    // The zero box is expected when there are no indices or when none reached a vertex, as min is
    // then +infinity and max -infinity. A NaN in either x makes the comparison false as well.
    const AABB expected =
        count != 0 && min.x <= max.x ? AABB((min + max) * 0.5f, (max - min) * 0.5f) : AABB::kZero;
    ASSERT_TRUE(SameBits(mesh->GetSubMeshFast(0).localAABB, expected)) << trial;
  }
}

// Two triangles sharing the edge 0-2 become one strip and still count as 2 triangles. Two
// triangles without a common vertex stay a list.
TEST_F(MeshTest, OptimizeStripsOnlyWhatBecomesOneStrip) {
  MeshPtr quad = MakeMesh(kEditedQuad, {0, 1, 2, 0, 2, 3});
  quad->Optimize();
  EXPECT_EQ(quad->GetSubMeshFast(0).isTriStrip, 1u);
  EXPECT_EQ(quad->GetSubMeshFast(0).triangleCount, 2u);
  std::vector<Vector3f> six(6);
  MeshPtr apart = MakeMesh(six, {0, 1, 2, 3, 4, 5});
  apart->Optimize();
  EXPECT_EQ(apart->GetSubMeshFast(0).isTriStrip, 0u);
}

TEST_F(MeshTest, BoneWeightsMustMatchTheVertices) {
  MeshPtr mesh = MakeMesh(kEditedQuad, {0, 1, 2});
  std::vector<BoneInfluence> skin(3);
  LogCapture log;
  EXPECT_FALSE(mesh->SetBoneWeights(skin.data(), 3));
  EXPECT_TRUE(log.Contains("Mesh.boneWeights is out of bounds.", true));
  // The resize gives this value to the added element alone and leaves the first three as they
  // were, so the checks below read vertex 3.
  skin.resize(4, BoneInfluence{{0.75f, 0.25f, 0, 0}, {1, 0, 0, 0}});
  EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), 4));
  const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetSkinForSkinning(2));
  // The two-influence form keeps the first two weights and bones, here 0.75 on bone 1; the
  // one-influence form is a bare bone index.
  EXPECT_EQ(two[3].weight[0], 0.75f);
  EXPECT_EQ(two[3].boneIndex[0], 1);
  EXPECT_EQ(static_cast<const SInt32*>(mesh->GetSkinForSkinning(1))[3], 1);
  EXPECT_EQ(mesh->GetMaxBoneIndex(), 1);
}

}  // namespace
