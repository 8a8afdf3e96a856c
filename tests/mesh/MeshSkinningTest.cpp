/*
 * Blends vertex positions, normals and tangents by bone matrices and checks the results for 1, 2
 * and 4 influences to a vertex. Job builds an interleaved buffer, a palette and influences, and a
 * SkinMeshInfo pointing into them; the tests hand that to the kernel path, the generic loop or
 * SkinMesh, which also handles layouts the kernel path refuses. Outputs are compared between
 * paths, with hand-worked numbers and with a numpy script run as a child process. The last tests
 * cover recalculated normals and the matrix allocation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/VectorKernels.h"
#include "mesh/MeshSkinning.h"

namespace {

// An interleaved job: position, normal (when normals), copyWords copied words, tangent (when
// tangents), with random values, a random palette and random influences.
struct Job {
  int stride = 0;
  std::vector<float> in, out;
  std::vector<Matrix4x4f> palette;
  std::vector<SInt32> one;
  std::vector<BoneInfluence2> two;
  std::vector<BoneInfluence> four;
  // Points into the vectors above, so a copied Job would still refer to the original's data, and a
  // vector that reallocates needs its pointer set again.
  SkinMeshInfo info;

  // The seed comes from the arguments, so two Jobs of the same shape hold the same data. With 2
  // bones, normals and 3 copied words a vertex is 3 + 3 + 3 = 9 floats, a stride of 36 bytes.
  Job(int bones, bool normals, bool tangents, int copyWords, int vertices = 37) {
    std::mt19937 rng(bones * 100 + normals * 10 + tangents + copyWords * 1000);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    const int floats = 3 + (normals ? 3 : 0) + copyWords + (tangents ? 4 : 0);
    stride = floats * 4;
    in.resize(static_cast<size_t>(floats) * vertices);
    for (float& f : in) f = value(rng);
    // Inputs lie between -2 and 2, so -7 marks floats that were not written.
    out.assign(in.size(), -7.0f);
    palette.resize(5);
    for (Matrix4x4f& m : palette)
      for (float& e : m.m_Data) e = value(rng);
    std::uniform_int_distribution<int> bone(0, 4);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    for (int v = 0; v < vertices; ++v) {
      one.push_back(bone(rng));
      // Both weight sets add up to 1: w = 0.5 gives 0.5 + 0.5 and 0.2 + 0.3 + 0.2 + 0.3.
      const float w = weight(rng);
      two.push_back(BoneInfluence2{{w, 1 - w}, {bone(rng), bone(rng)}});
      four.push_back(BoneInfluence{{0.4f * w, 0.3f, 0.2f, 0.1f + 0.4f * (1 - w)},
                                   {bone(rng), bone(rng), bone(rng), bone(rng)}});
    }
    info.bonesPerVertex = bones;
    info.influences = bones == 1   ? static_cast<const void*>(one.data())
                      : bones == 2 ? static_cast<const void*>(two.data())
                                   : static_cast<const void*>(four.data());
    info.boneCount = 5;
    info.source = in.data();
    info.destination = out.data();
    info.sourceStride = info.destinationStride = stride;
    info.hasNormals = normals;
    info.hasTangents = tangents;
    info.normalOffset = 12;
    // Without normals the copied words follow the position directly. With normals and 2 words they
    // start at byte 24 and the tangent at 32.
    info.copyOffset = normals ? 24 : 12;
    info.copySize = 4 * copyWords;
    info.tangentOffset = info.copyOffset + info.copySize;
    info.vertexCount = vertices;
    info.skinMatrices = palette.data();
  }
};

TEST(MeshSkinning, KernelPathEqualsTheGenericLoopForEveryLayoutItTakes) {
  for (int bones : {1, 2, 4})
    for (int layout = 0; layout < 3; ++layout)
      for (int copyWords : {2, 4}) {
        const bool normals = layout >= 1, tangents = layout == 2;
        // Two Jobs are needed because each owns its output; their equal arguments give them equal
        // input.
        Job fast(bones, normals, tangents, copyWords), slow(bones, normals, tangents, copyWords);
        EXPECT_TRUE(MeshSkinning::SkinMeshOptimized(fast.info));
        MeshSkinning::SkinMeshGeneric(slow.info);
        EXPECT_EQ(std::memcmp(fast.out.data(), slow.out.data(), fast.out.size() * 4), 0)
            << bones << " bones, layout " << layout << ", " << copyWords << " words";
      }
}

TEST(MeshSkinning, OtherLayoutsTakeTheGenericLoop) {
  Job colourAndUV(2, true, false, 3);  // 12 copied bytes
  EXPECT_FALSE(MeshSkinning::SkinMeshOptimized(colourAndUV.info));
  MeshSkinning::SkinMesh(colourAndUV.info);
  // Float 6 is the first copied word, after three for the position and three for the normal.
  EXPECT_EQ(colourAndUV.out[6], colourAndUV.in[6]);  // copied words came through
  Job tangentsOnly(2, false, true, 2);
  tangentsOnly.info.hasNormals = false;
  EXPECT_FALSE(MeshSkinning::SkinMeshOptimized(tangentsOnly.info));
  // Without normals the tangent is not written: those bytes keep what the buffer held.
  MeshSkinning::SkinMesh(tangentsOnly.info);
  // Floats 0 to 2 are the position, 3 and 4 the copied words, so 5 is the first of the tangent.
  EXPECT_EQ(tangentsOnly.out[5], -7.0f);
}

TEST(MeshSkinning, BlendsWeightsWithoutRenormalising) {
  Job job(2, true, false, 2, 1);
  job.palette.assign(2, Matrix4x4f());
  job.palette[0].SetTranslate(Vector3f(4, 0, 0));
  job.two[0] = BoneInfluence2{{0.75f, 0.25f}, {0, 1}};
  job.in = {1, 2, 3, 0, 0, 1, 5, 6};
  job.info.source = job.in.data();
  MeshSkinning::SkinMesh(job.info);
  // 0.75 · (1 + 4) + 0.25 · 1 = 4; y and the copied words are not moved.
  EXPECT_EQ(job.out[0], 4.0f);
  EXPECT_EQ(job.out[1], 2.0f);
  EXPECT_EQ(job.out[7], 6.0f);
  // Normals turned +90 and -90 degrees about z and blended half and half come out shorter.
  job.palette[0] = Matrix4x4f();
  job.palette[1] = Matrix4x4f();
  job.palette[0].Get(0, 0) = 0, job.palette[0].Get(0, 1) = -1;
  job.palette[0].Get(1, 0) = 1, job.palette[0].Get(1, 1) = 0;
  job.palette[1].Get(0, 0) = 0, job.palette[1].Get(0, 1) = 1;
  job.palette[1].Get(1, 0) = -1, job.palette[1].Get(1, 1) = 0;
  job.two[0] = BoneInfluence2{{0.5f, 0.5f}, {0, 1}};
  job.in = {0, 0, 0, 1, 0, 0, 0, 0};
  MeshSkinning::SkinMesh(job.info);
  // The normal (1, 0, 0) turns to (0, 1, 0) and (0, -1, 0), which cancel to length 0;
  // renormalising could not give that.
  const float length =
      std::sqrt(job.out[3] * job.out[3] + job.out[4] * job.out[4] + job.out[5] * job.out[5]);
  EXPECT_LT(length, 1.0f);
}

// The same jobs through numpy (skinning_oracle.py) in float32, operation by operation.
TEST(MeshSkinning, MatchesTheNumpyReference) {
  for (int bones : {1, 2, 4}) {
    Job job(bones, true, true, 2);
    MeshSkinning::SkinMesh(job.info);
    // The process id and bone count keep test processes running side by side from overwriting each
    // other's file.
    const std::string path = std::string(KORVA_BINARY_DIR) + "/skinning-oracle-" +
                             std::to_string(::getpid()) + "-" + std::to_string(bones) + ".bin";
    {
      // The inner scope closes the file, and so flushes it, before the script reads it.
      std::ofstream file(path, std::ios::binary);
      const int header[3] = {bones, static_cast<int>(job.info.vertexCount), 5};
      file.write(reinterpret_cast<const char*>(header), sizeof(header));
      file.write(reinterpret_cast<const char*>(job.palette.data()), 5 * 64);
      file.write(reinterpret_cast<const char*>(job.in.data()),
                 static_cast<std::streamsize>(job.in.size() * 4));
      // Bytes for one vertex: a bare index takes 4, two weights with two indices 16, four with
      // four 32.
      const size_t size = bones == 1 ? 4 : bones == 2 ? 16 : 32;
      file.write(static_cast<const char*>(job.info.influences),
                 static_cast<std::streamsize>(size * job.info.vertexCount));
    }
    const std::string command = "/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) +
                                "/tests/mesh/skinning_oracle.py < " + path;
    std::vector<float> expected(job.out.size());
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    const size_t got = fread(expected.data(), 4, expected.size(), pipe);
    pclose(pipe);
    std::remove(path.c_str());
    // A script that fails or stops early yields too few floats. The file is already removed by
    // then, so this failure leaves none behind.
    ASSERT_EQ(got, expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(job.out[i], expected[i]) << bones << " bones, float " << i;
  }
}

TEST(MeshSkinning, RecalculatedNormalsOfAFlatQuad) {
  const float positions[] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 9, 9, 9};
  const UInt32 triangles[] = {0, 1, 2, 0, 2, 3};
  // Left uninitialised, so the zeros expected for the unused fifth vertex must be written by the
  // call.
  float normals[15];
  MeshSkinning::RecalculateNormals(reinterpret_cast<const UInt8*>(positions), 12, triangles, 5, 2,
                                   reinterpret_cast<UInt8*>(normals), 12);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(normals[3 * v + 2], 1.0f);
    EXPECT_EQ(normals[3 * v], 0.0f);
  }
  EXPECT_EQ(normals[12], 0.0f);
  EXPECT_EQ(normals[14], 0.0f);
}

TEST(MeshSkinning, SkinMatricesAreSixtyFourByteAligned) {
  SkinMeshInfo job;
  MeshSkinning::AllocateSkinMatrices(job, 31);
  ASSERT_NE(job.skinMatrices, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(job.skinMatrices) % 64, 0u);
  MeshSkinning::FreeSkinMatrices(job);
  EXPECT_EQ(job.skinMatrices, nullptr);
  // The job record on this host: its pointers are 8 bytes, so 88 bytes a job, not 64.
  EXPECT_EQ(sizeof(SkinMeshInfo), 88u);
}

}  // namespace
