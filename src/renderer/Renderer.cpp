/*
 * Keeps each renderer's scene node in step with its component. Joining the scene is deferred: a
 * renderer enters a global update list, and UpdateAllRenderers later drains it, creating nodes and
 * filling in bounds, layer and LOD data. Leaving the scene happens at once. While m_SceneHandle is
 * not -1, transform, layer and message changes go straight to the node; otherwise they are picked
 * up at registration. The transform data is worked out separately, on demand, from the dirty
 * flags.
 */
#include "renderer/Renderer.h"

#include <cmath>

#include "baseclasses/MessageHandler.h"
#include "graphics/Transform.h"
#include "renderer/LODGroup.h"
#include "renderer/Scene.h"
#include "shaders/Material.h"

namespace {

// A function-local static is built on first use, so the list does not depend on the initialization
// order of other globals.
List<Renderer>& RendererUpdateList() {
  static List<Renderer> list;
  return list;
}

Transform* gIdentityTransform = nullptr;

void OnRendererTransformChanged(Object* receiver, int, MessageData&) {
  static_cast<Renderer*>(receiver)->TransformChanged();
}
void OnLayersChanged(Object* receiver, int, MessageData&) {
  static_cast<Renderer*>(receiver)->LayerChanged();
}

bool AllFinite(const AABB& box) {
  return std::isfinite(box.m_Center.x) && std::isfinite(box.m_Center.y) &&
         std::isfinite(box.m_Center.z) && std::isfinite(box.m_Extent.x) &&
         std::isfinite(box.m_Extent.y) && std::isfinite(box.m_Extent.z);
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(Renderer, true)

Renderer::Renderer(uint8_t rendererType, MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode), BaseRenderer(rendererType), m_UpdateListNode(this) {}

// The culling animation and the LOD group hold plain pointers to this renderer, so both are told
// to drop it. The node is removed directly, not through RemoveFromScene, so no became-invisible
// message is sent from a destructor.
Renderer::~Renderer() {
  if (m_CullingAnimation != nullptr) m_CullingAnimation->RemoveRenderer(*this);
  m_CullingAnimation = nullptr;
  if (m_LODGroup != nullptr) m_LODGroup->RemoveRenderer(*this);
  m_LODGroup = nullptr;
  m_UpdateListNode.RemoveFromList();
  // Deactivation normally removed the node already; a renderer destroyed without it must still
  // not leave the registry pointing at freed memory.
  if (m_SceneHandle != -1) {
    if (Korva::Scene* scene = GetScenePtr()) scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
  }
}

void Renderer::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnTransformChanged, &OnRendererTransformChanged);
  RegisterMessageCallback(kClassID, kOnLayersChanged, &OnLayersChanged);
}

void Renderer::InitializeIdentityTransform() {
  if (gIdentityTransform != nullptr) return;
  gIdentityTransform = NewObject<Transform>();
  gIdentityTransform->SetHideFlags(13);
  gIdentityTransform->Reset();
}

void Renderer::CleanupIdentityTransform() {
  if (gIdentityTransform == nullptr) return;
  DestroyObjectNow(gIdentityTransform);
  gIdentityTransform = nullptr;
}

Transform* Renderer::GetIdentityTransform() {
  if (gIdentityTransform == nullptr) InitializeIdentityTransform();
  return gIdentityTransform;
}

void Renderer::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  if ((mode & 1) == 0) SetVisible(m_Visible);
  // Queues any active renderer, even a disabled one; UpdateRendererRegistration decides later
  // whether it belongs in the scene. If SetVisible has queued it already, this changes nothing.
  UpdateManagerState(IsActive());
}

void Renderer::CheckConsistency() {
  Super::CheckConsistency();
  UpdateSubsetIndices();
}

void Renderer::ResetWithContext(int context) {
  Super::ResetWithContext(context);
  SetMaterialCount(1);
}

void Renderer::UpdateManagerState(bool active) {
  if (active == m_UpdateListNode.IsInList()) return;
  if (active)
    RendererUpdateList().push_front(m_UpdateListNode);
  else
    m_UpdateListNode.RemoveFromList();
}

void Renderer::Deactivate(int mode) {
  Super::Deactivate(mode);
  RemoveFromScene();
  m_UpdateListNode.RemoveFromList();
}

bool Renderer::ShouldBeInScene() { return m_Enabled && m_Visible && IsActive(); }

void Renderer::SetVisible(bool visible) {
  m_Visible = visible;
  const bool should = ShouldBeInScene();
  const bool registered = m_SceneHandle != -1;
  // A renderer hidden again while still waiting for its first registration also returns here and
  // stays queued; UpdateRendererRegistration repeats the test and adds no node.
  if (should == registered) return;
  if (should) {
    RendererUpdateList().push_front(m_UpdateListNode);
  } else {
    RemoveFromScene();
    m_UpdateListNode.RemoveFromList();
    if (m_CullingAnimation != nullptr) m_CullingAnimation->CheckRendererVisibility();
  }
}

void Renderer::SetEnabled(bool enabled) {
  m_Enabled = enabled;
  // Passing the unchanged flag makes SetVisible weigh the new enabled state and queue or remove
  // the renderer.
  SetVisible(m_Visible);
}

void Renderer::UpdateRendererRegistration() {
  if (!ShouldBeInScene()) {
    RemoveFromScene();
    return;
  }
  Korva::Scene* scene = GetScenePtr();
  if (scene == nullptr) return;
  // An existing handle is kept, so a queued renderer that is already registered only has its node
  // refreshed.
  if (m_SceneHandle == -1) m_SceneHandle = scene->AddRenderer(*this);
  UpdateSceneNode();
}

bool Renderer::ReadWillRenderBit() {
  Korva::GameObject* go = GetGameObjectPtr();
  if (go == nullptr) return false;
  UInt32 mask = go->GetSupportedMessages();
  // The all-messages value is not taken at its word: the real mask is calculated before the bit is
  // tested.
  if (mask == Korva::kSupportsAllMessages) mask = go->CalculateSupportedMessages();
  return (mask & Korva::kSupportsWillRenderObject) != 0;
}

void Renderer::UpdateSceneNode() {
  Korva::Scene* scene = GetScenePtr();
  // Callers such as LODGroup::LinkRenderers may come before registration; nothing is lost, as
  // UpdateRendererRegistration calls this again once there is a handle.
  if (m_SceneHandle == -1 || scene == nullptr) return;
  scene->SetRendererAABB(m_SceneHandle, GetWorldAABB());
  scene->SetRendererWillRender(m_SceneHandle, ReadWillRenderBit());
  scene->SetRendererLayer(m_SceneHandle, static_cast<uint32_t>(GetLayer()));
  UpdateLODInfo();
}

void Renderer::UpdateLODInfo() {
  Korva::Scene* scene = GetScenePtr();
  if (m_SceneHandle == -1 || scene == nullptr) return;
  // Without a group these zeros are written, which clears any earlier LOD assignment.
  uint32_t group = 0, mask = 0;
  if (m_LODGroup != nullptr) m_LODGroup->GetLODInfo(*this, group, mask);
  scene->SetRendererLOD(m_SceneHandle, group, mask);
}

void Renderer::RemoveFromScene() {
  if (m_SceneHandle == -1) return;
  const bool wasVisible = IsVisibleInScene();
  if (Korva::Scene* scene = GetScenePtr()) scene->RemoveRenderer(m_SceneHandle);
  // Cleared before the notification below, so a message handler that gets back here finds the
  // renderer unregistered and does not remove the node twice.
  m_SceneHandle = -1;
  if (wasVisible) RendererBecameInvisible();
}

void Renderer::SupportedMessagesDidChange(UInt32) {
  Korva::Scene* scene = GetScenePtr();
  if (m_SceneHandle != -1 && scene != nullptr)
    scene->SetRendererWillRender(m_SceneHandle, ReadWillRenderBit());
}

void Renderer::LayerChanged() {
  Korva::Scene* scene = GetScenePtr();
  if (m_SceneHandle != -1 && scene != nullptr)
    scene->SetRendererLayer(m_SceneHandle, static_cast<uint32_t>(GetLayer()));
}

// Both flags must be raised together: UpdateTransformInfo combines the local box with the matrix,
// and that box may still contain the scale of the old one.
void Renderer::TransformChanged() {
  m_TransformDirty = true;
  BoundsChanged();
}

void Renderer::BoundsChanged() {
  m_BoundsDirty = true;
  Korva::Scene* scene = GetScenePtr();
  if (m_SceneHandle != -1 && scene != nullptr) scene->SetDirtyAABB(m_SceneHandle);
}

void Renderer::RendererBecameVisible() {
  BaseRenderer::RendererBecameVisible();
  // Taken beforehand because the object may be gone after the handlers run; looking the id up then
  // tells whether this pointer is still the same live object.
  const int id = GetInstanceID();
  // The animation updates at once: its event handlers may destroy this renderer.
  if (m_CullingAnimation != nullptr) m_CullingAnimation->RendererBecameVisible();
  if (Object::LookupInstanceID(id) != this) return;
  if (Korva::GameObject* go = GetGameObjectPtr()) go->SendMessage(kOnBecameVisible);
}

void Renderer::RendererBecameInvisible() {
  BaseRenderer::RendererBecameInvisible();
  const int id = GetInstanceID();
  if (Korva::GameObject* go = GetGameObjectPtr()) go->SendMessage(kOnBecameInvisible);
  // A handler may have destroyed this renderer.
  if (Object::LookupInstanceID(id) != this) return;
  if (m_CullingAnimation != nullptr) m_CullingAnimation->CheckRendererVisibility();
}

int Renderer::GetLayer() const {
  Korva::GameObject* go = const_cast<Renderer*>(this)->GetGameObjectPtr();
  return go != nullptr ? static_cast<int>(go->GetLayer()) : 0;
}

// Always yields a transform. With no subset indices it is the renderer's own, otherwise the static
// batch root; the shared identity transform stands in when the chosen one is absent.
Transform& Renderer::GetStaticBatchRootTransform() {
  if (m_SubsetIndices.empty()) {
    if (Transform* t = QueryComponent<Transform>()) return *t;
    return *GetIdentityTransform();
  }
  if (Transform* root = m_StaticBatchRoot.Dereference()) return *root;
  return *GetIdentityTransform();
}

void Renderer::SetStaticBatchRoot(Transform* root) {
  m_StaticBatchRoot = root;
  TransformChanged();
}

Transform& Renderer::UpdateWorldMatrix() {
  Transform& transform = GetStaticBatchRootTransform();
  if (m_TransformDirty) {
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType =
        static_cast<uint32_t>(transform.GetLocalToWorldMatrixAndType(m_TransformInfo.worldMatrix));
  }
  return transform;
}

void Renderer::UpdateTransformInfo() {
  Transform& transform = UpdateWorldMatrix();
  TransformInfo& info = m_TransformInfo;
  if (m_BoundsDirty) UpdateLocalAABB();
  // Done before the scale is split off, while the local box and the matrix still belong together;
  // the branch below may replace the box with a scaled one.
  info.worldAABB = TransformAABBByMatrix(info.localAABB, info.worldMatrix);
  if ((info.transformType & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0) {
    Matrix4x4f scaleOnly;
    float uniformScale = 1.0f;
    const TransformType type =
        transform.CalculateTransformMatrixAndScale(info.worldMatrix, scaleOnly, uniformScale);
    // A uniform scale of 2 gives 0.5 here.
    info.invScale = 1.0f / uniformScale;
    info.transformType = static_cast<uint32_t>(type);
    if ((type & kNonUniformScaleTransform) != 0) {
      // Fetched afresh because localAABB may hold the scaled box of an earlier call, and scaling
      // that again would apply the scale twice.
      UpdateLocalAABB();
      info.localAABB = TransformAABBByMatrix(info.localAABB, scaleOnly);
    }
  }
}

// Tries the anchor, then the caller's node bounds, then the renderer's own bounds. Only the last
// are tested for infinite or NaN values, with the origin as the fallback.
Vector3f Renderer::GetLightProbeInterpolationPosition(const AABB* nodeWorldBounds) {
  if (Transform* anchor = m_LightProbeAnchor.Dereference()) return anchor->GetPosition();
  if (nodeWorldBounds != nullptr) return nodeWorldBounds->m_Center;
  const AABB& bounds = GetWorldAABB();
  if (AllFinite(bounds)) return bounds.m_Center;
  return Vector3f(0.0f, 0.0f, 0.0f);
}

void Renderer::SetMaterialCount(int count) {
  if (count == static_cast<int>(m_Materials.size())) return;
  m_Materials.resize(static_cast<size_t>(count));
  UpdateSubsetIndices();
  BoundsChanged();
}

// An empty list means no static batching and stays empty. Otherwise its length follows the
// materials, and new slots take their own position: {4, 5} grown to four becomes {4, 5, 2, 3}.
void Renderer::UpdateSubsetIndices() {
  if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size()) return;
  const size_t old = m_SubsetIndices.size();
  m_SubsetIndices.resize(m_Materials.size());
  for (size_t i = old; i < m_SubsetIndices.size(); ++i) m_SubsetIndices[i] = static_cast<UInt32>(i);
  BoundsChanged();
}

Korva::Material* Renderer::GetInstantiatedMaterial(int index, bool) {
  Korva::Material* shared =
      index < static_cast<int>(m_Materials.size()) ? m_Materials[index].Dereference() : nullptr;
  Korva::Material* instance = Korva::Material::GetInstantiatedMaterial(shared, GetInstanceID());
  if (instance != shared) {
    // An index past the end grows the list first: index 2 with one material makes three slots,
    // leaving slot 1 empty.
    if (static_cast<int>(m_Materials.size()) < index + 1) SetMaterialCount(index + 1);
    m_Materials[index] = instance;
  }
  return instance;
}

void UpdateAllRenderers() {
  // The members of this moment: a renderer that rejoins while it is brought up to date (bounds
  // that follow bones and trails do, every frame) waits for the next call instead of looping here.
  List<Renderer> list;
  list.swap(RendererUpdateList());
  // The front is read anew on each pass, because updating one renderer may run handlers that
  // unlink others from this local list.
  while (!list.empty()) {
    ListNode<Renderer>& node = list.front();
    node.RemoveFromList();
    node->UpdateRendererRegistration();
  }
}

int GetRendererUpdateListCount() { return static_cast<int>(RendererUpdateList().size()); }
