#include "player/LevelLoading.h"

#include <set>
#include <string>
#include <vector>

#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/MessageHandler.h"
#include "core/Logging.h"
#include "gamecode/CallDelayed.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/OnScreenKeyboard.h"
#include "input/TimeManager.h"
#include "math/Rand.h"
#include "player/FrameHooks.h"
#include "player/PlayerStartup.h"
#include "renderer/Renderer.h"
#include "resources/GarbageCollectSharedAssets.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptPrecompiler.h"
#include "serialize/IDCollectorFunctor.h"
#include "serialize/PersistentManager.h"
#include "settings/GlobalManagerLoading.h"
#include "settings/QualitySettings.h"
#include "textures/LightmapSettings.h"

namespace {

// Destroys every level manager in the table.
void DestroyLevelManagers() {
  for (int slot = 0; slot < kManagerCount; ++slot) {
    Object* manager = GetManagerFromContext(slot);
    if (manager != nullptr && Object::IsDerivedFromClassID(*manager, LevelGameManager::kClassID))
      DestroyObjectImmediate(manager, true);
  }
}

// Integrates what the thread read and closes the level file unless it lives in memory.
void IntegrateAndClose(const std::string& levelPath) {
  PersistentManager& persistent = GetPersistentManager();
  persistent.IntegrateAllThreadedObjects();
  if (!persistent.IsMemoryLoaded(levelPath)) persistent.UnloadStream(levelPath);
}

// A stored component that names a scene object without being held by it would outlive that
// object's destruction (which frees only what it holds) still pointing at it: such a component is
// detached first. Ids are compared without resolving anything, so nothing is loaded here.
void DetachComponentsTheirObjectsDoNotHold() {
  std::vector<SInt32> components;
  Object::FindAllDerivedObjects(Korva::Component::kClassID, &components, false);
  for (SInt32 id : components) {
    auto* component = static_cast<Korva::Component*>(Object::LookupInstanceID(id));
    if (component == nullptr) continue;
    Object* named = Object::LookupInstanceID(component->GetGameObjectReference().GetInstanceID());
    if (named == nullptr || !Object::IsDerivedFromClassID(*named, Korva::GameObject::kClassID))
      continue;
    auto& gameObject = static_cast<Korva::GameObject&>(*named);
    bool held = false;
    for (const Korva::GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
      held |= pair.second.GetInstanceID() == id;
    if (held) continue;
    LogError(std::string("Component (") + component->GetClassName() + ") names game object '" +
                 gameObject.GetName() + "', which does not hold it. Detaching it!",
             id);
    component->SetGameObjectInternal(nullptr);
  }
}

void PhysicsLoadCompletion() {
  if (Object* physics = GetManagerFromContext(kPhysicsManagerSlot))
    physics->AwakeFromLoad(kAwakeFromLoad);
}

void AfterLevelLoadCalls() {
  if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    calls->Update(DelayedCallManager::AfterLevelLoad);
  if (QualitySettings* quality = GetQualitySettingsPtr()) quality->ApplySettings(-1, false);
}

}  // namespace

void CompleteFirstLevelLoad(const LoadedLevel& level) {
  DestroyLevelManagers();
  ResolveManagerTable(level.managerIDs);
  IntegrateAndClose(level.path);
  ScriptPrecompiler::Get().CompileLoadedScripts();
  PhysicsLoadCompletion();
  AfterLevelLoadCalls();
}

void CompleteSingleLevelLoad(const LoadedLevel& level) {
  GetOnScreenKeyboard().CloseIfOpen();  // a keyboard never outlives its scene
  TextMeshGenerator2::CleanupAll();     // nor the GUI's text meshes
  // The kept objects and everything they reference.
  std::set<SInt32> keep;
  for (SInt32 id : GetDontDestroyOnLoadSet()) {
    Object* object = Object::LookupInstanceIDWithLock(id);
    if (object != nullptr) CollectReferencedObjects(*object, &keep);
  }
  std::vector<SInt32> marked;
  std::vector<SInt32> reactivate;
  for (SInt32 id : keep) {
    Object* object = Object::LookupInstanceIDWithLock(id);
    if (object == nullptr) continue;
    if ((object->GetHideFlags() & Object::kDontSaveFlag) == 0) {
      object->SetHideFlags(object->GetHideFlags() | Object::kDontSaveFlag);
      marked.push_back(id);
    }
    if (Object::IsDerivedFromClassID(*object, Korva::GameObject::kClassID)) {
      auto* gameObject = static_cast<Korva::GameObject*>(object);
      if (gameObject->IsActive()) {
        reactivate.push_back(id);
        // The level-load toggle: a kept object's behaviours keep their coroutines running.
        gameObject->Deactivate(Korva::kDeprecatedDeactivateToggleForLevelLoad);
      }
    }
  }
  // Video textures pause here once they exist.

  // Unload the current level: the culling caches are flushed by the cameras once they exist.
  DetachComponentsTheirObjectsDoNotHold();
  std::vector<SInt32> sceneObjects;
  Object::FindAllDerivedObjects(Korva::GameObject::kClassID, &sceneObjects, true);
  for (SInt32 id : sceneObjects) {
    Object* object = Object::LookupInstanceIDWithLock(id);
    if (object == nullptr || object->IsPersistent()) continue;
    if ((object->GetHideFlags() & Object::kDontSaveFlag) != 0) continue;
    DestroyObjectImmediate(object, true);
  }
  DestroyLevelManagers();
  if (Object* physics = GetManagerFromContext(kPhysicsManagerSlot))
    static_cast<GameManager*>(physics)->AfterSceneUnload();

  for (SInt32 id : marked) {
    Object* object = Object::LookupInstanceIDWithLock(id);
    if (object != nullptr) object->SetHideFlags(object->GetHideFlags() & ~Object::kDontSaveFlag);
  }
  SetLoadedLevelIndex(level.index);

  ResolveManagerTable(level.managerIDs);
  IntegrateAndClose(level.path);
  GarbageCollectSharedAssets(true);
  // What the level's scripts and the prefabs they hold will run, compiled while it loads.
  ScriptPrecompiler::Get().CompileLoadedScripts();
  // The text-mesh caches, render-texture surfaces and the script collector's full collection
  // follow here once those subsystems exist.
  const FrameHooks& hooks = GetFrameHooks();
  if (hooks.simulation.updateParticleSystems) hooks.simulation.updateParticleSystems();
  if (hooks.simulation.updateParticleEmitters) hooks.simulation.updateParticleEmitters();
  if (hooks.rendering.updateAllRenderers) hooks.rendering.updateAllRenderers();
  PhysicsLoadCompletion();
  AfterLevelLoadCalls();

  for (SInt32 id : reactivate) {
    Object* object = Object::LookupInstanceIDWithLock(id);
    if (object == nullptr) continue;
    auto* gameObject = static_cast<Korva::GameObject*>(object);
    if (!gameObject->IsActive()) gameObject->Activate();
  }
  MessageData loadedIndex = MessageData::Int(GetLoadedLevelIndex());
  SendMessageToAllActiveGameObjects(kOnLevelWasLoaded, loadedIndex);
  ReseedSharedRandomGenerators();
  if (TimeManager* time = GetTimeManagerPtr()) time->MarkLevelLoaded();
}

void AppendLightmapsOfAddedLevel(const std::vector<SInt32>& loadedIDs) {
  LightmapSettings* added = nullptr;
  for (SInt32 id : loadedIDs) {
    Object* object = Object::LookupInstanceIDWithLock(id);
    if (object != nullptr && object->GetClassIDVirtual() == kLightmapSettingsClassID) {
      // Without the textures area's classes the object is a stand-in: nothing to append.
      added = dynamic_cast<LightmapSettings*>(object);
      break;
    }
  }
  if (added == nullptr) return;
  LightmapSettings* current =
      dynamic_cast<LightmapSettings*>(GetManagerFromContext(kLightmapSettingsSlot));
  if (current != nullptr && current != added && !added->GetLightmaps().empty()) {
    // The added level's renderers index its own lightmaps, which go behind the current ones.
    const int offset = static_cast<int>(current->GetLightmaps().size());
    if (offset > 0)
      for (SInt32 id : loadedIDs) {
        Object* object = Object::LookupInstanceIDWithLock(id);
        auto* renderer = dynamic_cast<Renderer*>(object);
        if (renderer != nullptr && renderer->IsLightmapped())
          renderer->SetLightmapIndex(renderer->GetLightmapIndex() + offset);
      }
    current->AppendLightmaps(added->GetLightmaps());
  }
  // The loaded settings object never replaces the scene's.
  if (added != current) DestroyObjectImmediate(added, true);
}

void CompleteAdditiveLevelLoad(const LoadedLevel& level) {
  GetOnScreenKeyboard().CloseIfOpen();
  IntegrateAndClose(level.path);
  ScriptPrecompiler::Get().CompileLoadedScripts();
  AppendLightmapsOfAddedLevel(level.loadedIDs);
}
