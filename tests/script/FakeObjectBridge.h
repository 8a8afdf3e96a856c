// A stand-in for the engine's object model in script host tests: fake native objects with
// instance ids, class ids and a wrapper handle slot, and a small class registry.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "core/Mutex.h"
#include "script/NativeObjectBridge.h"

struct FakeObject {
  int instanceID;
  int classID;
  ScriptingGCHandle handle;
};

class FakeObjectBridge : public NativeObjectBridge {
 public:
  // Classes: 0 "Object", 114 "MonoBehaviour", 150 "FakeNativeBase", 151 "FakeNativeLeaf"
  // (derived from 150).
  FakeObjectBridge();
  ~FakeObjectBridge() override;

  FakeObject* Create(int classID);
  // Detaches the wrapper, as the engine's destructor does, and forgets the object.
  void Destroy(FakeObject* object);
  static Object* AsObject(FakeObject* object) { return reinterpret_cast<Object*>(object); }
  int LockCount() const { return m_LockCount; }

  int GetInstanceID(Object* object) override;
  int GetClassID(Object* object) override;
  bool IsDerivedFromClassID(Object* object, int classID) override;
  Object* DereferenceInstanceID(int instanceID) override;
  Object* DereferenceInstanceIDThreadSafe(int instanceID) override {
    return DereferenceInstanceID(instanceID);
  }
  int CountObjectsOfClass(int classID) override;
  MonoObject* GetCachedScriptingObject(Object* object) override;
  void SetCachedScriptingObject(Object* object, MonoObject* wrapper) override;
  void GetObjectsWithScriptingObject(std::vector<Object*>* objects) override;
  void LockObjectCreation() override;
  void UnlockObjectCreation() override;
  void GetAllClassIDs(std::vector<int>* classIDs) override;
  std::string ClassIDToString(int classID) override;
  int GetSuperClassID(int classID) override;

 private:
  static FakeObject* AsFake(Object* object) { return reinterpret_cast<FakeObject*>(object); }

  std::map<int, std::pair<std::string, int>> m_Classes;  // id -> name, base id
  std::map<int, FakeObject*> m_Live;
  int m_NextInstanceID = -2;
  int m_LockCount = 0;
  Mutex m_Mutex;
};
