/*
 * Implements the root of the object system: the class registry, the map from instance ids to live
 * objects, and the creation, lookup and destruction built on them. At start-up the register
 * callbacks fill the registry, and InitializeAllClasses then builds the derivation matrix from it.
 * An object is made by its class's factory, receives an id and enters the map; its destructor
 * takes it out again. Ids that are not in the map can be handed to the persistent source, which
 * loads stored objects. One mutex guards the map and the run-time id counter, but the NoLock
 * functions and LookupInstanceID leave the locking to their caller.
 */
#include "baseclasses/Object.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "baseclasses/DynamicBitSet.h"
#include "baseclasses/InstanceIDMap.h"
#include "baseclasses/PPtr.h"
#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "core/Mutex.h"
#include "core/SlotPool.h"

namespace {

// The classes are held in a std::map because ClassInfo::base points at other entries, and map
// entries do not move when more classes are added.
struct Registry {
  std::map<int, Object::ClassInfo> classes;  // ascending class id
  std::map<std::string, int> names;          // byte-wise order
  std::vector<Object::ClassCallbacks> callbacks;
  DynamicBitSet derivation;  // N x N: bit (derived * N + base)
  DynamicBitSet registered;  // N
  int maximumClassID = 0;    // N; 0 until set or computed
  bool maximumClassIDWasSet = false;
};

Registry& GetRegistry() {
  // Never deleted, so it can be used during static construction and destruction, whatever the
  // order.
  static Registry* registry = new Registry();
  return *registry;
}

Mutex& GetObjectMutex() {
  static Mutex* mutex = new Mutex();
  return *mutex;
}

InstanceIDMap* g_InstanceIDMap = nullptr;

// The counter is lowered before it is used, so the first run-time id is -12, or -10002 after
// clamping.
constexpr SInt32 kFirstRuntimeCounter = -10;
constexpr SInt32 kClampedRuntimeCounter = -10000;
SInt32 g_LowestInstanceID = kFirstRuntimeCounter;
bool g_InstanceIDCounterClamped = false;
bool g_ImmediateDestroyBlocked = false;

PersistentObjectSource* g_PersistentSource = nullptr;
ScriptingHandleHost* g_ScriptingHandleHost = nullptr;

const std::string kEmptyString;

InstanceIDMap& GetInstanceIDMap() {
  if (g_InstanceIDMap == nullptr) g_InstanceIDMap = new InstanceIDMap();
  return *g_InstanceIDMap;
}

SInt32 NextRuntimeInstanceID() {
  // Run-time ids walk down in steps of 2. Once the range is used up, the counter starts over at
  // the top of the run-time range instead of wrapping into the positive ids of persistent
  // objects, and ids still held by live objects are skipped.
  for (;;) {
    // Leaves room for one step: from INT_MIN + 2 the counter reaches INT_MIN exactly, while a step
    // from INT_MIN + 1 would overflow a signed integer.
    if (g_LowestInstanceID <= INT_MIN + 1) {
      LogWarning("Run-time instance ids are exhausted; reusing the ids of destroyed objects.");
      g_LowestInstanceID =
          g_InstanceIDCounterClamped ? kClampedRuntimeCounter : kFirstRuntimeCounter;
    }
    g_LowestInstanceID -= 2;
    // Before the map exists no registered object can hold the id, so it is free.
    if (g_InstanceIDMap == nullptr || g_InstanceIDMap->Find(g_LowestInstanceID) == nullptr)
      return g_LowestInstanceID;
  }
}

}  // namespace

void SetPersistentObjectSource(PersistentObjectSource* source) { g_PersistentSource = source; }
PersistentObjectSource* GetPersistentObjectSource() { return g_PersistentSource; }
void SetScriptingHandleHost(ScriptingHandleHost* host) { g_ScriptingHandleHost = host; }
ScriptingHandleHost* GetScriptingHandleHost() { return g_ScriptingHandleHost; }

void* AllocateObjectMemory(size_t size, size_t alignment, MemoryLabel label) {
  // Alignment is raised to at least 16: a request for 8 gets 16, one for 32 stays 32.
  return MallocAlignedWithLabel(size, static_cast<int>(std::max<size_t>(alignment, 16)), label, 0,
                                __FILE__, __LINE__);
}

void FreeObjectMemory(void* memory, MemoryLabel label) { FreeWithLabel(memory, label); }

namespace {
// 256 slots of 320 bytes (80 KiB) a chunk; made on first use and kept for the process's life,
// as the objects in it may outlive every static destructor.
SlotPool& ObjectSlots() {
  static SlotPool* pool = new SlotPool(kPooledObjectSlotSize, 256, kMemBaseObject);
  return *pool;
}
}  // namespace

void* AllocatePooledObjectMemory() { return ObjectSlots().Allocate(); }

// ---------------------------------------------------------------------------------------------
// Object

Object::Object(MemoryLabel label, ObjectCreationMode) : m_MemoryLabel(label) {}

Object::~Object() {
  // An id of 0 was never assigned, and the map is gone after CleanupAllClasses; an object
  // destroyed later than that has nothing to erase. No lock is taken here: DestroyObjectNow
  // already holds it.
  if (m_InstanceID != 0 && g_InstanceIDMap != nullptr) {
    // Only the entry that is this object: an id registered twice keeps the first object.
    if (g_InstanceIDMap->Find(m_InstanceID) == this) g_InstanceIDMap->Erase(m_InstanceID);
  }
  // Cuts the wrapper's pointer to this object, so that a script still holding the wrapper does not
  // reach freed memory.
  if (m_ScriptWrapper != nullptr) SetCachedScriptingObject(this, nullptr);
  m_InstanceID = 0;
}

void Object::AwakeFromLoad(int) {}
void Object::AwakeFromLoadThreaded(int) {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::ResetWithContext(int) {}
const char* Object::GetName() const { return ""; }
void Object::SetName(const char*) {}
void Object::ResetHideFlagsAndLinks() { m_HideAndMarkBits &= 0xFFF0; }
bool Object::ShouldIgnoreInReferenceScan() const { return false; }
// 0 is the id under which RegisterClass registers Object itself.
int Object::GetClassIDVirtual() const { return 0; }
void Object::SetHideFlags(int flags) {
  // Replaces the low four bits and keeps the other twelve: with 0x0123 stored, flags 0x15 give
  // 0x0120 | 0x5 = 0x0125.
  m_HideAndMarkBits = static_cast<UInt16>((m_HideAndMarkBits & 0xFFF0) | (flags & 0xF));
}
int Object::GetRuntimeMemorySize() const { return 0; }
bool Object::IsScriptBehaviour() const { return false; }

namespace {
// The transfer function of one pass, of the class or of its nearest base that has one.
template <class Function>
Function FindTransferFunction(int classID, Function ObjectTransferFunctions::*pass) {
  const Object::ClassInfo* info = Object::GetClassInfo(classID);
  // Each pass is searched on its own, so a class may have its own read function and still use its
  // base's remap function.
  for (; info != nullptr; info = info->base)
    if (info->transfer.*pass != nullptr) return info->transfer.*pass;
  return nullptr;
}
}  // namespace

// The four overloads differ only in the pass they look up. When neither the class nor a base has a
// function for the pass, nothing is transferred.
void Object::VirtualTransfer(BinaryWriteTransfer& transfer) {
  if (auto f = FindTransferFunction(GetClassIDVirtual(), &ObjectTransferFunctions::write))
    f(*this, transfer);
}
void Object::VirtualTransfer(BinaryReadTransfer& transfer) {
  if (auto f = FindTransferFunction(GetClassIDVirtual(), &ObjectTransferFunctions::read))
    f(*this, transfer);
}
void Object::VirtualTransfer(ReferenceRemapTransfer& transfer) {
  if (auto f = FindTransferFunction(GetClassIDVirtual(), &ObjectTransferFunctions::remap))
    f(*this, transfer);
}
void Object::VirtualTransfer(TypeTreeTransfer& transfer) {
  if (auto f = FindTransferFunction(GetClassIDVirtual(), &ObjectTransferFunctions::typeTree))
    f(*this, transfer);
}

// The text belongs to the registry or to kEmptyString, not to a temporary, so the pointer stays
// valid after the return.
const char* Object::GetClassName() const { return ClassIDToString(GetClassIDVirtual()).c_str(); }

// ---------------------------------------------------------------------------------------------
// Class registry

void Object::RegisterClassCallbacks(int classID, ClassCallback* registerClass,
                                    ClassCallback* initializeClass, ClassCallback* cleanupClass) {
  std::vector<ClassCallbacks>& callbacks = GetRegistry().callbacks;
  if (classID < 0) return;
  // The vector is indexed by class id. Registering id 52 in an empty vector makes 53 records, and
  // the unused ones hold null callbacks, which the loops over the vector skip.
  if (callbacks.size() < static_cast<size_t>(classID) + 1) callbacks.resize(classID + 1);
  ClassCallbacks& record = callbacks[classID];
  // One non-null callback is enough to mark the id as taken.
  if (record.registerClass || record.initializeClass || record.cleanupClass) {
    char text[128];
    snprintf(text, sizeof(text), "ClassID: %d is already registered. ClassID's have to be unique",
             classID);
    LogFatal(text);
  }
  record = {registerClass, initializeClass, cleanupClass};
}

// Stores like RegisterClassCallbacks but without the duplicate check, so an existing record is
// overwritten on purpose.
void Object::ReplaceClassCallbacks(int classID, ClassCallback* registerClass,
                                   ClassCallback* initializeClass, ClassCallback* cleanupClass) {
  std::vector<ClassCallbacks>& callbacks = GetRegistry().callbacks;
  if (classID < 0) return;
  if (callbacks.size() < static_cast<size_t>(classID) + 1) callbacks.resize(classID + 1);
  callbacks[classID] = {registerClass, initializeClass, cleanupClass};
}

const std::vector<Object::ClassCallbacks>& Object::GetClassCallbacks() {
  return GetRegistry().callbacks;
}

void Object::RegisterClassInfo(int classID, int baseClassID, const char* name, int size,
                               FactoryFunction* factory, bool isAbstract) {
  Registry& registry = GetRegistry();
  // The first registration of an id stands; a repeated call changes nothing.
  if (registry.classes.count(classID) != 0) return;
  ClassInfo& info = registry.classes[classID];
  info.classID = classID;
  info.className = name;
  info.size = size;
  info.factory = factory;
  info.isAbstract = isAbstract;
  // The base is looked up once, here, so it must be registered before its derived classes. With -1
  // or an unknown base the pointer is null and the chain ends at this class.
  auto base = baseClassID == -1 ? registry.classes.end() : registry.classes.find(baseClassID);
  info.base = base == registry.classes.end() ? nullptr : &base->second;
  registry.names[info.className] = classID;
}

namespace {
Object* ProduceNothing(MemoryLabel, ObjectCreationMode) { return nullptr; }
}  // namespace

void Object::RegisterClass() {
  // Object is the root, hence base -1. It is marked abstract, so CreateObjectOfClass refuses it
  // before its factory would be called.
  RegisterClassInfo(0, -1, "Object", static_cast<int>(sizeof(Object)), &ProduceNothing, true);
}

// The class must already have its ClassInfo; for an unknown id the functions are dropped.
void Object::RegisterTransferFunctions(int classID, const ObjectTransferFunctions& functions) {
  Registry& registry = GetRegistry();
  auto found = registry.classes.find(classID);
  if (found != registry.classes.end()) found->second.transfer = functions;
}

// The count is the highest class id plus one, not the number of classes. Setting it makes
// InitializeAllClasses use this size instead of computing one.
void Object::SetMaximumClassID(int count) {
  GetRegistry().maximumClassID = count;
  GetRegistry().maximumClassIDWasSet = true;
}

int Object::GetMaximumClassID() { return GetRegistry().maximumClassID; }

// Runs the register callbacks first, because the size of the matrix and the base chains are known
// only when the classes are in the registry. A class registered afterwards has no bits until this
// runs again.
void Object::InitializeAllClasses() {
  Registry& registry = GetRegistry();
  GetInstanceIDMap();
  if (registry.callbacks.empty()) return;
  for (const ClassCallbacks& callbacks : registry.callbacks)
    if (callbacks.registerClass != nullptr) callbacks.registerClass();

  // The map is ordered by id, so its last key is the highest.
  int highest = registry.classes.empty() ? 0 : registry.classes.rbegin()->first;
  if (registry.maximumClassIDWasSet) {
    if (registry.maximumClassID < highest + 1) {
      LogFatal(
          "Predefined maximum classID is too low. Please change RegisterMaximumClassID in "
          "RegisterAllClasses to the highest possible classID used in a player + 1.");
      // The matrix must hold every registered class: it grows to fit.
      registry.maximumClassID = highest + 1;
    }
  } else {
    registry.maximumClassID = highest + 1;
  }

  size_t n = static_cast<size_t>(registry.maximumClassID);
  registry.derivation.Clear();
  registry.registered.Clear();
  // Rows are derived classes and columns are bases. Both sets are emptied before sizing, so a
  // repeated call does not keep bits from the previous one.
  registry.derivation.Resize(n * n, false);
  registry.registered.Resize(n, false);
  for (auto& [id, info] : registry.classes) {
    if (id < 0 || static_cast<size_t>(id) >= n) continue;
    registry.registered.Set(id);
    // The walk starts at the class itself, so a class counts as derived from itself. With n = 53,
    // class 52 sets bit 52 * 53 + 52 = 2808 for itself and, when its chain reaches Object, bit 52
    // * 53 + 0 = 2756.
    for (const ClassInfo* walk = &info; walk != nullptr; walk = walk->base)
      registry.derivation.Set(static_cast<size_t>(id) * n + walk->classID);
  }
  // This points into the registry's bit set, so it has to be set again whenever the matrix is
  // resized.
  s_DerivationWords = registry.derivation.Words();
  s_DerivationClassCount = static_cast<int>(n);
}

// A separate phase in ascending class id. Called after InitializeAllClasses, it lets an initialize
// function rely on the classes and the matrix being in place.
void Object::CallInitializeClassCallbacks() {
  for (const ClassCallbacks& callbacks : GetRegistry().callbacks)
    if (callbacks.initializeClass != nullptr) callbacks.initializeClass();
}

void Object::CleanupAllClasses() {
  Registry& registry = GetRegistry();
  for (const ClassCallbacks& callbacks : registry.callbacks)
    if (callbacks.cleanupClass != nullptr) callbacks.cleanupClass();
  // With no callbacks left, a later InitializeAllClasses returns before rebuilding anything. The
  // class records themselves stay in the registry.
  registry.callbacks.clear();
  registry.callbacks.shrink_to_fit();
  delete g_InstanceIDMap;
  // Null tells the destructors and searches that there is no map, and lets GetInstanceIDMap make a
  // new one.
  g_InstanceIDMap = nullptr;
}

const Object::ClassInfo* Object::GetClassInfo(int classID) {
  const Registry& registry = GetRegistry();
  auto found = registry.classes.find(classID);
  return found == registry.classes.end() ? nullptr : &found->second;
}

int Object::GetSuperClassID(int classID) {
  const ClassInfo* info = GetClassInfo(classID);
  // Returns 0 for an unknown class and for a class without a base, as well as for a direct child
  // of Object.
  return info != nullptr && info->base != nullptr ? info->base->classID : 0;
}

int Object::StringToClassID(const std::string& name) {
  const Registry& registry = GetRegistry();
  auto found = registry.names.find(name);
  return found == registry.names.end() ? -1 : found->second;
}

int Object::StringToClassID(const char* name) {
  // Building a std::string from a null pointer is undefined, so null is answered first, like an
  // unknown name.
  return name == nullptr ? -1 : StringToClassID(std::string(name));
}

const std::string& Object::ClassIDToString(int classID) {
  const ClassInfo* info = GetClassInfo(classID);
  // The result is a reference, so an unknown class needs a string that outlives the call.
  return info != nullptr ? info->className : kEmptyString;
}

const UInt32* Object::s_DerivationWords = nullptr;
int Object::s_DerivationClassCount = 0;

// Appends to the vector without clearing it, in ascending class id.
void Object::FindAllDerivedClasses(int classID, std::vector<int>* out, bool onlyNonAbstract) {
  for (const auto& [id, info] : GetRegistry().classes) {
    if (!IsDerivedFromClassID(id, classID)) continue;
    if (onlyNonAbstract && info.isAbstract) continue;
    out->push_back(id);
  }
}

// ---------------------------------------------------------------------------------------------
// Instance ids

void Object::AllocateAndAssignInstanceID(Object* object) {
  MutexLock lock(GetObjectMutex());
  AllocateAndAssignInstanceIDNoLock(object);
}

// The caller must hold the object mutex, since both the counter and the map change.
// LockObjectCreation takes it for a series of creations.
void Object::AllocateAndAssignInstanceIDNoLock(Object* object) {
  object->m_InstanceID = NextRuntimeInstanceID();
  GetInstanceIDMap().Insert(object->m_InstanceID, object);
}

void Object::RegisterInstanceID(Object* object) {
  MutexLock lock(GetObjectMutex());
  RegisterInstanceIDNoLock(object);
}

void Object::RegisterInstanceIDNoLock(Object* object) {
  // The id must already be set on the object, because it is the key.
  GetInstanceIDMap().Insert(object->m_InstanceID, object);
}

// Takes no lock and does not load: null means only that no live object has this id.
Object* Object::LookupInstanceID(SInt32 instanceID) {
  return g_InstanceIDMap == nullptr ? nullptr : g_InstanceIDMap->Find(instanceID);
}

Object* Object::LookupInstanceIDWithLock(SInt32 instanceID) {
  MutexLock lock(GetObjectMutex());
  return LookupInstanceID(instanceID);
}

bool Object::IsInstanceIDAvailable(SInt32 instanceID) {
  // A live object answers at once; the persistent source is asked only about the others.
  if (LookupInstanceID(instanceID) != nullptr) return true;
  return g_PersistentSource != nullptr && g_PersistentSource->IsInstanceIDAvailable(instanceID);
}

// Clears the ids that are in use and leaves the rest: if only 12 is live, {12, -14} becomes {0,
// -14}.
void Object::ZeroLiveInstanceIDs(SInt32* instanceIDs, int count) {
  for (int i = 0; i < count; ++i)
    if (LookupInstanceID(instanceIDs[i]) != nullptr) instanceIDs[i] = 0;
}

void Object::ClampLowestInstanceID() {
  MutexLock lock(GetObjectMutex());
  // The counter is only ever lowered here: -500 becomes -10000, while -20000 stays. The flag makes
  // a later restart of the counter begin at -10000 too, so ids above that are not handed out
  // again.
  if (g_LowestInstanceID > kClampedRuntimeCounter) g_LowestInstanceID = kClampedRuntimeCounter;
  g_InstanceIDCounterClamped = true;
}

void Object::ResetRuntimeInstanceIDCounter() {
  MutexLock lock(GetObjectMutex());
  g_LowestInstanceID = kFirstRuntimeCounter;
  g_InstanceIDCounterClamped = false;
}

// The next id tried is counter - 2. Restarting at a higher value does not reuse an id in the map,
// as NextRuntimeInstanceID skips those.
void Object::SetRuntimeInstanceIDCounter(SInt32 counter) {
  MutexLock lock(GetObjectMutex());
  g_LowestInstanceID = counter;
}

const InstanceIDMap& Object::GetLiveObjectMap() { return GetInstanceIDMap(); }

// ---------------------------------------------------------------------------------------------
// Creation and destruction

Object* Object::CreateObjectOfClass(int classID, SInt32 instanceID, MemoryLabel label,
                                    ObjectCreationMode mode) {
  const ClassInfo* info = GetClassInfo(classID);
  if (info == nullptr) {
    LogError("Cannot create an object of class " + std::to_string(classID) +
             ": no such class is registered");
    return nullptr;
  }
  if (info->factory == nullptr || info->isAbstract) {
    LogError("Cannot create an object of class " + info->className + ": the class is abstract");
    return nullptr;
  }
  Object* object = info->factory(label, mode);
  if (object == nullptr) return nullptr;
  // The class id is stored after the factory returns, when the object is complete and the virtual
  // call reaches its own class.
  object->m_ClassID = object->GetClassIDVirtual();
  // A given id is kept and 0 asks for a run-time id. With a given id, a mode other than locked or
  // unlocked leaves the object out of the map, so lookups do not find it until it is registered.
  // With id 0 the object is registered in every mode.
  if (instanceID != 0) {
    object->m_InstanceID = instanceID;
    if (mode == kCreateObjectLocked)
      RegisterInstanceID(object);
    else if (mode == kCreateObjectUnlocked)
      RegisterInstanceIDNoLock(object);
  } else if (mode == kCreateObjectUnlocked) {
    AllocateAndAssignInstanceIDNoLock(object);
  } else {
    AllocateAndAssignInstanceID(object);
  }
  return object;
}

void Object::SetImmediateDestroyBlocked(bool blocked) { g_ImmediateDestroyBlocked = blocked; }
bool Object::IsImmediateDestroyBlocked() { return g_ImmediateDestroyBlocked; }

void Object::SetIsPersistent(Object* object, bool persistent) {
  if (persistent)
    object->m_Flags |= kPersistentFlag;
  else
    object->m_Flags &= static_cast<UInt8>(~kPersistentFlag);
}

void FreeObject(Object* object) {
  if (object == nullptr) return;
  // The label and the pool flag live in the object, so they are read before the destructor runs.
  MemoryLabel label = object->GetMemoryLabel();
  const bool pooled = object->HasPooledMemory();
  object->m_ClassID = -1;
  // The destructor is called by hand because the memory goes back to the slot pool or the labelled
  // allocator, not to operator delete.
  object->~Object();
  if (pooled)
    ObjectSlots().Free(object);
  else
    FreeObjectMemory(object, label);
}

void DestroyObjectNow(Object* object) {
  if (object == nullptr) return;
  // The link to the stored object is dropped while the object is still whole, and before the mutex
  // is taken.
  if (object->IsPersistent() && g_PersistentSource != nullptr)
    g_PersistentSource->MakeObjectUnpersistent(*object);
  // Held across FreeObject because the destructor erases the object from the id map.
  MutexLock lock(GetObjectMutex());
  FreeObject(object);
}

Object* LoadObjectByInstanceID(SInt32 instanceID) {
  // Stored objects have positive ids. Run-time ids are negative, so one that is not in the map
  // cannot be loaded.
  if (instanceID <= 0 || g_PersistentSource == nullptr) return nullptr;
  return g_PersistentSource->LoadObject(instanceID);
}

Object* ResolveInstanceIDThreadSafe(SInt32 instanceID) {
  // The main thread looks the id up without the mutex and uses the ordinary load.
  if (IsMainThread()) {
    if (instanceID == 0) return nullptr;
    if (Object* object = Object::LookupInstanceID(instanceID)) return object;
    return LoadObjectByInstanceID(instanceID);
  }
  // Other threads hold the mutex only for the lookup. It is released before the threaded load
  // begins, so a slow load does not block object creation.
  if (Object* object = Object::LookupInstanceIDWithLock(instanceID)) return object;
  if (instanceID <= 0 || g_PersistentSource == nullptr) return nullptr;
  return g_PersistentSource->LoadObjectThreaded(instanceID);
}

SInt32 FileIDAndPathIDToInstanceID(SInt32 fileID, SInt32 pathID) {
  if (g_PersistentSource == nullptr) return 0;
  return g_PersistentSource->FileIDAndPathIDToInstanceID(fileID, pathID);
}

void InstanceIDToFileIDAndPathID(SInt32 instanceID, SInt32* fileID, SInt32* pathID) {
  *fileID = 0;
  *pathID = 0;
  Object* object = Object::LookupInstanceID(instanceID);
  // A live object that is not persistent has no place in a file, so both outputs stay 0. An id
  // with no live object still goes to the source.
  if (object != nullptr && !object->IsPersistent()) return;
  if (g_PersistentSource != nullptr)
    g_PersistentSource->InstanceIDToFileIDAndPathID(instanceID, fileID, pathID);
}

// Must be paired with UnlockObjectCreation. In between, use the unlocked creation mode and the
// NoLock functions, which do not take this mutex themselves.
void LockObjectCreation() { GetObjectMutex().Lock(); }
void UnlockObjectCreation() { GetObjectMutex().Unlock(); }

// ---------------------------------------------------------------------------------------------
// Searching

int Object::FindAllDerivedObjects(int classID, std::vector<SInt32>* out, bool sorted) {
  if (g_InstanceIDMap == nullptr) return 0;
  int count = 0;
  // Remembers where this call's results begin, so that sorting leaves earlier contents of the
  // vector in place: with 3 entries already there, sorting starts at index 3.
  size_t first = out != nullptr ? out->size() : 0;
  g_InstanceIDMap->ForEach([&](SInt32 id, Object* object) {
    if (!IsDerivedFromClassID(object->GetClassIDVirtual(), classID)) return;
    ++count;
    // A null vector is allowed and turns the search into a count.
    if (out != nullptr) out->push_back(id);
  });
  if (sorted && out != nullptr) std::sort(out->begin() + first, out->end());
  return count;
}

int Object::FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted) {
  if (g_InstanceIDMap == nullptr) return 0;
  int count = 0;
  size_t first = out != nullptr ? out->size() : 0;
  // Without sorting, the order is that of the id map's walk. The objects are collected as plain
  // pointers, valid only until they are destroyed.
  g_InstanceIDMap->ForEach([&](SInt32, Object* object) {
    if (!IsDerivedFromClassID(object->GetClassIDVirtual(), classID)) return;
    ++count;
    if (out != nullptr) out->push_back(object);
  });
  if (sorted && out != nullptr) {
    std::sort(out->begin() + first, out->end(), [](const Object* a, const Object* b) {
      return a->GetInstanceID() < b->GetInstanceID();
    });
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// Script wrapper

void Object::SetCachedScriptingObject(Object* object, void* wrapper) {
  ScriptingHandleHost* host = g_ScriptingHandleHost;
  if (wrapper != nullptr) {
    // Without a host no handle can be made, so the wrapper is not stored either.
    if (host == nullptr) return;
    object->m_ScriptHandle = host->CreateStrongHandle(wrapper, true);
    object->m_ScriptWrapper = wrapper;
    return;
  }
  if (object->m_ScriptWrapper == nullptr) return;
  if (host != nullptr) {
    // The wrapper loses its native pointer before the handle is freed, because the handle is what
    // keeps the wrapper alive.
    host->SetWrapperNativePointer(object->m_ScriptWrapper, nullptr);
    if (object->m_ScriptHandle != 0) host->FreeHandle(object->m_ScriptHandle);
  }
  object->m_ScriptHandle = 0;
  object->m_ScriptWrapper = nullptr;
}

// Lets the script side collect the wrapper while the object remains. RestoreStrongScriptReference
// is the counterpart and tells whether the wrapper survived.
void Object::SetScriptReferenceWeak(Object* object) {
  ScriptingHandleHost* host = g_ScriptingHandleHost;
  if (host == nullptr || object->m_ScriptHandle == 0) return;
  void* wrapper = object->m_ScriptWrapper;
  // The weak handle is made while the strong one still holds the wrapper. Clearing the cache next
  // frees the strong handle and sets the field to 0, so the weak handle can be stored only after
  // that.
  UInt32 weak = host->CreateWeakHandle(wrapper, true);
  SetCachedScriptingObject(object, nullptr);
  object->m_ScriptHandle = weak;
}

bool Object::RestoreStrongScriptReference(Object* object) {
  ScriptingHandleHost* host = g_ScriptingHandleHost;
  if (host == nullptr || object->m_ScriptHandle == 0) return false;
  // The target is read before its handle is freed. It is null when the wrapper has been collected,
  // and the object is then left with no handle at all.
  void* target = host->GetHandleTarget(object->m_ScriptHandle);
  host->FreeHandle(object->m_ScriptHandle);
  object->m_ScriptHandle = 0;
  if (target == nullptr) return false;
  SetCachedScriptingObject(object, target);
  // The weak phase cut the wrapper's link to its object; a wrapper that scripts still hold
  // must reach it again, or a kept behaviour would look destroyed to its own script and be
  // copied without its fields.
  host->SetWrapperNativePointer(target, object);
  return true;
}

// Prefers the live object and loads only when there is none. The lookup takes no lock;
// ResolveInstanceIDThreadSafe is the variant for other threads.
Object* DereferencePPtr(SInt32 instanceID) {
  if (instanceID == 0) return nullptr;
  if (Object* object = Object::LookupInstanceID(instanceID)) return object;
  return LoadObjectByInstanceID(instanceID);
}

namespace {

// Each bad stored reference is reported once, however often it is followed.
void ReportBadReference(SInt32 instanceID, int classID, const Object* found,
                        const std::string& where) {
  static Mutex mutex;
  static std::set<SInt32>* reported = new std::set<SInt32>();
  {
    // The lock covers only the set of reported ids. It is released before the text is built and
    // logged.
    MutexLock lock(mutex);
    if (!reported->insert(instanceID).second) return;
  }
  std::string text =
      "A stored reference to " + where + " (instance " + std::to_string(instanceID) + ") ";
  if (found != nullptr)
    text += "names an object of class " + std::string(found->GetClassName()) + ", not " +
            Object::ClassIDToString(classID) + ": it is treated as missing";
  else
    text += "names an object of class " + Object::ClassIDToString(classID) +
            " that could not be loaded: it is treated as missing";
  LogError(text, found != nullptr ? instanceID : 0);
}

}  // namespace

Object* DereferencePPtrOfClass(SInt32 instanceID, int classID) {
  if (instanceID == 0) return nullptr;
  Object* object = DereferencePPtr(instanceID);
  // The class is checked after loading, so an object of another class is returned as null, just
  // like a missing one.
  if (object != nullptr && Object::IsDerivedFromClassID(*object, classID)) return object;
  // Only references into files are reported: a run-time object that is gone is no corruption.
  PersistentObjectSource* source = GetPersistentObjectSource();
  // An empty description means that the source knows no stored object for the id. A missing object
  // is then passed over silently, but a live object of the wrong class is still reported, as "an
  // object".
  const std::string where = source != nullptr ? source->DescribeStoredObject(instanceID) : "";
  if (!where.empty() || object != nullptr)
    ReportBadReference(instanceID, classID, object, where.empty() ? "an object" : where);
  return nullptr;
}
