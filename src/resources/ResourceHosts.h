// What the resource lookups and the unused-asset collector need of the two services they sit on:
// the persistent manager's file storage (AssetStorage) and the script runtime (ResourceScriptHost).
// Without an installed storage the persistent manager serves, once it exists; without a script
// host the lookups find no script types and the collector runs no managed collection.
#pragma once

#include <string>

#include "baseclasses/Object.h"

// The persistent manager's side: file identities of objects, re-reading and closing files.
class AssetStorage {
 public:
  virtual ~AssetStorage() = default;
  // The instance id of the object with the local id in the file; 0 when there is none.
  virtual SInt32 GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID) = 0;
  // Re-reads the object's data from its file; false when it has no file.
  virtual bool ReloadFromDisk(Object* object) = 0;
  // Closes every open serialized file not read from memory; loaded objects stay loaded.
  virtual void UnloadNonDirtyStreams() = 0;
  // The storage's own lock (recursive), taken before the object-creation lock by whoever needs
  // both.
  virtual void Lock() {}
  virtual void Unlock() {}
};
void SetAssetStorage(AssetStorage* storage);  // null goes back to the persistent manager
AssetStorage* GetAssetStorage();              // null before the persistent manager exists

// A managed class of the script runtime; null for none.
typedef const void* ResourceScriptClass;

// The script runtime's side.
class ResourceScriptHost {
 public:
  virtual ~ResourceScriptHost() = default;
  // The class of the object's script object, creating the script object when it has none yet;
  // null when the object cannot have one.
  virtual ResourceScriptClass GetScriptObjectClass(Object& object) = 0;
  // True when the class is the type, derives from it or implements it (interfaces).
  virtual bool IsAssignableTo(ResourceScriptClass scriptClass, ResourceScriptClass type) = 0;
  virtual void RaiseNullReferenceException(const char* text) = 0;

  // A full managed collection over all generations.
  virtual void CollectAllGenerations() = 0;
  // Builds a new managed instance for a script behaviour whose instance was collected.
  virtual void RebuildScriptInstance(Object& behaviour) = 0;
  // The release step for a script behaviour that lost its scene object: may run the script's
  // callbacks; true when the behaviour is still to be freed.
  virtual bool ReleaseUnattachedBehaviour(Object& behaviour) = 0;
};
void SetResourceScriptHost(ResourceScriptHost* host);  // null removes it
ResourceScriptHost* GetResourceScriptHost();
