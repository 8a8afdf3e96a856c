#include <gtest/gtest.h>

#include <vector>

#include "dynamics/MemoryStream.h"
#include "physics/NxPhysicsSDK.h"

namespace {

TEST(MemoryStreamTest, GrowsAtAnExactFitAndInLargeSteps) {
  MemoryStream stream(nullptr, 8);
  stream.storeDword(1);
  EXPECT_EQ(stream.GetCapacity(), 8u);
  stream.storeDword(2);  // 4 + 4 >= 8: grows even though it would fit
  EXPECT_EQ(stream.GetCapacity(), 8u + 4096u);
  std::vector<NxU8> big(5000, 7);
  stream.storeBuffer(big.data(), NxU32(big.size()));
  EXPECT_EQ(stream.GetCapacity(), 8u + 4096u + 10000u);
  EXPECT_EQ(stream.GetWritePosition(), 5008u);
  EXPECT_EQ(stream.readDword(), 1u);
  EXPECT_EQ(stream.readDword(), 2u);
  EXPECT_EQ(stream.readByte(), 7);
}

// Reads stop at the bytes written, not at the capacity: a truncated blob reads nothing instead
// of the buffer's uninitialised rest; a failed read leaves zeroes and the position.
TEST(MemoryStreamTest, ReadsNeverPassTheData) {
  MemoryStream empty(nullptr, 0);
  EXPECT_EQ(empty.readDword(), 0u);
  MemoryStream stream(nullptr, 64);
  stream.storeWord(0xBEEF);
  EXPECT_EQ(stream.readDword(), 0u);
  EXPECT_EQ(stream.GetReadPosition(), 0u);
  EXPECT_EQ(stream.readWord(), 0xBEEF);
  EXPECT_EQ(stream.readDouble(), 0.0);

  NxU8 bytes[6] = {1, 0, 0, 0, 9, 9};
  MemoryStream given(bytes, sizeof(bytes));
  EXPECT_EQ(given.readDword(), 1u);
  EXPECT_EQ(given.readDword(), 0u);
  EXPECT_EQ(given.readByte(), 9);
}

// A cooked mesh travels through the stream into the kit; a cut-off copy is refused.
TEST(MemoryStreamTest, CarriesCookedMeshes) {
  const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const NxU32 triangles[] = {0, 1, 2};
  NxTriangleMeshDesc desc;
  desc.numVertices = 3;
  desc.numTriangles = 1;
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 12;
  desc.points = points;
  desc.triangles = triangles;
  NxPhysicsSDK* sdk = NxGetPhysicsSDK();
  ASSERT_NE(sdk, nullptr);
  MemoryStream cooked(nullptr, 0);
  ASSERT_TRUE(NxCookTriangleMesh(desc, cooked));
  MemoryStream whole(const_cast<NxU8*>(cooked.GetBuffer()), cooked.GetWritePosition());
  NxTriangleMesh* mesh = sdk->createTriangleMesh(whole);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getNbTriangles(), 1u);
  sdk->releaseTriangleMesh(*mesh);
  MemoryStream cut(nullptr, 0);
  cut.storeBuffer(cooked.GetBuffer(), cooked.GetWritePosition() - 4);
  EXPECT_EQ(sdk->createTriangleMesh(cut), nullptr);
}

}  // namespace
