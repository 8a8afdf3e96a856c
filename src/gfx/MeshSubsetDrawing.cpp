/*
 * Draws submeshes through the vertex buffer the mesh supplies for the bound channels.
 * DrawMeshWithMatrix swaps in its own transforms, lets DrawMeshSubset do each draw, then puts the
 * device's matrices back.
 */
#include "gfx/MeshSubsetDrawing.h"

#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "math/Matrix4x4f.h"

void DrawMeshSubset(const ChannelBindings& channels, SubsetDrawableMesh& mesh, int subMeshIndex) {
  uint32_t available = 0;
  VBO* vbo = mesh.GetVBOForChannels(channels.sourceMask, &available);
  const int count = mesh.GetSubMeshCount();
  if (vbo == nullptr || count == 0) return;
  const uint32_t last = static_cast<uint32_t>(count - 1);
  const uint32_t index =
      static_cast<uint32_t>(subMeshIndex) > last ? last : static_cast<uint32_t>(subMeshIndex);
  const SubsetDrawableMesh::SubMesh& s = mesh.GetSubMesh(static_cast<int>(index));
  // Channels the pass reads but the buffer lacks travel as the missing mask: sourceMask 0b1011
  // with available 0b0011 passes 0b1000.
  vbo->DrawVBO(channels, s.firstIndexByte, s.indexCount, s.strip, s.triangleCount, s.firstVertex,
               s.vertexCount, channels.sourceMask & ~available);
}

void DrawMeshWithMatrix(const ChannelBindings& channels, SubsetDrawableMesh& mesh,
                        const Matrix4x4f& matrix, int subMeshIndex, const Matrix4x4f* cameraView) {
  GfxDevice& device = GetGfxDevice();
  // Copies rather than references, so the setters below cannot change what is restored at the end.
  const Matrix4x4f savedView = device.GetViewMatrix();
  const Matrix4x4f savedWorld = device.GetWorldMatrix();
  if (cameraView != nullptr) device.SetViewMatrix(*cameraView);
  device.SetWorldMatrixAndType(matrix, kTransformUniformScale);
  if (subMeshIndex == -1) {
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i) DrawMeshSubset(channels, mesh, i);
  } else {
    DrawMeshSubset(channels, mesh, subMeshIndex);
  }
  device.SetViewMatrix(savedView);
  device.SetWorldMatrix(savedWorld);
}
