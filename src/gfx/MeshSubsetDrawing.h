// Drawing one or all submeshes of a mesh through its vertex buffer, optionally under a
// temporary world matrix (the scripts' immediate mesh drawing).
#pragma once

#include <cstdint>

#include "gfx/ChannelBindings.h"

class Matrix4x4f;
class VBO;

// What the drawing needs of a mesh: its vertex buffer for a channel set and its submeshes.
class SubsetDrawableMesh {
 public:
  struct SubMesh {
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    bool strip = false;
    uint32_t triangleCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
  };
  virtual ~SubsetDrawableMesh() = default;
  // The buffer holding the channels (refreshed when needed), null without vertex data;
  // availableChannels receives the channels it has.
  virtual VBO* GetVBOForChannels(uint32_t channelMask, uint32_t* availableChannels) = 0;
  virtual int GetSubMeshCount() const = 0;
  virtual const SubMesh& GetSubMesh(int index) const = 0;
};

// Draws submesh index, clamped to the last one (an index past it, or -1 taken unsigned, draws
// the last); nothing without a buffer or without submeshes.
void DrawMeshSubset(const ChannelBindings& channels, SubsetDrawableMesh& mesh, int subMeshIndex);
// Draws under matrix (transform type 2), every submesh in order for index -1; the device's view
// and world matrices are as before afterwards. cameraView: the view of the camera being
// rendered, or null.
void DrawMeshWithMatrix(const ChannelBindings& channels, SubsetDrawableMesh& mesh,
                        const Matrix4x4f& matrix, int subMeshIndex,
                        const Matrix4x4f* cameraView = nullptr);
