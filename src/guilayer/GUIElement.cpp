/*
 * Keeps the process-wide set of listed element ids and answers whether a point hits an element.
 * Elements only queue their ids here; the set itself changes when ApplyPending runs, which a GUI
 * layer does at the start of its draw.
 */
#include "guilayer/GUIElement.h"

#include <memory>

#include "graphics/Transform.h"

IMPLEMENT_OBJECT_CLASS(GUIElement, true)

namespace {

std::unique_ptr<GUIElementList> gList;

}  // namespace

NodePool& GUIElementSetNodes::Get() {
  static constinit NodePool pool("mempoolalloc", 32 * 1024);
  return pool;
}

void GUIElementList::ApplyPending() {
  for (const auto& [add, id] : m_Pending) {
    // Replayed in order, so the last request for an id wins: add then remove leaves it unlisted.
    if (add != 0)
      m_Elements.insert(id);
    else
      m_Elements.erase(id);
  }
  m_Pending.clear();
}

GUIElementList* GetGUIElementList() { return gList.get(); }
void CreateGUIElementList() { gList = std::make_unique<GUIElementList>(); }
void DestroyGUIElementList() { gList.reset(); }

GUIElement::~GUIElement() = default;

void GUIElement::AddToManager() {
  if (GUIElementList* list = GetGUIElementList()) list->QueueAdd(GetInstanceID());
}

void GUIElement::RemoveFromManager() {
  if (GUIElementList* list = GetGUIElementList()) list->QueueRemove(GetInstanceID());
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect) {
  const Rectf r = GetScreenRect(cameraRect);
  return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
}
