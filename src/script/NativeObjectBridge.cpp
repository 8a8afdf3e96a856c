/*
 * Forwards the script host's object queries to the engine's Object, and the engine's wrapper
 * handles to the Mono runtime. Callers reach the first through GetNativeObjectBridge(), which
 * returns whatever g_Bridge points at. The handle host runs the other way: once installed, the
 * engine calls it to create, read and free GC handles. The bridge pointer and the flag that lets
 * hot paths skip the virtual calls describe one state, so SetNativeObjectBridge writes both.
 */
#include "script/NativeObjectBridge.h"

#include <mono/metadata/object.h>

#include <algorithm>

#include "baseclasses/Object.h"
#include "script/ScriptingUtilities.h"

namespace {

// The engine's Object behind the bridge.
class EngineObjectBridge : public NativeObjectBridge {
 public:
  int GetInstanceID(Object* object) override { return object->GetInstanceID(); }
  int GetClassID(Object* object) override { return object->GetClassIDVirtual(); }
  bool IsDerivedFromClassID(Object* object, int classID) override {
    return Object::IsDerivedFromClassID(*object, classID);
  }
  Object* DereferenceInstanceID(int instanceID) override {
    if (instanceID == 0) return nullptr;
    // Tries the objects already in memory first, so loading is reached only for an id with no live
    // object.
    if (Object* object = Object::LookupInstanceID(instanceID)) return object;
    return LoadObjectByInstanceID(instanceID);
  }
  Object* DereferenceInstanceIDThreadSafe(int instanceID) override {
    return ResolveInstanceIDThreadSafe(instanceID);
  }
  int CountObjectsOfClass(int classID) override {
    // With null for the output list, only the returned count is used.
    return Object::FindAllDerivedObjects(classID, nullptr, false);
  }
  MonoObject* GetCachedScriptingObject(Object* object) override {
    // An attached wrapper is held by a pinned strong handle, so the collector never moves it
    // and the remembered address is the handle's target; the weak phase forgets the address.
    // Asking the runtime for the target costs a thread-state switch on every wrapper returned.
    if (object->GetScriptHandle() == 0) return nullptr;
    return static_cast<MonoObject*>(object->GetCachedScriptingObject());
  }
  void SetCachedScriptingObject(Object* object, MonoObject* wrapper) override {
    Object::SetCachedScriptingObject(object, wrapper);
  }
  // Appends to the caller's list without clearing it, so earlier entries stay.
  void GetObjectsWithScriptingObject(std::vector<Object*>* objects) override {
    std::vector<Object*> all;
    Object::FindObjectsOfType(0, &all, true);
    for (Object* object : all) {
      if (object->GetCachedScriptingObject() != nullptr) objects->push_back(object);
    }
  }
  // The leading :: picks the global function; without it the name would find this method and
  // recurse without end.
  void LockObjectCreation() override { ::LockObjectCreation(); }
  void UnlockObjectCreation() override { ::UnlockObjectCreation(); }
  void GetAllClassIDs(std::vector<int>* classIDs) override {
    Object::FindAllDerivedClasses(0, classIDs, false);
    // The interface promises ascending ids, so the order is set here whatever order the registry
    // yields.
    std::sort(classIDs->begin(), classIDs->end());
  }
  std::string ClassIDToString(int classID) override { return Object::ClassIDToString(classID); }
  int GetSuperClassID(int classID) override { return Object::GetSuperClassID(classID); }
};

// The runtime's GC handles for the engine's objects.
class MonoScriptingHandleHost : public ScriptingHandleHost {
 public:
  UInt32 CreateStrongHandle(void* wrapper, bool pinned) override {
    return mono_gchandle_new(static_cast<MonoObject*>(wrapper), pinned ? 1 : 0);
  }
  UInt32 CreateWeakHandle(void* wrapper, bool trackResurrection) override {
    return mono_gchandle_new_weakref(static_cast<MonoObject*>(wrapper), trackResurrection ? 1 : 0);
  }
  // For a weak handle this gives null once the collector has reclaimed the wrapper.
  void* GetHandleTarget(UInt32 handle) override { return mono_gchandle_get_target(handle); }
  void FreeHandle(UInt32 handle) override { mono_gchandle_free(handle); }
  void SetWrapperNativePointer(void* wrapper, Object* object) override {
    SetWrapperNativeObject(static_cast<MonoObject*>(wrapper), object);
  }
};

EngineObjectBridge g_EngineBridge;
NativeObjectBridge* g_Bridge = &g_EngineBridge;
MonoScriptingHandleHost g_HandleHost;

}  // namespace

namespace native_object_bridge_detail {
// Starts true because g_Bridge starts at the engine's bridge.
bool g_EngineBridgeInUse = true;
}

NativeObjectBridge& GetNativeObjectBridge() { return *g_Bridge; }

void SetNativeObjectBridge(NativeObjectBridge* bridge) {
  g_Bridge = bridge != nullptr ? bridge : &g_EngineBridge;
  native_object_bridge_detail::g_EngineBridgeInUse = g_Bridge == &g_EngineBridge;
}

void InstallScriptingHandleHost(bool install) {
  SetScriptingHandleHost(install ? &g_HandleHost : nullptr);
}
