// Stored meshes from an independent writer (mesh_fixtures.py): well-formed ones load exactly,
// damaged ones load as an empty mesh with an error instead of reading past their data.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LogCapture.h"
#include "MeshTestSupport.h"
#include "math/Vector2f.h"

namespace {

// Runs the fixture script and turns the hex text it prints into bytes. If the pipe cannot be
// opened the result is an empty vector, which Load reports under the fixture's name.
transfer_test::Bytes Fixture(const std::string& name) {
  const std::string command =
      "/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) + "/tests/mesh/mesh_fixtures.py " + name;
  std::string hex;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) hex.append(buffer, n);
    pclose(pipe);
  }
  transfer_test::Bytes bytes;
  // The bound i + 1 < size leaves out an odd last character, such as a closing newline: "4b00\n"
  // has five characters and gives two bytes. Without it, stoi would be handed text with no digits
  // and throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<UInt8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

MeshPtr Load(const std::string& name) {
  const transfer_test::Bytes bytes = Fixture(name);
  // ASSERT_FALSE works only in functions returning void, so this is the non-fatal form.
  EXPECT_FALSE(bytes.empty()) << name;
  MeshPtr mesh = NewMesh();
  // The stored fields are read first and AwakeFromLoad runs on the result; the tests look at the
  // mesh only after both.
  ReadObject(bytes, *mesh);
  mesh->AwakeFromLoad(kAwakeFromLoad);
  return mesh;
}

TEST_F(MeshTest, WellFormedStoredQuadLoads) {
  MeshPtr mesh = Load("quad");
  EXPECT_EQ(std::string(mesh->GetName()), "quad");
  ASSERT_EQ(mesh->GetVertexCount(), 4u);
  EXPECT_EQ(mesh->GetAvailableChannels(), kPositionMask | kNormalMask | kUVMask);
  EXPECT_EQ(mesh->GetVertexBegin()[2], Vector3f(1, 1, 0));
  EXPECT_EQ(mesh->GetChannelBegin<Vector2f>(kVertexChannelUV)[3].y, 1.0f);
  EXPECT_EQ(mesh->GetTotalIndexCount(), 6u);
  ASSERT_EQ(mesh->GetBindPose().size(), 1u);
  // Row 1, column 3 is the y translation. A reader that swapped rows and columns would leave this
  // 2 at (3, 1).
  EXPECT_EQ(mesh->GetBindPose()[0].Get(1, 3), 2.0f);
  EXPECT_EQ(mesh->GetSkin().size(), 4u);
  UInt32 missing = 0;
  EXPECT_NE(mesh->AcquireDeviceBuffer(kPositionMask, &missing), nullptr);
}

TEST_F(MeshTest, ChannelMaskZeroReadsAsTheStreamsChannels) {
  MeshPtr mesh = Load("stream_mask_only");
  EXPECT_EQ(mesh->GetAvailableChannels(), kPositionMask | kUVMask);
  EXPECT_EQ(mesh->GetChannelBegin<Vector2f>(kVertexChannelUV)[1].x, 1.0f);
}

TEST_F(MeshTest, CompressedMeshIgnoresItsStoredIndexBuffer) {
  MeshPtr mesh = Load("compressed");
  ASSERT_EQ(mesh->GetVertexCount(), 4u);
  EXPECT_EQ(mesh->GetAvailableChannels(), kPositionMask | kUVMask);
  for (int i = 0; i < 4; ++i) {
    const Vector3f p = mesh->GetVertexBegin()[i];
    EXPECT_TRUE(p == Vector3f(0, 0, 0) || p == Vector3f(1, 0, 0) || p == Vector3f(1, 1, 0) ||
                p == Vector3f(0, 1, 0));
  }
  // The loop accepts the four corners in whatever order; this pins corner (1, 1, 0) to vertex 2.
  EXPECT_EQ(mesh->GetVertexBegin()[2], Vector3f(1, 1, 0));
  const std::vector<UInt8>& indices = mesh->GetIndexBuffer();
  ASSERT_EQ(indices.size(), 12u);
  // Indices are 16-bit, so byte 4 is the low byte of the third index: the first triangle ends with
  // vertex 2.
  EXPECT_EQ(indices[4], 2);
  ASSERT_EQ(mesh->GetSkin().size(), 4u);
  EXPECT_EQ(mesh->GetSkin()[1].weight[0], 1.0f);
  EXPECT_EQ(mesh->GetSkin()[1].boneIndex[0], 2);
}

TEST_F(MeshTest, DamagedStoredMeshesLoadEmpty) {
  for (const char* name :
       {"index_past_vertices", "submesh_past_indices", "short_vertex_data",
        "count_without_channels", "count_over_unknown_channels", "skin_not_per_vertex",
        "negative_bone_index", "compressed_short_data", "compressed_bit_size_40"}) {
    // A new capture for each fixture, so that a message from an earlier case cannot satisfy the
    // check of a later one.
    LogCapture log;
    MeshPtr mesh = Load(name);
    EXPECT_EQ(mesh->GetVertexCount(), 0u) << name;
    EXPECT_TRUE(mesh->GetIndexBuffer().empty()) << name;
    EXPECT_TRUE(mesh->GetSkin().empty()) << name;
    // Empty still means one submesh, the same state a newly made mesh has, so code that uses
    // submesh 0 finds it.
    EXPECT_EQ(mesh->GetSubMeshCount(), 1) << name;
    EXPECT_TRUE(log.Contains("damaged", true)) << name;
    UInt32 missing = 0;
    EXPECT_EQ(mesh->AcquireDeviceBuffer(kPositionMask, &missing), nullptr) << name;
  }
}

}  // namespace
