/*
 * Fills the manager table, first from the main data file and later from the live objects. Start-up
 * preloads a few slots, then loads all global ones and has CheckManagerTable rebuild the table
 * from what is alive, which also exposes duplicates. ResolveManagerTable does a similar rebuild
 * after level loads, but repairs and logs where the start-up path stops and returns a text.
 * Throughout, a required class id of -1 marks a slot without a manager.
 */
#include "settings/GlobalManagerLoading.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "baseclasses/PPtr.h"
#include "baseclasses/StubClassKit.h"
#include "core/Logging.h"
#include "serialize/PersistentManager.h"

namespace {

// Slots below this number are global and must be filled; those from here up to kManagerCount
// belong to levels and may be empty after CheckManagerTable.
constexpr int kGlobalManagerCount = 18;
constexpr int kPreloadSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
                                 kRenderManagerSlot, kQualitySettingsSlot};

// The format must take exactly one int; longer results are cut at 127 characters.
std::string FormatSlot(const char* format, int slot) {
  char text[128];
  std::snprintf(text, sizeof(text), format, slot);
  return text;
}

int RequiredClassID(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }

// Load order of managers: loaded objects (positive ids, given out ascending) before run-time
// ones (negative ids, given out descending), each in the order their ids were given out.
bool LoadedEarlier(const Object* a, const Object* b) {
  const SInt32 idA = a->GetInstanceID();
  const SInt32 idB = b->GetInstanceID();
  const bool loadedA = idA > 0;
  const bool loadedB = idB > 0;
  if (loadedA != loadedB) return loadedA;
  // Ids 10, -6, 4 and -2 therefore rank as 4, 10, -2, -6.
  return loadedA ? idA < idB : idA > idB;
}

// The persistent manager as the managers' file; without one the file stores nothing.
class PersistentManagerFileSource : public ManagerFileSource {
 public:
  int GetClassIDFromPathAndFileID(const std::string& path, SInt32 localID) override {
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->GetClassIDFromPathAndFileID(path, localID) : -1;
  }
  SInt32 GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID) override {
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->GetInstanceIDFromPathAndFileID(path, localID) : 0;
  }
  void ClampHighestInstanceID() override {
    if (PersistentManager* manager = GetPersistentManagerPtr()) manager->ClampHighestInstanceID();
  }
};

}  // namespace

Object* CreateDefaultManager(int classID) {
  Object* manager = Object::CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectLocked);
  if (manager == nullptr) return nullptr;
  // Defaults come before waking because AwakeFromLoad may derive state from the fields, as
  // BuildSettings does with its level files.
  manager->Reset();
  manager->AwakeFromLoad(kAwakeInactive);
  manager->SetName(Object::ClassIDToString(classID).c_str());
  return manager;
}

std::string PreloadGlobalManagers(const std::string& path, ManagerFileSource& source) {
  for (const int slot : kPreloadSlots) {
    // Local ids start at 1, so slot 11 reads object 12.
    Object* manager = DereferencePPtr(source.GetInstanceIDFromPathAndFileID(path, slot + 1));
    SetManagerInContext(slot, manager);
    if (manager == nullptr || !Object::IsDerivedFromClassID(*manager, RequiredClassID(slot)))
      return FormatSlot("Could not preload global game manager #%i", slot);
  }
  return std::string();
}

std::string PreloadGlobalManagers(const std::string& path) {
  PersistentManagerFileSource source;
  return PreloadGlobalManagers(path, source);
}

std::string PlayerLoadGlobalManagers(const std::string& path) {
  PersistentManagerFileSource source;
  return PlayerLoadGlobalManagers(path, source);
}

std::string PlayerLoadGlobalManagers(const std::string& path, ManagerFileSource& source) {
  for (int slot = 0; slot < kGlobalManagerCount; ++slot) {
    const int required = RequiredClassID(slot);
    if (required == -1) {
      SetManagerInContext(slot, nullptr);
      continue;
    }
    // The stored class is asked for before anything is loaded, so an object that is no global
    // manager is never dereferenced and the slot gets a default instead. A global manager of the
    // wrong class for its slot is an error, not a reason for a default.
    const int storedClassID = source.GetClassIDFromPathAndFileID(path, slot + 1);
    if (Object::IsDerivedFromClassID(storedClassID, GlobalGameManager::kClassID)) {
      Object* manager = DereferencePPtr(source.GetInstanceIDFromPathAndFileID(path, slot + 1));
      if (manager == nullptr || !Object::IsDerivedFromClassID(*manager, Object::kClassID) ||
          !Object::IsDerivedFromClassID(*manager, required))
        return FormatSlot("Could not load global game manager #%i\n", slot);
      SetManagerInContext(slot, manager);
    } else {
      SetManagerInContext(slot, CreateDefaultManager(required));
    }
  }
  // This clears and refills every slot, including those set above. It catches a second live
  // manager of a class, which the loop cannot see because it looks at one slot at a time.
  const std::string problems = CheckManagerTable();
  if (!problems.empty()) return "PlayerLoadGlobalManagers: " + problems + "\n";
  source.ClampHighestInstanceID();
  return std::string();
}

std::string CheckManagerTable() {
  std::vector<Object*> managers;
  Object::FindObjectsOfType(GameManager::kClassID, &managers, true);
  std::string text;
  for (int slot = 0; slot < kManagerCount; ++slot) {
    // Clearing first means a slot with no candidate or several ends up null and does not keep an
    // old pointer.
    SetManagerInContext(slot, nullptr);
    const int required = RequiredClassID(slot);
    if (required == -1) continue;
    Object* found = nullptr;
    int count = 0;
    for (Object* manager : managers) {
      // Derived classes count here, whereas ResolveManagerTable groups the managers by their exact
      // class id.
      if (!Object::IsDerivedFromClassID(*manager, required)) continue;
      found = manager;
      ++count;
    }
    if (count == 1) {
      SetManagerInContext(slot, found);
    } else if (slot < kGlobalManagerCount) {
      // The leading space lets messages run together, as in " Too many instances of PlayerSettings
      // Missing BuildSettings".
      text += count > 1 ? " Too many instances of " : " Missing ";
      text += Object::ClassIDToString(required);
    }
  }
  return text;
}

void ResolveManagerTable(const std::vector<SInt32>& levelManagerIDs) {
  for (const SInt32 id : levelManagerIDs) {
    // Dereferencing loads the manager, so this loop has to finish before the live objects are
    // searched. A bad id is only logged, and the slot it was meant for is still resolved below.
    Object* manager = DereferencePPtr(id);
    if (manager == nullptr || !Object::IsDerivedFromClassID(*manager, GameManager::kClassID))
      LogError("manager == NULL");
  }

  std::vector<Object*> managers;
  Object::FindObjectsOfType(GameManager::kClassID, &managers, false);
  std::map<int, std::vector<Object*>> byClass;
  for (Object* manager : managers) byClass[manager->GetClassIDVirtual()].push_back(manager);

  for (int slot = 0; slot < kManagerCount; ++slot) {
    SetManagerInContext(slot, nullptr);
    const int required = RequiredClassID(slot);
    if (required == -1) continue;
    Object* chosen = nullptr;
    auto group = byClass.find(required);
    if (group == byClass.end() || group->second.empty()) {
      // Level slots get defaults too, unlike in CheckManagerTable. The slot stays null if the
      // class cannot be produced.
      chosen = CreateDefaultManager(required);
    } else {
      std::vector<Object*>& candidates = group->second;
      if (candidates.size() > 1) {
        LogError("Multiple managers are loaded of type: " + Object::ClassIDToString(required));
      }
      // The group is not empty here, so the result can be dereferenced. With ids -3 and 7 the
      // loaded object 7 wins.
      chosen = *std::min_element(candidates.begin(), candidates.end(), &LoadedEarlier);
    }
    SetManagerInContext(slot, chosen);
  }
}

int RegisterMaximumClassID() {
  Object::SetMaximumClassID(kMaximumClassID);
  return kMaximumClassID;
}
