/*
 * Moves mesh vertices by blended bone matrices and rebuilds vertex normals from triangles.
 * SkinMesh offers a job to SkinMeshOptimized, which compares its layout with what the vector
 * kernels expect; a false result means nothing was written, and SkinMeshGeneric then does the work
 * from the job's own offsets. Both read the palette the job points to, so it must be filled before
 * the job runs and freed only afterwards. The normal recalculation shares no state with the jobs.
 */
#include "mesh/MeshSkinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/MemoryManager.h"
#include "gfx/GfxDevice.h"
#include "math/Matrix4x4f.h"
#include "math/Vector3f.h"
#include "math/VectorKernels.h"

namespace {

// The blended matrix of a vertex, element by element in the kernels' order.
inline void Blend(const Matrix4x4f* palette, const SInt32* influence, float* out) {
  std::memcpy(out, palette[*influence].m_Data, 64);
}
// Weights are used as stored and should sum to 1: a sum of 0.5 would halve the translation as well
// and pull the vertex towards the origin.
inline void Blend(const Matrix4x4f* palette, const BoneInfluence2* b, float* out) {
  const float* m0 = palette[b->boneIndex[0]].m_Data;
  const float* m1 = palette[b->boneIndex[1]].m_Data;
  const float w0 = b->weight[0], w1 = b->weight[1];
  for (int e = 0; e < 16; ++e) out[e] = m0[e] * w0 + m1[e] * w1;
}
inline void Blend(const Matrix4x4f* palette, const BoneInfluence* b, float* out) {
  const float* m0 = palette[b->boneIndex[0]].m_Data;
  const float* m1 = palette[b->boneIndex[1]].m_Data;
  const float* m2 = palette[b->boneIndex[2]].m_Data;
  const float* m3 = palette[b->boneIndex[3]].m_Data;
  const float w0 = b->weight[0], w1 = b->weight[1], w2 = b->weight[2], w3 = b->weight[3];
  // Float addition is not associative, so regrouping these sums could change the last bits of the
  // result.
  for (int e = 0; e < 16; ++e) out[e] = ((m0[e] * w0 + m1[e] * w1) + m2[e] * w2) + m3[e] * w3;
}

// Elements 12 to 14 hold the translation and are left out, because a direction has no place to
// move from. The result is not renormalised, so a scaling matrix also changes its length.
inline void TransformDirection(const float* m, const float* in, float* out) {
  for (int r = 0; r < 3; ++r) out[r] = (m[r] * in[0] + m[4 + r] * in[1]) + m[8 + r] * in[2];
}

template <class Influence, bool kNormals, bool kTangents>
void GenericLoop(const SkinMeshInfo& job) {
  const Matrix4x4f* palette = job.skinMatrices;
  const Influence* influence = static_cast<const Influence*>(job.influences);
  const UInt8* in = static_cast<const UInt8*>(job.source);
  UInt8* out = static_cast<UInt8*>(job.destination);
  // The copy runs in whole 4-byte words: a copySize of 16 gives 4, and 0 skips the copy loop.
  const int copyWords = job.copySize / 4;
  // The one-bone position-only kernels add translation and z first; the loop matches them bit
  // for bit so both paths give the same vertices.
  constexpr bool kTranslationFirst = std::is_same_v<Influence, SInt32> && !kNormals;
  for (int v = 0; v < job.vertexCount; ++v, ++influence) {
    float m[16];
    Blend(palette, influence, m);
    float p[3], r[3];
    std::memcpy(p, in, 12);
    for (int k = 0; k < 3; ++k) {
      if constexpr (kTranslationFirst)
        r[k] = (m[8 + k] * p[2] + m[12 + k]) + (m[k] * p[0] + m[4 + k] * p[1]);
      else
        r[k] = ((m[k] * p[0] + m[4 + k] * p[1]) + m[8 + k] * p[2]) + m[12 + k];
    }
    std::memcpy(out, r, 12);
    if constexpr (kNormals) {
      std::memcpy(p, in + job.normalOffset, 12);
      TransformDirection(m, p, r);
      std::memcpy(out + job.normalOffset, r, 12);
      if constexpr (kTangents) {
        float t[4];
        std::memcpy(t, in + job.tangentOffset, 16);
        TransformDirection(m, t, r);
        std::memcpy(out + job.tangentOffset, r, 12);
        // The fourth tangent float is not part of the direction, so it passes through unturned.
        std::memcpy(out + job.tangentOffset + 12, t + 3, 4);
      }
    }
    for (int w = 0; w < copyWords; ++w)
      std::memcpy(out + job.copyOffset + 4 * w, in + job.copyOffset + 4 * w, 4);
    in += job.sourceStride;
    out += job.destinationStride;
  }
}

template <class Influence>
void GenericForBones(const SkinMeshInfo& job) {
  if (job.hasNormals && job.hasTangents)
    GenericLoop<Influence, true, true>(job);
  else if (job.hasNormals)
    GenericLoop<Influence, true, false>(job);
  else
    GenericLoop<Influence, false, false>(job);
}

void RunDeviceJob(SkinMeshInfo& job, void* output) {
  // A null output keeps the destination already stored in the job; if both are null, nothing runs.
  if (output != nullptr) job.destination = output;
  if (job.destination != nullptr) MeshSkinning::SkinMesh(job);
}

}  // namespace

namespace MeshSkinning {

void SkinMeshGeneric(SkinMeshInfo& job) {
  // A palette is null after AllocateSkinMatrices with a count of zero or less; such a job leaves
  // the destination untouched.
  if (job.skinMatrices == nullptr || job.influences == nullptr || job.source == nullptr ||
      job.destination == nullptr)
    return;
  switch (job.bonesPerVertex) {
    case 1:
      GenericForBones<SInt32>(job);
      break;
    case 2:
      GenericForBones<BoneInfluence2>(job);
      break;
    case 4:
      GenericForBones<BoneInfluence>(job);
      break;
    default:
      break;
  }
}

// True means the job needs no further work, which includes jobs with nothing to skin; false sends
// it to the generic loop. Every false return must therefore come before the kernel writes.
bool SkinMeshOptimized(SkinMeshInfo& job) {
  if (job.hasTangents && !job.hasNormals) return false;
  const int copyWords = job.copySize / 4;
  if (copyWords != 2 && copyWords != 4) return false;
  // The generic switch would do nothing for these bone counts either, so the job counts as
  // finished.
  if (job.bonesPerVertex != 1 && job.bonesPerVertex != 2 && job.bonesPerVertex != 4) return true;
  // The kernels want the tightly interleaved layout: position, normal, the copied words,
  // tangent, in one stride for source and destination.
  const int normalBytes = job.hasNormals ? 12 : 0;
  // With normals, tangents and 4 copied words this is 12 + 12 + 16 + 16 = 56 bytes, with the
  // copied words at 24 and the tangent at 40.
  const int expectedStride = 12 + normalBytes + 4 * copyWords + (job.hasTangents ? 16 : 0);
  if (job.sourceStride != expectedStride || job.destinationStride != expectedStride ||
      (job.hasNormals && job.normalOffset != 12) || job.copyOffset != 12 + normalBytes ||
      (job.hasTangents && job.tangentOffset != job.copyOffset + 4 * copyWords))
    return false;
  if (job.skinMatrices == nullptr || job.influences == nullptr || job.source == nullptr ||
      job.destination == nullptr)
    return true;
  SkinVerticesFunc kernel =
      GetSkinVerticesFunc(job.bonesPerVertex, job.hasNormals, job.hasTangents, copyWords);
  if (kernel == nullptr) return false;
  // Warm the cache: the palette and the first vertices.
  const UInt8* matrices = reinterpret_cast<const UInt8*>(job.skinMatrices);
  // At most 64 matrices are prefetched: 100 bones would need 6400 bytes and are cut to 4096. This
  // is only a hint and does not affect the result.
  const int matrixBytes = std::min(job.boneCount * 64, 4096);
  for (int i = 0; i < matrixBytes; i += 32) __builtin_prefetch(matrices + i);
  const UInt8* source = static_cast<const UInt8*>(job.source);
  if (job.vertexCount > 1) {
    // The range starts at the second vertex, so one vertex fewer is counted to stay inside the
    // source. Stride 56 with 5 vertices gives 224 bytes, or 7 prefetches.
    const int vertexBytes = std::min(job.sourceStride * (job.vertexCount - 1), 512);
    for (int i = 0; i < vertexBytes; i += 32) __builtin_prefetch(source + job.sourceStride + i);
  }
  // The kernel takes an end pointer instead of a count; widening both factors first keeps their
  // product from overflowing int.
  kernel(job.skinMatrices, source,
         source + static_cast<size_t>(job.sourceStride) * static_cast<size_t>(job.vertexCount),
         job.influences, job.destination);
  return true;
}

void SkinMesh(SkinMeshInfo& job) {
  if (!SkinMeshOptimized(job)) SkinMeshGeneric(job);
}

void AllocateSkinMatrices(SkinMeshInfo& job, int boneCount) {
  // Releasing the old palette first lets a job be reused without a leak, so skinMatrices must be
  // null or come from this function. A count of zero or less then leaves it null.
  FreeSkinMatrices(job);
  if (boneCount <= 0) return;
  job.skinMatrices = static_cast<Matrix4x4f*>(
      MallocAlignedWithLabel(static_cast<size_t>(boneCount) * sizeof(Matrix4x4f), 64,
                             kMemSkinningTemp, kAllocateOptionNone, __FILE__, __LINE__));
}

void FreeSkinMatrices(SkinMeshInfo& job) {
  FreeWithLabel(job.skinMatrices, kMemSkinningTemp);
  // Clearing the pointer keeps a second call from releasing the same block twice.
  job.skinMatrices = nullptr;
}

// The device gets RunDeviceJob instead of SkinMesh so that the buffer it passes becomes the job's
// destination first.
void InstallDeviceSkinning() { SetSkinningJobFuncs(&RunDeviceJob, &FreeSkinMatrices); }

namespace {

template <class Index>
void AccumulateNormals(const UInt8* positions, int positionStride, const Index* indices,
                       UInt32 vertexCount, UInt32 triangleCount, UInt8* normals, int normalStride) {
  if (positions == nullptr || normals == nullptr) return;
  // Positions are read as three floats: copying the 12 bytes through a temporary makes the
  // compiler store and reload them at mixed widths, which stalls every triangle.
  const auto position = [&](UInt32 i) {
    const float* p =
        reinterpret_cast<const float*>(positions + static_cast<size_t>(i) * positionStride);
    return Vector3f(p[0], p[1], p[2]);
  };
  const auto normal = [&](UInt32 i) {
    return reinterpret_cast<Vector3f*>(normals + static_cast<size_t>(i) * normalStride);
  };
  // The normal buffer itself holds the running sums, so it has to be cleared before any triangle
  // is added.
  for (UInt32 i = 0; i < vertexCount; ++i) *normal(i) = Vector3f(0, 0, 0);
  for (UInt32 t = 0; t < triangleCount; ++t) {
    const UInt32 a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
    // All three indices are tested before any sum changes, so a skipped triangle adds to none of
    // its corners.
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    const Vector3f pa = position(a);
    // The cross product is twice the triangle's area long, which gives the weighting: legs of 2
    // and 3 at a right angle add a vector of length 6. A triangle with no area adds zero.
    const Vector3f face = Cross(position(b) - pa, position(c) - pa);
    *normal(a) += face;
    *normal(b) += face;
    *normal(c) += face;
  }
  for (UInt32 i = 0; i < vertexCount; ++i) {
    Vector3f& n = *normal(i);
    const float squared = SqrMagnitude(n);
    // A zero sum stays zero; dividing by its length would turn it into NaN.
    if (squared != 0.0f) n *= 1.0f / std::sqrt(squared);
  }
}

}  // namespace

void RecalculateNormals(const UInt8* positions, int positionStride, const UInt32* indices,
                        UInt32 vertexCount, UInt32 triangleCount, UInt8* normals,
                        int normalStride) {
  AccumulateNormals(positions, positionStride, indices, vertexCount, triangleCount, normals,
                    normalStride);
}

void RecalculateNormals(const UInt8* positions, int positionStride, const UInt16* indices,
                        UInt32 vertexCount, UInt32 triangleCount, UInt8* normals,
                        int normalStride) {
  AccumulateNormals(positions, positionStride, indices, vertexCount, triangleCount, normals,
                    normalStride);
}

}  // namespace MeshSkinning
