// What the script host needs of the engine's object model: instance ids, class ids and the
// class registry, the object lock, and each object's link to its managed wrapper, which keeps
// the wrapper alive through a pinned GC handle (the collector moves young objects otherwise).
// The default bridge is the engine's Object; tests install stand-ins.
#pragma once

#include <string>
#include <vector>

#include "script/MonoTypes.h"

class Object;

class NativeObjectBridge {
 public:
  virtual ~NativeObjectBridge() = default;

  virtual int GetInstanceID(Object* object) = 0;
  virtual int GetClassID(Object* object) = 0;
  virtual bool IsDerivedFromClassID(Object* object, int classID) = 0;
  // The live object of the id, loading it when it belongs to a serialized file; null for 0 or
  // an id that resolves to nothing.
  virtual Object* DereferenceInstanceID(int instanceID) = 0;
  // The same from any thread: a locked lookup without loading, else the persistent manager's
  // thread-safe load.
  virtual Object* DereferenceInstanceIDThreadSafe(int instanceID) = 0;
  // Live objects whose class is classID or derives from it.
  virtual int CountObjectsOfClass(int classID) = 0;

  // The attached wrapper, null when there is none.
  virtual MonoObject* GetCachedScriptingObject(Object* object) = 0;
  // With a wrapper: attaches it and keeps it alive with a pinned strong handle. With null:
  // clears the attached wrapper's native pointer and frees the handle.
  virtual void SetCachedScriptingObject(Object* object, MonoObject* wrapper) = 0;
  // Every live object that has a wrapper attached.
  virtual void GetObjectsWithScriptingObject(std::vector<Object*>* objects) = 0;

  // The process-wide object mutex (recursive).
  virtual void LockObjectCreation() = 0;
  virtual void UnlockObjectCreation() = 0;

  // The class registry: every registered class id, ascending; a class's name ("" when
  // unknown) and base class id (0 when none).
  virtual void GetAllClassIDs(std::vector<int>* classIDs) = 0;
  virtual std::string ClassIDToString(int classID) = 0;
  virtual int GetSuperClassID(int classID) = 0;
};

// The bridge in use; never null. Without SetNativeObjectBridge it is the engine's Object.
NativeObjectBridge& GetNativeObjectBridge();
namespace native_object_bridge_detail {
extern bool g_EngineBridgeInUse;
}
// Whether the bridge in use is the engine's Object: the hottest internal-call paths then ask the
// Object directly instead of through the bridge's virtual calls.
inline bool IsEngineObjectBridgeInUse() { return native_object_bridge_detail::g_EngineBridgeInUse; }
// Installs a bridge (not owned); null restores the engine's.
void SetNativeObjectBridge(NativeObjectBridge* bridge);

// Makes the engine's objects keep their wrappers through the runtime's GC handles (called by
// the runtime start-up; false removes it at shutdown).
void InstallScriptingHandleHost(bool install);
