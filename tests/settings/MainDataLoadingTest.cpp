// The global managers read from a real "mainData" through the persistent manager: written by
// the serialized-file writer, preloaded and loaded from disk, repaired and awoken on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "FakePlatform.h"
#include "ObjectModelTestSetup.h"
#include "SerializedFileWriter.h"
#include "SettingsTestSupport.h"
#include "serialize/PersistentManager.h"
#include "settings/BuildSettings.h"
#include "settings/GlobalManagerLoading.h"
#include "settings/PlayerSettings.h"
#include "settings/QualitySettings.h"
#include "settings/TagManager.h"

using namespace settings_test;

namespace {

// Writes a set of managers to disk, destroys them, and loads them back by the name "mainData",
// which is remapped to the file's real path. WriteMainData has to come before the preload, and the
// preload before the full load, because the test compares what each stage has filled in. The
// persistent manager made in SetUp serves both the writer and the loader. Managers, tags and
// layers are shared by the whole process, so set-up and tear-down clear them around each test.
class MainDataLoadingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModel(); }
  void SetUp() override {
    DestroyAllGameManagers();
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's file.
    m_Path =
        std::string(KORVA_BINARY_DIR) + "/settings-test-" + std::to_string(getpid()) + "-mainData";
    m_Manager = std::make_unique<PathNamePersistentManager>(0, 2);
  }
  void TearDown() override {
    DestroyAllGameManagers();
    m_Manager.reset();
    std::remove(m_Path.c_str());
    // Drops "Enemy" and "Ground", which would otherwise stay registered for later tests.
    RegisterDefaultTagsAndLayers();
  }

  // Writes the global managers of every slot but the ones skipped, as local ids slot + 1.
  void WriteMainData(const std::vector<int>& skippedSlots) {
    SerializedFileWriter writer(*m_Manager, "mainData");
    for (int slot = 0; slot < 18; ++slot) {
      if (std::find(skippedSlots.begin(), skippedSlots.end(), slot) != skippedSlots.end()) continue;
      Object* manager = writer.CreateObject(GetManagerContext().m_ManagerClassIDs[slot], slot + 1);
      ASSERT_NE(manager, nullptr) << slot;
      // Fills in default values. The quality settings start with an empty level list, so
      // GetLevels()[4] below depends on this call.
      manager->Reset();
    }
    // Stored values the load must repair: rendering path 5, anti-aliasing 3.
    Bytes player = Golden("playersettings_custom");
    // Strings take a four-byte length plus characters padded to four: "Korva Games" 4 + 12 = 16,
    // "Squad" 4 + 8 = 12, "kept" 4 + 4 = 8. With 4 for the flag, 20 for the ints and 16 for the
    // sizes, the rendering path sits at byte 76.
    const int renderingPath = 5;
    // After the flag, five ints, "Korva Games", "Squad", "kept" and four screen sizes.
    std::memcpy(&player[4 + 20 + 16 + 12 + 8 + 16], &renderingPath, 4);
    auto* playerSettings =
        static_cast<PlayerSettings*>(Object::LookupInstanceID(writer.GetInstanceID(1)));
    ASSERT_EQ(ReadObject(player, *playerSettings), player.size());
    // Reading does not clamp, so the bad value really reaches the file.
    ASSERT_EQ(playerSettings->GetRenderingPath(), 5);
    auto* quality =
        static_cast<QualitySettings*>(Object::LookupInstanceID(writer.GetInstanceID(14)));
    quality->GetLevels()[4].antiAliasing = 3;
    quality->SetCurrentIndexNoApply(4);
    auto* build = static_cast<BuildSettings*>(Object::LookupInstanceID(writer.GetInstanceID(12)));
    build->SetLevels({"Assets/Menu.unity", "Assets/Battle.unity"});
    // Registered before the write so that the stored tag manager carries them.
    RegisterDefaultTagsAndLayers();
    RegisterTag(20000, "Enemy");
    RegisterLayer(8, "Ground");
    ASSERT_TRUE(writer.WriteToFile(m_Path));
    writer.EndAuthoring();
    // With the authored managers gone and the tag tables back to defaults, whatever the test finds
    // later came from the file or was made by the load.
    DestroyAllGameManagers();
    RegisterDefaultTagsAndLayers();
    m_Manager->SetPathRemap("mainData", m_Path);
  }

  FakePlatform m_Platform;
  std::string m_Path;
  std::unique_ptr<PersistentManager> m_Manager;
};

TEST_F(MainDataLoadingTest, ManagersLoadFromDiskRepairedAndAwoken) {
  WriteMainData({3});  // no audio manager stored
  ASSERT_EQ(PreloadGlobalManagers("mainData"), "");
  PlayerSettings* player = GetPlayerSettingsPtr();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetCompanyName(), "Korva Games");
  EXPECT_EQ(player->GetRenderingPath(), 2);
  QualitySettings* quality = GetQualitySettingsPtr();
  ASSERT_NE(quality, nullptr);
  // No preference is set on the fake platform, so the stored index 4 survives awaking.
  EXPECT_EQ(quality->GetCurrentIndex(), 4);
  EXPECT_EQ(quality->GetCurrent().antiAliasing, 2);
  EXPECT_EQ(GetBuildSettings().GetLevelFile(1), "level0");
  EXPECT_EQ(GetManagerFromContext(kTagManagerSlot), nullptr);  // not preloaded
  // The tag manager is not among the preloaded slots, so the stored tag is unknown until the full
  // load.
  EXPECT_EQ(StringToTag("Enemy"), -1);

  ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
  // The same pointer shows that the full load keeps the preloaded object instead of making a
  // second one.
  EXPECT_EQ(GetPlayerSettingsPtr(), player);
  EXPECT_EQ(StringToTag("Enemy"), 20000);
  EXPECT_EQ(LayerToString(8), "Ground");
  Object* audio = GetManagerFromContext(kAudioManagerSlot);
  ASSERT_NE(audio, nullptr);
  EXPECT_STREQ(audio->GetName(), "AudioManager");
  // A negative id tells a default manager made at run time from one read out of the file.
  EXPECT_LT(audio->GetInstanceID(), 0);
  for (int slot = 0; slot < 18; ++slot) {
    ASSERT_NE(GetManagerFromContext(slot), nullptr) << slot;
    if (slot != kAudioManagerSlot) {
      EXPECT_EQ(GetManagerFromContext(slot)->GetInstanceID(),
                m_Manager->GetInstanceIDFromPathAndFileID("mainData", slot + 1));
    }
  }
  // Ids after the managers' are clamped above theirs.
  EXPECT_GE(m_Manager->GetInstanceIDFromPathAndFileID("level0", 1), 10002);
}

// Covers a mapped path with no file behind it, then no persistent manager at all. Slot 0 comes
// first in the preload order, so both cases name it.
TEST_F(MainDataLoadingTest, MissingFileFailsThePreload) {
  m_Manager->SetPathRemap("mainData", m_Path);  // nothing written there
  EXPECT_EQ(PreloadGlobalManagers("mainData"), "Could not preload global game manager #0");
  m_Manager.reset();
  EXPECT_EQ(PreloadGlobalManagers("mainData"), "Could not preload global game manager #0");
  m_Manager = std::make_unique<PathNamePersistentManager>(0, 2);
}

}  // namespace
