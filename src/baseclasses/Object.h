// Object: the base of every engine object (scene objects, components, assets, managers), and
// the class registry that maps class ids to names, bases, factories and the abstract flag.
// Live objects are found by instance id through the process-wide instance-id map.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "baseclasses/BaseTypes.h"
#include "baseclasses/Transfer.h"
#include "core/MemoryLabel.h"

class Object;
class InstanceIDMap;

// How CreateObjectOfClass registers the new object's instance id.
enum ObjectCreationMode {
  kCreateObjectLocked = 0,                // registered under the object mutex
  kCreateObjectDeferredRegistration = 1,  // a given id is not registered (loading thread)
  kCreateObjectUnlocked = 2,              // registered without locking (caller holds the mutex)
};

// AwakeFromLoad modes.
enum AwakeFromLoadMode {
  kAwakeInactive = 0,          // attached to an inactive scene object
  kAwakeFromLoad = 1,          // loaded on the main thread
  kAwakeFromLoadThreaded = 3,  // integrated from the loading thread
  // The bit kAwakeFromLoadThreaded adds to kAwakeFromLoad: the loading thread already read (and
  // may have prepared) the object's data.
  kAwakeDidLoadThreaded = 2,
  kAwakeCreatedAtRuntime = 4,  // created or cloned at run time, or a component added by code
  kAwakeActivate = 8,          // activated, or attached to an active scene object
};

// What the object registry asks of the persistent manager, which installs itself here when it
// starts (SetPersistentObjectSource). Without one, nothing is persistent.
class PersistentObjectSource {
 public:
  virtual ~PersistentObjectSource() = default;
  virtual Object* LoadObject(SInt32 instanceID) = 0;          // main thread; null when it cannot
  virtual Object* LoadObjectThreaded(SInt32 instanceID) = 0;  // any other thread
  virtual bool IsInstanceIDAvailable(SInt32 instanceID) = 0;
  // Forgets the object's file identity and marks it destroyed in its file.
  virtual void MakeObjectUnpersistent(Object& object) = 0;
  virtual SInt32 FileIDAndPathIDToInstanceID(SInt32 fileID, SInt32 pathID) = 0;
  virtual void InstanceIDToFileIDAndPathID(SInt32 instanceID, SInt32* fileID, SInt32* pathID) = 0;
  // The file and local id an instance id stands for, for messages ("" when it has none).
  virtual std::string DescribeStoredObject(SInt32) { return std::string(); }
};
void SetPersistentObjectSource(PersistentObjectSource* source);  // null removes it
PersistentObjectSource* GetPersistentObjectSource();

// The garbage-collector handles of the script runtime, as objects keep their script wrappers.
// The script host installs itself (SetScriptingHandleHost); tests use FakeScriptHost.
class ScriptingHandleHost {
 public:
  virtual ~ScriptingHandleHost() = default;
  virtual UInt32 CreateStrongHandle(void* wrapper, bool pinned) = 0;
  virtual UInt32 CreateWeakHandle(void* wrapper, bool trackResurrection) = 0;
  virtual void* GetHandleTarget(UInt32 handle) = 0;  // null when a weak target was collected
  virtual void FreeHandle(UInt32 handle) = 0;
  // Sets the wrapper's cached native-object pointer (null detaches it).
  virtual void SetWrapperNativePointer(void* wrapper, Object* object) = 0;
};
void SetScriptingHandleHost(ScriptingHandleHost* host);  // null removes it
ScriptingHandleHost* GetScriptingHandleHost();

// Declares the registry members of an engine class. ClassName is the registered name (the class
// is declared inside its namespace), BaseName the C++ base, ID the class id.
#define DECLARE_OBJECT_CLASS(ClassName, BaseName, ID)                 \
 public:                                                              \
  typedef BaseName Super;                                             \
  static constexpr int kClassID = ID;                                 \
  static int GetClassIDStatic() { return ID; }                        \
  static const char* GetClassStringStatic() { return #ClassName; }    \
  int GetClassIDVirtual() const override { return ID; }               \
  static void RegisterClass();                                        \
  static Object* Produce(MemoryLabel label, ObjectCreationMode mode); \
                                                                      \
 private:

// Defines RegisterClass (base chain first) and the factory; abstract classes produce nothing.
#define IMPLEMENT_OBJECT_CLASS(ClassName, IsAbstract)                                       \
  void ClassName::RegisterClass() {                                                         \
    if (Object::GetClassInfo(Super::GetClassIDStatic()) == nullptr) Super::RegisterClass(); \
    Object::RegisterClassInfo(kClassID, Super::GetClassIDStatic(), GetClassStringStatic(),  \
                              static_cast<int>(sizeof(ClassName)), &ClassName::Produce,     \
                              IsAbstract);                                                  \
  }                                                                                         \
  Object* ClassName::Produce(MemoryLabel label, ObjectCreationMode mode) {                  \
    return ObjectProducer<ClassName, IsAbstract>::Produce(label, mode);                     \
  }

class Object {
 public:
  typedef Object* FactoryFunction(MemoryLabel label, ObjectCreationMode mode);
  typedef void ClassCallback();

  struct ClassInfo {
    ClassInfo* base = nullptr;  // null for Object
    FactoryFunction* factory = nullptr;
    int classID = 0;
    std::string className;
    int size = 0;
    bool isAbstract = false;
    ObjectTransferFunctions transfer;  // empty until an area registers them
  };
  struct ClassCallbacks {
    ClassCallback* registerClass = nullptr;
    ClassCallback* initializeClass = nullptr;
    ClassCallback* cleanupClass = nullptr;
  };

  static constexpr int kClassID = 0;
  static int GetClassIDStatic() { return 0; }
  static const char* GetClassStringStatic() { return "Object"; }

  Object(MemoryLabel label, ObjectCreationMode mode);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Virtual operations, in slot order.
  virtual void AwakeFromLoad(int mode);
  virtual void AwakeFromLoadThreaded(int mode);
  virtual void CheckConsistency();
  virtual void Reset();
  virtual void ResetWithContext(int context);
  virtual const char* GetName() const;
  virtual void SetName(const char* name);
  virtual void ResetHideFlagsAndLinks();
  virtual bool ShouldIgnoreInReferenceScan() const;
  virtual int GetClassIDVirtual() const;
  virtual void SetHideFlags(int flags);  // keeps the low 4 bits
  virtual int GetRuntimeMemorySize() const;
  virtual bool IsScriptBehaviour() const;
  // Run the class's Transfer for one pass, through the registered transfer functions.
  virtual void VirtualTransfer(BinaryWriteTransfer& transfer);
  virtual void VirtualTransfer(BinaryReadTransfer& transfer);
  virtual void VirtualTransfer(ReferenceRemapTransfer& transfer);
  virtual void VirtualTransfer(TypeTreeTransfer& transfer);

  template <class TransferFunction>
  void Transfer(TransferFunction&) {}  // Object stores nothing

  SInt32 GetInstanceID() const { return m_InstanceID; }
  bool IsPersistent() const { return (m_Flags & kPersistentFlag) != 0; }
  // Whether the object's memory is a slot of the object pool (see PoolsObjectMemory).
  bool HasPooledMemory() const { return (m_Flags & kPooledMemoryFlag) != 0; }
  static void MarkPooledMemory(Object& object) { object.m_Flags |= kPooledMemoryFlag; }
  MemoryLabel GetMemoryLabel() const { return m_MemoryLabel; }
  int GetHideFlags() const { return m_HideAndMarkBits & 0xF; }
  // The hide flag of objects that are never saved; a single level load keeps them alive.
  static constexpr int kDontSaveFlag = 4;
  // The mark field, in the word's own bit positions (0x10 ... 0x800).
  UInt16 GetTemporaryFlags() const { return m_HideAndMarkBits & 0xFF0; }
  void SetTemporaryFlags(UInt16 marks) {
    m_HideAndMarkBits = static_cast<UInt16>((m_HideAndMarkBits & 0xF) | (marks & 0xFF0));
  }
  UInt32 GetScriptHandle() const { return m_ScriptHandle; }
  void* GetCachedScriptingObject() const { return m_ScriptWrapper; }
  const char* GetClassName() const;  // ClassIDToString(GetClassIDVirtual())
  // GetClassIDVirtual without the virtual call for an object CreateObjectOfClass made: scripts
  // ask an object's class on every engine call. The id is taken once the object is complete and
  // dropped before its destructors run, where the virtual answer is a base's.
  int GetClassID() const { return m_ClassID >= 0 ? m_ClassID : GetClassIDVirtual(); }

  // Class registry.
  static void RegisterClassCallbacks(int classID, ClassCallback* registerClass,
                                     ClassCallback* initializeClass, ClassCallback* cleanupClass);
  // Replaces a class's callbacks without the duplicate report: an area's real class taking the
  // place of its stand-in from the stub kit.
  static void ReplaceClassCallbacks(int classID, ClassCallback* registerClass,
                                    ClassCallback* initializeClass, ClassCallback* cleanupClass);
  static const std::vector<ClassCallbacks>& GetClassCallbacks();
  static void RegisterClassInfo(int classID, int baseClassID, const char* name, int size,
                                FactoryFunction* factory, bool isAbstract);
  static void RegisterClass();  // the root: "Object", id 0, abstract
  static void RegisterTransferFunctions(int classID, const ObjectTransferFunctions& functions);
  static void InitializeAllClasses();
  static void CallInitializeClassCallbacks();
  static void CleanupAllClasses();
  static void SetMaximumClassID(int count);
  static int GetMaximumClassID();  // the class-id count N
  static const ClassInfo* GetClassInfo(int classID);
  static int GetSuperClassID(int classID);
  static int StringToClassID(const std::string& name);
  static int StringToClassID(const char* name);
  static const std::string& ClassIDToString(int classID);
  static bool IsDerivedFromClassID(int classID, int baseClassID) {
    unsigned n = static_cast<unsigned>(s_DerivationClassCount);
    if (static_cast<unsigned>(classID) >= n || static_cast<unsigned>(baseClassID) >= n)
      return false;
    size_t bit = static_cast<size_t>(classID) * n + static_cast<size_t>(baseClassID);
    return (s_DerivationWords[bit >> 5] >> (bit & 31)) & 1u;
  }
  static bool IsDerivedFromClassID(const Object& object, int baseClassID) {
    return IsDerivedFromClassID(object.GetClassID(), baseClassID);
  }
  static void FindAllDerivedClasses(int classID, std::vector<int>* out, bool onlyNonAbstract);

  // Instance ids.
  static void AllocateAndAssignInstanceID(Object* object);
  static void AllocateAndAssignInstanceIDNoLock(Object* object);
  static void RegisterInstanceID(Object* object);
  static void RegisterInstanceIDNoLock(Object* object);
  static Object* LookupInstanceID(SInt32 instanceID);  // no lock, never loads
  static Object* LookupInstanceIDWithLock(SInt32 instanceID);
  static bool IsInstanceIDAvailable(SInt32 instanceID);
  static void ZeroLiveInstanceIDs(SInt32* instanceIDs, int count);
  static void ClampLowestInstanceID();
  // For tests and the engine shutdown: the counter back to its start (next id -12).
  static void ResetRuntimeInstanceIDCounter();
  // The counter is decreased by 2 before each use; for tests of the end of the range.
  static void SetRuntimeInstanceIDCounter(SInt32 counter);
  // The instance-id map itself, read-only (tests, benchmarks); takes no lock.
  static const InstanceIDMap& GetLiveObjectMap();

  // Creation and destruction.
  static Object* CreateObjectOfClass(int classID, SInt32 instanceID, MemoryLabel label,
                                     ObjectCreationMode mode);
  static void SetImmediateDestroyBlocked(bool blocked);
  static bool IsImmediateDestroyBlocked();
  static void SetIsPersistent(Object* object, bool persistent);
  void SetInstanceID(SInt32 instanceID) { m_InstanceID = instanceID; }

  // Searching live objects by class.
  static int FindAllDerivedObjects(int classID, std::vector<SInt32>* out, bool sorted);
  static int FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted);

  // Script wrapper.
  static void SetCachedScriptingObject(Object* object, void* wrapper);
  static void SetScriptReferenceWeak(Object* object);
  static bool RestoreStrongScriptReference(Object* object);

 protected:
  UInt16& HideAndMarkBits() { return m_HideAndMarkBits; }

 private:
  // The derivation matrix as InitializeAllClasses built it (N x N bits in 32-bit words).
  static const UInt32* s_DerivationWords;
  static int s_DerivationClassCount;

  enum { kPersistentFlag = 1, kPooledMemoryFlag = 2 };
  SInt32 m_InstanceID = 0;
  UInt8 m_Flags = 0;
  MemoryLabel m_MemoryLabel;
  UInt16 m_HideAndMarkBits = 0;
  UInt32 m_ScriptHandle = 0;
  SInt32 m_ClassID = -1;  // GetClassIDVirtual once complete; -1 when not known
  void* m_ScriptWrapper = nullptr;

  friend void FreeObject(Object* object);
};

// Allocates and constructs T under the label; abstract classes produce nothing.
template <class T, bool IsAbstract>
struct ObjectProducer {
  static Object* Produce(MemoryLabel label, ObjectCreationMode mode);
};
template <class T>
struct ObjectProducer<T, true> {
  static Object* Produce(MemoryLabel, ObjectCreationMode) { return nullptr; }
};

void* AllocateObjectMemory(size_t size, size_t alignment, MemoryLabel label);
void FreeObjectMemory(void* memory, MemoryLabel label);

// Classes whose objects are walked every frame by the thousand (script behaviours on the update
// lists) say so with a specialisation: objects of such a class made under the default label take
// a slot of one pool of object slots, so that they lie together instead of wherever the heap has
// room. Null when the pool cannot grow; FreeObject gives the slot back.
template <class T>
struct PoolsObjectMemory {
  static constexpr bool value = false;
};
constexpr size_t kPooledObjectSlotSize = 320;
void* AllocatePooledObjectMemory();

template <class T, bool IsAbstract>
Object* ObjectProducer<T, IsAbstract>::Produce(MemoryLabel label, ObjectCreationMode mode) {
  if constexpr (PoolsObjectMemory<T>::value && sizeof(T) <= kPooledObjectSlotSize &&
                alignof(T) <= 16) {
    if (label == kMemBaseObject) {
      if (void* memory = AllocatePooledObjectMemory()) {
        T* object = new (memory) T(label, mode);
        Object::MarkPooledMemory(*object);
        return object;
      }
    }
  }
  void* memory = AllocateObjectMemory(sizeof(T), alignof(T), label);
  return new (memory) T(label, mode);
}

// Destroys an object: a persistent one is first made unpersistent (outside the lock), then it
// is freed under the object mutex. Null is ignored.
void DestroyObjectNow(Object* object);
// Destructor, then the memory under the object's own label; null-safe, takes no lock.
void FreeObject(Object* object);
Object* LoadObjectByInstanceID(SInt32 instanceID);
Object* ResolveInstanceIDThreadSafe(SInt32 instanceID);
SInt32 FileIDAndPathIDToInstanceID(SInt32 fileID, SInt32 pathID);
void InstanceIDToFileIDAndPathID(SInt32 instanceID, SInt32* fileID, SInt32* pathID);
void LockObjectCreation();
void UnlockObjectCreation();

// Creates an object of T with a run-time instance id.
template <class T>
T* NewObject(MemoryLabel label = kMemBaseObject) {
  return static_cast<T*>(
      Object::CreateObjectOfClass(T::GetClassIDStatic(), 0, label, kCreateObjectLocked));
}
