/*
 * Checks the table of vertex skinning functions and the matrix kernels that go with it. The table
 * holds three blocks of six, for one, two and four bones per vertex, and within a block the member
 * index selects the vertex layout. Skinning tests walk kMembers to cover each layout and add a
 * multiple of 6 to choose the bone count. Where the order of operations is fixed, results are
 * compared exactly; otherwise a small tolerance is used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "math/VectorKernels.h"

namespace {

// Describes one vertex layout. The floats value is also the stride, so it sets buffer sizes and
// the end pointer passed to a kernel.
struct Member {
  int index;       // within a bone count
  int floats;      // per vertex
  bool hasNormal;  // positions only otherwise
};
const Member kMembers[6] = {{0, 8, true},  {1, 10, true}, {2, 5, false},
                            {3, 7, false}, {4, 12, true}, {5, 14, true}};

std::vector<float> MakeVertices(int count, int floats) {
  std::vector<float> v(count * floats);
  // The values -2, -1.63, -1.26 and so on all differ, so a mixed-up channel shows.
  for (size_t i = 0; i < v.size(); ++i) v[i] = 0.37f * float(i) - 2.0f;
  return v;
}

Matrix4x4f SomeBone(float angle, const Vector3f& pos) {
  Matrix4x4f m;
  // The scale differs per axis, so the bone matrix is not a pure rotation.
  m.SetTRS(pos, AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), angle),
           Vector3f(1.5f, 0.5f, 2.0f));
  return m;
}

}  // namespace

TEST(SkinVerticesTest, IdentityPaletteReturnsTheInputBitForBit) {
  // The palette is aligned to 64 bytes, and its one matrix is the identity by default.
  alignas(64) Matrix4x4f palette[1];
  for (const Member& m : kMembers) {
    std::vector<float> in = MakeVertices(4, m.floats), out(in.size());
    std::vector<int32_t> bones(4, 0);
    kSkinVerticesTable[m.index](palette, in.data(), in.data() + in.size(), bones.data(),
                                out.data());
    for (size_t i = 0; i < in.size(); ++i)
      EXPECT_EQ(out[i], in[i]) << "member " << m.index << " float " << i;
  }
}

TEST(SkinVerticesTest, OneVertexJobTouchesOneVertex) {
  alignas(64) Matrix4x4f palette[2] = {SomeBone(0.3f, Vector3f(1, 2, 3)),
                                       SomeBone(1.1f, Vector3f(-1, 0, 2))};
  BoneInfluence four[1] = {{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}};
  BoneInfluence2 two[1] = {{{0.25f, 0.75f}, {1, 0}}};
  int32_t one[1] = {1};
  // The order must match the table blocks: slot 0 takes plain bone indices, slot 1 two weights,
  // slot 2 four weights.
  const void* influences[3] = {one, two, four};
  for (int slot = 0; slot < 3; ++slot) {
    for (const Member& m : kMembers) {
      // The output must end after the one vertex (under ASan a read past the input shows too).
      std::vector<float> in = MakeVertices(1, m.floats), out(2 * m.floats, -7.0f);
      kSkinVerticesTable[slot * 6 + m.index](palette, in.data(), in.data() + m.floats,
                                             influences[slot], out.data());
      for (int i = m.floats; i < 2 * m.floats; ++i) EXPECT_EQ(out[i], -7.0f);
      // Guards against a kernel that writes nothing and would pass the check above.
      EXPECT_NE(out[0], -7.0f);
    }
  }
}

TEST(SkinVerticesTest, BlendsAgreeWithOneBone) {
  alignas(64) Matrix4x4f palette[4] = {
      SomeBone(0.3f, Vector3f(1, 2, 3)), SomeBone(1.1f, Vector3f(-1, 0, 2)),
      SomeBone(2.0f, Vector3f(0, 5, 1)), SomeBone(-0.7f, Vector3f(3, 3, 3))};
  alignas(64) Matrix4x4f same[4] = {palette[0], palette[0], palette[0], palette[0]};
  const int count = 3;
  std::vector<int32_t> one(count, 0);
  // Bone 3 has weight 0 and a different matrix, so any contribution from it would show.
  std::vector<BoneInfluence2> two(count, BoneInfluence2{{1.0f, 0.0f}, {0, 3}});
  std::vector<BoneInfluence> four(count, BoneInfluence{{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}});
  for (const Member& m : kMembers) {
    std::vector<float> in = MakeVertices(count, m.floats), single(in.size()), blended2(in.size()),
                       blended4(in.size());
    const float* end = in.data() + in.size();
    kSkinVerticesTable[m.index](palette, in.data(), end, one.data(), single.data());
    kSkinVerticesTable[6 + m.index](palette, in.data(), end, two.data(), blended2.data());
    // Four quarter weights over four copies of bone 0 must add up to bone 0 alone, apart from
    // rounding. The tolerance below therefore grows with the size of the value.
    kSkinVerticesTable[12 + m.index](same, in.data(), end, four.data(), blended4.data());
    for (size_t i = 0; i < in.size(); ++i) {
      int channel = i % m.floats;
      // Positions-only one-bone members sum in a different order; up to the last bit there.
      if (m.hasNormal || channel >= 3)
        EXPECT_EQ(blended2[i] + 0.0f, single[i] + 0.0f) << "member " << m.index << " float " << i;
      else
        EXPECT_FLOAT_EQ(blended2[i], single[i]);
      EXPECT_NEAR(blended4[i], single[i], 1e-5f * (1.0f + std::fabs(single[i])));
    }
  }
}

TEST(SkinVerticesTest, MemberLookup) {
  EXPECT_EQ(GetSkinVerticesFunc(1, true, false, 2), kSkinVerticesTable[0]);
  // Two bones start at entry 6. Three position floats plus four trailing floats make the 7-float
  // layout, member 3, so the entry is 9.
  EXPECT_EQ(GetSkinVerticesFunc(2, false, false, 4), kSkinVerticesTable[9]);
  EXPECT_EQ(GetSkinVerticesFunc(4, true, true, 4), kSkinVerticesTable[17]);
  // Unsupported requests give null: three bones, the third argument set without a normal, or three
  // trailing floats.
  EXPECT_EQ(GetSkinVerticesFunc(3, true, false, 2), nullptr);
  EXPECT_EQ(GetSkinVerticesFunc(1, false, true, 2), nullptr);
  EXPECT_EQ(GetSkinVerticesFunc(1, true, false, 3), nullptr);
  // Entry 14 is member 2 of the last block, with 5 floats of 4 bytes each.
  EXPECT_EQ(GetSkinVerticesStride(14), 20);
}

TEST(MatrixKernelsTest, TransposeInPlaceAndCopy) {
  Matrix4x4f m;
  for (int i = 0; i < 16; ++i) m[i] = float(i);
  Matrix4x4f t = m;
  // Source and destination are the same matrix, so each mirrored pair must be read before either
  // element is written.
  TransposeMatrix(&t, &t);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.Get(r, c), m.Get(c, r));
  Matrix4x4f copy;
  CopyMatrix(&t, &copy);
  EXPECT_EQ(std::memcmp(&copy, &t, sizeof(t)), 0);
  TransposeMatrix4x4(copy);
  EXPECT_EQ(std::memcmp(&copy, &m, sizeof(m)), 0);
}

TEST(MatrixKernelsTest, ArrayWithBaseFormsTheBoneProductFirst) {
  Matrix4x4f base = SomeBone(0.2f, Vector3f(1, 1, 1));
  Matrix4x4f bones[3] = {SomeBone(0.5f, Vector3f(0, 1, 0)), SomeBone(1.5f, Vector3f(2, 0, 0)),
                         SomeBone(2.5f, Vector3f(0, 0, 3))};
  Matrix4x4f binds[3] = {SomeBone(-0.5f, Vector3f(0, 1, 0)), SomeBone(0.1f, Vector3f(2, 1, 0)),
                         SomeBone(0.9f, Vector3f(1, 0, 3))};
  Matrix4x4f out[3];
  MultiplyMatrixArrayWithBase4x4(&base, bones, binds, out, 3);
  for (int i = 0; i < 3; ++i) {
    // The grouping base * (bone * bind) matters: float products are not associative, and (base *
    // bone) * bind could differ in the last bits, which memcmp would report.
    Matrix4x4f expected = bones[i];
    expected *= binds[i];
    Matrix4x4f full = base;
    full *= expected;
    EXPECT_EQ(std::memcmp(&full, &out[i], sizeof(full)), 0) << i;
  }
}
