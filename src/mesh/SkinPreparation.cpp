/*
 * Prepares what a skinning job needs: temporary memory, skin matrices, moved bounds and the byte
 * layout of a vertex. The functions keep no state between calls and write their results to objects
 * the caller owns. SetSkinJobLayout leaves the strides, pointers and counts of the job to the
 * caller.
 */
#include "mesh/SkinPreparation.h"

#include <cstdint>
#include <limits>

#include "core/MemoryManager.h"
#include "gfx/VBO.h"
#include "math/VectorKernels.h"
#include "mesh/Mesh.h"

SkinScratch::SkinScratch(size_t size, size_t alignment) {
  if (NeedsHeap(size, alignment)) {
    m_Heap = MallocAlignedWithLabel(size, static_cast<int>(alignment), kMemSkinningTemp,
                                    kAllocateOptionNone, __FILE__, __LINE__);
    m_Data = m_Heap;
  } else {
    uintptr_t p = reinterpret_cast<uintptr_t>(m_Stack);
    // Rounds up to the next multiple of alignment, which must be a power of two: 0x1010 at 64
    // becomes 0x1040. NeedsHeap counts the alignment - 1 bytes this can skip.
    p = (p + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    m_Data = reinterpret_cast<void*>(p);
  }
}

SkinScratch::~SkinScratch() { FreeWithLabel(m_Heap, kMemSkinningTemp); }

void CalculateSkinMatrices(const Matrix4x4f& base, const Matrix4x4f* boneWorld,
                           const Matrix4x4f* bindPoses, int count, Matrix4x4f* out) {
  if (count <= 0) return;
  MultiplyMatrixArrayWithBase4x4(&base, boneWorld, bindPoses, out, count);
}

bool CalculateBoneBounds(Mesh* mesh, const Matrix4x4f* boneMatrices, int boneCount,
                         MinMaxAABB& out) {
  if (mesh == nullptr) return false;
  const BoneBoundsContainer& boxes = mesh->GetBoneBounds();
  if (static_cast<size_t>(boneCount) != boxes.size() || mesh->GetMaxBoneIndex() >= boneCount)
    return false;
  const float inf = std::numeric_limits<float>::infinity();
  // The inverted box lets the first encapsulated point set both corners; if every bone is skipped
  // it stays inverted and the result is still true.
  out = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
  for (int i = 0; i < boneCount; ++i) {
    const MinMaxAABB& box = boxes[static_cast<size_t>(i)];
    if (!(box.m_Min.x <= box.m_Max.x)) continue;  // no vertex follows this bone
    const AABB moved = TransformAABBByMatrix(
        AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f), boneMatrices[i]);
    out.Encapsulate(moved.GetMin());
    out.Encapsulate(moved.GetMax());
  }
  return true;
}

void SetSkinJobLayout(UInt32 channelMask, SkinMeshInfo& job) {
  int running = 0, normalOffset = 0, tangentOffset = 0;
  for (int c = 0; c < kVertexChannelCount; ++c) {
    // The offset is taken before the channel's own size is added, so it marks where the channel
    // starts.
    if (c == kVertexChannelNormal) normalOffset = running;
    if (c == kVertexChannelTangent) tangentOffset = running;
    if (channelMask & (1u << c)) running += GetVertexChannelSize(c);
  }
  job.normalOffset = normalOffset;
  job.tangentOffset = tangentOffset;
  job.copyOffset = normalOffset;
  job.copySize = running - normalOffset;
  job.hasNormals = (channelMask & kNormalMask) != 0;
  job.hasTangents = (channelMask & kTangentMask) != 0;
  if (job.hasNormals) {
    job.copyOffset += 12;
    job.copySize -= 12;
  }
  // One range can leave the tangent out only if it follows the copied channels. Position 12,
  // normal 12, others 16 and tangent 16 give copySize 44, then 32, then 16.
  if (job.hasTangents) job.copySize -= 16;
}
