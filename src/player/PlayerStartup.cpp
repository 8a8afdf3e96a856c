/*
 * Starts the engine from a data folder, finds and queues levels, and takes everything down again.
 * PlayerInitEngineNoGraphics has to succeed first, because it creates the persistent manager and
 * makes the data folder current, which the later reads of mainData rely on;
 * PlayerInitEngineGraphics and PlayerLoadFirstLevel follow. Level requests by name or index are
 * resolved by LoadLevelByIndex before an operation is queued. PlayerQuit reverses the start:
 * scripts are told while their objects still exist, then the objects go, then the script runtime,
 * and the persistent manager last.
 */
#include "player/PlayerStartup.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "audio/AudioManager.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/MessageHandler.h"
#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "gfx/GfxDevice.h"
#include "graphics/Transform.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "jobs/JobScheduler.h"
#include "platform/PlatformServices.h"
#include "platform/PlayerPrefs.h"
#include "player/GUIManager.h"
#include "player/PreloadManager.h"
#include "resources/BuiltinResourceManager.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "screenshot/Screenshot.h"
#include "script/GUIState.h"
#include "script/MonoManager.h"
#include "serialize/PersistentManager.h"
#include "settings/BuildSettings.h"
#include "settings/GlobalManagerLoading.h"
#include "settings/PlayerSettings.h"
#include "textures/BuiltinTextures.h"

namespace {

int g_LoadedLevelIndex = -1;
// Holds instance ids rather than pointers, so an object destroyed in the meantime leaves nothing
// dangling; adding one twice has no effect.
std::set<SInt32> g_DontDestroyOnLoad;
int g_PauseState = kPlayerRunning;
bool g_EngineGraphicsInitialized = false;
SInt32 g_SharedStandaloneTransform = 0;

constexpr const char* kMainData = "mainData";

void SendToAllActiveGameObjects(const MessageIdentifier& message, MessageData data) {
  SendMessageToAllActiveGameObjects(message, data);
}

// The live objects derived from the class, ascending by instance id.
std::vector<Object*> LiveObjectsOfClass(int classID) {
  // The callers get a list of their own, so they can free objects while walking it.
  std::vector<Object*> objects;
  Object::FindObjectsOfType(classID, &objects, true);
  return objects;
}

bool IsManagerInTable(Object* object) {
  for (int slot = 0; slot < kManagerCount; ++slot)
    if (GetManagerFromContext(slot) == object) return true;
  return false;
}

}  // namespace

// Works from the outside in: run-time scene objects, the shared transform, the other objects, the
// managers from the highest slot down, and finally whatever is left.
void DestroyAllObjects() {
  // Scene objects made at run time: those the scene may drop first, then the kept ones.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(Korva::GameObject::kClassID, &ids, true);
    for (SInt32 id : ids) {
      // Destroying one object can take others with it, such as children, so each id is looked up
      // afresh and a vanished one is skipped.
      Object* object = Object::LookupInstanceIDWithLock(id);
      if (object == nullptr || object->IsPersistent()) continue;
      // An object with the flag is passed over in pass 0 and destroyed in pass 1.
      if (pass == 0 && (object->GetHideFlags() & Object::kDontSaveFlag) != 0) continue;
      DestroyObjectImmediate(object, true);
    }
  }

  if (Object* transform = GetSharedStandaloneTransform()) DestroyObjectNow(transform);
  // Cleared along with the object, so GetSharedStandaloneTransform answers null from here on.
  g_SharedStandaloneTransform = 0;

  // The persistent manager's lock comes before the object-creation lock (docs/architecture.md):
  // freeing persistent objects and the managers below take it.
  PersistentManager* persistent = GetPersistentManagerPtr();
  if (persistent != nullptr) persistent->Lock();
  LockObjectCreation();
  // Everything but the managers: first what the scene may drop, then the rest.
  for (int pass = 0; pass < 2; ++pass) {
    for (Object* object : LiveObjectsOfClass(Object::kClassID)) {
      // Managers keep their slots until the loop below, so they can still be found while the other
      // objects are freed.
      if (IsManagerInTable(object)) continue;
      if (pass == 0 && (object->GetHideFlags() & Object::kDontSaveFlag) != 0) continue;
      FreeObject(object);
    }
  }
  // Slot 0 is left out here; its manager falls to the last loop.
  for (int slot = kManagerCount - 1; slot >= 1; --slot) {
    Object* manager = GetManagerFromContext(slot);
    if (manager == nullptr) continue;
    // Has to happen before the object is freed, while its instance id can still be read.
    if (persistent != nullptr && manager->IsPersistent())
      persistent->MakeObjectUnpersistent(manager->GetInstanceID(),
                                         PersistentManager::kDontDestroyFromFile);
    // The slot is emptied first, so no lookup can return a manager that is being freed.
    SetManagerInContext(slot, nullptr);
    FreeObject(manager);
  }
  // Takes what remains, slot 0's manager included, and clears any slot that still points to the
  // object.
  for (Object* object : LiveObjectsOfClass(Object::kClassID)) {
    for (int slot = 0; slot < kManagerCount; ++slot)
      if (GetManagerFromContext(slot) == object) SetManagerInContext(slot, nullptr);
    FreeObject(object);
  }
  WaitForScreenshotWriter();
  // The locks are released in the reverse of the order they were taken in.
  UnlockObjectCreation();
  if (persistent != nullptr) persistent->Unlock();
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolderGiven,
                                const std::string& applicationFolderGiven) {
  // Relative paths resolve against the current directory, which becomes the data folder: the
  // application folder's too, or the built-in resources would be looked for inside the data
  // folder.
  auto absolute = [](const std::string& path) {
    // With /app as the working directory, "Data" becomes /app/Data. A path starting with a slash
    // is kept, and so is a relative one when the directory cannot be read.
    if (!path.empty() && path[0] == '/') return path;
    char working[4096];
    return ::getcwd(working, sizeof working) != nullptr ? JoinPath(working, path) : path;
  };
  const std::string dataFolder = absolute(dataFolderGiven);
  const std::string applicationFolder = absolute(applicationFolderGiven);
  // Checked before any engine state is made, so this failure leaves nothing to undo.
  if (!FileExists(JoinPath(dataFolder, kMainData))) {
    PrintConsole("No mainData file was found, quitting player!\n");
    return false;
  }
  // One that already exists is reused. The new one is reached through GetPersistentManager, and
  // PlayerQuit deletes it.
  if (GetPersistentManagerPtr() == nullptr)
    new PathNamePersistentManager(0, PersistentManager::kFileCacheSize);
  SetCurrentDirectory(dataFolder);
  GetPersistentManager().SetPathRemap(kBuiltinResourcesPath,
                                      JoinPath(applicationFolder, "Data/korva default resources"));
  if (!InitializeEngine()) {
    PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
    return false;
  }
  std::string error = PreloadGlobalManagers(kMainData);
  if (!error.empty()) {
    PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
    PrintConsole("The global game managers could not be read from %s (damaged or cut short?)\n",
                 JoinPath(dataFolder, kMainData).c_str());
    return false;
  }
  return true;
}

bool InitializeEngineGraphics() {
  if (g_EngineGraphicsInitialized) return true;
  // Set before the work starts, so a call made from within it returns at once instead of starting
  // over.
  g_EngineGraphicsInitialized = true;
  PrintConsole("Initialize engine version: %s\n", kEngineVersion);
  if (GetJobScheduler() == nullptr) CreateJobScheduler();
  Object::CallInitializeClassCallbacks();
  InitializeGameObjectMessageHandlers();
  GetBuiltinResourceManager().InitializeResources();
  // The white, black, bump and default textures answer texture properties nobody set, and the
  // GUI draws its cursor, selection and boxes with the white one: they need the device.
  if (IsGfxDevice()) InitializeBuiltinTextures();
  return true;
}

bool PlayerInitEngineGraphics() {
  if (!InitializeEngineGraphics()) {
    PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
    return false;
  }
  std::string error = PlayerLoadGlobalManagers(kMainData);
  if (!error.empty()) {
    PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
    return false;
  }
  // A second start-up call keeps the existing transform; if it was destroyed, the lookup gives
  // null and a new one is made.
  if (GetSharedStandaloneTransform() == nullptr) {
    Object* transform = NewObject<Transform>();
    transform->Reset();
    transform->SetHideFlags(13);
    g_SharedStandaloneTransform = transform->GetInstanceID();
  }
  return true;
}

Object* GetSharedStandaloneTransform() {
  return g_SharedStandaloneTransform != 0
             ? Object::LookupInstanceIDWithLock(g_SharedStandaloneTransform)
             : nullptr;
}

void PlayerLoadFirstLevel() {
  g_LoadedLevelIndex = 0;
  g_DontDestroyOnLoad.clear();
  // No level has been read yet, so there are no level manager ids to pass; managers still missing
  // are created here, before the level loads.
  ResolveManagerTable(std::vector<SInt32>());
  PreloadLevelOperation* operation =
      QueueLevelOperation(kMainData, "sharedassets0.assets", 0, kLoadFirstLevel, true);
  GetPreloadManager().WaitForAll();
  // The reference belongs to this function and is given up only after the wait, so the operation
  // stays alive until then.
  operation->Release();
  // Comes after the wait, so the clock restarts with the level already loaded.
  if (TimeManager* time = GetTimeManagerPtr()) time->Restart();
}

bool LoadLevelByIndex(const std::string& name, int index, std::string* levelPath,
                      std::string* sharedAssetsPath, int* levelIndex) {
  // Reset first, so a failed call leaves empty paths and an index of -1.
  levelPath->clear();
  sharedAssetsPath->clear();
  *levelIndex = -1;
  BuildSettings* build = GetBuildSettingsPtr();
  // Only -1 starts a search by name; with another index the name serves just the error text.
  if (index == -1) {
    const std::string streamed = "BuildPlayer-" + name;
    PersistentManager* persistent = GetPersistentManagerPtr();
    // A streamed level wins over one of the same name in the build settings. "Arena" gives
    // "BuildPlayer-Arena" and "BuildPlayer-Arena.sharedAssets", and the level index stays -1.
    if (persistent != nullptr && persistent->IsMemoryLoaded(streamed)) {
      *levelPath = streamed;
      *sharedAssetsPath = streamed + ".sharedAssets";
      return true;
    }
    index = build != nullptr ? build->GetLevelIndex(name) : -1;
  }
  const std::string file = build != nullptr ? build->GetLevelFile(index) : std::string();
  // Being listed is not enough, the file must exist as well. Level 3 then goes with
  // "sharedassets3.assets".
  if (!file.empty() && FileExists(file)) {
    *levelPath = file;
    *levelIndex = index;
    *sharedAssetsPath = "sharedassets" + std::to_string(index) + ".assets";
    return true;
  }
  LogError("Level '" + name + "' (" + std::to_string(index) +
           ") couldn't be loaded because it has not been added to the build settings.\nTo "
           "add a level to the build settings use the menu File->Build Settings...");
  return false;
}

PreloadLevelOperation* LoadLevelAsync(const std::string& name, int index, bool additive,
                                      bool completeAtOnce) {
  std::string levelPath;
  std::string sharedAssetsPath;
  int levelIndex = -1;
  // The error is already logged and nothing has been queued.
  if (!LoadLevelByIndex(name, index, &levelPath, &sharedAssetsPath, &levelIndex)) return nullptr;
  return QueueLevelOperation(levelPath, sharedAssetsPath, levelIndex,
                             additive ? kLoadLevelAdditive : kLoadLevelSingle, completeAtOnce);
}

int GetLoadedLevelIndex() { return g_LoadedLevelIndex; }
void SetLoadedLevelIndex(int index) { g_LoadedLevelIndex = index; }

void DontDestroyOnLoad(Object* object) {
  if (object != nullptr) g_DontDestroyOnLoad.insert(object->GetInstanceID());
}

// The player is always playing.
void DontDestroyOnLoadIfPlaying(Object* object) { DontDestroyOnLoad(object); }

// Goes by the names alone and does not look for the level's file, which LoadLevelByIndex does.
bool CanStreamedLevelBeLoadedByName(const std::string& name) {
  BuildSettings* build = GetBuildSettingsPtr();
  if (build != nullptr && build->GetLevelIndex(name) != -1) return true;
  PersistentManager* persistent = GetPersistentManagerPtr();
  return persistent != nullptr && persistent->IsMemoryLoaded("BuildPlayer-" + name);
}

bool CanStreamedLevelBeLoaded(int index) { return index >= 0 && index < GetLevelCount(); }

bool IsLoadingLevel() {
  PreloadManager* preload = GetPreloadManagerPtr();
  return preload != nullptr && preload->IsBusy();
}

std::string GetLoadedLevelName() {
  BuildSettings* build = GetBuildSettingsPtr();
  return build != nullptr ? build->GetLevelName(g_LoadedLevelIndex) : std::string();
}

int GetLevelCount() {
  BuildSettings* build = GetBuildSettingsPtr();
  return build != nullptr ? build->GetLevelCount() : 0;
}

const std::set<SInt32>& GetDontDestroyOnLoadSet() { return g_DontDestroyOnLoad; }
void ClearDontDestroyOnLoadSet() { g_DontDestroyOnLoad.clear(); }

int GetPlayerPause() { return g_PauseState; }

void SetPlayerPause(int state) {
  if (state == g_PauseState) return;
  // An inactive player cannot drop to the plain pause; only kPlayerRunning leads out of that
  // state. The opposite change, from 1 to 2, goes through.
  if (g_PauseState == kPlayerPausedInactive && state == kPlayerPaused) return;
  // Before the build settings are loaded the request is dropped and not remembered.
  if (GetBuildSettingsPtr() == nullptr) return;
  if (AudioManager* audio = GetAudioManagerPtr()) audio->SetPause(state != kPlayerRunning);
  if (TimeManager* time = GetTimeManagerPtr()) time->MarkResumed();
  // Stored before the messages go out, so a script that asks for the state while handling one sees
  // the new value.
  g_PauseState = state;
  // A change to kPlayerPaused sends no message: going from 0 to 1 and back to 0 delivers only the
  // one with false.
  if (state == kPlayerPausedInactive)
    SendToAllActiveGameObjects(kOnApplicationPause, MessageData::Bool(true));
  else if (state == kPlayerRunning)
    SendToAllActiveGameObjects(kOnApplicationPause, MessageData::Bool(false));
}

void NotifyPlayerQuit() {
  if (GetPlayerSettingsPtr() == nullptr) return;
  if (InputManager* input = GetInputManagerPtr()) input->QuitApplication();
  SendToAllActiveGameObjects(kOnApplicationQuit, MessageData());
  // Video textures stop here once they exist; the network managers hear of the quit.
  for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot}) {
    Object* object = GetManagerFromContext(slot);
    // The slot is read as a plain Object, so its class is checked before the cast.
    if (object != nullptr && Object::IsDerivedFromClassID(*object, GameManager::kClassID))
      static_cast<GameManager*>(object)->OnPlayerQuit();
  }
  if (PreloadManager* preload = GetPreloadManagerPtr()) preload->Stop();
}

void PlayerQuit() {
  // Set directly and not through SetPlayerPause, so quitting sends no pause message and leaves the
  // audio as it is.
  g_PauseState = kPlayerPausedInactive;
  NotifyPlayerQuit();
  DeletePreloadManager();
  // Saved after the scripts were notified, so preferences they store while handling the quit are
  // written too.
  PlayerPrefs::Sync();
  ShutdownEngine();
  CleanupMono();
  // Last, because DestroyAllObjects still locks it and removes managers from it.
  delete GetPersistentManagerPtr();
}

void ShutdownEngine() {
  TextMeshGenerator2::CleanupAll();
  CleanupBuiltinTextures();  // a later start in this process makes them anew
  // Must come before the class cleanup below, since freeing objects still needs their classes.
  DestroyAllObjects();
  // Objects and the job scheduler are dealt with even when the engine was never marked as
  // initialized.
  if (IsEngineInitialized()) {
    Object::CleanupAllClasses();
    GetGUIStateHooks() = GUIStateHooks();  // the GUI calls keep their own record again
    CleanupGUIManager();
    SetEngineInitialized(false);
  }
  if (GetJobScheduler() != nullptr) DestroyJobScheduler();
  MemoryManagerThreadCleanup();
}

// Only forgets the state and destroys nothing: an existing shared transform stays alive but is no
// longer found.
void ResetPlayerStartupState() {
  g_LoadedLevelIndex = -1;
  g_DontDestroyOnLoad.clear();
  g_PauseState = kPlayerRunning;
  g_EngineGraphicsInitialized = false;
  g_SharedStandaloneTransform = 0;
}
