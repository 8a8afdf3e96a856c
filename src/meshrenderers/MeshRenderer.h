// MeshRenderer (class 23): the Renderer that draws its MeshFilter's mesh, one submesh per
// material. It follows the mesh's changes as one of its users, keeps a pre-scaled copy while its
// transform has non-uniform scale, and draws runs of compatible instances as one static or
// dynamic batch.
#pragma once

#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "math/Matrix4x4f.h"
#include "renderer/Renderer.h"

class Mesh;
struct RenderBatchItem;

class MeshRenderer : public Renderer {
  DECLARE_OBJECT_CLASS(MeshRenderer, Renderer, 23)
 public:
  // Static batches stop at the device's static-batch index limit; dynamic batches take meshes
  // of at most this many vertex-channel units, up to this many indices in all.
  static constexpr int kDynamicBatchingVertexChannelLimit = 900;
  static constexpr int kDynamicBatchingIndexLimit = 32000;

  MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
  // Destroys the scaled copy and leaves the mesh's user list.
  ~MeshRenderer() override;

  static void InitializeClass();
  static void CleanupClass();

  void AwakeFromLoad(int mode) override;
  void UpdateLocalAABB() override;
  void Render(int subsetIndex, const ChannelBindings& channels) override;
  int GetStaticBatchIndex() const override;

  // Set by the mesh filter; not stored.
  void SetSharedMesh(PPtr<Mesh> mesh);
  PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
  Mesh* GetCachedMesh() const { return m_CachedMesh; }
  // The mesh to draw: the scaled copy under non-uniform scale, else the shared mesh; null
  // without a mesh.
  Mesh* GetMeshUsedForRendering();
  // The pre-scaled copy, null when there is none.
  Mesh* GetScaledMesh() const;

  // Draws instances (all of them mesh renderers) in order, as batches where runs allow.
  static void RenderMultiple(const RenderBatchItem* items, int count,
                             const ChannelBindings& channels);

  // Message effects.
  void TransformChangedWithMask(int mask);
  void MeshBoundsChanged() { TransformChanged(); }
  void MeshDeleted() { m_CachedMesh = nullptr; }
  void MeshModified();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 private:
  struct ScaledMesh {
    Matrix4x4f scale;
    Mesh* mesh = nullptr;
  };
  void UpdateCachedMesh();
  void FreeScaledMesh();

  ListNode<Object> m_MeshUserNode;
  Mesh* m_CachedMesh = nullptr;
  PPtr<Mesh> m_Mesh;
  ScaledMesh* m_ScaledMesh = nullptr;
  bool m_ScaledMeshDirty = true;
  bool m_MeshChanged = false;
};
