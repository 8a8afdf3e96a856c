// Korva::Scene (class 29): the per-level registry of everything a camera may draw. Each registered
// renderer owns one node, addressed by a dense handle, with a copy of its world bounds; a cull
// tests the bounds against a camera's planes (or asks the occlusion kit when the level has PVS
// data), filters by layer, LOD masks and per-layer distances, and reports survivors through a
// callback. One visibility byte per node drives the became-visible/invisible messages.
#pragma once

#include <cstdint>
#include <vector>

#include "baseclasses/GameManager.h"
#include "baseclasses/PPtr.h"
#include "geometry/AABB.h"
#include "renderer/CullingParameters.h"
#include "renderer/IntermediateRenderer.h"

class BaseRenderer;
class Renderer;
struct OcclusionData;
struct OcclusionQuery;
struct SceneTestAccess;

struct SceneNode {
  BaseRenderer* renderer = nullptr;
  uint32_t layer = 0;
  int32_t pvsIndex = -1;
  uint32_t lodGroup = 0;
  uint32_t lodMask = 0;
  bool cullerFlag = false;
  bool willRender = false;
  bool boundsDirty = false;
  bool disabled = false;
};

// An animation that decides its own visibility from its bounds; it links itself into the scene
// and unlinks itself (RemoveCulledAnimation) before it goes away.
class CulledAnimation {
 public:
  virtual ~CulledAnimation() = default;
  virtual AABB GetCullingBounds() = 0;
  virtual uint32_t GetCullingLayer() = 0;
  virtual void SetCullingVisible(bool visible) = 0;
  bool m_SeenThisFrame = false;
};

// The level-of-detail groups' side of a cull (installed by the LOD manager): the masks for one
// camera (one byte per group) and the fade of a node. Without it every group is at level 0.
struct SceneLODHooks {
  const uint8_t* (*computeMasks)(const CullingParameters& parameters) = nullptr;
  float (*getFade)(uint32_t lodGroup, uint32_t lodMask) = nullptr;
};
void SetSceneLODHooks(const SceneLODHooks& hooks);
const SceneLODHooks& GetSceneLODHooks();

namespace Korva {

class Scene : public LevelGameManager {
  DECLARE_OBJECT_CLASS(Scene, LevelGameManager, 29)
 public:
  typedef bool (*CullCallback)(void* context, const SceneNode& node, const AABB& bounds);

  Scene(MemoryLabel label, ObjectCreationMode mode);
  ~Scene() override;

  void AwakeFromLoad(int mode) override;

  // -1 while locked.
  int AddRenderer(BaseRenderer& renderer);
  // Null (with "Invalid SceneHandle") for a bad handle; deferred while locked.
  BaseRenderer* RemoveRenderer(int handle);
  void SetDirtyAABB(int handle);
  void SetRendererAABB(int handle, const AABB& bounds);
  void SetRendererLayer(int handle, uint32_t layer) { m_Nodes[handle].layer = layer; }
  void SetRendererWillRender(int handle, bool value) { m_Nodes[handle].willRender = value; }
  void SetRendererLOD(int handle, uint32_t group, uint32_t mask) {
    m_Nodes[handle].lodGroup = group;
    m_Nodes[handle].lodMask = mask;
  }

  void CullScene(CullingParameters& parameters, CullCallback callback, void* context,
                 const IntermediateRenderers* extra);
  void LockRegistration(bool lock) { m_LockCount += lock ? 1 : -1; }
  bool IsLocked() const { return m_LockCount > 0; }
  void BeginFrameRendering();
  void ApplyPendingRemovals();
  void EndFrameVisibility();
  void ResetVisibility();
  // Whether the PVS bindings are to be rebuilt before the next camera (set by loading).
  bool NeedsPVSRebuild() const { return m_RebuildPVS; }
  void RebuildPVSBindingsIfNeeded();
  void RebuildPVSBindings();

  IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
  void ClearIntermediateRenderers() { m_IntermediateRenderers.ClearFrom(0); }

  void AddCulledAnimation(CulledAnimation& animation);
  void RemoveCulledAnimation(CulledAnimation& animation);

  // Read access for the tests, benchmarks and the culler.
  int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
  const SceneNode& GetNode(int handle) const { return m_Nodes[handle]; }
  const AABB& GetBounds(int handle) const { return m_Bounds[handle]; }
  uint8_t GetVisibility(int handle) const { return m_Visibility[handle]; }
  bool HasPVSData() const { return m_PVSData != nullptr; }
  bool HasQueryObject() const { return m_Query != nullptr; }
  // Culls whose scratch arrays came from the heap (above 2000 bytes), since start.
  static int GetHeapScratchCount();

  static bool IsLayerDistanceCulled(const CullingParameters& parameters, uint32_t layer,
                                    const AABB& bounds);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  friend struct ::SceneTestAccess;
  void RemoveNodeNow(int handle);
  void SwapNodes(int a, int b);
  void RefreshDirtyBounds();
  bool IsBoundsVisible(const CullingParameters& parameters, const AABB& bounds) const;
  bool PassesNodeFilter(const CullingParameters& parameters, const SceneNode& node,
                        const AABB& bounds) const;
  void CullRegisteredRenderers(CullingParameters& parameters, CullCallback callback, void* context);
  void CullAnimations(const CullingParameters& parameters);
  void CullRendererList(const CullingParameters& parameters, const IntermediateRenderers& list,
                        CullCallback callback, void* context);
  void SendBecameVisible();
  void UnloadPVSData();
  void LoadPVSData(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> SavePVSBytes() const;

  IntermediateRenderers m_IntermediateRenderers;
  std::vector<int32_t> m_PendingRemovals;
  std::vector<PPtr<Object>> m_PVSObjectsArray;
  std::vector<PPtr<Object>> m_PVSPortalsArray;
  std::vector<SceneNode> m_Nodes;
  std::vector<AABB> m_Bounds;
  std::vector<uint8_t> m_Visibility;
  std::vector<int32_t> m_DirtyHandles;
  std::vector<CulledAnimation*> m_CulledAnimations;  // null: unlinked during a walk
  int m_CulledAnimationWalks = 0;
  void* m_QueryStorage = nullptr;
  OcclusionQuery* m_Query = nullptr;
  std::vector<uint32_t> m_PortalStates;
  OcclusionData* m_PVSData = nullptr;
  uint32_t m_QueryMode = 1;
  int32_t m_LockCount = 0;
  bool m_RebuildPVS = false;
};

template <class TransferFunction>
void Scene::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  std::vector<uint8_t> pvs;
  if (transfer.IsWriting() && m_PVSData != nullptr) pvs = SavePVSBytes();
  transfer.Transfer(pvs, "m_PVSData");
  if (transfer.IsReading()) LoadPVSData(pvs);
  TRANSFER(m_QueryMode);
  TRANSFER(m_PVSObjectsArray);
  TRANSFER(m_PVSPortalsArray);
}

}  // namespace Korva

// The scene of manager slot 18, or null.
Korva::Scene* GetScenePtr();
