// Collects consecutive draws of mesh renderers that use the same shader pass, with their world
// matrices, and hands them to the mesh renderer's batch drawing in one go.
#pragma once

#include <vector>

#include "gfx/ChannelBindings.h"
#include "math/Matrix4x4f.h"

// What the queue needs of a renderer: its type (1 for a mesh renderer, the only kind batched)
// and its own render call with the current world matrix.
class BatchRenderer {
 public:
  virtual ~BatchRenderer() = default;
  virtual int GetRendererType() const = 0;
  virtual void Render(int subMeshIndex, const ChannelBindings& channels) = 0;
};

struct RenderBatchItem {
  Matrix4x4f worldMatrix;
  BatchRenderer* renderer = nullptr;
  int subMeshIndex = 0;
  int transformType = 0;
};

// The mesh renderer's batch drawing of two or more items (installed by the meshes).
using DrawRenderBatchFunc = void (*)(const RenderBatchItem* items, int count,
                                     const ChannelBindings& channels);
void SetDrawRenderBatchFunc(DrawRenderBatchFunc func);

class RenderBatchQueue {
 public:
  void Add(BatchRenderer* renderer, int subMeshIndex, const ChannelBindings* channels,
           const Matrix4x4f& matrix, int transformType);
  void Flush();
  RenderBatchItem& PushBack();
  void Resize(size_t count, bool growByDoubling);
  size_t size() const { return m_Count; }
  size_t capacity() const { return m_Items.size(); }

 private:
  static void DrawAlone(const RenderBatchItem& item, const ChannelBindings& channels);
  std::vector<RenderBatchItem> m_Items;  // storage; m_Count of them are queued
  size_t m_Count = 0;
  const ChannelBindings* m_Channels = nullptr;
};
