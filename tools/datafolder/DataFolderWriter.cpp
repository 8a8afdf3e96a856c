/*
 * Builds the levels in memory as live engine objects, has a SerializedFileWriter save them, then
 * frees them. For each level, WriteDataFolder fills one writer with the level's objects and a
 * second with its PreloadData, and Finish saves each. Level 0 starts with the global managers, and
 * AddLevelObjects carries on from the local id it is given. The first failed write ends the level
 * loop, but the clean-up still runs.
 */
#include "DataFolderWriter.h"

#include <memory>
#include <vector>

#include "SerializedFileWriter.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "player/PreloadData.h"
#include "serialize/PersistentManager.h"
#include "settings/BuildSettings.h"
#include "utilities/PathUtilities.h"

namespace {

// Names run one behind the level: 0 is "mainData", 1 is "level0", 2 is "level1". Shared assets use
// the level number itself, so "level0" goes with "sharedassets1.assets".
std::string LevelFileName(int level) {
  return level == 0 ? "mainData" : "level" + std::to_string(level - 1);
}

// The level managers and scene objects of one level, from local id first on.
void AddLevelObjects(SerializedFileWriter& writer, int level, int first, int objectCount) {
  SInt32 localID = first;
  for (int slot = kFirstLevelManagerSlot; slot < kManagerCount; ++slot) {
    const int classID = GetManagerContext().m_ManagerClassIDs[slot];
    // A slot without a class uses up no id here, unlike among the global managers, whose id is
    // tied to their slot.
    if (classID == -1) continue;
    if (Object* manager = writer.CreateObject(classID, localID++)) manager->Reset();
  }
  for (int k = 0; k < objectCount; ++k) {
    auto* gameObject = static_cast<Korva::GameObject*>(
        writer.CreateObject(Korva::GameObject::kClassID, localID++));
    auto* transform = static_cast<Transform*>(writer.CreateObject(Transform::kClassID, localID++));
    gameObject->Reset();
    transform->Reset();
    gameObject->SetName(("Level" + std::to_string(level) + " Object " + std::to_string(k)).c_str());
    gameObject->AttachComponent(*transform);
    gameObject->SetActiveFlagRecursively(true);
  }
}

bool Finish(SerializedFileWriter& writer, const std::string& folder, const std::string& name,
            std::string* error) {
  if (!writer.WriteToFile(JoinPath(folder, name))) {
    *error = "could not write " + JoinPath(folder, name);
    return false;
  }
  writer.EndAuthoring();
  return true;
}

}  // namespace

bool WriteDataFolder(const std::string& folder, const DataFolderOptions& options,
                     std::string* error) {
  const bool ownManager = GetPersistentManagerPtr() == nullptr;
  // Declared outside the loop so that it outlives the writers and the final clean-up; it stays
  // empty when a manager already exists.
  std::unique_ptr<PersistentManager> manager;
  if (ownManager) manager = std::make_unique<PathNamePersistentManager>(0, 2);
  PersistentManager& persistent = GetPersistentManager();
  bool ok = true;

  for (int level = 0; level < options.levelCount && ok; ++level) {
    SerializedFileWriter writer(persistent, LevelFileName(level));
    SInt32 first = 1;
    if (level == 0) {
      for (int slot = 0; slot < kFirstLevelManagerSlot; ++slot) {
        int classID = GetManagerContext().m_ManagerClassIDs[slot];
        // The swap comes before the check for an empty slot, so a time manager can also fill a
        // slot without a class. With 3, slot 2 gets it; 0 matches no slot.
        if (slot + 1 == options.wrongClassLocalID) classID = TimeManager::kClassID;
        if (classID == -1) continue;
        Object* object = writer.CreateObject(classID, slot + 1);
        if (object == nullptr) continue;
        object->Reset();
        if (classID == BuildSettings::kClassID) {
          std::vector<std::string> scenes;
          for (int n = 0; n < options.levelCount; ++n)
            scenes.push_back("Assets/Level" + std::to_string(n) + ".unity");
          static_cast<BuildSettings*>(object)->SetLevels(scenes);
        }
      }
      first = kFirstLevelManagerSlot + 1;
    }
    AddLevelObjects(writer, level, first, options.objectsPerLevel);
    ok = Finish(writer, folder, LevelFileName(level), error);

    SerializedFileWriter shared(persistent, "sharedassets" + std::to_string(level) + ".assets");
    Object* preload = shared.CreateObject(PreloadData::kClassID, 1);
    preload->SetName("");
    ok = ok && Finish(shared, folder, "sharedassets" + std::to_string(level) + ".assets", error);
  }

  // The authored objects go; the files keep them.
  std::vector<SInt32> ids;
  Object::FindAllDerivedObjects(Object::kClassID, &ids, false);
  for (SInt32 id : ids) {
    Object* object = Object::LookupInstanceID(id);
    // Only persistent objects are freed, and a manager's context slot is cleared first so that it
    // keeps no pointer to a freed object.
    if (object == nullptr || !object->IsPersistent()) continue;
    for (int slot = 0; slot < kManagerCount; ++slot)
      if (GetManagerFromContext(slot) == object) SetManagerInContext(slot, nullptr);
    Object::SetIsPersistent(object, false);
    FreeObject(object);
  }
  return ok;
}
