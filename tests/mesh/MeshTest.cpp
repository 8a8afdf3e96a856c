/*
 * Checks a run-time mesh from its empty state through edits, scaled copies, default channels,
 * triangle queries and its stored form. Most tests build a mesh with MakeMesh, and the buffer
 * tests then call AcquireDeviceBuffer and read what the RecordingVBO kept: upload counts and the
 * last data given. The casts to RecordingVBO hold because the fixture's device creates that type
 * of buffer. After each change the buffer is acquired again before its upload counts are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "LogCapture.h"
#include "MeshTestSupport.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/MessageIdentifier.h"
#include "math/ColorRGBA.h"
#include "math/Vector2f.h"

namespace {

const std::vector<Vector3f> kMeshQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<int> kQuadTriangles = {0, 1, 2, 0, 2, 3};

TEST_F(MeshTest, NewMeshHasOneEmptySubmeshAndNoBuffer) {
  MeshPtr mesh = NewMesh();
  ASSERT_EQ(mesh->GetSubMeshCount(), 1);
  const SubMesh& s = mesh->GetSubMeshFast(0);
  // The fields are joined with OR, so the result is zero only if each of them is zero.
  EXPECT_EQ(
      s.firstByte | s.indexCount | s.isTriStrip | s.triangleCount | s.firstVertex | s.vertexCount,
      0u);
  EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
  UInt32 missing = 0;
  EXPECT_EQ(mesh->AcquireDeviceBuffer(kPositionMask, &missing), nullptr);
}

TEST_F(MeshTest, DeviceBufferOnlyGrowsAndReportsMissingChannels) {
  MeshPtr mesh = MakeMesh(kMeshQuad, kQuadTriangles);
  UInt32 missing = 0;
  VBO* vbo = mesh->AcquireDeviceBuffer(kPositionMask | kTangentMask, &missing);
  ASSERT_NE(vbo, nullptr);
  // The mesh has no tangents and none are made up for it: the buffer is still returned and the
  // tangent bit comes back as missing. Colour and the second uv differ, as they are filled with
  // defaults.
  EXPECT_EQ(missing, kTangentMask);
  RecordingVBO* recorded = static_cast<RecordingVBO*>(vbo);
  // The count after the first acquire is the base for the later checks, which look only at
  // differences from it.
  const int uploads = recorded->vertexUploads;
  EXPECT_EQ(recorded->indices, std::vector<uint16_t>({0, 1, 2, 0, 2, 3}));
  // Asking for less gets the same buffer untouched, and only the requested missing bits.
  EXPECT_EQ(mesh->AcquireDeviceBuffer(kPositionMask, &missing), vbo);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(recorded->vertexUploads, uploads);
  EXPECT_EQ(mesh->AcquireDeviceBuffer(kTangentMask, &missing), vbo);
  EXPECT_EQ(missing, kTangentMask);
  // A change uploads again; a lost buffer too.
  mesh->SetVertices(kMeshQuad.data(), 4);
  // The positions just set equal the old ones, yet an upload is expected: the call itself counts
  // as a change, without a comparison of values.
  mesh->AcquireDeviceBuffer(kPositionMask, &missing);
  EXPECT_EQ(recorded->vertexUploads, uploads + 1);
  // New positions leave the indices alone, so the upload made by the first acquire remains the
  // only one.
  EXPECT_EQ(recorded->indexUploads, 1);
}

// A scaled copy made again from the same source uploads its new vertices alone; one made from
// a source with other indices uploads those too. Either way it holds what a fresh copy holds.
TEST_F(MeshTest, ACopyMadeAgainFromItsSourceUploadsItsIndicesOnlyWhenTheyDiffer) {
  MeshPtr quad = MakeMesh(kMeshQuad, kQuadTriangles);
  // The same corners with the winding of both triangles reversed. The index count stays six, so a
  // check that compared only counts would miss the difference.
  MeshPtr other = MakeMesh(kMeshQuad, {0, 2, 1, 0, 3, 2});
  MeshPtr copy = NewMesh();
  Matrix4x4f scale;
  scale.SetScale(Vector3f(2, 1, 3));
  copy->CopyTransformed(*quad, scale);
  RecordingVBO* vbo = static_cast<RecordingVBO*>(copy->AcquireDeviceBuffer(kPositionMask, nullptr));
  ASSERT_NE(vbo, nullptr);
  EXPECT_EQ(vbo->indexUploads, 1);
  // Here indexUploads is the running total expected after the step, not what the step adds.
  struct Step {
    Mesh* source;
    float x;
    int indexUploads;
  };
  // Starting from one index upload, two steps from quad keep the total at 1, other brings it to 2
  // and the return to quad to 3. The third step keeps x at 5, so only the source changes there.
  for (const Step& step : {Step{quad.get(), 4, 1}, Step{quad.get(), 5, 1}, Step{other.get(), 5, 2},
                           Step{quad.get(), 6, 3}}) {
    scale.SetScale(Vector3f(step.x, 1, 3));
    const int vertexUploads = vbo->vertexUploads;
    copy->CopyTransformed(*step.source, scale);
    // A copy with no earlier contents or buffer serves as the reference for the reused one.
    MeshPtr fresh = NewMesh();
    fresh->CopyTransformed(*step.source, scale);
    EXPECT_EQ(copy->AcquireDeviceBuffer(kPositionMask, nullptr), vbo);
    EXPECT_EQ(vbo->vertexUploads, vertexUploads + 1);
    EXPECT_EQ(vbo->indexUploads, step.indexUploads) << step.x;
    EXPECT_EQ(copy->GetIndexBuffer(), fresh->GetIndexBuffer());
    StrideIterator<Vector3f> made = copy->GetVertexBegin(), remade = fresh->GetVertexBegin();
    for (UInt32 i = 0; i < copy->GetVertexCount(); ++i, ++made, ++remade) {
      EXPECT_EQ(made->x, remade->x);
      // Both sources were built from kMeshQuad, so its corners give the expected positions in
      // every step.
      EXPECT_EQ(made->x, kMeshQuad[i].x * step.x);
      EXPECT_EQ(made->y, kMeshQuad[i].y);
    }
  }
}

TEST_F(MeshTest, ColourAndSecondUVAreAddedWithDefaultsWhenAskedFor) {
  const std::vector<Vector2f> uvs = {{0.5f, 0.25f}, {1, 0}, {1, 1}, {0, 1}};
  MeshPtr mesh = MakeMesh(kMeshQuad, kQuadTriangles, {}, uvs);
  UInt32 missing = 0;
  RecordingVBO* vbo = static_cast<RecordingVBO*>(
      mesh->AcquireDeviceBuffer(kPositionMask | kColorMask | kUVMask | kUV2Mask, &missing));
  ASSERT_NE(vbo, nullptr);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(mesh->GetAvailableChannels(), kPositionMask | kColorMask | kUVMask | kUV2Mask);
  // The iterators are taken after the acquire, since that call adds these two channels to the
  // mesh.
  StrideIterator<ColorRGBA32> color = mesh->GetChannelBegin<ColorRGBA32>(kVertexChannelColor);
  StrideIterator<Vector2f> uv2 = mesh->GetChannelBegin<Vector2f>(kVertexChannelUV2);
  for (int i = 0; i < 4; ++i) {
    // The default colour is opaque white, and the default second uv is a copy of the first.
    EXPECT_EQ(color[i], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(uv2[i].x, uvs[i].x);
    EXPECT_EQ(uv2[i].y, uvs[i].y);
  }
  // The buffer holds position, colour, uv, uv2 interleaved: 12 + 4 + 8 + 8.
  ASSERT_EQ(vbo->vertices.size(), 4u * 32);
  float u;
  // The uv of vertex 0 starts at byte 16, after 12 bytes of position and 4 of colour; its x was
  // given as 0.5.
  std::memcpy(&u, vbo->vertices.data() + 16, 4);
  EXPECT_EQ(u, 0.5f);
}

TEST_F(MeshTest, ChangesReachUsersAndMarkCollisionDataOnlyForGeometry) {
  MeshPtr mesh = MakeMesh(kMeshQuad, kQuadTriangles);
  // Building the mesh has already set geometry, so the mark is cleared first; otherwise the check
  // after the colour change would say nothing about colours.
  mesh->ClearCollisionDataDirty();
  const std::vector<ColorRGBAf> colors(4, ColorRGBAf(1, 0, 0, 1));
  mesh->SetChannelArray(kVertexChannelColor, colors.data(), 4, "colors");
  EXPECT_FALSE(mesh->IsCollisionDataDirty());
  mesh->SetVertices(kMeshQuad.data(), 4);
  EXPECT_TRUE(mesh->IsCollisionDataDirty());
  ColorRGBAf back[4];
  mesh->GetColors(back);
  // The components are 0 and 1, which 8-bit colour holds exactly as 0 and 255, so the values can
  // be compared without a tolerance.
  EXPECT_EQ(back[2], ColorRGBAf(1, 0, 0, 1));
}

TEST_F(MeshTest, GetTriangleWalksListsAndStrips) {
  std::vector<Vector3f> positions(8);
  MeshPtr mesh = MakeMesh(positions, {0, 1, 2, 2, 1, 3});
  mesh->SetSubMeshCount(2);
  const UInt16 strip[] = {4, 5, 6, 6, 7, 5, 4};  // one degenerate triangle after the first two
  ASSERT_TRUE(mesh->SetIndexData(strip, 7, 1, 2, true, true));
  TriangleIndices all;
  mesh->GetTriangles(all);
  ASSERT_EQ(all.size() % 3, 0u);
  // The strip's seven indices form five groups of three: 4 5 6, 5 6 6, 6 6 7, 6 7 5 and 7 5 4, two
  // of which repeat an index. GetTriangle has to number and wind the triangles exactly as
  // GetTriangles lists them, across the border between the list and the strip.
  for (UInt32 t = 0; t < all.size() / 3; ++t) {
    UInt32 got[3];
    ASSERT_TRUE(mesh->GetTriangle(t, got));
    EXPECT_EQ(got[0], all[3 * t]);
    EXPECT_EQ(got[1], all[3 * t + 1]);
    EXPECT_EQ(got[2], all[3 * t + 2]);
  }
  UInt32 got[3];
  // The first number past the end must be refused, not read from beyond the indices.
  EXPECT_FALSE(mesh->GetTriangle(static_cast<UInt32>(all.size() / 3), got));
}

TEST_F(MeshTest, StoredFormRoundTripsAndKeepsBindPosesRowByRow) {
  MeshPtr mesh = MakeMesh(kMeshQuad, kQuadTriangles, std::vector<Vector3f>(4, Vector3f(0, 0, 1)));
  mesh->SetName("quad");
  Matrix4x4f pose;
  pose.SetTranslate(Vector3f(1, 2, 3));
  mesh->SetBindPoses(&pose, 1);
  std::vector<BoneInfluence> skin(4, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
  mesh->SetBoneWeights(skin.data(), 4);
  const transfer_test::Bytes bytes = WriteObject(*mesh);

  // name "quad" (8), submesh vector (4 + 48), compression + align (4), index bytes (4 + 12),
  // skin (4 + 4 * 32), then the bind poses: count, then e00 e01 e02 e03 ...
  const size_t poses = 8 + 52 + 4 + 16 + 132;
  float e[16];
  // The poses start at byte 212, and skipping their 4-byte count puts the matrix at 216.
  std::memcpy(e, bytes.data() + poses + 4, 64);
  // The translation (1, 2, 3) is the fourth column, so storing row by row places it at elements 3,
  // 7 and 11. Column by column it would be at 12, 13 and 14.
  EXPECT_EQ(e[3], 1.0f);
  EXPECT_EQ(e[7], 2.0f);
  EXPECT_EQ(e[11], 3.0f);

  MeshPtr copy = NewMesh();
  ReadObject(bytes, *copy);
  copy->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_EQ(std::string(copy->GetName()), "quad");
  EXPECT_EQ(copy->GetVertexCount(), 4u);
  EXPECT_EQ(copy->GetAvailableChannels(), kPositionMask | kNormalMask);
  EXPECT_EQ(copy->GetIndexBuffer(), mesh->GetIndexBuffer());
  EXPECT_EQ(copy->GetBindPose()[0].Get(0, 3), 1.0f);
  EXPECT_EQ(copy->GetSkin().size(), 4u);
  EXPECT_EQ(copy->GetVertexBegin()[2], Vector3f(1, 1, 0));
  // Writing the copy must repeat the stored bytes exactly, which also covers fields that have no
  // check of their own above.
  EXPECT_EQ(WriteObject(*copy), bytes);
}

}  // namespace
