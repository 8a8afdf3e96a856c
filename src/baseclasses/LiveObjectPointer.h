// LiveObjectPointer: a cached pointer to an object that may be destroyed without the holder
// knowing (every object at the engine's shutdown, before a later start in the same process).
#pragma once

#include "baseclasses/Object.h"

// The object is given out only while the instance-id map still holds it under its id; nothing
// is loaded. Main thread only.
template <class T>
class LiveObjectPointer {
 public:
  LiveObjectPointer() = default;
  LiveObjectPointer(T* object)  // NOLINT
      : m_Object(object), m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

  T* Get() const {
    return m_Object != nullptr && Object::LookupInstanceID(m_InstanceID) == m_Object ? m_Object
                                                                                     : nullptr;
  }

 private:
  T* m_Object = nullptr;
  SInt32 m_InstanceID = 0;
};
