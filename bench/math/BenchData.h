// Shared inputs of the math benchmarks: matrices, points and skinned vertex arrays.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "math/VectorKernels.h"

namespace bench {

constexpr int kMatrixCount = 1024;
constexpr int kPointCount = 1 << 16;
constexpr int kVertexCount = 1 << 18;  // 12 MiB of 48-byte vertices each way
constexpr int kBoneCount = 64;
// Skinned layout of the benchmarks: position, normal, one uv pair, tangent (48 bytes).
constexpr int kVertexFloats = 12;

inline Matrix4x4f RandomAffine(std::mt19937& rng) {
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  Matrix4x4f m;
  m.SetTRS(Vector3f(d(rng) * 10, d(rng) * 10, d(rng) * 10),
           NormalizeSafe(Quaternionf(d(rng), d(rng), d(rng), d(rng))),
           Vector3f(1.0f + d(rng) * 0.5f, 1.0f + d(rng) * 0.5f, 1.0f + d(rng) * 0.5f));
  return m;
}

struct MatrixData {
  std::vector<Matrix4x4f> a, b, out;
  MatrixData() : a(kMatrixCount), b(kMatrixCount), out(kMatrixCount) {
    std::mt19937 rng(1);
    for (int i = 0; i < kMatrixCount; ++i) a[i] = RandomAffine(rng), b[i] = RandomAffine(rng);
  }
};

struct PointData {
  Matrix4x4f m;
  std::vector<Vector3f> in, out;
  PointData() : in(kPointCount), out(kPointCount) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    m = RandomAffine(rng);
    for (Vector3f& p : in) p = Vector3f(d(rng), d(rng), d(rng));
  }
};

struct SkinData {
  std::vector<Matrix4x4f> palette;
  std::vector<float> in, out;
  std::vector<int32_t> one;
  std::vector<BoneInfluence2> two;
  std::vector<BoneInfluence> four;
  SkinData()
      : palette(kBoneCount),
        in(kVertexCount * kVertexFloats),
        out(in.size()),
        one(kVertexCount),
        two(kVertexCount),
        four(kVertexCount) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::uniform_int_distribution<int> bone(0, kBoneCount - 1);
    for (Matrix4x4f& m : palette) m = RandomAffine(rng);
    for (float& v : in) v = d(rng);
    for (int i = 0; i < kVertexCount; ++i) {
      one[i] = bone(rng);
      float w = 0.5f + 0.5f * d(rng);
      two[i] = BoneInfluence2{{w, 1.0f - w}, {bone(rng), bone(rng)}};
      four[i] =
          BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {bone(rng), bone(rng), bone(rng), bone(rng)}};
    }
  }
  // Bytes a skinning pass moves: each vertex read and written once, plus its influence record.
  int64_t BytesPerPass(int influenceBytes) const {
    return int64_t(kVertexCount) * (2 * kVertexFloats * 4 + influenceBytes);
  }
};

}  // namespace bench
