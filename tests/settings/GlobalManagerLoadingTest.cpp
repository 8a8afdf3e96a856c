// Loading of the global managers from a table of stored objects: preloading, loading with
// default managers for what the file lacks, the table check, and re-resolving after level
// loads with a fixed choice among duplicates.
#include <gtest/gtest.h>

#include <map>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "SettingsTestSupport.h"
#include "baseclasses/GameObject.h"
#include "settings/BuildSettings.h"
#include "settings/GlobalManagerLoading.h"
#include "settings/PlayerSettings.h"
#include "settings/QualitySettings.h"

using namespace settings_test;

namespace {

// A stored file as a table: local id -> (class id, instance id). Objects are "loaded" when the
// test creates them with their instance id; an id without a live object fails to load.
class TableFileSource : public ManagerFileSource {
 public:
  struct Entry {
    int classID;
    SInt32 instanceID;
  };
  int GetClassIDFromPathAndFileID(const std::string& path, SInt32 localID) override {
    EXPECT_EQ(path, "mainData");
    auto found = entries.find(localID);
    return found == entries.end() ? -1 : found->second.classID;
  }
  SInt32 GetInstanceIDFromPathAndFileID(const std::string&, SInt32 localID) override {
    auto found = entries.find(localID);
    return found == entries.end() ? 1000 + 2 * localID : found->second.instanceID;
  }
  void ClampHighestInstanceID() override { ++clamps; }

  std::map<SInt32, Entry> entries;
  int clamps = 0;
};

void DestroyAllManagers() {
  std::vector<Object*> managers;
  Object::FindObjectsOfType(GameManager::kClassID, &managers, false);
  for (Object* manager : managers) DestroyObjectNow(manager);
  for (int slot = 0; slot < kManagerCount; ++slot) SetManagerInContext(slot, nullptr);
}

class GlobalManagerLoadingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModel(); }
  void SetUp() override { DestroyAllManagers(); }
  void TearDown() override { DestroyAllManagers(); }

  // Stores slot s as local id s + 1 with instance id 2 (s + 1) and creates it as loaded.
  Object* Store(int slot, int classID = -2, bool create = true) {
    if (classID == -2) classID = GetManagerContext().m_ManagerClassIDs[slot];
    const SInt32 instanceID = 2 * (slot + 1);
    m_File.entries[slot + 1] = {classID, instanceID};
    if (!create) return nullptr;
    return Object::CreateObjectOfClass(classID, instanceID, kMemBaseObject, kCreateObjectLocked);
  }
  void StoreAllGlobalManagers() {
    for (int slot = 0; slot < 18; ++slot) Store(slot);
  }

  FakePlatform m_Platform;
  TableFileSource m_File;
};

TEST_F(GlobalManagerLoadingTest, PreloadFillsTheFiveSlotsInOrder) {
  StoreAllGlobalManagers();
  EXPECT_EQ(PreloadGlobalManagers("mainData", m_File), "");
  for (int slot : {0, 1, 11, 6, 13})
    EXPECT_EQ(GetManagerFromContext(slot)->GetInstanceID(), 2 * (slot + 1)) << slot;
  EXPECT_EQ(GetManagerFromContext(7), nullptr);
  EXPECT_EQ(GetPlayerSettingsPtr()->GetClassIDVirtual(), PlayerSettings::kClassID);
  EXPECT_EQ(m_File.clamps, 0);
}

TEST_F(GlobalManagerLoadingTest, PreloadStopsAtTheFirstSlotThatFails) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> stored;  // slot, stored class (-2: the slot's own)
    std::vector<int> absent;                  // slots without a loadable object
    const char* expected;
  } cases[] = {
      {"build settings missing", {}, {11}, "Could not preload global game manager #11"},
      {"wrong class for the render manager",
       {{6, 5}},
       {},
       "Could not preload global game manager #6"},
      {"two failures, preload order decides",
       {{13, 5}},
       {11},
       "Could not preload global game manager #11"},
      {"player settings missing", {}, {0}, "Could not preload global game manager #0"},
  };
  for (const Case& c : cases) {
    DestroyAllManagers();
    m_File.entries.clear();
    for (int slot : {0, 1, 11, 6, 13}) {
      int classID = -2;
      for (const auto& [s, stored] : c.stored)
        if (s == slot) classID = stored;
      const bool absent = std::find(c.absent.begin(), c.absent.end(), slot) != c.absent.end();
      Store(slot, classID, !absent);
    }
    EXPECT_EQ(PreloadGlobalManagers("mainData", m_File), c.expected) << c.what;
  }
}

TEST_F(GlobalManagerLoadingTest, LoadKeepsStoredManagersAndClampsIds) {
  StoreAllGlobalManagers();
  ASSERT_EQ(PreloadGlobalManagers("mainData", m_File), "");
  EXPECT_EQ(PlayerLoadGlobalManagers("mainData", m_File), "");
  for (int slot = 0; slot < 18; ++slot)
    EXPECT_EQ(GetManagerFromContext(slot)->GetInstanceID(), 2 * (slot + 1)) << slot;
  for (int slot = 18; slot < 23; ++slot) EXPECT_EQ(GetManagerFromContext(slot), nullptr);
  EXPECT_EQ(m_File.clamps, 1);
}

TEST_F(GlobalManagerLoadingTest, SlotsTheFileDoesNotStoreGetDefaultManagers) {
  StoreAllGlobalManagers();
  DestroyObjectNow(Object::LookupInstanceID(8));   // slot 3, the audio manager
  Store(3, 21, false);                             // a material at local id 4
  DestroyObjectNow(Object::LookupInstanceID(28));  // slot 13, the quality settings
  m_File.entries.erase(14);                        // nothing at local id 14
  m_Platform.SetPreferenceInt("KorvaGraphicsQuality", 1);

  EXPECT_EQ(PlayerLoadGlobalManagers("mainData", m_File), "");
  Object* audio = GetManagerFromContext(3);
  ASSERT_NE(audio, nullptr);
  EXPECT_STREQ(audio->GetClassName(), "AudioManager");
  EXPECT_STREQ(audio->GetName(), "AudioManager");
  EXPECT_LT(audio->GetInstanceID(), 0);
  // The default quality settings are reset and awoken: six levels, the preference applied.
  QualitySettings* quality = GetQualitySettingsPtr();
  ASSERT_NE(quality, nullptr);
  EXPECT_EQ(quality->GetLevelCount(), 6);
  EXPECT_EQ(quality->GetCurrentIndex(), 1);
  EXPECT_EQ(m_File.clamps, 1);
}

TEST_F(GlobalManagerLoadingTest, WrongStoredManagerEndsTheLoad) {
  StoreAllGlobalManagers();
  DestroyObjectNow(Object::LookupInstanceID(16));  // slot 7, the time manager
  Store(7, 11);                                    // an audio manager at local id 8
  Object* earlier = Object::LookupInstanceID(20);
  SetManagerInContext(10, earlier);
  EXPECT_EQ(PlayerLoadGlobalManagers("mainData", m_File),
            "Could not load global game manager #7\n");
  EXPECT_EQ(GetManagerFromContext(6)->GetInstanceID(), 14);
  // The slots after 7 are not loaded: they keep what they held.
  EXPECT_EQ(GetManagerFromContext(10), earlier);
  for (int slot : {7, 8, 9, 11, 17}) EXPECT_EQ(GetManagerFromContext(slot), nullptr) << slot;
  EXPECT_EQ(m_File.clamps, 0);

  // A stored manager that cannot be loaded ends it the same way.
  DestroyAllManagers();
  m_File.entries.clear();
  StoreAllGlobalManagers();
  DestroyObjectNow(Object::LookupInstanceID(20));  // slot 9 stored but not loadable
  EXPECT_EQ(PlayerLoadGlobalManagers("mainData", m_File),
            "Could not load global game manager #9\n");
}

TEST_F(GlobalManagerLoadingTest, UnregisteredSlotClassLeavesTheSlotEmptyWithoutMessage) {
  StoreAllGlobalManagers();
  int& required = GetManagerContext().m_ManagerClassIDs[16];
  const int saved = required;
  required = -1;
  SetManagerInContext(16, Object::LookupInstanceID(2));
  LogCapture log;
  EXPECT_EQ(PlayerLoadGlobalManagers("mainData", m_File), "");
  EXPECT_EQ(GetManagerFromContext(16), nullptr);
  EXPECT_TRUE(log.Records().empty());
  required = saved;
}

TEST_F(GlobalManagerLoadingTest, CheckReportsDuplicatesAndMissingGlobalManagers) {
  StoreAllGlobalManagers();
  CreateDefaultManager(5);  // a second time manager
  EXPECT_EQ(PlayerLoadGlobalManagers("mainData", m_File),
            "PlayerLoadGlobalManagers:  Too many instances of TimeManager\n");
  EXPECT_EQ(GetManagerFromContext(7), nullptr);
  EXPECT_EQ(GetManagerFromContext(8)->GetInstanceID(), 18);
  EXPECT_EQ(m_File.clamps, 0);

  DestroyAllManagers();
  CreateDefaultManager(29);  // a Scene: level slots are filled quietly
  const std::string text = CheckManagerTable();
  EXPECT_EQ(text.rfind(" Missing PlayerSettings Missing InputManager Missing TagManager", 0), 0u);
  EXPECT_NE(text.find(" Missing NavMeshLayers"), std::string::npos);
  EXPECT_EQ(text.find("Scene"), std::string::npos);
  EXPECT_EQ(text.find("RenderSettings"), std::string::npos);
  EXPECT_NE(GetManagerFromContext(kSceneSlot), nullptr);
}

TEST_F(GlobalManagerLoadingTest, ResolveCreatesMissingManagersAndLogsBadLevelIds) {
  StoreAllGlobalManagers();
  Object* scene = Object::CreateObjectOfClass(29, 100, kMemBaseObject, kCreateObjectLocked);
  Korva::GameObject* notAManager = NewObject<Korva::GameObject>();
  LogCapture log;
  ResolveManagerTable({100, notAManager->GetInstanceID(), 5000});
  EXPECT_EQ(log.Count("manager == NULL"), 2);
  EXPECT_EQ(log.Records()[0].mode, kLogModeError);
  EXPECT_EQ(GetManagerFromContext(kSceneSlot), scene);
  for (int slot = 0; slot < 18; ++slot)
    EXPECT_EQ(GetManagerFromContext(slot)->GetInstanceID(), 2 * (slot + 1)) << slot;
  for (int slot = 19; slot < 23; ++slot) {
    ASSERT_NE(GetManagerFromContext(slot), nullptr) << slot;
    EXPECT_STREQ(GetManagerFromContext(slot)->GetName(), GetManagerSlotClassName(slot));
  }
  DestroyObjectNow(notAManager);
}

TEST_F(GlobalManagerLoadingTest, DuplicatesResolveToTheFirstLoadedWhateverTheirAddresses) {
  // Made in the opposite order of their ids, twice, so creation order and addresses differ
  // from load order.
  for (int round = 0; round < 2; ++round) {
    DestroyAllManagers();
    StoreAllGlobalManagers();
    Object* runTime = CreateDefaultManager(29);
    Object* later = Object::CreateObjectOfClass(29, 300, kMemBaseObject, kCreateObjectLocked);
    Object* first = Object::CreateObjectOfClass(29, 200, kMemBaseObject, kCreateObjectLocked);
    Object* olderRunTime = CreateDefaultManager(104);
    Object* newerRunTime = CreateDefaultManager(104);
    LogCapture log;
    ResolveManagerTable({});
    EXPECT_EQ(GetManagerFromContext(kSceneSlot), first);
    EXPECT_EQ(GetManagerFromContext(kRenderSettingsSlot), olderRunTime);
    EXPECT_EQ(log.Count("Multiple managers are loaded of type: Scene"), 1);
    EXPECT_EQ(log.Count("Multiple managers are loaded of type: RenderSettings"), 1);
    EXPECT_NE(runTime, later);
    EXPECT_NE(newerRunTime, olderRunTime);
  }
}

TEST_F(GlobalManagerLoadingTest, DefaultManagerAndClassCount) {
  Object* build = CreateDefaultManager(BuildSettings::kClassID);
  ASSERT_NE(build, nullptr);
  // Awoken: a build without levels has level 0 in "mainData".
  EXPECT_EQ(static_cast<BuildSettings*>(build)->GetLevelFile(0), "mainData");
  EXPECT_EQ(build->GetMemoryLabel(), kMemBaseObject);
  EXPECT_EQ(CreateDefaultManager(9), nullptr);  // abstract
  EXPECT_EQ(RegisterMaximumClassID(), 221);
  EXPECT_EQ(Object::GetMaximumClassID(), 221);
}

}  // namespace
