// Renderer (class 25, abstract): the component under every scene renderer. It joins the object
// model to the BaseRenderer interface of culling and the render loops: materials and static-batch
// subsets, lightmap and light-probe settings, the registration in the scene registry (through
// the renderer update list), cached world bounds and the became-visible/invisible messages.
#pragma once

#include <vector>

#include "baseclasses/GameObject.h"
#include "containers/LinkedList.h"
#include "renderer/BaseRenderer.h"

class Transform;
class LODGroup;
struct SceneNode;

// An animation that uses its renderers to decide its own visibility.
class RendererCullingAnimation {
 public:
  virtual ~RendererCullingAnimation() = default;
  virtual void RendererBecameVisible() = 0;
  // Re-evaluate: visible while any of its renderers is visible in scene.
  virtual void CheckRendererVisibility() = 0;
  virtual void RemoveRenderer(class Renderer& renderer) = 0;
};

class Renderer : public Korva::Component, public BaseRenderer {
  DECLARE_OBJECT_CLASS(Renderer, Korva::Component, 25)
 public:
  Renderer(uint8_t rendererType, MemoryLabel label, ObjectCreationMode mode);
  // The scene node must already be gone (deactivation precedes destruction).
  ~Renderer() override;

  static void InitializeClass();
  static void InitializeIdentityTransform();
  static void CleanupIdentityTransform();
  static Transform* GetIdentityTransform();

  // Object and component overrides.
  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void ResetWithContext(int context) override;
  void SupportedMessagesDidChange(UInt32 mask) override;
  void Deactivate(int mode) override;

  // BaseRenderer.
  void RendererBecameVisible() override;
  void RendererBecameInvisible() override;
  int GetLayer() const override;
  void UpdateTransformInfo() override;
  int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
  PPtr<Korva::Material> GetMaterial(int index) const override { return m_Materials[index]; }
  int GetSubsetIndex(int index) const override {
    return m_SubsetIndices.empty() ? index : static_cast<int>(m_SubsetIndices[index]);
  }
  // Each subclass computes its own local bounds into the transform info.
  virtual void UpdateLocalAABB() {}
  virtual void UpdateRendererRegistration();

  // Switches.
  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  bool GetVisible() const { return m_Visible; }
  void SetVisible(bool visible);
  bool ShouldBeInScene();
  bool IsVisibleInScene() const { return m_SceneHandle != -1 && m_IsVisibleInScene; }

  // Bounds and placement.
  void TransformChanged();
  void BoundsChanged();
  void LayerChanged();
  Transform& GetStaticBatchRootTransform();
  Vector3f GetLightProbeInterpolationPosition(const AABB* nodeWorldBounds = nullptr);

  // Materials.
  void SetMaterialCount(int count);
  void SetMaterialPPtr(int index, PPtr<Korva::Material> material) { m_Materials[index] = material; }
  Korva::Material* GetInstantiatedMaterial(int index, bool quiet = false);
  const std::vector<PPtr<Korva::Material>>& GetMaterialArray() const { return m_Materials; }
  const std::vector<UInt32>& GetSubsetIndices() const { return m_SubsetIndices; }
  void SetSubsetIndices(const std::vector<UInt32>& indices) { m_SubsetIndices = indices; }
  void SetStaticBatchRoot(Transform* root);
  void UpdateSubsetIndices();

  // Registration.
  int GetSceneHandle() const { return m_SceneHandle; }
  void SetSceneHandle(int handle) { m_SceneHandle = handle; }
  void RemoveFromScene();
  void UpdateSceneNode();
  bool IsInUpdateList() const { return m_UpdateListNode.IsInList(); }

  // Links set and cleared by their owners.
  void SetCullingAnimation(RendererCullingAnimation* animation) { m_CullingAnimation = animation; }
  RendererCullingAnimation* GetCullingAnimation() const { return m_CullingAnimation; }
  // The LOD group that lists this renderer (set and cleared by the group).
  void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
  LODGroup* GetLODGroup() const { return m_LODGroup; }

  bool GetUseLightProbes() const { return m_UseLightProbes; }
  void SetUseLightProbes(bool value) { m_UseLightProbes = value; }
  int& GetLightProbeSearchHint() { return m_LightProbeSearchHint; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 protected:
  // Joins (true) or leaves the renderer update list.
  void UpdateManagerState(bool active);
  // The matrix part of the transform info: the world matrix and its type, again when the
  // transform has changed. Answers the transform they come from (the static batch root).
  Transform& UpdateWorldMatrix();

 private:
  void UpdateLODInfo();
  bool ReadWillRenderBit();
  friend void UpdateAllRenderers();

  int m_SceneHandle = -1;
  ListNode<Renderer> m_UpdateListNode;
  std::vector<PPtr<Korva::Material>> m_Materials;
  std::vector<UInt32> m_SubsetIndices;
  PPtr<Transform> m_StaticBatchRoot;
  RendererCullingAnimation* m_CullingAnimation = nullptr;
  LODGroup* m_LODGroup = nullptr;
  bool m_Enabled = true;
  bool m_Visible = true;
  bool m_UseLightProbes = false;
  PPtr<Transform> m_LightProbeAnchor;
  int m_LightProbeSearchHint = -1;
};

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Enabled, "m_Enabled", 1);
  transfer.Transfer(m_CastShadows, "m_CastShadows");
  transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
  transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 1);
  transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 1);
  transfer.Transfer(m_Materials, "m_Materials");
  transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
  transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
  transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
  transfer.Align();
  transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}

// Brings every renderer of the renderer update list up to date in the scene registry.
void UpdateAllRenderers();
// Renderers waiting in the update list.
int GetRendererUpdateListCount();
