#include "math/VectorKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CopyMatrix(const float* source, float* destination) {
  std::memmove(destination, source, 16 * sizeof(float));
}

void TransposeMatrix(const float* source, float* destination) {
  float t[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) t[4 * c + r] = source[4 * r + c];
  std::memcpy(destination, t, sizeof(t));
}

void MultiplyMatrices4x4(const float* a, const float* b, float* out) {
#if defined(__SSE2__)
  // Column c of the product is a.col0·b[4c] + a.col1·b[4c + 1] + ..., summed in that order: the
  // scalar formula evaluated four rows at a time with separate multiplies and adds.
  __m128 a0 = _mm_loadu_ps(a), a1 = _mm_loadu_ps(a + 4), a2 = _mm_loadu_ps(a + 8), a3 = _mm_loadu_ps(a + 12);
  __m128 column[4];
  for (int c = 0; c < 4; ++c) {
    __m128 sum = _mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(b[4 * c])), _mm_mul_ps(a1, _mm_set1_ps(b[4 * c + 1])));
    sum = _mm_add_ps(sum, _mm_mul_ps(a2, _mm_set1_ps(b[4 * c + 2])));
    column[c] = _mm_add_ps(sum, _mm_mul_ps(a3, _mm_set1_ps(b[4 * c + 3])));
  }
  for (int c = 0; c < 4; ++c) _mm_storeu_ps(out + 4 * c, column[c]);
#else
  float t[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      t[4 * c + r] = ((a[r] * b[4 * c] + a[4 + r] * b[4 * c + 1]) + a[8 + r] * b[4 * c + 2]) + a[12 + r] * b[4 * c + 3];
  std::memcpy(out, t, sizeof(t));
#endif
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count) {
  for (int i = 0; i < count; ++i) MultiplyMatrices4x4(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count) {
  for (int i = 0; i < count; ++i) {
    float t[16];
    MultiplyMatrices4x4(a[i].m_Data, b[i].m_Data, t);
    MultiplyMatrices4x4(base->m_Data, t, out[i].m_Data);
  }
}

namespace {

enum Channels { kPositions, kNormals, kTangents };

template <int kBones>
struct InfluenceRecord;
template <>
struct InfluenceRecord<1> {
  using Type = int32_t;
};
template <>
struct InfluenceRecord<2> {
  using Type = BoneInfluence2;
};
template <>
struct InfluenceRecord<4> {
  using Type = BoneInfluence;
};

// The blended bone matrix of one vertex, in B; for one bone B points into the palette.
inline const float* BlendBones(const Matrix4x4f* palette, const int32_t* influence, float*) {
  return palette[*influence].m_Data;
}
inline const float* BlendBones(const Matrix4x4f* palette, const BoneInfluence2* influence, float* blended) {
  const float* m0 = palette[influence->boneIndex[0]].m_Data;
  const float* m1 = palette[influence->boneIndex[1]].m_Data;
  float w0 = influence->weight[0], w1 = influence->weight[1];
  for (int e = 0; e < 16; ++e) blended[e] = m0[e] * w0 + m1[e] * w1;
  return blended;
}
inline const float* BlendBones(const Matrix4x4f* palette, const BoneInfluence* influence, float* blended) {
  const float* m0 = palette[influence->boneIndex[0]].m_Data;
  const float* m1 = palette[influence->boneIndex[1]].m_Data;
  const float* m2 = palette[influence->boneIndex[2]].m_Data;
  const float* m3 = palette[influence->boneIndex[3]].m_Data;
  float w0 = influence->weight[0], w1 = influence->weight[1], w2 = influence->weight[2], w3 = influence->weight[3];
  for (int e = 0; e < 16; ++e) blended[e] = ((m0[e] * w0 + m1[e] * w1) + m2[e] * w2) + m3[e] * w3;
  return blended;
}

inline void TransformDirection(const float* m, const float* in, float* out) {
  float x = in[0], y = in[1], z = in[2];
  for (int r = 0; r < 3; ++r) out[r] = (m[r] * x + m[4 + r] * y) + m[8 + r] * z;
}

template <int kBones, Channels kChannels, int kCopied>
void SkinVertices(const Matrix4x4f* palette, const void* input, const void* inputEnd, const void* influences,
                  void* output) {
  constexpr bool kHasNormal = kChannels != kPositions;
  constexpr bool kHasTangent = kChannels == kTangents;
  constexpr int kStride = 3 + (kHasNormal ? 3 : 0) + kCopied + (kHasTangent ? 4 : 0);
  // The one-bone position-only members sum translation and z first.
  constexpr bool kTranslationFirst = kBones == 1 && kChannels == kPositions;
  using Influence = typename InfluenceRecord<kBones>::Type;

  const float* in = static_cast<const float*>(input);
  const float* end = static_cast<const float*>(inputEnd);
  const Influence* influence = static_cast<const Influence*>(influences);
  float* out = static_cast<float*>(output);
  float blended[16];
  for (; in < end; in += kStride, out += kStride, ++influence) {
    const float* b = BlendBones(palette, influence, blended);
    float x = in[0], y = in[1], z = in[2];
    for (int r = 0; r < 3; ++r) {
      if (kTranslationFirst)
        out[r] = (b[8 + r] * z + b[12 + r]) + (b[r] * x + b[4 + r] * y);
      else
        out[r] = ((b[r] * x + b[4 + r] * y) + b[8 + r] * z) + b[12 + r];
    }
    int offset = 3;
    if (kHasNormal) {
      TransformDirection(b, in + offset, out + offset);
      offset += 3;
    }
    std::memcpy(out + offset, in + offset, kCopied * sizeof(float));
    offset += kCopied;
    if (kHasTangent) {
      TransformDirection(b, in + offset, out + offset);
      std::memcpy(out + offset + 3, in + offset + 3, sizeof(float));
    }
  }
}

template <int kBones>
constexpr SkinVerticesFunc kMembers[6] = {
    SkinVertices<kBones, kNormals, 2>,   SkinVertices<kBones, kNormals, 4>,  SkinVertices<kBones, kPositions, 2>,
    SkinVertices<kBones, kPositions, 4>, SkinVertices<kBones, kTangents, 2>, SkinVertices<kBones, kTangents, 4>,
};

template <int kGroup, int kCopied>
void TransformVertices(const void* position, const void* positionEnd, const void* copied, const Matrix4x4f* matrix,
                       void* output, int stride, const void* tangent) {
  const char* in = static_cast<const char*>(position);
  const char* end = static_cast<const char*>(positionEnd);
  const char* copy = static_cast<const char*>(copied);
  const char* tan = static_cast<const char*>(tangent);
  float* out = static_cast<float*>(output);
  const float* m = matrix->m_Data;
  for (; in < end; in += stride) {
    const float* p = reinterpret_cast<const float*>(in);
    float x = p[0], y = p[1], z = p[2];
    for (int r = 0; r < 3; ++r) out[r] = ((m[12 + r] + m[r] * x) + m[4 + r] * y) + m[8 + r] * z;
    out += 3;
    if constexpr (kGroup >= 1) {
      TransformDirection(m, p + 3, out);
      out += 3;
    }
    if constexpr (kCopied > 0) {
      std::memcpy(out, copy, kCopied * sizeof(float));
      out += kCopied;
      copy += stride;
    }
    if constexpr (kGroup == 2) {
      const float* t = reinterpret_cast<const float*>(tan);
      TransformDirection(m, t, out);
      std::memcpy(out + 3, t + 3, sizeof(float));
      out += 4;
      tan += stride;
    }
  }
}

}  // namespace

const SkinVerticesFunc kSkinVerticesTable[18] = {
    kMembers<1>[0], kMembers<1>[1], kMembers<1>[2], kMembers<1>[3], kMembers<1>[4], kMembers<1>[5],
    kMembers<2>[0], kMembers<2>[1], kMembers<2>[2], kMembers<2>[3], kMembers<2>[4], kMembers<2>[5],
    kMembers<4>[0], kMembers<4>[1], kMembers<4>[2], kMembers<4>[3], kMembers<4>[4], kMembers<4>[5],
};

SkinVerticesFunc GetSkinVerticesFunc(int bonesPerVertex, bool normals, bool tangents, int copiedFloats) {
  int slot = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
  if (slot < 0 || (copiedFloats != 2 && copiedFloats != 4) || (tangents && !normals)) return nullptr;
  int member = (tangents ? 4 : normals ? 0 : 2) + (copiedFloats == 4 ? 1 : 0);
  return kSkinVerticesTable[slot * 6 + member];
}

int GetSkinVerticesStride(int member) {
  static const int kStrides[6] = {32, 40, 20, 28, 48, 56};
  return kStrides[member % 6];
}

const TransformVerticesFunc kTransformVerticesTable[18] = {
    TransformVertices<0, 0>, TransformVertices<0, 1>, TransformVertices<0, 2>,
    TransformVertices<0, 3>, TransformVertices<0, 4>, TransformVertices<0, 5>,
    TransformVertices<1, 0>, TransformVertices<1, 1>, TransformVertices<1, 2>,
    TransformVertices<1, 3>, TransformVertices<1, 4>, TransformVertices<1, 5>,
    TransformVertices<2, 0>, TransformVertices<2, 1>, TransformVertices<2, 2>,
    TransformVertices<2, 3>, TransformVertices<2, 4>, TransformVertices<2, 5>,
};
