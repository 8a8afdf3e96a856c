// What the resource and collector tests share: a material and a renderer that hold references,
// a persistent source that loads objects made on demand, an asset storage and a script host
// that record what is asked of them, and the object model started with all of these.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "baseclasses/EditorExtension.h"
#include "baseclasses/GameObject.h"
#include "resources/ResourceHosts.h"

// A material: a shader and textures.
class TestMaterial : public NamedObject {
  DECLARE_OBJECT_CLASS(Material, NamedObject, 21)
 public:
  TestMaterial(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_Shader);
    TRANSFER(m_Textures);
  }
  PPtr<Object> m_Shader;
  std::vector<PPtr<Object>> m_Textures;
};

// A renderer component: its materials.
class TestRenderer : public Korva::Component {
  DECLARE_OBJECT_CLASS(MeshFilter, Korva::Component, 33)
 public:
  TestRenderer(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_Materials);
  }
  std::vector<PPtr<Object>> m_Materials;
};

// Loads objects that are not in memory from recipes keyed by instance id; counts the loads.
class TestPersistentSource : public PersistentObjectSource {
 public:
  TestPersistentSource();
  ~TestPersistentSource() override;
  // The recipe makes the object with the id it is given; it is marked persistent here.
  void AddRecipe(SInt32 instanceID, std::function<Object*(SInt32)> make) {
    m_Recipes[instanceID] = make;
  }
  int LoadCount(SInt32 instanceID) const;
  int TotalLoads() const;

  Object* LoadObject(SInt32 instanceID) override;
  Object* LoadObjectThreaded(SInt32 instanceID) override { return LoadObject(instanceID); }
  bool IsInstanceIDAvailable(SInt32 instanceID) override {
    return m_Recipes.count(instanceID) != 0;
  }
  void MakeObjectUnpersistent(Object&) override {}
  SInt32 FileIDAndPathIDToInstanceID(SInt32 fileID, SInt32) override { return fileID; }
  void InstanceIDToFileIDAndPathID(SInt32 instanceID, SInt32* fileID, SInt32* pathID) override {
    *fileID = instanceID;
    *pathID = 0;
  }

 private:
  std::map<SInt32, std::function<Object*(SInt32)>> m_Recipes;
  std::map<SInt32, int> m_Loads;
};

// Gives instance ids for (path, local id) as 100000 + 2 * local id and records the rest.
class TestAssetStorage : public AssetStorage {
 public:
  TestAssetStorage() { SetAssetStorage(this); }
  ~TestAssetStorage() override { SetAssetStorage(nullptr); }
  SInt32 GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID) override {
    paths.push_back(path);
    return 100000 + 2 * localID;
  }
  bool ReloadFromDisk(Object* object) override {
    reloaded.push_back(object->GetInstanceID());
    return true;
  }
  void UnloadNonDirtyStreams() override { ++unloadStreamsCalls; }

  std::vector<std::string> paths;
  std::vector<SInt32> reloaded;
  int unloadStreamsCalls = 0;
};

// Script objects are FakeScriptHost wrappers; a class is the object's class id, and a class is
// assignable to the type when the class ids derive (the "interface" table adds more pairs).
class TestResourceScriptHost : public ResourceScriptHost {
 public:
  explicit TestResourceScriptHost(FakeScriptHost& handles) : m_Handles(handles) {
    SetResourceScriptHost(this);
  }
  ~TestResourceScriptHost() override { SetResourceScriptHost(nullptr); }

  static ResourceScriptClass ClassOf(int classID);
  static int ClassIDOf(ResourceScriptClass scriptClass);

  ResourceScriptClass GetScriptObjectClass(Object& object) override;
  bool IsAssignableTo(ResourceScriptClass scriptClass, ResourceScriptClass type) override;
  void RaiseNullReferenceException(const char* text) override { exceptions.push_back(text); }
  void CollectAllGenerations() override {
    ++collections;
    m_Handles.CollectGarbage();
  }
  void RebuildScriptInstance(Object& behaviour) override {
    rebuilt.push_back(behaviour.GetInstanceID());
  }
  bool ReleaseUnattachedBehaviour(Object& behaviour) override {
    released.push_back(behaviour.GetInstanceID());
    return releaseAgrees;
  }

  std::vector<std::pair<int, int>> interfaces;  // (class id, implemented class id)
  std::vector<std::string> exceptions;
  std::vector<SInt32> rebuilt;
  std::vector<SInt32> released;
  bool releaseAgrees = true;
  int collections = 0;

 private:
  FakeScriptHost& m_Handles;
};

// Starts the object model with the test classes and the resource manager, and registers the
// transfer passes the collector walks.
void StartResourcesTestObjectModel();

// Creates a live object of the class, with the id or else a run-time id.
Object* NewObjectOfClass(int classID, SInt32 instanceID = 0);
// A scene object with the given components attached.
Korva::GameObject* NewGameObjectWith(const std::vector<Korva::Component*>& components);
// Frees every live object except the managers, so each test starts from an empty scene.
void FreeAllObjectsExceptManagers();
