/*
 * Draws the listed GUI elements for one camera. Class initialisation creates the element list and
 * installs RenderCameraGUILayer as the camera's GUI step; that step finds the enabled layer beside
 * the camera, which applies the queued list changes, sorts by local z and draws.
 */
#include "guilayer/GUILayer.h"

#include <algorithm>
#include <vector>

#include "baseclasses/PPtr.h"
#include "camera/Camera.h"
#include "graphics/Transform.h"
#include "guilayer/GUIElement.h"

IMPLEMENT_OBJECT_CLASS(GUILayer, false)

GUILayer::~GUILayer() = default;

void GUILayer::InitializeClass() {
  CreateGUIElementList();
  Camera::SetRenderGUILayerFunc(&RenderCameraGUILayer);
}

void GUILayer::CleanupClass() {
  Camera::SetRenderGUILayerFunc(nullptr);
  DestroyGUIElementList();
}

namespace {

float LocalZ(GUIElement& element) {
  Transform* transform = element.QueryComponent<Transform>();
  return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

}  // namespace

void GUILayer::RenderGUILayer() {
  GUIElementList* list = GetGUIElementList();
  if (list == nullptr) return;
  // Runs before the camera look-up below, so the queue is drained even when nothing can be drawn.
  list->ApplyPending();
  if (list->GetElements().empty()) return;
  struct Entry {
    float z;
    GUIElement* element;
  };
  std::vector<Entry> elements;
  elements.reserve(list->GetElements().size());
  for (SInt32 id : list->GetElements())
    if (auto* element = dynamic_cast<GUIElement*>(PPtr<Object>(id).Dereference()))
      elements.push_back({LocalZ(*element), element});
  // The set yields ids in ascending order and the sort is stable, so elements of equal z draw in
  // id order.
  std::stable_sort(elements.begin(), elements.end(),
                   [](const Entry& a, const Entry& b) { return a.z < b.z; });

  Camera* camera = QueryComponent<Camera>();
  if (camera == nullptr) return;
  const UInt32 mask = camera->GetCullingMask();
  const Rectf rect = camera->GetScreenViewportRect();
  // Elements are looked up again before each draw: one may destroy another while drawing.
  std::vector<SInt32> ids;
  ids.reserve(elements.size());
  for (const Entry& e : elements) ids.push_back(e.element->GetInstanceID());
  for (SInt32 id : ids) {
    auto* element = dynamic_cast<GUIElement*>(Object::LookupInstanceID(id));
    if (element == nullptr) continue;
    Korva::GameObject* gameObject = element->GetGameObjectPtr();
    const UInt32 layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    // Layer 5 needs mask bit 32. The range test comes first because shifting a 32-bit value by 32
    // or more is undefined.
    if (layer < 32 && (mask & (1u << layer)) != 0) element->RenderGUIElement(rect);
  }
}

void RenderCameraGUILayer(Camera& camera) {
  auto* layer = camera.QueryComponent<GUILayer>();
  if (layer != nullptr && layer->GetEnabled()) layer->RenderGUILayer();
}
