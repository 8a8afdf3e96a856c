/*
 * Gives resource code one place to reach asset storage and the script host. An installed storage
 * takes precedence; otherwise calls are forwarded to the persistent manager, if there is one.
 * Callers must handle null from both getters.
 */
#include "resources/ResourceHosts.h"

#include "serialize/PersistentManager.h"

namespace {

// The persistent manager itself, for when no other storage is installed.
class PersistentManagerStorage : public AssetStorage {
 public:
  // Without a manager the answer is 0, the same value BuiltinResourceManager uses when it has no
  // storage.
  SInt32 GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID) override {
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->GetInstanceIDFromPathAndFileID(path, localID) : 0;
  }
  bool ReloadFromDisk(Object* object) override {
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->ReloadFromDisk(object);
  }
  void UnloadNonDirtyStreams() override {
    if (PersistentManager* manager = GetPersistentManagerPtr()) manager->UnloadNonDirtyStreams();
  }
  void Lock() override {
    if (PersistentManager* manager = GetPersistentManagerPtr()) manager->Lock();
  }
  void Unlock() override {
    if (PersistentManager* manager = GetPersistentManagerPtr()) manager->Unlock();
  }
};

AssetStorage* g_AssetStorage = nullptr;
ResourceScriptHost* g_ResourceScriptHost = nullptr;

}  // namespace

// Only the pointer is kept, so the storage must outlive its installation. Passing null brings back
// the persistent manager fallback.
void SetAssetStorage(AssetStorage* storage) { g_AssetStorage = storage; }

AssetStorage* GetAssetStorage() {
  if (g_AssetStorage != nullptr) return g_AssetStorage;
  // The adapter holds no state and looks the manager up on each call.
  static PersistentManagerStorage persistentManager;
  return GetPersistentManagerPtr() != nullptr ? &persistentManager : nullptr;
}

void SetResourceScriptHost(ResourceScriptHost* host) { g_ResourceScriptHost = host; }
ResourceScriptHost* GetResourceScriptHost() { return g_ResourceScriptHost; }
