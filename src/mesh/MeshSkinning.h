// Skinning on the processor: one SkinMeshInfo job moves every vertex of a mesh by a weighted
// blend of 1, 2 or 4 skin matrices, turns its normal and tangent by the same blend and copies
// the channels skinning does not touch; plus the area-weighted normal recalculation of meshes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "baseclasses/BaseTypes.h"

class Matrix4x4f;
class VertexData;

// One skinning job, handed to the graphics device and to the kernels.
struct SkinMeshInfo {
  int bonesPerVertex = 0;  // 1, 2 or 4; anything else skins nothing
  // One int32 bone index per vertex, BoneInfluence2 or BoneInfluence records (by bonesPerVertex).
  const void* influences = nullptr;
  int boneCount = 0;
  const void* source = nullptr;
  void* destination = nullptr;  // filled by the device: the mapped skin buffer
  int sourceStride = 0;
  int destinationStride = 0;
  // The byte range of each vertex copied unchanged (the channels after position and normal,
  // the tangent excluded).
  int copyOffset = 0;
  int copySize = 0;
  int normalOffset = 0;
  int tangentOffset = 0;
  bool hasNormals = false;
  bool hasTangents = false;
  int vertexCount = 0;
  const VertexData* meshVertexData = nullptr;
  Matrix4x4f* skinMatrices = nullptr;  // boneCount matrices, 64-byte aligned
};

namespace MeshSkinning {

// Runs the vector kernels when the layout suits them, else the generic loop.
void SkinMesh(SkinMeshInfo& job);
// The kernel path: false (nothing written) for layouts it does not cover.
bool SkinMeshOptimized(SkinMeshInfo& job);
// Every layout, with explicit strides and offsets.
void SkinMeshGeneric(SkinMeshInfo& job);

// boneCount × 64 bytes, 64-byte aligned, into job.skinMatrices; FreeSkinMatrices releases them
// (also when the job never ran).
void AllocateSkinMatrices(SkinMeshInfo& job, int boneCount);
void FreeSkinMatrices(SkinMeshInfo& job);
// Puts the two functions above in the graphics device's hands (its SkinMesh runs the jobs).
void InstallDeviceSkinning();

// Area-weighted vertex normals: every normal the sum of the unnormalised face normals
// (b − a) × (c − a) of its triangles, then normalised; a vertex without triangles gets zero.
// Triangles with an index at or past vertexCount are skipped.
void RecalculateNormals(const UInt8* positions, int positionStride, const UInt32* indices,
                        UInt32 vertexCount, UInt32 triangleCount, UInt8* normals, int normalStride);
// The same over 16-bit indices, as a mesh's index buffer holds them (no widened copy).
void RecalculateNormals(const UInt8* positions, int positionStride, const UInt16* indices,
                        UInt32 vertexCount, UInt32 triangleCount, UInt8* normals, int normalStride);

}  // namespace MeshSkinning
