#include "guilayer/GUIElement.h"

#include <memory>

#include "containers/MemoryPool.h"
#include "core/MemoryManager.h"
#include "graphics/Transform.h"

IMPLEMENT_OBJECT_CLASS(GUIElement, true)

namespace {

constexpr int kNodePoolBubbleSize = 32 * 1024;

MemoryPool* gNodePool = nullptr;
std::unique_ptr<GUIElementList> gList;

MemoryPool& GetNodePool(size_t nodeSize) {
  if (gNodePool == nullptr) {
    // Lives for the process: nodes may be freed by sets destroyed at exit.
    static MemoryPool pool(false, "mempoolalloc", static_cast<int>(nodeSize), kNodePoolBubbleSize,
                           kMemPoolAlloc);
    gNodePool = &pool;
  }
  return *gNodePool;
}

}  // namespace

void* AllocateSetNode(size_t size, size_t count) {
  if (count == 1) {
    MemoryPool& pool = GetNodePool(size);
    if (static_cast<size_t>(pool.GetBlockSize()) >= size) return pool.Allocate(size);
  }
  return MallocAlignedWithLabel(size * count, 16, kMemPoolAlloc, 0, __FILE__, __LINE__);
}

void FreeSetNode(void* node, size_t size, size_t count) {
  if (count == 1 && gNodePool != nullptr && static_cast<size_t>(gNodePool->GetBlockSize()) >= size)
    gNodePool->Deallocate(node);
  else
    FreeWithLabel(node, kMemPoolAlloc);
}

void GUIElementList::ApplyPending() {
  for (const auto& [add, id] : m_Pending) {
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
