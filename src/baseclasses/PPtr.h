// References to objects by instance id: PPtr resolves on every use; LazyPPtr keeps either the
// resolved pointer or the unresolved id (bit 0 set), resolving on first use.
#pragma once

#include <cstdint>
#include <string>

#include "baseclasses/Object.h"

// Dereferences an instance id: null for 0, else the live object, else the persistent manager's
// load. Main thread only.
Object* DereferencePPtr(SInt32 instanceID);
// DereferencePPtr for a reference to an object of the class (or derived): null, with one error
// naming the file and object (once per id), when a stored object cannot be loaded or is of
// another class. Main thread only.
Object* DereferencePPtrOfClass(SInt32 instanceID, int classID);

template <class T>
class PPtr {
 public:
  static constexpr bool kIsTransferReference = true;

  PPtr() = default;
  explicit PPtr(SInt32 instanceID) : m_InstanceID(instanceID) {}
  PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}  // NOLINT

  static const char* GetTypeString() {
    static const std::string name = std::string("PPtr<") + T::GetClassStringStatic() + ">";
    return name.c_str();
  }
  SInt32 GetInstanceID() const { return m_InstanceID; }
  SInt32 GetInstanceIDForTransfer() const { return m_InstanceID; }
  void SetInstanceIDFromTransfer(SInt32 instanceID) { m_InstanceID = instanceID; }

  // The referenced object, null when it does not exist or is not a T.
  T* Dereference() const {
    return static_cast<T*>(DereferencePPtrOfClass(m_InstanceID, T::GetClassIDStatic()));
  }
  T* operator->() const { return Dereference(); }
  T& operator*() const { return *Dereference(); }
  operator T*() const { return Dereference(); }  // NOLINT
  bool IsNull() const { return Dereference() == nullptr; }

  bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
  bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

 private:
  SInt32 m_InstanceID = 0;
};

// One machine word: a T* or, with bit 0 set, an unresolved instance id (ids are even). On a
// 64-bit host the word is uintptr_t so that it can hold a pointer.
template <class T>
class LazyPPtr {
 public:
  static constexpr bool kIsTransferReference = true;

  LazyPPtr() = default;
  LazyPPtr(T* object) : m_Word(reinterpret_cast<uintptr_t>(object)) {}  // NOLINT

  static const char* GetTypeString() {
    static const std::string name = std::string("PPtr<") + T::GetClassStringStatic() + ">";
    return name.c_str();
  }

  bool IsResolved() const { return (m_Word & 1) == 0; }
  uintptr_t GetWord() const { return m_Word; }
  // The id: the unresolved id, or the resolved object's id (0 for null).
  SInt32 GetInstanceID() const {
    if (!IsResolved()) return static_cast<SInt32>(static_cast<intptr_t>(m_Word) & ~intptr_t(1));
    const T* object = reinterpret_cast<const T*>(m_Word);
    return object ? object->GetInstanceID() : 0;
  }
  void SetInstanceID(SInt32 instanceID) {
    m_Word = static_cast<uintptr_t>(static_cast<intptr_t>(instanceID)) | 1;
  }
  SInt32 GetInstanceIDForTransfer() const { return GetInstanceID(); }
  void SetInstanceIDFromTransfer(SInt32 instanceID) { SetInstanceID(instanceID); }

  // Resolves an unresolved id (storing null when it cannot, or when the object is not a T) and
  // returns the pointer.
  T* Resolve() {
    if (!IsResolved()) {
      Object* object = DereferencePPtrOfClass(GetInstanceID(), T::GetClassIDStatic());
      m_Word = reinterpret_cast<uintptr_t>(static_cast<T*>(object));
    }
    return reinterpret_cast<T*>(m_Word);
  }
  T* operator->() { return Resolve(); }
  operator T*() { return Resolve(); }  // NOLINT

 private:
  uintptr_t m_Word = 0;
};
