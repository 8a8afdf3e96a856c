// SkinnedMeshRenderer (class 137): the Renderer that draws a Mesh whose vertices follow a set of
// bone transforms. Once per frame, before the cameras render, every visible skinned renderer is
// skinned on the processor in one device batch into a dynamic vertex buffer it owns; its bounds
// follow the bones every frame when asked to, else a cached box in the root's space.
#pragma once

#include <vector>

#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "geometry/AABB.h"
#include "renderer/Renderer.h"

class Mesh;
class Transform;
class VBO;
struct SkinMeshInfo;

class SkinnedMeshRenderer : public Renderer {
  DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer, 137)
 public:
  SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
  // Releases the skin buffer and leaves the mesh's users and the visible list.
  ~SkinnedMeshRenderer() override;

  static void InitializeClass();
  static void CleanupClass();

  void AwakeFromLoad(int mode) override;
  void Reset() override;
  void ResetWithContext(int context) override;
  void Deactivate(int mode) override;
  void UpdateTransformInfo() override;
  void UpdateRendererRegistration() override;
  void Render(int subsetIndex, const ChannelBindings& channels) override;

  // Skins every renderer of the visible list in one device batch.
  static void UpdateAllSkinnedMeshes();
  // Renderers in the visible list, and those the last batch skinned.
  static int GetVisibleCount();
  static const std::vector<SkinnedMeshRenderer*>& GetSkinnedThisFrame();

  // The mesh.
  PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
  void SetSharedMesh(PPtr<Mesh> mesh);
  Mesh* GetCachedMesh() const { return m_CachedMesh; }
  void UpdateCachedMesh();

  // Bones: one per bind pose of the mesh, in the same order.
  const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
  void SetBones(const std::vector<PPtr<Transform>>& bones);
  PPtr<Transform> GetRootBone() const { return m_RootBone; }
  void SetRootBone(PPtr<Transform> root);
  // The root bone when it resolves, else the renderer's own placement.
  Transform& GetRootTransform();

  // Bones per vertex: the stored value, or the current quality level's when it is 0.
  int GetQuality() const;
  int GetStoredQuality() const { return m_Quality; }
  void SetQuality(int quality);
  bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
  void SetUpdateWhenOffscreen(bool value);
  // The cached bounds in the root's space.
  const AABB& GetCachedAABB() const { return m_AABB; }
  bool IsAABBDirty() const { return m_DirtyAABB; }

  bool IsSkinVisible() const { return m_SkinVisible; }
  bool IsInVisibleList() const { return m_VisibleNode.IsInList(); }
  bool GetNeedsSkin() const { return m_NeedsSkin; }
  VBO* GetSkinBuffer() const { return m_SkinBuffer; }
  UInt32 GetChannelMask() const { return m_ChannelMask; }

  // Fills a job for this renderer: skin matrices, influences, layout and the skin buffer
  // (created or uploaded when needed). False when nothing can be skinned.
  bool PrepareSkin(SkinMeshInfo& job, UInt32 requestedChannels);
  // Hands a prepared job to the device.
  void SubmitSkin(SkinMeshInfo& job, int fence);

  // Message effects.
  void BecameVisible();
  void BecameInvisible();
  void MeshDeleted() { m_CachedMesh = nullptr; }
  void MeshModified() { m_MeshChanged = true; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  void ResetSkinnedFields();
  // In the visible list exactly while visible, enabled and active.
  void UpdateVisibleList(bool active);
  // Each bone's local-to-world matrix, identity for bones that do not resolve; false when none
  // resolves.
  bool GetBoneWorldMatrices(Matrix4x4f* out);
  bool CalculateSkinMatrices(const Matrix4x4f& base, Matrix4x4f* out);

  ListNode<Object> m_MeshUserNode;
  ListNode<SkinnedMeshRenderer> m_VisibleNode;
  PPtr<Mesh> m_Mesh;
  Mesh* m_CachedMesh = nullptr;
  std::vector<PPtr<Transform>> m_Bones;
  PPtr<Transform> m_RootBone;
  AABB m_AABB;
  int m_Quality = 0;
  bool m_UpdateWhenOffscreen = false;
  bool m_DirtyAABB = true;
  bool m_SkinVisible = false;
  bool m_MeshChanged = false;
  bool m_NeedsSkin = false;
  // The stored-data problems this renderer meets every frame are reported once each.
  bool m_ReportedBindPoses = false;
  bool m_ReportedNoSkin = false;
  VBO* m_SkinBuffer = nullptr;
  UInt32 m_ChannelMask = 0;
  UInt32 m_MissingChannels = 0;
};

template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.SetVersion(2);
  transfer.TransferWithTypeString(m_Quality, "m_Quality", "int", kEditableFieldMask);
  transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kEditableFieldMask);
  transfer.Align();
  transfer.Transfer(m_Mesh, "m_Mesh");
  transfer.Transfer(m_Bones, "m_Bones", 1);
  transfer.Transfer(m_RootBone, "m_RootBone");
  transfer.Transfer(m_AABB, "m_AABB");
  transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
}
