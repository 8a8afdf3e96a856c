/*
 * Checks the steps that prepare a mesh for skinning: where scratch memory comes from, which bytes
 * of a vertex are copied unchanged, and the matrices and bounds that follow the bones. The first
 * two are plain calculations and need no mesh; the last takes the MeshTest fixture for its object
 * model.
 */
#include <gtest/gtest.h>

#include "MeshTestSupport.h"
#include "mesh/SkinPreparation.h"

namespace {

TEST(SkinPreparation, ScratchStaysOnTheStackBelowTwoThousandBytes) {
  // Bone matrices at 32-byte alignment: 30 bones take 1951 bytes, 31 bones 2015.
  EXPECT_FALSE(SkinScratch::NeedsHeap(30 * 64, 32));
  // The 31 matrices take 1984 bytes, which alone is under the limit; the 31 spare bytes for
  // rounding the start up to a multiple of 32 bring the request to 2015.
  EXPECT_TRUE(SkinScratch::NeedsHeap(31 * 64, 32));
  // The bounds step aligns to 16: 31 bones take 1999 bytes and stay on the stack.
  EXPECT_FALSE(SkinScratch::NeedsHeap(31 * 64, 16));
  SkinScratch small(30 * 64, 32), large(31 * 64, 32);
  EXPECT_FALSE(small.IsOnHeap());
  EXPECT_TRUE(large.IsOnHeap());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(small.Get()) % 32, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(large.Get()) % 32, 0u);
}

TEST(SkinPreparation, CopyRangeCoversTheChannelsAfterPositionAndNormal) {
  // Position and normal take 12 bytes each, colour 4 and a uv 8. With position, normal, colour and
  // uv the copy starts at 24 and covers 4 + 8 = 12 bytes, so tangents would start at 36. The
  // tangent offset is the end of the copied range even when the mask has no tangents, and the
  // normal offset stays 12 without normals.
  struct Case {
    UInt32 mask;
    int copyOffset, copySize, normalOffset, tangentOffset;
  } cases[] = {
      {kPositionMask | kNormalMask | kUVMask, 24, 8, 12, 32},
      {kPositionMask | kNormalMask | kColorMask | kUVMask, 24, 12, 12, 36},
      {kPositionMask | kNormalMask | kUVMask | kTangentMask, 24, 8, 12, 32},
      {kPositionMask | kUVMask | kUV2Mask, 12, 16, 12, 28},
      {kPositionMask | kTangentMask, 12, 0, 12, 12},
  };
  for (const Case& c : cases) {
    // A new job for each case, so no offset is left over from the one before.
    SkinMeshInfo job;
    SetSkinJobLayout(c.mask, job);
    EXPECT_EQ(job.copyOffset, c.copyOffset) << c.mask;
    EXPECT_EQ(job.copySize, c.copySize) << c.mask;
    EXPECT_EQ(job.normalOffset, c.normalOffset) << c.mask;
    EXPECT_EQ(job.tangentOffset, c.tangentOffset) << c.mask;
  }
}

TEST_F(MeshTest, SkinMatricesAndBoneBoundsFollowTheBones) {
  MeshPtr mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
  Matrix4x4f poses[2];
  poses[1].SetTranslate(Vector3f(-1, 0, 0));
  mesh->SetBindPoses(poses, 2);
  std::vector<BoneInfluence> skin = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                     {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                     {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                     {{1, 0, 0, 0}, {0, 0, 0, 0}}};
  mesh->SetBoneWeights(skin.data(), 4);
  Matrix4x4f bones[2], out[2], base;
  bones[1].SetTranslate(Vector3f(5, 0, 0));
  base.SetTranslate(Vector3f(0, 0, 2));
  CalculateSkinMatrices(base, bones, poses, 2, out);
  // The bind pose takes (1, 1, 0) to (0, 1, 0), the bone moves it to (5, 1, 0) and the base adds 2
  // in z. Another order of rotation-free matrices would give the same point, so this checks that
  // all three take part.
  EXPECT_EQ(out[1].MultiplyPoint3(Vector3f(1, 1, 0)), Vector3f(5, 1, 2));

  MinMaxAABB box;
  // Vertices 0 and 3 stay at x = 0 with bone 0, while 1 and 2 move from x = 1 to 0 and then to 5
  // with bone 1. No base matrix is passed, so z stays 0.
  ASSERT_TRUE(CalculateBoneBounds(mesh.get(), bones, 2, box));
  EXPECT_EQ(box.m_Min, Vector3f(0, 0, 0));
  EXPECT_EQ(box.m_Max, Vector3f(5, 1, 0));
  // One bone matrix is too few for a mesh with two bind poses, so no bounds are given; a null mesh
  // is refused as well.
  EXPECT_FALSE(CalculateBoneBounds(mesh.get(), bones, 1, box));
  EXPECT_FALSE(CalculateBoneBounds(nullptr, bones, 2, box));
}

}  // namespace
