/*
 * Keeps the enabled cameras' draw order and runs them, on-screen and render-texture cameras in
 * separate lists sorted by depth. The lists hold instance IDs that are resolved at each use, so a
 * destroyed camera is skipped. While a list is being rendered, AddCamera and RemoveCamera only
 * note the change, and ApplyPendingCameraChanges carries it out once the pass is over. The manager
 * also holds renderables ordered by queue and the behaviours called back when objects are
 * rendered.
 */
#include "camera/RenderManager.h"

#include <algorithm>

#include "baseclasses/Behaviour.h"
#include "camera/Camera.h"
#include "renderer/Scene.h"

namespace {

// Shared by all managers; while it is null, CallOnRenderObject still walks its list but calls
// nothing.
RenderManager::OnRenderObjectFunc gOnRenderObject = nullptr;

// Gives null for an ID that no longer exists or belongs to an object that is not a camera.
Camera* Resolve(int instanceID) {
  Object* object = Object::LookupInstanceID(instanceID);
  return object != nullptr && Object::IsDerivedFromClassID(*object, Camera::kClassID)
             ? static_cast<Camera*>(object)
             : nullptr;
}

void Erase(RenderManager::CameraList& list, int id) {
  list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(RenderManager, false)

RenderManager* GetRenderManagerPtr() {
  return static_cast<RenderManager*>(GetManagerFromContext(kRenderManagerSlot));
}

// Creates and registers the manager on first use, whereas GetRenderManagerPtr may return null.
RenderManager& GetRenderManager() {
  RenderManager* manager = GetRenderManagerPtr();
  if (manager == nullptr) {
    manager = NewObject<RenderManager>();
    SetManagerInContext(kRenderManagerSlot, manager);
  }
  return *manager;
}

RenderManager::RenderManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {}

RenderManager::~RenderManager() { m_RenderObjectCallbacks.clear(); }

void RenderManager::SetOnRenderObjectFunc(OnRenderObjectFunc func) { gOnRenderObject = func; }

// Adding a listed camera again moves it, which brings its place up to date after a change of depth
// or target texture. Equal depths keep their order of adding: a camera of depth 1 added to 0, 1, 2
// lands between 1 and 2.
void RenderManager::AddCamera(Camera* camera) {
  if (camera == nullptr) return;
  const int id = camera->GetInstanceID();
  if (m_InsideRender) {
    // Each call cancels the opposite pending one, so an ID never waits in both lists and the last
    // request wins.
    Erase(m_PendingRemovals, id);
    m_PendingAdds.push_back(id);
    return;
  }
  Erase(m_PendingAdds, id);
  Erase(m_PendingRemovals, id);
  Erase(m_ScreenCameras, id);
  Erase(m_TextureCameras, id);
  CameraList& list = camera->GetTargetTexture() != nullptr ? m_TextureCameras : m_ScreenCameras;
  const float depth = camera->GetDepth();
  auto it = list.begin();
  for (; it != list.end(); ++it) {
    Camera* other = Resolve(*it);
    if (other != nullptr && other->GetDepth() > depth) break;
  }
  list.insert(it, id);
}

void RenderManager::RemoveCamera(Camera* camera) {
  if (camera == nullptr) return;
  const int id = camera->GetInstanceID();
  Erase(m_PendingAdds, id);
  Erase(m_PendingRemovals, id);
  if (m_InsideRender) {
    m_PendingRemovals.push_back(id);
  } else {
    Erase(m_ScreenCameras, id);
    Erase(m_TextureCameras, id);
  }
  // The front of the list may be this very camera while its removal is deferred, hence the second
  // test.
  if (m_ActiveCamera == camera)
    m_ActiveCamera = m_ScreenCameras.empty() ? nullptr : Resolve(m_ScreenCameras.front());
  if (m_ActiveCamera == camera) m_ActiveCamera = nullptr;  // still listed while deferred
}

// Each camera is culled and then rendered, with m_ActiveCamera set first so that code running
// inside sees it. The last camera stays active afterwards.
void RenderManager::RenderCameraList(CameraList& list, bool onScreen) {
  m_InsideRender = true;
  Korva::Scene* scene = GetScenePtr();
  // The list itself does not change during the pass: changes are deferred.
  for (size_t i = 0; i < list.size(); ++i) {
    Camera* camera = Resolve(list[i]);
    if (onScreen && scene != nullptr) scene->BeginFrameRendering();
    m_ActiveCamera = camera;
    if (camera != nullptr && camera->GetEnabled()) {
      camera->Cull();
      // Culling may destroy or disable the camera, so the ID is resolved again before the pointer
      // is used.
      if (Resolve(list[i]) == camera && camera->GetEnabled())
        camera->Render(Camera::kRenderSetTarget);
    }
    // The scene is fetched again because it may have changed during the camera's work; the next
    // camera uses the new pointer.
    if (onScreen && (scene = GetScenePtr()) != nullptr) scene->ApplyPendingRemovals();
  }
  m_InsideRender = false;
}

void RenderManager::RenderCameras() {
  RenderCameraList(m_ScreenCameras, true);
  // Must follow the pass: with m_InsideRender still set, the changes would only be deferred again.
  ApplyPendingCameraChanges();
}

void RenderManager::RenderOffscreenCameras() {
  const PixelRect saved = m_CurrentPixelViewport;
  // Without on-screen cameras nothing else would apply the removals deferred during these
  // cameras' culls, nor rebuild the PVS bindings before them.
  if (Korva::Scene* scene = GetScenePtr()) scene->RebuildPVSBindingsIfNeeded();
  RenderCameraList(m_TextureCameras, false);
  if (Korva::Scene* scene = GetScenePtr()) scene->ApplyPendingRemovals();
  m_CurrentPixelViewport = saved;
  ApplyPendingCameraChanges();
}

// Both lists are swapped into locals first, because AddCamera and RemoveCamera erase from the
// pending members and would disturb the walk. A removed camera that no longer resolves is erased
// by ID alone; an added one is dropped.
void RenderManager::ApplyPendingCameraChanges() {
  CameraList removals;
  removals.swap(m_PendingRemovals);
  for (int id : removals) {
    if (Camera* camera = Resolve(id)) {
      RemoveCamera(camera);
    } else {
      Erase(m_ScreenCameras, id);
      Erase(m_TextureCameras, id);
    }
  }
  CameraList adds;
  adds.swap(m_PendingAdds);
  for (int id : adds)
    if (Camera* camera = Resolve(id)) AddCamera(camera);
}

void RenderManager::SetWindowRectangles(const Rectf& window, const Rectf* fullWindow) {
  m_WindowRectangle = window;
  m_FullWindowRectangle = fullWindow != nullptr ? *fullWindow : window;
  // Runs after both rectangles are stored, so the cameras compute their aspect from the new size.
  for (int id : m_ScreenCameras)
    if (Camera* camera = Resolve(id)) camera->UpdateAutomaticAspect();
}

void RenderManager::RegisterRenderable(int queue, Renderable* renderable) {
  // Inserting at the upper bound keeps renderables of equal queue in order of registration.
  m_Renderables.insert(m_Renderables.upper_bound(queue), std::make_pair(queue, renderable));
}

// Walks the whole map, since the key is the queue and the same renderable may be registered under
// several.
void RenderManager::UnregisterRenderable(Renderable* renderable) {
  for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
    it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}

void RenderManager::CallOnRenderObject() {
  if (m_RenderObjectCallbacks.empty()) return;
  List<Behaviour> pending;
  while (!m_RenderObjectCallbacks.empty()) pending.push_back(m_RenderObjectCallbacks.front());
  // A behaviour unlinked during the walk leaves `pending` and is not called; one linked during
  // the walk joins the real list and waits for the next pass.
  while (!pending.empty()) {
    ListNode<Behaviour>& node = pending.front();
    // The node returns to the real list before the call, so the callback may unlink or destroy its
    // own behaviour without breaking the walk.
    m_RenderObjectCallbacks.push_back(node);
    if (gOnRenderObject != nullptr) gOnRenderObject(*node);
  }
}
