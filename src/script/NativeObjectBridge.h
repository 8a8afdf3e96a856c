// What the script host needs of the engine's object model: instance ids, class ids and the
// class registry, the object lock, and a slot per object for the GC handle of its managed
// wrapper. Native memory keeps managed objects only through such handles, never as raw
// pointers, because the collector moves young objects.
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

  // The handle slot of the object's managed wrapper (0 when it has none).
  virtual ScriptingGCHandle GetScriptingHandle(Object* object) = 0;
  virtual void SetScriptingHandle(Object* object, ScriptingGCHandle handle) = 0;
  // Every live object whose handle slot is set.
  virtual void GetObjectsWithScriptingHandle(std::vector<Object*>* objects) = 0;

  // The process-wide object mutex (recursive).
  virtual void LockObjectCreation() = 0;
  virtual void UnlockObjectCreation() = 0;

  // The class registry: every registered class id, ascending; a class's name ("" when
  // unknown) and base class id (0 when none).
  virtual void GetAllClassIDs(std::vector<int>* classIDs) = 0;
  virtual std::string ClassIDToString(int classID) = 0;
  virtual int GetSuperClassID(int classID) = 0;
};

// The bridge in use; never null. Without SetNativeObjectBridge it knows no objects and no
// classes.
NativeObjectBridge& GetNativeObjectBridge();
// Installs a bridge (not owned); null restores the empty one.
void SetNativeObjectBridge(NativeObjectBridge* bridge);
