// The benchmark work written with Eigen, for the same-run references (vectorised or scalar
// depending on how the including binary is built).
#pragma once

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <vector>

#include "BenchData.h"

namespace bench {

using EigenMatrices = std::vector<Eigen::Matrix4f, Eigen::aligned_allocator<Eigen::Matrix4f>>;

// Eigen's default storage is column by column, so mapping m_Data keeps the library's sixteen
// floats in their stored order. The result is a copy, so callers convert before their timed loop
// starts.
inline EigenMatrices ToEigen(const std::vector<Matrix4x4f>& m) {
  EigenMatrices out(m.size());
  for (size_t i = 0; i < m.size(); ++i) out[i] = Eigen::Map<const Eigen::Matrix4f>(m[i].m_Data);
  return out;
}

// Here out must already hold at least a.size() matrices, and b as many. The noalias call writes
// each product straight into its slot without a temporary, so out must not share storage with a or
// b.
inline void EigenMultiply(const EigenMatrices& a, const EigenMatrices& b, EigenMatrices& out) {
  for (size_t i = 0; i < a.size(); ++i) out[i].noalias() = a[i] * b[i];
}

// Each point goes through the linear part and the translation, with no division by w.
inline void EigenTransformPoints(const Eigen::Affine3f& m, const std::vector<Vector3f>& in,
                                 std::vector<Vector3f>& out) {
  for (size_t i = 0; i < in.size(); ++i)
    Eigen::Map<Eigen::Vector3f>(out[i].GetPtr()) =
        m * Eigen::Map<const Eigen::Vector3f>(in[i].GetPtr());
}

template <int kBones, class Influence>
inline void EigenSkin(const EigenMatrices& palette, const float* in, int count,
                      const Influence* influences, float* out) {
  // Both pointers step by twelve floats per vertex, so in and out need count * 12 floats each.
  for (int v = 0; v < count; ++v, in += kVertexFloats, out += kVertexFloats) {
    Eigen::Matrix4f b;
    if constexpr (kBones == 1) {
      b = palette[influences[v]];
    } else if constexpr (kBones == 2) {
      const BoneInfluence2& w = influences[v];
      b = palette[w.boneIndex[0]] * w.weight[0] + palette[w.boneIndex[1]] * w.weight[1];
    } else {
      const BoneInfluence& w = influences[v];
      b = palette[w.boneIndex[0]] * w.weight[0] + palette[w.boneIndex[1]] * w.weight[1] +
          palette[w.boneIndex[2]] * w.weight[2] + palette[w.boneIndex[3]] * w.weight[3];
    }
    // This is a view into b, not a copy. Normals and tangents use it unchanged, so they take no
    // translation and are not renormalised.
    const auto rotation = b.topLeftCorner<3, 3>();
    Eigen::Map<Eigen::Vector3f> position(out), normal(out + 3), tangent(out + 8);
    position = rotation * Eigen::Map<const Eigen::Vector3f>(in) + b.col(3).head<3>();
    normal = rotation * Eigen::Map<const Eigen::Vector3f>(in + 3);
    out[6] = in[6];
    out[7] = in[7];
    tangent = rotation * Eigen::Map<const Eigen::Vector3f>(in + 8);
    out[11] = in[11];
  }
}

}  // namespace bench
