// What a skinned renderer computes before a skinning job runs, apart from its component: the
// skin matrices from the bones, the bounds from the mesh's per-bone boxes, the job's copy range
// for a channel set, and the per-call scratch that lives on the stack while it is small.
#pragma once

#include <cstddef>

#include "baseclasses/BaseTypes.h"
#include "geometry/AABB.h"
#include "mesh/MeshSkinning.h"

class Mesh;

// Scratch of size bytes at alignment: on the stack when size + alignment - 1 is below 2000
// bytes, else from the heap under a temporary label, freed with the object.
class SkinScratch {
 public:
  static constexpr size_t kStackLimit = 2000;
  SkinScratch(size_t size, size_t alignment);
  ~SkinScratch();
  SkinScratch(const SkinScratch&) = delete;
  SkinScratch& operator=(const SkinScratch&) = delete;

  void* Get() const { return m_Data; }
  bool IsOnHeap() const { return m_Heap != nullptr; }
  // Whether size bytes at alignment go to the heap.
  static bool NeedsHeap(size_t size, size_t alignment) {
    return size + alignment - 1 >= kStackLimit;
  }

 private:
  alignas(64) unsigned char m_Stack[kStackLimit];
  void* m_Heap = nullptr;
  void* m_Data = nullptr;
};

// out[i] = base × boneWorld[i] × bindPoses[i] for i < count.
void CalculateSkinMatrices(const Matrix4x4f& base, const Matrix4x4f* boneWorld,
                           const Matrix4x4f* bindPoses, int count, Matrix4x4f* out);

// The box around every bone's box (in bind-pose space) moved by that bone's matrix. False
// without a mesh, when boneCount differs from the mesh's boxes, or when the mesh uses a bone
// index that is not below boneCount.
bool CalculateBoneBounds(Mesh* mesh, const Matrix4x4f* boneMatrices, int boneCount,
                         MinMaxAABB& out);

// Fills the job's layout fields for a mesh's interleaved channels: the normal and tangent
// offsets, and the copy range (the channels after position and normal, the tangent excluded).
void SetSkinJobLayout(UInt32 channelMask, SkinMeshInfo& job);
