// Runs AwakeFromLoad once for each object of a loaded (or cloned) group, class group by class
// group: assets and managers, then rigidbodies, then game objects and components, then terrain
// data, then script behaviours.
#pragma once

#include <cstddef>

#include "baseclasses/BaseTypes.h"
#include "containers/dynamic_array.h"

class Object;

class AwakeFromLoadQueue {
 public:
  enum { kQueueCount = 5 };
  struct Item {
    SInt32 instanceID;
    SInt32 classID;
  };

  AwakeFromLoadQueue();

  void Reserve(size_t n);
  void Add(Object& object);
  // Sorts every queue by instance id, then awakes: the order for objects read from files.
  void PersistentManagerAwakeFromLoad(int mode);
  // Awakes in the order the objects were added: the order for clones.
  void AwakeFromLoad(int mode);

  // The queue a class is filed into.
  static int DetermineQueueIndex(int classID);
  const dynamic_array<Item>& GetQueue(int index) const { return m_ItemArrays[index]; }

 private:
  void InvokeAwakeFromLoad(int mode);

  dynamic_array<Item> m_ItemArrays[kQueueCount];
};
