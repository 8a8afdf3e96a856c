// The resource manager: the global manager that maps lower-case resource paths to assets, with
// the dependency lists that loading an asset by path also loads; and Resources.Load, the script
// entry that looks an asset up by path and script type.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baseclasses/GameManager.h"
#include "baseclasses/PPtr.h"
#include "resources/ResourceHosts.h"

// One asset and the assets that must be loaded with it.
struct ResourceManager_Dependency {
  PPtr<Object> m_Object;
  std::vector<PPtr<Object>> m_Dependencies;

  static const char* GetTypeString() { return "ResourceManager_Dependency"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(m_Object);
    TRANSFER(m_Dependencies);
  }
};

class ResourceManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager, 147)
 public:
  // Keys compare byte by byte; equal keys keep their insertion order.
  typedef std::multimap<std::string, PPtr<Object>> Container;
  typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

  ResourceManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

  // The assets it lists are not kept alive by it.
  bool ShouldIgnoreInReferenceScan() const override { return true; }

  // The entries whose key is the path lower-cased (ASCII letters only), in container order.
  Range GetPathRange(const std::string& path) const;
  // Loads the dependency closure of one object, visiting each id once.
  void PreloadDependencies(SInt32 instanceID);

  Container& GetContainer() { return m_Container; }
  std::vector<ResourceManager_Dependency>& GetDependentAssets() { return m_DependentAssets; }
  // Sorts the dependency list by the instance id of each entry's object; done after every read.
  void SortDependentAssets();
  // The entry of an object in the sorted dependency list; null when it has none.
  const ResourceManager_Dependency* FindDependencies(SInt32 instanceID) const;

  // Registers the class's transfer passes.
  static void InitializeClass();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(1);
    Super::Transfer(transfer);
    TRANSFER(m_Container);
    TRANSFER(m_DependentAssets);
    if (transfer.IsReading()) SortDependentAssets();
  }

 private:
  Container m_Container;
  std::vector<ResourceManager_Dependency> m_DependentAssets;
};

// The resource manager in its manager slot; null when there is none.
ResourceManager* GetResourceManager();

// Resources.Load: the first asset stored under the path whose script object is of the type (or,
// for a scene object, its first component that is), after its dependencies are loaded; null
// when none matches. A null type raises the script null-reference exception.
Object* ResourcesLoad(const std::string& path, ResourceScriptClass type);
