/*
 * Finds assets by resource path and brings in what they depend on. ResourcesLoad walks the entries
 * stored under one path, picks the first object or component whose script class fits, and passes
 * the stored object's id to PreloadDependencies. That walk looks up each id with FindDependencies,
 * a binary search, so the dependency list must be sorted again with SortDependentAssets after a
 * change to its entries.
 */
#include "resources/ResourceManager.h"

#include <algorithm>
#include <unordered_set>

#include "baseclasses/GameObject.h"
#include "serialize/TransferFunctions.h"
#include "strings/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(ResourceManager, false)

void ResourceManager::InitializeClass() { RegisterObjectTransferFunctions<ResourceManager>(); }

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const {
  return m_Container.equal_range(ToLower(path));
}

void ResourceManager::SortDependentAssets() {
  std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                   [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                     return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
                   });
}

const ResourceManager_Dependency* ResourceManager::FindDependencies(SInt32 instanceID) const {
  auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                                [](const ResourceManager_Dependency& entry, SInt32 key) {
                                  return entry.m_Object.GetInstanceID() < key;
                                });
  // lower_bound stops at the first entry not below the key, so the id still has to be compared:
  // with entries 3, 7 and 9, a search for 8 stops at 9 and gives null.
  if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
    return nullptr;
  return &*found;
}

void ResourceManager::PreloadDependencies(SInt32 instanceID) {
  // Depth first with an explicit stack (dependency chains may be long): each frame is an entry
  // and the position of its next dependency.
  std::unordered_set<SInt32> visited;
  std::vector<std::pair<const ResourceManager_Dependency*, size_t>> frames;
  auto visit = [&](SInt32 id) {
    if (visited.count(id) != 0) return;
    const ResourceManager_Dependency* entry = FindDependencies(id);
    if (entry == nullptr) return;
    // Marked before its dependencies are walked, so a cycle such as A to B to A ends when A comes
    // up again.
    visited.insert(id);
    frames.emplace_back(entry, 0);
  };
  visit(instanceID);
  while (!frames.empty()) {
    auto& frame = frames.back();
    if (frame.second == frame.first->m_Dependencies.size()) {
      frames.pop_back();
      continue;
    }
    // The position moves on before visit runs, because visit may grow the vector and leave the
    // frame reference dangling.
    const SInt32 dependencyID = frame.first->m_Dependencies[frame.second++].GetInstanceID();
    if (Object::LookupInstanceID(dependencyID) == nullptr) LoadObjectByInstanceID(dependencyID);
    visit(dependencyID);
  }
}

ResourceManager* GetResourceManager() {
  Object* manager = GetManagerFromContext(kResourceManagerSlot);
  if (manager == nullptr || !Object::IsDerivedFromClassID(*manager, ResourceManager::kClassID))
    return nullptr;
  return static_cast<ResourceManager*>(manager);
}

Object* ResourcesLoad(const std::string& path, ResourceScriptClass type) {
  ResourceScriptHost* scripts = GetResourceScriptHost();
  if (type == nullptr) {
    if (scripts != nullptr) scripts->RaiseNullReferenceException("(null)");
    return nullptr;
  }
  ResourceManager* manager = GetResourceManager();
  if (manager == nullptr || scripts == nullptr) return nullptr;
  // An object without a script class matches nothing, whatever type is asked for.
  auto matches = [&](Object& object) {
    ResourceScriptClass scriptClass = scripts->GetScriptObjectClass(object);
    return scriptClass != nullptr && scripts->IsAssignableTo(scriptClass, type);
  };
  ResourceManager::Range range = manager->GetPathRange(path);
  for (auto it = range.first; it != range.second; ++it) {
    Object* object = DereferencePPtr(it->second.GetInstanceID());
    if (object == nullptr) continue;
    Object* result = nullptr;
    if (matches(*object)) {
      result = object;
    } else if (Object::IsDerivedFromClassID(*object, Korva::GameObject::kClassID)) {
      Korva::GameObject& gameObject = static_cast<Korva::GameObject&>(*object);
      // Components are tried only when the game object itself does not match; the first fit in
      // component order wins.
      for (int i = 0; i < gameObject.GetComponentCount() && result == nullptr; ++i) {
        Korva::Component* component = gameObject.GetComponentContainer()[i].second.Resolve();
        if (component != nullptr && matches(*component)) result = component;
      }
    }
    if (result != nullptr) {
      // Dependencies are listed under the stored object, so its id is used even when the result is
      // one of its components.
      manager->PreloadDependencies(object->GetInstanceID());
      return result;
    }
  }
  return nullptr;
}
