// GUIElement (class 133): the abstract base of the screen-space elements a camera's GUI layer
// draws (GUIText, GUITexture). Its Transform places it: x and y of the world position are
// viewport fractions, the z of the local position orders the elements. Enabled elements on
// active objects are listed in the process-wide GUIElementList.
#pragma once

#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "baseclasses/Behaviour.h"
#include "containers/PoolNodeAllocator.h"
#include "math/Rectf.h"
#include "math/Vector2f.h"

class GUIElement : public Behaviour {
  DECLARE_OBJECT_CLASS(GUIElement, Behaviour, 133)
 public:
  GUIElement(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
  ~GUIElement() override;

  // Queue this element's id for adding to / removing from the element list.
  void AddToManager() override;
  void RemoveFromManager() override;

  // Draws the element inside the camera's pixel rectangle.
  virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
  // The element's rectangle in screen pixels for that camera rectangle.
  virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
  // Whether the point lies in GetScreenRect (half-open on both axes).
  bool HitTest(const Vector2f& point, const Rectf& cameraRect);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

// The element set's nodes come from one process-wide pool ("mempoolalloc", 32 KB at a time).
struct GUIElementSetNodes {
  static NodePool& Get();
};
template <class T>
using SetNodeAllocator = PoolNodeAllocator<T, GUIElementSetNodes>;

// The ids of the listed elements and the adds and removes queued since the last draw. Ids, not
// pointers: an element destroyed between two draws leaves through its queued remove before
// anything looks it up.
class GUIElementList {
 public:
  typedef std::set<SInt32, std::less<SInt32>, SetNodeAllocator<SInt32>> Elements;

  void QueueAdd(SInt32 id) { m_Pending.push_back({1, id}); }
  void QueueRemove(SInt32 id) { m_Pending.push_back({0, id}); }
  // Applies the queue in order, then empties it.
  void ApplyPending();
  const Elements& GetElements() const { return m_Elements; }
  size_t GetPendingCount() const { return m_Pending.size(); }

 private:
  Elements m_Elements;
  std::vector<std::pair<UInt8, SInt32>> m_Pending;  // (add flag, instance id)
};

// The process-wide list; exists between the GUI layer class's initialisation and clean-up.
GUIElementList* GetGUIElementList();
void CreateGUIElementList();
void DestroyGUIElementList();
