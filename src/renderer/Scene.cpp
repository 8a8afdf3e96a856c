/*
 * Keeps the registered renderers in three parallel arrays (node, bounds, visibility byte) and
 * culls them for each camera. A renderer's handle is its index in these arrays, so code that moves
 * a node must move all three entries and tell the renderer its new handle. CullScene passes the
 * surviving nodes to a callback and marks them as seen; EndFrameVisibility later turns those marks
 * into became-invisible messages. When occlusion data is loaded, RebuildPVSBindings orders the
 * nodes so that occlusion object i sits at handle i, which lets query results serve directly as
 * handles.
 */
#include "renderer/Scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/Logging.h"
#include "renderer/BaseRenderer.h"
#include "renderer/OcclusionKit.h"
#include "renderer/Renderer.h"

namespace {

// While computeMasks is null, CullScene passes no LOD masks and the LOD test is skipped.
SceneLODHooks gLODHooks;
int gHeapScratchCount = 0;

// Per-call int arrays: on the stack while their size plus the 15 alignment bytes stays below
// 2000 bytes, else on the heap for the duration of the call.
class ScratchInts {
 public:
  explicit ScratchInts(size_t count) {
    // With 4-byte ints, 496 entries still fit (1984 + 15 = 1999), while 497 give 2003 and go to
    // the heap. The contents start uninitialized either way.
    if (count * sizeof(int32_t) + 15 < 2000) {
      m_Data = m_Stack;
    } else {
      m_Heap.reset(new int32_t[count]);
      m_Data = m_Heap.get();
      ++gHeapScratchCount;
    }
  }
  int32_t* data() { return m_Data; }

 private:
  alignas(16) int32_t m_Stack[500];
  std::unique_ptr<int32_t[]> m_Heap;
  int32_t* m_Data;
};

}  // namespace

void SetSceneLODHooks(const SceneLODHooks& hooks) { gLODHooks = hooks; }
const SceneLODHooks& GetSceneLODHooks() { return gLODHooks; }

Korva::Scene* GetScenePtr() {
  return static_cast<Korva::Scene*>(GetManagerFromContext(kSceneSlot));
}

namespace Korva {

IMPLEMENT_OBJECT_CLASS(Scene, false)

Scene::Scene(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

Scene::~Scene() {
  m_IntermediateRenderers.ClearFrom(0);
  UnloadPVSData();
  bool hadRenderers = false;
  // Removing slot 0 moves the last node into it, so the loop always takes the front until nothing
  // is left. Each Renderer gets handle -1 so that it does not keep an index into a scene that is
  // gone.
  while (!m_Nodes.empty()) {
    BaseRenderer* renderer = m_Nodes.front().renderer;
    RemoveNodeNow(0);
    if (renderer != nullptr) {
      hadRenderers = true;
      if (auto* r = dynamic_cast<Renderer*>(renderer)) r->SetSceneHandle(-1);
    }
  }
  if (hadRenderers)
    LogError(
        "Scene is being destroyed while there are hidden renderers that are using it. This is "
        "likely an editor script creating objects with hideFlags and leaving them enabled.");
}

void Scene::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  m_RebuildPVS = true;
}

int Scene::GetHeapScratchCount() { return gHeapScratchCount; }

int Scene::AddRenderer(BaseRenderer& renderer) {
  // While registration is locked nothing is added, and the caller gets -1, the same value a
  // Renderer holds when it has no node.
  if (IsLocked()) return -1;
  const int handle = static_cast<int>(m_Nodes.size());
  SceneNode node;
  node.renderer = &renderer;
  // Layer and bounds are copied into the scene, so culling reads these copies and not the
  // renderer.
  node.layer = static_cast<uint32_t>(renderer.GetLayer());
  m_Nodes.push_back(node);
  m_Bounds.push_back(renderer.GetWorldAABB());
  m_Visibility.push_back(0);
  return handle;
}

BaseRenderer* Scene::RemoveRenderer(int handle) {
  if (handle < 0 || handle >= static_cast<int>(m_Nodes.size())) {
    LogError("Invalid SceneHandle");
    return nullptr;
  }
  SceneNode& node = m_Nodes[handle];
  BaseRenderer* renderer = node.renderer;
  if (IsLocked()) {
    // The node stays until the pass ends, but it no longer points at the renderer: a script
    // may destroy the renderer before the pending removal is applied.
    m_PendingRemovals.push_back(handle);
    node.disabled = true;
    node.renderer = nullptr;
    m_Visibility[handle] = 0;
    return renderer;
  }
  // A handle below the occlusion object count is bound to the object of the same number. Filling
  // the hole with the last node would make query results point at the wrong renderer, so the slot
  // stays, empty, until RebuildPVSBindings drops it.
  if (m_PVSData != nullptr && handle < GetOcclusionKit().GetObjectCount(*m_PVSData)) {
    m_Visibility[handle] = 0;
    node.renderer = nullptr;
    node.boundsDirty = false;
    return renderer;
  }
  RemoveNodeNow(handle);
  return renderer;
}

// Fills the hole with the last node, so removal takes constant time but does not keep the order.
// Removing handle 1 of 5 moves node 4 to slot 1 and sets its renderer's handle to 1. The removed
// renderer's own handle is not touched here; that is left to the caller.
void Scene::RemoveNodeNow(int handle) {
  const int last = static_cast<int>(m_Nodes.size()) - 1;
  if (handle != last) {
    m_Nodes[handle] = m_Nodes[last];
    m_Bounds[handle] = m_Bounds[last];
    m_Visibility[handle] = m_Visibility[last];
    SceneNode& moved = m_Nodes[handle];
    // The dirty list still names the old slot, which no longer holds this node. Without a new
    // entry its bounds would stay stale while the set flag kept SetDirtyAABB from queuing it
    // again.
    if (moved.boundsDirty) m_DirtyHandles.push_back(handle);
    if (moved.renderer != nullptr)
      if (auto* r = dynamic_cast<Renderer*>(moved.renderer)) r->SetSceneHandle(handle);
  }
  m_Nodes.pop_back();
  m_Bounds.pop_back();
  m_Visibility.pop_back();
}

// Must run unlocked, or RemoveRenderer would queue the handles again. Handles are removed from
// high to low because each removal moves the last node: with 5 nodes and {2, 4} pending, taking 2
// first would move node 4 into slot 2, and the later removal of 4 would miss it.
void Scene::ApplyPendingRemovals() {
  if (m_PendingRemovals.empty()) return;
  std::vector<int32_t> pending;
  pending.swap(m_PendingRemovals);
  std::sort(pending.begin(), pending.end());
  pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    const int handle = *it;
    if (handle >= static_cast<int>(m_Nodes.size())) continue;
    // A slot in the occlusion range survives RemoveRenderer, and RebuildPVSBindings drops empty
    // nodes only when they are not disabled.
    m_Nodes[handle].disabled = false;
    RemoveRenderer(handle);
  }
}

void Scene::SetDirtyAABB(int handle) {
  SceneNode& node = m_Nodes[handle];
  // The flag keeps a handle from being queued twice, however often its renderer moves between
  // refreshes.
  if (node.boundsDirty) return;
  node.boundsDirty = true;
  m_DirtyHandles.push_back(handle);
}

// Clearing the flag makes these bounds final: a handle still in the dirty list is skipped by
// RefreshDirtyBounds.
void Scene::SetRendererAABB(int handle, const AABB& bounds) {
  m_Bounds[handle] = bounds;
  m_Nodes[handle].boundsDirty = false;
}

void Scene::RefreshDirtyBounds() {
  const int count = static_cast<int>(m_Nodes.size());
  for (int32_t handle : m_DirtyHandles) {
    // The list may hold handles of nodes that have since been removed or moved, so both the range
    // and the flag are checked.
    if (handle >= count) continue;
    SceneNode& node = m_Nodes[handle];
    if (!node.boundsDirty) continue;
    if (node.renderer != nullptr) m_Bounds[handle] = node.renderer->GetWorldAABB();
    node.boundsDirty = false;
  }
  m_DirtyHandles.clear();
}

bool Scene::IsLayerDistanceCulled(const CullingParameters& parameters, uint32_t layer,
                                  const AABB& bounds) {
  // Planar mode uses this value as the d of a copy of plane 5. Spherical mode uses it as a radius
  // around the camera position, where 0 means no limit. The sphere test looks at the box center
  // only: with a radius of 50, a center 60 away gives 3600 > 2500 and is culled, whatever the size
  // of the box.
  const float distance = parameters.layerCullDistances[layer & 31];
  switch (parameters.layerCullMode) {
    case kLayerCullPlanar: {
      Plane far = parameters.planes[5];
      far.d = distance;
      return !TestAABBAgainstPlanes(bounds, &far, 1);
    }
    case kLayerCullSpherical: {
      if (distance == 0.0f) return false;
      const Vector3f delta = bounds.m_Center - parameters.position;
      return Dot(delta, delta) > distance * distance;
    }
    default:
      return false;
  }
}

// The occlusion buffer, when present, replaces the plane test. CullRegisteredRenderers sets it, so
// the answer depends on whether that step has already run for these parameters.
bool Scene::IsBoundsVisible(const CullingParameters& parameters, const AABB& bounds) const {
  if (parameters.occlusionBuffer != nullptr)
    return GetOcclusionKit().IsBoxVisible(parameters.occlusionBuffer, bounds.GetMin(),
                                          bounds.GetMax());
  return TestAABBAgainstPlanes(bounds, parameters.planes, parameters.planeCount);
}

bool Scene::PassesNodeFilter(const CullingParameters& parameters, const SceneNode& node,
                             const AABB& bounds) const {
  // The node's layer selects one bit of the mask: layer 8 tests 1 << 8, or 256.
  if ((parameters.cullingMask & (1u << (node.layer & 31))) == 0) return false;
  if (node.renderer == nullptr || node.disabled) return false;
  // A lodMask of 0 means the node has no LOD restriction. Otherwise it must share at least one bit
  // with the mask computed for its group.
  if (node.lodMask != 0 && parameters.lodMasks != nullptr &&
      (node.lodMask & parameters.lodMasks[node.lodGroup]) == 0)
    return false;
  return !IsLayerDistanceCulled(parameters, node.layer, bounds);
}

// The order matters: the LOD masks come first because the node filter reads them, and the
// registered renderers come before animations and lists because their pass provides the occlusion
// buffer the others test against. Both pointers are cleared afterwards since they hold for this
// call only. Messages go out last, when all culling is done.
void Scene::CullScene(CullingParameters& parameters, CullCallback callback, void* context,
                      const IntermediateRenderers* extra) {
  parameters.lodMasks =
      gLODHooks.computeMasks != nullptr ? gLODHooks.computeMasks(parameters) : nullptr;
  CullRegisteredRenderers(parameters, callback, context);
  CullAnimations(parameters);
  CullRendererList(parameters, m_IntermediateRenderers, callback, context);
  if (extra != nullptr) CullRendererList(parameters, *extra, callback, context);
  parameters.occlusionBuffer = nullptr;
  parameters.lodMasks = nullptr;
  SendBecameVisible();
}

void Scene::CullRegisteredRenderers(CullingParameters& parameters, CullCallback callback,
                                    void* context) {
  // Has to come first, since everything below tests the stored bounds.
  RefreshDirtyBounds();
  const int n = static_cast<int>(m_Nodes.size());
  OcclusionKit& kit = GetOcclusionKit();
  const int p = m_PVSData != nullptr ? kit.GetObjectCount(*m_PVSData) : 0;
  ScratchInts candidates(static_cast<size_t>(n));
  int candidateCount = 0;

  alignas(16) static uint8_t bufferStorage[kOcclusionBufferStorageSize];
  if (m_Query != nullptr && parameters.useOcclusion) {
    OcclusionCamera camera;
    camera.worldToClip = parameters.worldToClipMatrix;
    camera.position = parameters.position;
    // The first six planes are left out here; a camera with 8 planes passes on planes 6 and 7.
    camera.extraPlanes = parameters.planes + 6;
    camera.extraPlaneCount = std::max(0, parameters.planeCount - 6);
    OcclusionBuffer* buffer = kit.MakeBuffer(bufferStorage);
    kit.AttachBuffer(m_Query, buffer);
    std::vector<int> visible;
    const bool frustumTested = kit.Query(m_Query, m_QueryMode, camera, visible);
    kit.DetachBuffer(m_Query);
    parameters.occlusionBuffer = buffer;
    for (int object : visible) {
      // A result without its node (data that does not match the level) is dropped.
      if (object < 0 || object >= std::min(p, n)) continue;
      if (frustumTested ||
          TestAABBAgainstPlanes(m_Bounds[object], parameters.planes, parameters.planeCount))
        candidates.data()[candidateCount++] = object;
    }
    // Nodes from p on have no occlusion object, so the query cannot report them. They are tested
    // one by one against the buffer it filled.
    for (int i = p; i < n; ++i)
      if (IsBoundsVisible(parameters, m_Bounds[i])) candidates.data()[candidateCount++] = i;
  } else {
    const AABB* bounds = m_Bounds.data();
    for (int i = 0; i < n; ++i)
      if (TestAABBAgainstPlanes(bounds[i], parameters.planes, parameters.planeCount))
        candidates.data()[candidateCount++] = i;
  }

  for (int c = 0; c < candidateCount; ++c) {
    const int i = candidates.data()[c];
    if (i >= static_cast<int>(m_Nodes.size())) continue;
    const SceneNode& node = m_Nodes[i];
    if (!PassesNodeFilter(parameters, node, m_Bounds[i])) continue;
    // Bit 1 means seen this frame, and is set only if the callback accepts the node.
    if (callback(context, node, m_Bounds[i])) m_Visibility[i] |= 1;
  }
}

void Scene::CullAnimations(const CullingParameters& parameters) {
  ++m_CulledAnimationWalks;
  // Index walk: an animation that unlinks (or is destroyed) inside a call leaves a null slot.
  for (size_t i = 0; i < m_CulledAnimations.size(); ++i) {
    CulledAnimation* animation = m_CulledAnimations[i];
    // One sighting per frame is enough, so an animation already seen by an earlier camera is
    // skipped.
    if (animation == nullptr || animation->m_SeenThisFrame) continue;
    const uint32_t layer = animation->GetCullingLayer();
    if ((parameters.cullingMask & (1u << (layer & 31))) == 0) continue;
    const AABB bounds = animation->GetCullingBounds();
    if (!IsBoundsVisible(parameters, bounds) || IsLayerDistanceCulled(parameters, layer, bounds))
      continue;
    animation->m_SeenThisFrame = true;
    animation->SetCullingVisible(true);
  }
  // Only the outermost walk removes the null slots. Doing so in a nested walk would shift entries
  // under the index of the outer one.
  if (--m_CulledAnimationWalks == 0)
    m_CulledAnimations.erase(
        std::remove(m_CulledAnimations.begin(), m_CulledAnimations.end(), nullptr),
        m_CulledAnimations.end());
}

// These renderers have no handle, so a temporary node is built for each to go through the same
// filter. The callback's result is ignored, and they get no visibility messages.
void Scene::CullRendererList(const CullingParameters& parameters, const IntermediateRenderers& list,
                             CullCallback callback, void* context) {
  for (size_t i = 0; i < list.size(); ++i) {
    IntermediateRenderer* renderer = list[i];
    if (renderer == nullptr) continue;
    const AABB& bounds = renderer->GetWorldAABB();
    SceneNode node;
    node.renderer = renderer;
    node.layer = static_cast<uint32_t>(renderer->GetLayer());
    if (!IsBoundsVisible(parameters, bounds) || !PassesNodeFilter(parameters, node, bounds))
      continue;
    callback(context, node, bounds);
  }
}

// Only a byte of exactly 1 gets the message: seen now, not seen last frame (bit 2) and not yet
// told (bit 4). Adding bit 4 makes it 5, so further cameras in the same frame do not repeat the
// message. The lock holds every node in place while handlers run, because removals are queued.
void Scene::SendBecameVisible() {
  LockRegistration(true);
  for (size_t i = 0; i < m_Nodes.size(); ++i) {
    if (m_Visibility[i] != 1) continue;
    m_Visibility[i] |= 4;
    if (BaseRenderer* renderer = m_Nodes[i].renderer) renderer->RendererBecameVisible();
  }
  LockRegistration(false);
}

// Turns this frame's bit 1 into bit 2, seen last frame. A renderer that appears goes 0, 1, 5 and
// ends the frame at 2; if seen again it goes to 3 and back to 2. If not seen, the byte is still 2
// here, so the renderer gets the became-invisible message and the byte drops to 0.
void Scene::EndFrameVisibility() {
  size_t i = 0;
  while (i < m_Nodes.size()) {
    const uint8_t byte = m_Visibility[i];
    m_Visibility[i] = (byte & 1) ? 2 : 0;
    BaseRenderer* renderer = m_Nodes[i].renderer;
    if (byte == 2 && renderer != nullptr) {
      renderer->RendererBecameInvisible();
      // The handler may have removed this node: the last one now stands here and still needs
      // its own step.
      if (i < m_Nodes.size() && m_Nodes[i].renderer != renderer) continue;
    }
    ++i;
  }
}

// Sends no messages; a renderer seen after this counts as newly visible again.
void Scene::ResetVisibility() { std::fill(m_Visibility.begin(), m_Visibility.end(), 0); }

void Scene::BeginFrameRendering() {
  RebuildPVSBindingsIfNeeded();
  // SetCullingVisible may add or remove animations, so the walk uses a copy and looks each entry
  // up in the live list before touching it.
  std::vector<CulledAnimation*> walk = m_CulledAnimations;
  for (CulledAnimation* animation : walk) {
    // Skip entries unlinked by an earlier call of this walk.
    if (std::find(m_CulledAnimations.begin(), m_CulledAnimations.end(), animation) ==
        m_CulledAnimations.end())
      continue;
    if (!animation->m_SeenThisFrame) animation->SetCullingVisible(false);
  }
  // Cleared only after the walk above has read the flags, so that the coming culls start afresh.
  for (CulledAnimation* animation : m_CulledAnimations)
    if (animation != nullptr) animation->m_SeenThisFrame = false;
}

void Scene::AddCulledAnimation(CulledAnimation& animation) {
  animation.m_SeenThisFrame = false;
  m_CulledAnimations.push_back(&animation);
}

void Scene::RemoveCulledAnimation(CulledAnimation& animation) {
  auto it = std::find(m_CulledAnimations.begin(), m_CulledAnimations.end(), &animation);
  if (it == m_CulledAnimations.end()) return;
  // During a CullAnimations walk the entry is only set to null, as erasing it would shift the
  // following ones and make the walk skip one.
  if (m_CulledAnimationWalks > 0)
    *it = nullptr;
  else
    m_CulledAnimations.erase(it);
}

void Scene::RebuildPVSBindingsIfNeeded() {
  if (!m_RebuildPVS) return;
  m_RebuildPVS = false;
  RebuildPVSBindings();
}

// Swaps all three entries so they stay in step, then corrects the handles of both renderers.
void Scene::SwapNodes(int a, int b) {
  std::swap(m_Nodes[a], m_Nodes[b]);
  std::swap(m_Bounds[a], m_Bounds[b]);
  std::swap(m_Visibility[a], m_Visibility[b]);
  for (int h : {a, b})
    if (m_Nodes[h].renderer != nullptr)
      if (auto* r = dynamic_cast<Renderer*>(m_Nodes[h].renderer)) r->SetSceneHandle(h);
}

// Binds every occlusion object to a node and then sorts the nodes so that object i has handle i.
// The old query is destroyed first and a new one is made at the end. Renderer handles can change
// here.
void Scene::RebuildPVSBindings() {
  RefreshDirtyBounds();
  OcclusionKit& kit = GetOcclusionKit();
  if (m_Query != nullptr) kit.DestroyQuery(m_Query);
  m_Query = nullptr;
  m_PortalStates.clear();
  for (SceneNode& node : m_Nodes) node.pvsIndex = -1;
  OcclusionData* data = m_PVSData;
  m_PVSData = nullptr;
  for (int i = 0; i < static_cast<int>(m_Nodes.size());) {
    // Drops the slots that RemoveRenderer left empty to keep the previous numbering intact.
    if (m_Nodes[i].renderer == nullptr && !m_Nodes[i].disabled) {
      RemoveNodeNow(i);  // re-check the slot that received the moved node
    } else {
      ++i;
    }
  }
  m_PVSData = data;
  if (m_PVSData == nullptr) return;

  const int objectCount = kit.GetObjectCount(*m_PVSData);
  for (int i = 0; i < objectCount; ++i) {
    const int user = kit.GetObjectUserIndex(*m_PVSData, i);
    if (user < 0 || user >= static_cast<int>(m_PVSObjectsArray.size())) continue;
    int handle = -1;
    Object* object = m_PVSObjectsArray[user].Dereference();
    if (object != nullptr && Object::IsDerivedFromClassID(*object, Renderer::kClassID))
      handle = static_cast<Renderer*>(object)->GetSceneHandle();
    // An object without a registered renderer still needs a slot, or the numbering would have a
    // gap. It gets an empty node, which PassesNodeFilter rejects for its null renderer.
    if (handle < 0 || handle >= static_cast<int>(m_Nodes.size())) {
      handle = static_cast<int>(m_Nodes.size());
      m_Nodes.push_back(SceneNode());
      m_Bounds.push_back(AABB::kZero);
      m_Visibility.push_back(0);
    }
    m_Nodes[handle].pvsIndex = i;
  }
  // Each swap puts one node into its final slot. With indices {2, 0, 1}, slot 0 swaps with 2 to
  // give {1, 0, 2}, then with 1 to give {0, 1, 2}. Nodes without an object (-1) are pushed out of
  // the way by these swaps.
  for (int i = 0; i < static_cast<int>(m_Nodes.size()); ++i) {
    while (m_Nodes[i].pvsIndex != -1 && m_Nodes[i].pvsIndex != i) SwapNodes(i, m_Nodes[i].pvsIndex);
  }
  // Allocated once and reused by later rebuilds; UnloadPVSData frees it.
  if (m_QueryStorage == nullptr) m_QueryStorage = std::calloc(1, kOcclusionQueryStorageSize);
  m_Query = kit.MakeQuery(*m_PVSData, m_QueryStorage);

  const int portalCount = kit.GetPortalCount(*m_PVSData);
  if (portalCount > 0 && !m_PVSPortalsArray.empty() && m_Query != nullptr) {
    // The division rounds up: a buffer size of 5 gives 2 entries.
    m_PortalStates.assign((kit.GetPortalBufferSize(*m_PVSData) + 3) / 4, 0u);
    // Portal objects are not a class of this program: no entry resolves, so every portal
    // stays closed.
    kit.SetPortalStates(m_Query, m_PortalStates.data(), portalCount);
  }
}

// The query lives in m_QueryStorage and was made from the data, so it is destroyed before either
// is freed.
void Scene::UnloadPVSData() {
  OcclusionKit& kit = GetOcclusionKit();
  if (m_Query != nullptr) kit.DestroyQuery(m_Query);
  m_Query = nullptr;
  std::free(m_QueryStorage);
  m_QueryStorage = nullptr;
  m_PortalStates.clear();
  if (m_PVSData != nullptr) kit.FreeData(m_PVSData);
  m_PVSData = nullptr;
}

// Empty input just unloads. No query is made here, so culling uses the planes alone until
// RebuildPVSBindings runs.
void Scene::LoadPVSData(const std::vector<uint8_t>& bytes) {
  UnloadPVSData();
  if (!bytes.empty())
    m_PVSData = GetOcclusionKit().LoadData(bytes.data(), static_cast<int>(bytes.size()));
}

// Without data the result is empty, which LoadPVSData in turn reads as no data.
std::vector<uint8_t> Scene::SavePVSBytes() const {
  return m_PVSData != nullptr ? GetOcclusionKit().SaveData(*m_PVSData) : std::vector<uint8_t>();
}

}  // namespace Korva
