/*
 * Keeps fake native objects in a map by instance id and answers the script host's questions about
 * them from that map and a fixed class table. Create adds an object, the host stores a GC handle
 * in it through SetCachedScriptingObject, and Destroy detaches the wrapper before the object goes.
 * One mutex guards the live map and is also what LockObjectCreation holds. The class table is
 * filled in the constructor and not changed afterwards, so it is read without the lock.
 */
#include "FakeObjectBridge.h"

#include <mono/metadata/object.h>

#include "script/ScriptingUtilities.h"

FakeObjectBridge::FakeObjectBridge()
    : m_Classes{{0, {"Object", 0}},
                {114, {"MonoBehaviour", 0}},
                {150, {"FakeNativeBase", 0}},
                {151, {"FakeNativeLeaf", 150}}} {}

FakeObjectBridge::~FakeObjectBridge() {
  for (auto& entry : m_Live) delete entry.second;
}

FakeObject* FakeObjectBridge::Create(int classID) {
  MutexLock lock(m_Mutex);
  FakeObject* object = new FakeObject{m_NextInstanceID, classID, 0};
  // Ids run -2, -4, -6 and so on, so they are negative, even and not reused after Destroy.
  m_NextInstanceID -= 2;
  m_Live[object->instanceID] = object;
  return object;
}

void FakeObjectBridge::Destroy(FakeObject* object) {
  // Detaching needs the object's handle, so it has to come before the delete.
  DetachMonoWrapper(AsObject(object));
  MutexLock lock(m_Mutex);
  m_Live.erase(object->instanceID);
  delete object;
}

int FakeObjectBridge::GetInstanceID(Object* object) { return AsFake(object)->instanceID; }

int FakeObjectBridge::GetClassID(Object* object) { return AsFake(object)->classID; }

bool FakeObjectBridge::IsDerivedFromClassID(Object* object, int classID) {
  // Climbs the base ids until it meets the wanted class or the root. For 151 asked about 150 it
  // tests 151, then 150, and succeeds; asked about 114 it goes 151, 150, 0 and fails. An
  // unregistered id has base 0, so the climb still ends.
  for (int current = AsFake(object)->classID;; current = GetSuperClassID(current)) {
    if (current == classID) return true;
    if (current == 0) return false;
  }
}

Object* FakeObjectBridge::DereferenceInstanceID(int instanceID) {
  MutexLock lock(m_Mutex);
  auto found = m_Live.find(instanceID);
  return found != m_Live.end() ? AsObject(found->second) : nullptr;
}

int FakeObjectBridge::CountObjectsOfClass(int classID) {
  MutexLock lock(m_Mutex);
  int count = 0;
  for (auto& entry : m_Live) {
    if (IsDerivedFromClassID(AsObject(entry.second), classID)) ++count;
  }
  return count;
}

MonoObject* FakeObjectBridge::GetCachedScriptingObject(Object* object) {
  const ScriptingGCHandle handle = AsFake(object)->handle;
  return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

void FakeObjectBridge::SetCachedScriptingObject(Object* object, MonoObject* wrapper) {
  FakeObject* fake = AsFake(object);
  if (wrapper != nullptr) {
    // The handle is strong and pinned: it keeps the wrapper alive and at a fixed address until it
    // is freed.
    fake->handle = mono_gchandle_new(wrapper, /*pinned=*/1);
    return;
  }
  if (fake->handle == 0) return;
  // The wrapper is reached through the handle, so its native pointer is cleared before the handle
  // is freed.
  if (MonoObject* attached = mono_gchandle_get_target(fake->handle)) {
    SetWrapperNativeObject(attached, nullptr);
  }
  mono_gchandle_free(fake->handle);
  fake->handle = 0;
}

void FakeObjectBridge::GetObjectsWithScriptingObject(std::vector<Object*>* objects) {
  MutexLock lock(m_Mutex);
  for (auto& entry : m_Live) {
    if (entry.second->handle != 0) objects->push_back(AsObject(entry.second));
  }
}

void FakeObjectBridge::LockObjectCreation() {
  // The mutex stays held after the return, so the caller must pair this with UnlockObjectCreation.
  // The count is raised under the lock and not lowered on unlock: it totals the locks taken, not
  // the depth.
  m_Mutex.Lock();
  ++m_LockCount;
}

void FakeObjectBridge::UnlockObjectCreation() { m_Mutex.Unlock(); }

void FakeObjectBridge::GetAllClassIDs(std::vector<int>* classIDs) {
  for (auto& entry : m_Classes) classIDs->push_back(entry.first);
}

std::string FakeObjectBridge::ClassIDToString(int classID) {
  auto found = m_Classes.find(classID);
  return found != m_Classes.end() ? found->second.first : "";
}

int FakeObjectBridge::GetSuperClassID(int classID) {
  auto found = m_Classes.find(classID);
  return found != m_Classes.end() ? found->second.second : 0;
}
