// Start-up from a written Data folder, level loads through the loading thread, pause and the
// quit notification, against scene objects whose script behaviours record their messages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "FakeScriptHost.h"
#include "LogCapture.h"
#include "MakeData.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "mesh/MeshClasses.h"
#include "player/LevelLoading.h"
#include "player/PlayerClasses.h"
#include "player/PlayerStartup.h"
#include "player/PreloadData.h"
#include "player/PreloadManager.h"
#include "renderer/Renderer.h"
#include "renderer/RendererClasses.h"
#include "resources/ResourceManager.h"
#include "resources/ResourcesClasses.h"
#include "serialize/PersistentManager.h"
#include "settings/GlobalManagerLoading.h"
#include "settings/SettingsClasses.h"
#include "text/Font.h"
#include "text/TextClasses.h"
#include "textures/LightmapSettings.h"
#include "textures/TexturesClasses.h"

namespace {

// Given to StartObjectModelForTests as a callback, so that the player's own classes are registered
// when the object model starts. The managers and scene objects that the tests load or create are
// instances of them.
void ReplaceClasses() {
  RegisterGraphicsClasses();
  RegisterGameCodeClasses();
  RegisterInputClasses();
  RegisterSettingsClasses();
  RegisterPlayerClasses();
  RegisterResourcesClasses();
  RegisterTexturesClasses();
  RegisterRendererClasses();
  RegisterTextClasses();
  RegisterMeshClasses();
}

// The behaviour is given the address of script, so an entry must stay at one address and outlive
// its behaviour. That is why entries live on the heap, behind unique_ptr.
struct Scripted {
  FakeScript script;
  Korva::GameObject* gameObject = nullptr;
  FakeMonoBehaviour* behaviour = nullptr;
};

// The object model starts once per process and is shared by the tests, while the Data folder,
// persistent manager and loaded objects belong to a single test. SetUp notes the ids that exist
// beforehand, and TearDown frees the objects whose ids are not among them.
class LevelLoadingTest : public testing::Test {
 public:
  // Lets the quit test, which does not use this fixture, reach the protected set-up.
  static void StartForQuit() { SetUpTestSuite(); }

 protected:
  static void SetUpTestSuite() {
    // The quit test calls this a second time when the whole file runs, and for the first time when
    // it runs alone; the flag makes both work.
    static bool started = false;
    if (started) return;
    started = true;
    StartObjectModelForTests(&ReplaceClasses);
    RegisterEngineTransferFunctions();
    // The kit's notification manager holds instance id 2, which the first file object gets.
    Object* notifications = GetManagerFromContext(kNotificationManagerSlot);
    // The slot is emptied before the object is destroyed, so it does not point at freed memory in
    // between.
    SetManagerInContext(kNotificationManagerSlot, nullptr);
    DestroyObjectNow(notifications);
  }

  // Writes the folder, then boots it as the player does once the engine has started.
  void Boot(const DataFolderOptions& options = DataFolderOptions()) {
    folder = JoinPath(platform.GetRoot(), "Data");
    CreateDirectoryRecursive(folder);
    std::string error;
    // A failed ASSERT returns from Boot only; the calling test would go on.
    ASSERT_TRUE(WriteDataFolder(folder, options, &error)) << error;
    // This must exist before the preload, which reads the files through it.
    persistent = std::make_unique<PathNamePersistentManager>(0, PersistentManager::kFileCacheSize);
    // The loads below name "mainData" without a folder, so it has to be the current directory.
    SetCurrentDirectory(folder);
    // Both manager steps answer an empty string on success and the error text otherwise. The first
    // level comes last, because loading it relies on the managers.
    ASSERT_EQ(PreloadGlobalManagers("mainData"), "");
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    PlayerLoadFirstLevel();
  }

  void SetUp() override {
    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(Object::kClassID, &ids, false);
    before.insert(ids.begin(), ids.end());
  }

  // Frees what the test made or loaded; the object model's own objects stay for the next test.
  void TearDown() override {
    // The preload manager goes first, so that no load is still adding objects while the ids are
    // gathered and freed.
    DeletePreloadManager();
    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(Object::kClassID, &ids, true);
    // Slots are cleared before the managers they name are freed.
    for (int slot = 0; slot < kManagerCount; ++slot) SetManagerInContext(slot, nullptr);
    LockObjectCreation();
    // The ids were gathered up front, so freeing an object does not disturb the walk. Looking
    // objects up by id avoids keeping pointers across the frees.
    for (SInt32 id : ids)
      if (before.count(id) == 0) FreeObject(Object::LookupInstanceID(id));
    UnlockObjectCreation();
    // The persistent manager outlives the loaded objects and is dropped only now; resetting the
    // start-up state lets the next Boot begin from nothing.
    persistent.reset();
    ResetPlayerStartupState();
  }

  // A scene object made at run time with a script that has the given message methods.
  Scripted& MakeScripted(const std::string& name, std::set<std::string> methods) {
    // The game object is created inactive and activated at the end, so its behaviour already has
    // its script and is attached by the time activation happens.
    auto entry = std::make_unique<Scripted>();
    entry->script.name = name;
    entry->script.messageMethods = std::move(methods);
    entry->gameObject = &CreateGameObjectForTest(name, false);
    entry->behaviour = static_cast<FakeMonoBehaviour*>(Object::CreateObjectOfClass(
        FakeMonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
    entry->behaviour->SetScript(&entry->script);
    entry->gameObject->AttachComponent(*entry->behaviour);
    entry->gameObject->Activate();
    // Moving the unique_ptr leaves the Scripted where it is. The returned reference therefore
    // stays valid when a later call makes the vector grow.
    scripted.push_back(std::move(entry));
    return *scripted.back();
  }

  // Pass false for activate to add more components first; the caller then has to call Activate
  // itself.
  static Korva::GameObject& CreateGameObjectForTest(const std::string& name, bool activate = true) {
    auto* gameObject = static_cast<Korva::GameObject*>(Object::CreateObjectOfClass(
        Korva::GameObject::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
    gameObject->SetName(name.c_str());
    auto* transform = static_cast<Transform*>(
        Object::CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
    transform->Reset();
    gameObject->AttachComponent(*transform);
    if (activate) gameObject->Activate();
    return *gameObject;
  }

  // Returns the first game object with exactly this name, or null if there is none. Tests use the
  // null to show that an object was unloaded.
  static Korva::GameObject* Find(const std::string& name) {
    std::vector<Object*> objects;
    Object::FindObjectsOfType(Korva::GameObject::kClassID, &objects, true);
    for (Object* object : objects)
      if (name == object->GetName()) return static_cast<Korva::GameObject*>(object);
    return nullptr;
  }

  // Runs a load to its end on the calling thread. The index -1 leaves the choice of level to the
  // name. Once the operation reports it is done, a further Update is needed for the main-thread
  // part, such as the messages to scripts.
  static void LoadAndWait(const std::string& name, bool additive) {
    PreloadLevelOperation* operation = LoadLevelAsync(name, -1, additive, false);
    ASSERT_NE(operation, nullptr);
    while (!operation->IsDone()) GetPreloadManager().Update();
    GetPreloadManager().Update();  // completes it
    // LoadLevelAsync hands out a reference that belongs to the caller.
    operation->Release();
  }

  // Writes a message and its parameter as one string, so that a test can compare plain lists: an
  // int gives "OnLevelWasLoaded 1", a bool "OnApplicationPause true". Other parameter types leave
  // just the name.
  static std::vector<std::string> Messages(const Scripted& entry) {
    std::vector<std::string> result;
    for (const auto& received : entry.behaviour->GetReceived()) {
      std::string text = received.message;
      if (received.data.type == kMessageIntParameter)
        text += " " + std::to_string(received.data.GetInt());
      else if (received.data.type == kMessageBoolParameter)
        text += received.data.GetBool() ? " true" : " false";
      result.push_back(text);
    }
    return result;
  }

  FakePlatform platform;
  FakeScriptHost host;
  // Ids that existed before the test and must survive TearDown.
  std::set<SInt32> before;
  std::string folder;
  std::unique_ptr<PersistentManager> persistent;
  // Destroyed after TearDown has freed the behaviours, which hold the addresses of these scripts.
  std::vector<std::unique_ptr<Scripted>> scripted;
};

TEST_F(LevelLoadingTest, FirstLevelFillsEveryManagerSlotAndLoadsLevelZero) {
  Boot();
  for (int slot = 0; slot < kManagerCount; ++slot) {
    // A class id of -1 marks a slot without a manager class, which may stay empty.
    if (GetManagerContext().m_ManagerClassIDs[slot] == -1) continue;
    ASSERT_NE(GetManagerFromContext(slot), nullptr) << slot;
    EXPECT_TRUE(Object::IsDerivedFromClassID(*GetManagerFromContext(slot),
                                             GetManagerContext().m_ManagerClassIDs[slot]));
  }
  EXPECT_TRUE(GetManagerFromContext(kTimeManagerSlot)->IsPersistent());  // read, not made
  Korva::GameObject* object = Find("Level0 Object 0");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->IsActive());
  EXPECT_EQ(GetLoadedLevelIndex(), 0);
  // The first level is loaded by the time Boot returns; nothing is left in the queue.
  EXPECT_FALSE(GetPreloadManager().IsBusy());
}

TEST_F(LevelLoadingTest, SingleLoadKeepsTheMarkedObjectsAndTellsTheActiveOnes) {
  Boot();
  Scripted& keeper = MakeScripted("Keeper", {"OnLevelWasLoaded"});
  Scripted& dropped = MakeScripted("Dropped", {"OnLevelWasLoaded"});
  Korva::GameObject& flagged = CreateGameObjectForTest("Flagged");
  // Bit 4 is the do-not-save flag. Flagged has it set by hand and is not passed to
  // DontDestroyOnLoad, so it shows that the bit alone keeps an object through the load.
  flagged.SetHideFlags(4);
  DontDestroyOnLoad(keeper.gameObject);
  // Taken now because the pointer dangles once the load has freed the object.
  const SInt32 droppedID = dropped.gameObject->GetInstanceID();

  LoadAndWait("Level1", false);

  EXPECT_EQ(GetLoadedLevelIndex(), 1);
  EXPECT_EQ(Find("Level0 Object 0"), nullptr);
  EXPECT_NE(Find("Level1 Object 0"), nullptr);
  EXPECT_EQ(Object::LookupInstanceID(droppedID), nullptr);
  // The same address as before: the object was kept, not made anew.
  ASSERT_EQ(Find("Keeper"), keeper.gameObject);
  EXPECT_TRUE(keeper.gameObject->IsActive());  // deactivated for the unload, then back
  // Sent once, with the index of the new level as its parameter.
  EXPECT_EQ(Messages(keeper), (std::vector<std::string>{"OnLevelWasLoaded 1"}));
  // The do-not-save bit was only lent for the load; an object that had it keeps it.
  EXPECT_EQ(keeper.gameObject->GetHideFlags() & 4, 0);
  EXPECT_EQ(keeper.behaviour->GetHideFlags() & 4, 0);
  ASSERT_EQ(Find("Flagged"), &flagged);
  EXPECT_EQ(flagged.GetHideFlags() & 4, 4);
}

// Destroying a scene object frees the components it holds: one that only names it would keep
// pointing at freed memory, and the collection after the load reads it.
TEST_F(LevelLoadingTest, SingleLoadDetachesAComponentItsObjectDoesNotHold) {
  Boot();
  Korva::GameObject& holder = CreateGameObjectForTest("Holder");
  auto* stray = static_cast<Korva::Component*>(Object::CreateObjectOfClass(
      FakeMonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
  // Sets the component's side of the link only. Without AttachComponent the holder does not list
  // the component, so destroying the holder does not free it.
  stray->SetGameObjectInternal(&holder);
  // The load may free the component, so afterwards it is looked up by id and not through the
  // pointer.
  const SInt32 strayID = stray->GetInstanceID();
  LogCapture capture;

  LoadAndWait("Level1", false);

  EXPECT_EQ(Find("Holder"), nullptr);
  EXPECT_EQ(capture.Count("Component (MonoBehaviour) names game object 'Holder', which does not "
                          "hold it. Detaching it!"),
            1);
  // Detached, or freed as an unattached behaviour by the collection: never left pointing.
  Object* left = Object::LookupInstanceID(strayID);
  // The null test comes first, so the reference is read only if the component is still there; a
  // word of 0 means that it names no game object.
  EXPECT_TRUE(left == nullptr ||
              static_cast<Korva::Component*>(left)->GetGameObjectReference().GetWord() == 0);
}

TEST_F(LevelLoadingTest, AdditiveLoadAddsTheLevelWithoutTellingAnyone) {
  Boot();
  Scripted& listener = MakeScripted("Listener", {"OnLevelWasLoaded"});
  LoadAndWait("Level1", true);
  // An additive load leaves the current level index alone, and objects of both levels exist side
  // by side.
  EXPECT_EQ(GetLoadedLevelIndex(), 0);
  EXPECT_NE(Find("Level0 Object 0"), nullptr);
  EXPECT_NE(Find("Level1 Object 0"), nullptr);
  EXPECT_TRUE(Messages(listener).empty());
}

// An added level's lightmaps go behind the scene's; its lightmapped renderers follow them and
// its settings object goes.
TEST_F(LevelLoadingTest, AnAddedLevelsLightmapsGoBehindTheScenesAndItsRenderersFollow) {
  // Boot is not needed: AppendLightmapsOfAddedLevel works on the settings object in the slot,
  // which is put there by hand with two lightmaps.
  auto* current = NewObject<LightmapSettings>();
  SetManagerInContext(kLightmapSettingsSlot, current);
  current->SetLightmaps(std::vector<LightmapData>(2));
  auto renderer = [](int index) {
    auto* r = static_cast<Renderer*>(
        Object::CreateObjectOfClass(26, 0, kMemBaseObject, kCreateObjectLocked));
    r->SetLightmapIndex(index);
    return r;
  };
  // The first round adds a level with one lightmap, the second a level with none.
  for (size_t addedCount : {1u, 0u}) {
    auto* added = NewObject<LightmapSettings>();
    added->SetLightmaps(std::vector<LightmapData>(addedCount));
    const SInt32 addedID = added->GetInstanceID();
    Renderer* first = renderer(0);
    Renderer* high = renderer(252);
    Renderer* none = renderer(-1);
    // This local hides the fixture's set of ids. It is 2 in the first round and 3 in the second,
    // since the scene keeps what was added.
    const size_t before = current->GetLightmaps().size();
    AppendLightmapsOfAddedLevel(
        {first->GetInstanceID(), addedID, high->GetInstanceID(), none->GetInstanceID()});
    // The added settings object goes in both rounds, even when it brought no lightmaps.
    EXPECT_EQ(Object::LookupInstanceID(addedID), nullptr);
    EXPECT_EQ(current->GetLightmaps().size(), before + addedCount);
    // Without lightmaps of its own the level's indices stay; 252 moves to 254, not a lightmap.
    EXPECT_EQ(first->GetLightmapIndex(), addedCount != 0 ? 2 : 0);
    // The shift is the number of lightmaps the scene had, 2 in the first round: 0 becomes 2 and
    // 252 becomes 254. The -1 of a renderer without a lightmap is not an index and is not shifted.
    EXPECT_EQ(high->GetLightmapIndex(), addedCount != 0 ? 254 : 252);
    EXPECT_EQ(none->GetLightmapIndex(), -1);
  }
}

TEST_F(LevelLoadingTest, LoadingByIndexAndNameResolvesTheFilesOrReportsTheLevel) {
  Boot();
  std::string level, shared;
  // Starts at a value no level here has, so the 0 expected below must have been written by the
  // call.
  int index = 5;
  ASSERT_TRUE(LoadLevelByIndex("", 0, &level, &shared, &index));
  EXPECT_EQ(level, "mainData");
  EXPECT_EQ(shared, "sharedassets0.assets");
  EXPECT_EQ(index, 0);
  // Names match without regard to case. Level 0 lives in mainData, so the file numbers run one
  // behind from there: index 1 is the file level0, while its shared assets keep the 1.
  ASSERT_TRUE(LoadLevelByIndex("LEVEL1", -1, &level, &shared, &index));
  EXPECT_EQ(level, "level0");
  EXPECT_EQ(shared, "sharedassets1.assets");
  EXPECT_EQ(index, 1);

  EXPECT_EQ(GetLevelCount(), 2);
  EXPECT_EQ(GetLoadedLevelName(), "Level0");
  EXPECT_TRUE(CanStreamedLevelBeLoadedByName("level1"));
  EXPECT_FALSE(CanStreamedLevelBeLoadedByName("Nowhere"));
  // With two levels the valid indices are 0 and 1; the values just outside are refused.
  for (int i : {-1, 0, 1, 2}) EXPECT_EQ(CanStreamedLevelBeLoaded(i), i == 0 || i == 1) << i;
  EXPECT_FALSE(IsLoadingLevel());

  LogCapture log;
  // An unknown level gives a null operation and queues nothing, which is why the preload manager
  // is idle at the end.
  EXPECT_EQ(LoadLevelAsync("Nowhere", -1, false, false), nullptr);
  // A failed lookup does not leave the results of the previous one: the level name is emptied and
  // the index becomes -1.
  EXPECT_FALSE(LoadLevelByIndex("", 7, &level, &shared, &index));
  EXPECT_TRUE(level.empty());
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(
      log.Contains("Level 'Nowhere' (-1) couldn't be loaded because it has not been added "
                   "to the build settings.\nTo add a level to the build settings use the "
                   "menu File->Build Settings..."));
  EXPECT_TRUE(log.Contains("Level '' (7) couldn't be loaded", true));
  EXPECT_FALSE(GetPreloadManager().IsBusy());
}

TEST_F(LevelLoadingTest, PauseMovesBetweenTheStatesAndTellsTheScripts) {
  Boot();
  Scripted& listener = MakeScripted("Listener", {"OnApplicationPause"});
  // A step starts from the state the previous one left, so the order of the rows matters. Scripts
  // are told only on entering or leaving state 2: the row from 0 to 1 sends nothing, and from 2
  // the way out is to 0.
  const struct {
    int state;
    int expected;
    const char* message;  // null: none
  } steps[] = {
      {0, 0, nullptr},
      {1, 1, nullptr},
      {2, 2, "OnApplicationPause true"},
      {1, 2, nullptr},  // 2 -> 1 is ignored
      {0, 0, "OnApplicationPause false"},
      {2, 2, "OnApplicationPause true"},
      {0, 0, "OnApplicationPause false"},
  };
  for (const auto& step : steps) {
    // Cleared per step, so that the comparison sees the messages of this step alone.
    listener.behaviour->ClearReceived();
    SetPlayerPause(step.state);
    EXPECT_EQ(GetPlayerPause(), step.expected) << step.state;
    std::vector<std::string> expected;
    if (step.message != nullptr) expected.push_back(step.message);
    EXPECT_EQ(Messages(listener), expected) << step.state;
  }
}

TEST_F(LevelLoadingTest, QuitNotificationSetsTheFlagTellsTheScriptsAndStopsLoading) {
  Boot();
  Scripted& listener = MakeScripted("Listener", {"OnApplicationQuit"});
  // The loading thread wakes as soon as something is queued; with it stopped, the load stays
  // queued until the quit.
  GetPreloadManager().Stop();
  PreloadLevelOperation* queued = LoadLevelAsync("Level1", -1, false, false);
  ASSERT_NE(queued, nullptr);
  NotifyPlayerQuit();
  EXPECT_TRUE(GetInputManager().ShouldQuit());
  EXPECT_EQ(Messages(listener), (std::vector<std::string>{"OnApplicationQuit"}));
  EXPECT_FALSE(GetPreloadManager().IsBusy());
  EXPECT_FALSE(queued->IsDone());  // dropped from the queue, never loaded
  // The queue has given up its reference; the one left is the test's own, released below.
  EXPECT_EQ(queued->GetReferenceCount(), 1);
  // The queued load was not additive and would have removed this object had it run.
  EXPECT_NE(Find("Level0 Object 0"), nullptr);
  queued->Release();
}

TEST_F(LevelLoadingTest, AWrongGlobalManagerEndsThePreloadWithItsSlot) {
  DataFolderOptions options;
  // The manager with local id 2 is written with the wrong class. The messages count slots from 0,
  // so it is reported as #1.
  options.wrongClassLocalID = 2;
  // The steps of Boot are repeated here because Boot asserts that both manager loads succeed.
  folder = JoinPath(platform.GetRoot(), "Data");
  CreateDirectoryRecursive(folder);
  std::string error;
  ASSERT_TRUE(WriteDataFolder(folder, options, &error)) << error;
  persistent = std::make_unique<PathNamePersistentManager>(0, PersistentManager::kFileCacheSize);
  SetCurrentDirectory(folder);
  EXPECT_EQ(PreloadGlobalManagers("mainData"), "Could not preload global game manager #1");
  // Unlike the preload's message, this one ends in a line break.
  EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "Could not load global game manager #1\n");
}

TEST_F(LevelLoadingTest, ResolvingCreatesMissingManagersWithTheirClassName) {
  Boot();
  Object* time = GetManagerFromContext(kTimeManagerSlot);
  SetManagerInContext(kTimeManagerSlot, nullptr);
  DestroyObjectNow(time);
  // The empty list offers no managers that were read from a file, so the empty slot can be filled
  // only by making one.
  ResolveManagerTable(std::vector<SInt32>());
  Object* made = GetManagerFromContext(kTimeManagerSlot);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetName(), "TimeManager");
  // Made at run time and not read from a file, in contrast to the time manager that Boot loads.
  EXPECT_FALSE(made->IsPersistent());

  // A second of the same class: logged, and the one made first is kept (run-time managers in
  // creation order), so every run picks the same.
  Object* second = CreateDefaultManager(TimeManager::kClassID);
  ASSERT_NE(second, nullptr);
  LogCapture log;
  // Resolving again must not switch to the second manager, although both now exist.
  ResolveManagerTable(std::vector<SInt32>());
  EXPECT_TRUE(log.Contains("Multiple managers are loaded of type: TimeManager"));
  EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), made);
  // The leading space is part of the text.
  EXPECT_EQ(CheckManagerTable(), " Too many instances of TimeManager");
}

// Last in the file: the whole quit sequence ends the object model of this process.
TEST(PlayerQuitTest, QuitTellsTheScriptsSavesThePreferencesAndShutsTheEngineDown) {
  // No fixture here: its TearDown looks up and frees objects, and after PlayerQuit there is no
  // object model left to do that with.
  FakePlatform platform;
  FakeScriptHost host;
  LevelLoadingTest::StartForQuit();
  const std::string folder = JoinPath(platform.GetRoot(), "Data");
  CreateDirectoryRecursive(folder);
  std::string error;
  ASSERT_TRUE(WriteDataFolder(folder, DataFolderOptions(), &error)) << error;
  // Not held in a unique_ptr as in Boot, because PlayerQuit takes the persistent manager down
  // itself; a second owner would delete it again.
  new PathNamePersistentManager(0, PersistentManager::kFileCacheSize);
  SetCurrentDirectory(folder);
  ASSERT_EQ(PreloadGlobalManagers("mainData"), "");
  ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
  PlayerLoadFirstLevel();
  FakeScript script;
  script.name = "Listener";
  script.messageMethods = {"OnApplicationQuit"};
  std::vector<std::string> received;
  // Messages are copied into a local, because the behaviour no longer exists when they are
  // compared.
  script.onMessage = [&](FakeMonoBehaviour&, const std::string& message) {
    received.push_back(message);
  };
  auto* gameObject = static_cast<Korva::GameObject*>(Object::CreateObjectOfClass(
      Korva::GameObject::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
  auto* behaviour = static_cast<FakeMonoBehaviour*>(Object::CreateObjectOfClass(
      FakeMonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
  behaviour->SetScript(&script);
  gameObject->AttachComponent(*behaviour);
  gameObject->Activate();
  // Start-up may have synced already, so the quit is measured as one more than this count.
  const int syncs = platform.GetSyncCount();
  // A laid-out GUI text, whose hidden mesh the shutdown frees with the cache.
  Font* font = NewObject<Font>();
  font->Reset();
  font->RebuildTables();
  const uint16_t text[] = {'o', 'k'};
  ASSERT_NE(TextMeshGenerator2::Get(text, 2, font, 0, 0, 16, 0, 0), nullptr);
  // Shows that there is a cached mesh to free; without it the 0 after the quit would prove
  // nothing.
  EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 1u);

  PlayerQuit();

  EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 0u);

  EXPECT_EQ(received, (std::vector<std::string>{"OnApplicationQuit"}));
  EXPECT_EQ(GetPlayerPause(), kPlayerPausedInactive);
  EXPECT_EQ(platform.GetSyncCount(), syncs + 1);
  EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
  EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
  std::vector<SInt32> live;
  // Not a single object may be left, those of the shared object model included. This is why no
  // other test can follow in this process.
  EXPECT_EQ(Object::FindAllDerivedObjects(Object::kClassID, &live, false), 0);
  for (int slot = 0; slot < kManagerCount; ++slot) EXPECT_EQ(GetManagerFromContext(slot), nullptr);
}

}  // namespace
