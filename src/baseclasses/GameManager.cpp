/*
 * Names the manager slots and maintains the process-wide slot table. InitializeClassIDs turns the
 * names into class ids, so the classes have to be registered before it runs. SetManagerInContext
 * puts an object in a slot, and a manager's destructor takes it out again.
 */
#include "baseclasses/GameManager.h"

IMPLEMENT_OBJECT_CLASS(GameManager, true)
IMPLEMENT_OBJECT_CLASS(GlobalGameManager, true)
IMPLEMENT_OBJECT_CLASS(LevelGameManager, true)

namespace {
// The order must follow ManagerSlot, because the slot number is the index: "ScriptMapper" is entry
// 4 and kScriptMapperSlot is 4. A swapped pair would give both slots the wrong class id.
const char* const kManagerClassNames[kManagerCount] = {
    "PlayerSettings",        "InputManager",       "TagManager",      "AudioManager",
    "ScriptMapper",          "MonoManager",        "RenderManager",   "TimeManager",
    "AnimationManager",      "DelayedCallManager", "PhysicsManager",  "BuildSettings",
    "NotificationManager",   "QualitySettings",    "ResourceManager", "NetworkManager",
    "MasterServerInterface", "NavMeshLayers",      "Scene",           "RenderSettings",
    "HaloManager",           "LightmapSettings",   "NavMeshSettings"};
}  // namespace

GameManager::~GameManager() {
  ManagerContext& context = GetManagerContext();
  for (Object*& manager : context.m_Managers)
    if (manager == this) manager = nullptr;
}

const char* GlobalGameManager::GetName() const { return GetClassName(); }
const char* LevelGameManager::GetName() const { return GetClassName(); }

void ManagerContext::InitializeClassIDs() {
  for (int i = 0; i < kManagerCount; ++i)
    m_ManagerClassIDs[i] = Object::StringToClassID(kManagerClassNames[i]);
}

constinit ManagerContext g_ManagerContext;

const char* GetManagerSlotClassName(int slot) {
  return slot >= 0 && slot < kManagerCount ? kManagerClassNames[slot] : "";
}

void SetManagerInContext(int slot, Object* manager) {
  if (slot < 0 || slot >= kManagerCount) return;
  GetManagerContext().m_Managers[slot] = manager;
}
