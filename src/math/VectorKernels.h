// The engine's hottest per-frame arithmetic over plain pointers: copying, transposing and
// multiplying 4x4 matrices, building the skinning palette, skinning vertex arrays with one, two
// or four bones, and transforming interleaved vertices into packed records. Each kernel gives
// the same bits as its scalar formula (products rounded before each add, left to right, no
// fused multiply-add). Nothing here allocates or touches engine objects.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "math/Matrix4x4f.h"

// destination = source (16 floats).
void CopyMatrix(const float* source, float* destination);
inline void CopyMatrix(const Matrix4x4f* source, Matrix4x4f* destination) {
  CopyMatrix(source->m_Data, destination->m_Data);
}

// destination = transpose of source; source may be destination.
void TransposeMatrix(const float* source, float* destination);
inline void TransposeMatrix(const Matrix4x4f* source, Matrix4x4f* destination) {
  TransposeMatrix(source->m_Data, destination->m_Data);
}

// out = a · b: out[4c + r] = ((a[r]·b[4c] + a[4 + r]·b[4c + 1]) + a[8 + r]·b[4c + 2]) + a[12 +
// r]·b[4c + 3]. out may be a or b. Inline: it is the hottest call of the engine.
inline void MultiplyMatrices4x4(const float* a, const float* b, float* out) {
#if defined(__SSE2__)
  // Column c of the product is a.col0·b[4c] + a.col1·b[4c + 1] + ..., summed in that order: the
  // scalar formula four rows at a time, with separate multiplies and adds.
  __m128 a0 = _mm_loadu_ps(a), a1 = _mm_loadu_ps(a + 4), a2 = _mm_loadu_ps(a + 8),
         a3 = _mm_loadu_ps(a + 12);
  // Each column of b is loaded once and its elements spread by integer shuffles.
  __m128 column[4];
  for (int c = 0; c < 4; ++c) {
    const __m128i bc = _mm_castps_si128(_mm_loadu_ps(b + 4 * c));
    const auto spread = [bc](auto lane) {
      return _mm_castsi128_ps(_mm_shuffle_epi32(bc, decltype(lane)::value * 0x55));
    };
    __m128 sum = _mm_add_ps(_mm_mul_ps(a0, spread(std::integral_constant<int, 0>())),
                            _mm_mul_ps(a1, spread(std::integral_constant<int, 1>())));
    sum = _mm_add_ps(sum, _mm_mul_ps(a2, spread(std::integral_constant<int, 2>())));
    column[c] = _mm_add_ps(sum, _mm_mul_ps(a3, spread(std::integral_constant<int, 3>())));
  }
  for (int c = 0; c < 4; ++c) _mm_storeu_ps(out + 4 * c, column[c]);
#else
  float t[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      t[4 * c + r] = ((a[r] * b[4 * c] + a[4 + r] * b[4 * c + 1]) + a[8 + r] * b[4 * c + 2]) +
                     a[12 + r] * b[4 * c + 3];
  std::memcpy(out, t, sizeof(t));
#endif
}
inline void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out) {
  MultiplyMatrices4x4(a->m_Data, b->m_Data, out->m_Data);
}

// out[i] = a[i] · b[i] for i < count; count >= 1.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = base · (a[i] · b[i]) for i < count, a · b formed first; count >= 1. Builds the skinning
// palette from the bones' world matrices (a) and the bind poses (b).
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a,
                                    const Matrix4x4f* b, Matrix4x4f* out, int count);

// Two-bone influence record, 16 bytes.
struct BoneInfluence2 {
  float weight[2];
  int32_t boneIndex[2];
};
// Four-bone influence record (the mesh's skin layout), 32 bytes.
struct BoneInfluence {
  float weight[4];
  int32_t boneIndex[4];
};
static_assert(sizeof(BoneInfluence2) == 16 && sizeof(BoneInfluence) == 32,
              "stored influence layouts");

// Skins vertices from input to output (same layout and stride, not overlapping). inputEnd is
// input + vertexCount · stride; influences holds one int32 index, BoneInfluence2 or
// BoneInfluence per vertex; bone indices are not range-checked.
using SkinVerticesFunc = void (*)(const Matrix4x4f* palette, const void* input,
                                  const void* inputEnd, const void* influences, void* output);

// The 18 skinning members: index = bone slot (0: 1 bone, 1: 2 bones, 2: 4 bones) · 6 + member,
// members in the order (normals, 2 copied floats; stride 32), (normals, 4; 40), (positions only,
// 2; 20), (positions only, 4; 28), (normals and tangents, 2; 48), (normals and tangents, 4; 56).
extern const SkinVerticesFunc kSkinVerticesTable[18];
// The member for a vertex layout, or null when none fits (the caller runs its generic loop).
SkinVerticesFunc GetSkinVerticesFunc(int bonesPerVertex, bool normals, bool tangents,
                                     int copiedFloats);
// The fixed vertex stride in bytes of a member index.
int GetSkinVerticesStride(int member);

// Transforms vertexCount vertices (position at the start of each, the normal 12 bytes after
// it) into packed records: position, normal when used, the copied floats, then the tangent's
// transformed x, y, z and its unchanged w. copied and tangent advance by stride like the
// position; tangent is read only by group 2.
using TransformVerticesFunc = void (*)(const void* position, const void* positionEnd,
                                       const void* copied, const Matrix4x4f* matrix, void* output,
                                       int stride, const void* tangent);

// 18 entries: group (0 position, 1 with normal, 2 with normal and tangent) · 6 + copied floats
// (0 to 5). Output records are 12 + 4n, 24 + 4n and 40 + 4n bytes.
extern const TransformVerticesFunc kTransformVerticesTable[18];
