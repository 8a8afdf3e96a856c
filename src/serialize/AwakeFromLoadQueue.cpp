/*
 * Files objects into queues by class and later calls AwakeFromLoad queue by queue, so that one
 * class group is done before the next begins. Both public entry points share the same walk; one
 * sorts the queues first. The queues are not emptied afterwards, so a second run awakes the same
 * objects again.
 */
#include "serialize/AwakeFromLoadQueue.h"

#include <algorithm>

#include "baseclasses/Object.h"

namespace {
constexpr int kGameObjectClassID = 1;
constexpr int kComponentClassID = 2;
constexpr int kRigidbodyClassID = 54;
constexpr int kMonoBehaviourClassID = 114;
constexpr int kTerrainDataClassID = 156;
// Queue indices in running order, not positions: queue 4 runs second, ahead of queue 1.
constexpr int kCallOrder[AwakeFromLoadQueue::kQueueCount] = {0, 4, 1, 2, 3};
}  // namespace

AwakeFromLoadQueue::AwakeFromLoadQueue() {
  for (dynamic_array<Item>& items : m_ItemArrays) items.set_memory_label(kMemSerializationTemp);
}

void AwakeFromLoadQueue::Reserve(size_t n) {
  for (dynamic_array<Item>& items : m_ItemArrays) items.reserve(n);
}

int AwakeFromLoadQueue::DetermineQueueIndex(int classID) {
  if (classID == kMonoBehaviourClassID) return 3;
  if (classID == kTerrainDataClassID) return 2;
  if (classID == kRigidbodyClassID) return 4;
  if (classID == kGameObjectClassID) return 1;
  // Comes after the exact matches, since it would otherwise claim any of those classes that derive
  // from the component class.
  if (Object::IsDerivedFromClassID(classID, kComponentClassID)) return 1;
  return 0;
}

void AwakeFromLoadQueue::Add(Object& object) {
  Item item;
  // Ids are stored rather than pointers, so an object that goes away before the run is looked up
  // or loaded again, not dereferenced.
  item.instanceID = object.GetInstanceID();
  item.classID = object.GetClassIDVirtual();
  m_ItemArrays[DetermineQueueIndex(item.classID)].push_back(item);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int mode) {
  for (dynamic_array<Item>& items : m_ItemArrays) {
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
  }
  InvokeAwakeFromLoad(mode);
}

void AwakeFromLoadQueue::AwakeFromLoad(int mode) { InvokeAwakeFromLoad(mode); }

void AwakeFromLoadQueue::InvokeAwakeFromLoad(int mode) {
  for (int queue : kCallOrder) {
    const dynamic_array<Item>& items = m_ItemArrays[queue];
    // The size is read on every pass, so an object added to this queue by an awaking one is still
    // reached; one added to a queue already walked is not.
    for (size_t i = 0; i < items.size(); ++i) {
      // The live object, else the persistent manager's load of it.
      const SInt32 instanceID = items[i].instanceID;
      if (instanceID == 0) continue;
      Object* object = Object::LookupInstanceID(instanceID);
      if (object == nullptr) object = LoadObjectByInstanceID(instanceID);
      if (object != nullptr) object->AwakeFromLoad(mode);
    }
  }
}
