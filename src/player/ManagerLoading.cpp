/*
 * Fills the manager table, one slot per manager class, from the global managers file, from objects
 * already loaded, or with defaults. PreloadGlobalManagers fetches a chosen few slots,
 * PlayerLoadGlobalManagers fills all global ones and has CheckManagerTable verify them, and
 * ResolveManagerTable rebuilds the whole table when a level is loaded. The first three report
 * failure as a text, empty on success, while ResolveManagerTable logs problems and carries on.
 */
#include "player/ManagerLoading.h"

#include <cstdio>
#include <map>

#include "baseclasses/GameManager.h"
#include "baseclasses/PPtr.h"
#include "core/Log.h"
#include "serialize/PersistentManager.h"

namespace {

constexpr int kPreloadOrder[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
                                 kRenderManagerSlot, kQualitySettingsSlot};
// Global slots come first in the table, so the first level slot's index is also their count.
constexpr int kGlobalManagerCount = kFirstLevelManagerSlot;

// The format must take exactly one int; results beyond 127 characters are cut off.
std::string Format(const char* format, int value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool IsOfSlotClass(Object* object, int slot) {
  return object != nullptr &&
         Object::IsDerivedFromClassID(*object, GetManagerContext().m_ManagerClassIDs[slot]);
}

}  // namespace

// Reset gives the object its default values before it is awakened. Null, when the class cannot be
// created, is stored in the slot by the callers as it is.
Object* CreateDefaultManager(int classID) {
  Object* manager = Object::CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectLocked);
  if (manager == nullptr) return nullptr;
  manager->Reset();
  manager->AwakeFromLoad(kAwakeInactive);
  manager->SetName(Object::ClassIDToString(classID).c_str());
  return manager;
}

std::string PreloadGlobalManagers(const std::string& path) {
  PersistentManager& persistent = GetPersistentManager();
  for (int slot : kPreloadOrder) {
    // File ids start at 1 and slots at 0, so slot 4 is read from file id 5.
    SInt32 id = persistent.GetInstanceIDFromPathAndFileID(path, slot + 1);
    Object* object = DereferencePPtr(id);
    SetManagerInContext(slot, object);
    // The first failure ends the preload, and the remaining slots are not tried.
    if (!IsOfSlotClass(object, slot))
      return Format("Could not preload global game manager #%i", slot);
  }
  return std::string();
}

std::string PlayerLoadGlobalManagers(const std::string& path) {
  PersistentManager& persistent = GetPersistentManager();
  ManagerContext& context = GetManagerContext();
  for (int slot = 0; slot < kGlobalManagerCount; ++slot) {
    // The class is asked for first, so that an object is dereferenced only if it is a global
    // manager; otherwise the slot gets a default.
    const int fileClassID = persistent.GetClassIDFromPathAndFileID(path, slot + 1);
    if (context.m_ManagerClassIDs[slot] == -1) {
      // A class id of -1 marks a slot without a class, which stays empty.
      SetManagerInContext(slot, nullptr);
    } else if (fileClassID != -1 &&
               Object::IsDerivedFromClassID(fileClassID, GlobalGameManager::kClassID)) {
      Object* object = DereferencePPtr(persistent.GetInstanceIDFromPathAndFileID(path, slot + 1));
      if (!IsOfSlotClass(object, slot))
        return Format("Could not load global game manager #%i\n", slot);
      SetManagerInContext(slot, object);
    } else {
      SetManagerInContext(slot, CreateDefaultManager(context.m_ManagerClassIDs[slot]));
    }
  }
  std::string check = CheckManagerTable();
  if (!check.empty()) return "PlayerLoadGlobalManagers: " + check + "\n";
  persistent.ClampHighestInstanceID();
  return std::string();
}

// Rewrites the table as well as checking it: each slot is cleared and set again only if exactly
// one loaded manager is of its class or derived from it.
std::string CheckManagerTable() {
  std::vector<Object*> managers;
  Object::FindObjectsOfType(GameManager::kClassID, &managers, true);
  ManagerContext& context = GetManagerContext();
  std::string text;
  for (int slot = 0; slot < kManagerCount; ++slot) {
    SetManagerInContext(slot, nullptr);
    const int classID = context.m_ManagerClassIDs[slot];
    if (classID == -1) continue;
    Object* found = nullptr;
    int count = 0;
    for (Object* manager : managers) {
      if (!Object::IsDerivedFromClassID(*manager, classID)) continue;
      if (count++ == 0) found = manager;
    }
    if (count == 1) {
      // Two matches leave the slot null. That is reported for global slots only; level slots may
      // stay empty here without a message.
      SetManagerInContext(slot, found);
    } else if (slot < kGlobalManagerCount) {
      text += count > 1 ? " Too many instances of " : " Missing ";
      text += Object::ClassIDToString(classID);
    }
  }
  return text;
}

void ResolveManagerTable(const std::vector<SInt32>& levelManagerIDs) {
  // Dereferenced before the search below, so that managers brought in by this are among those
  // found. A bad id is logged and does not stop the rest.
  for (SInt32 id : levelManagerIDs) {
    Object* object = DereferencePPtr(id);
    if (object == nullptr || !Object::IsDerivedFromClassID(*object, GameManager::kClassID))
      WriteLogMessage("manager == NULL", 0, __FILE__, __LINE__, kLogModeError, 0, 0);
  }
  std::vector<Object*> managers;
  Object::FindObjectsOfType(GameManager::kClassID, &managers, true);
  std::map<int, std::vector<Object*>> byClass;
  // Grouped by exact class, whereas CheckManagerTable also accepts derived ones.
  for (Object* manager : managers) byClass[manager->GetClassIDVirtual()].push_back(manager);
  ManagerContext& context = GetManagerContext();
  for (int slot = 0; slot < kManagerCount; ++slot) {
    SetManagerInContext(slot, nullptr);
    const int classID = context.m_ManagerClassIDs[slot];
    if (classID == -1) continue;
    Object* chosen = nullptr;
    auto group = byClass.find(classID);
    if (group == byClass.end() || group->second.empty()) {
      // Applies to global and level slots alike, so a level file need not contain every manager.
      chosen = CreateDefaultManager(classID);
    } else {
      // Of duplicates the one with the lowest instance id, so that every run picks the same.
      chosen = group->second.front();
      // Extra managers are logged but stay loaded; the slot just refers to the chosen one.
      if (group->second.size() > 1)
        WriteLogMessageString(
            "Multiple managers are loaded of type: " + Object::ClassIDToString(classID), 0,
            __FILE__, __LINE__, kLogModeError, 0, 0);
    }
    SetManagerInContext(slot, chosen);
  }
}
