// Build settings: the stored form against the struct-made image, the level files made at load
// and the level look-ups.
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "serialize/TypeTree.h"
#include "settings/BuildSettings.h"
#include "strings/Version.h"

using namespace settings_test;

namespace {

// Reads a stored image of build settings into a new object, compares the getters and writes the
// object out again, then looks at what loading adds. Reading alone fills the stored fields. Level
// files and the numeric version are checked after AwakeFromLoad, so a test that needs them calls
// it first. The suite set-up starts the object model before any settings object is made.
class BuildSettingsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModel(); }
};

TEST_F(BuildSettingsTest, StoredFormMatchesItsImageAndKeepsTheReservedBytes) {
  ScopedObject<BuildSettings> settings;
  const Bytes& golden = Golden("buildsettings");
  ASSERT_FALSE(golden.empty());
  // The byte count must equal the image size, so a field read too short or too long fails here
  // even if the getters happen to agree.
  EXPECT_EQ(ReadObject(golden, *settings), golden.size());
  EXPECT_EQ(settings->GetLevelCount(), 2);
  EXPECT_FALSE(settings->GetHasShadows());
  EXPECT_FALSE(settings->GetEnableDynamicBatching());
  EXPECT_TRUE(settings->GetIsDebugBuild());
  EXPECT_EQ(settings->GetVersion(), "3.5.1f2");
  EXPECT_EQ(settings->GetAuthToken(), "token");
  EXPECT_EQ(settings->GetRuntimeClassHashes(),
            (std::map<SInt32, UInt32>{{5, 0xAABBCCDDu}, {141, 7u}}));
  // The reserved bytes come back out as they were read.
  EXPECT_EQ(WriteObject(*settings), golden);

  TypeTree tree;
  GenerateTypeTree(*settings, &tree);
  EXPECT_EQ(tree.m_Type, "BuildSettings");
  EXPECT_EQ(tree.m_Version, 2);
  std::vector<std::string> names;
  for (const TypeTree& child : tree.m_Children) names.push_back(child.m_Name);
  // Stops the test before names[13] is read from a shorter list.
  ASSERT_EQ(names.size(), 14u);
  EXPECT_EQ(names[0], "levels");
  EXPECT_EQ(names[7], "hasShadows");
  EXPECT_EQ(names[9], "enableDynamicBatching");
  EXPECT_EQ(names[10], "isDebugBuild");
  EXPECT_EQ(names[11], "m_Version");
  EXPECT_EQ(names[13], "runtimeClassHashes");
  EXPECT_EQ(tree.FindChild("hasShadows")->m_Type, "UInt8");
  EXPECT_EQ(tree.FindChild("runtimeClassHashes")->m_Type, "map");
  EXPECT_EQ(tree.FindChild("runtimeClassHashes.Array.data")->m_Type, "pair");
  EXPECT_EQ(tree.FindChild("runtimeClassHashes.Array.data.second")->m_Type, "UInt32");
}

TEST_F(BuildSettingsTest, LoadMakesLevelFilesAndLooksLevelsUpByName) {
  ScopedObject<BuildSettings> settings;
  ASSERT_GT(ReadObject(Golden("buildsettings"), *settings), 0u);
  settings->AwakeFromLoad(kAwakeFromLoad);
  // With two levels, index 0 is "mainData" and index 1 is "level0", one less than the index. Index
  // 2 equals the count and, like -1, gives an empty string.
  EXPECT_EQ(settings->GetLevelFile(0), "mainData");
  EXPECT_EQ(settings->GetLevelFile(1), "level0");
  EXPECT_EQ(settings->GetLevelFile(2), "");
  EXPECT_EQ(settings->GetLevelFile(-1), "");
  // The look-up ignores case and wants the bare level name: "battle" finds 1, while "Battle.unity"
  // with its extension gives -1.
  EXPECT_EQ(settings->GetLevelIndex("battle"), 1);
  EXPECT_EQ(settings->GetLevelIndex("MENU"), 0);
  EXPECT_EQ(settings->GetLevelIndex("Battle.unity"), -1);
  EXPECT_EQ(settings->GetLevelName(1), "Battle");
  EXPECT_EQ(settings->GetLevelName(2), "");
  EXPECT_EQ(settings->GetLevelName(-1), "");
  EXPECT_EQ(settings->GetNumericVersion(), GetNumericVersion("3.5.1f2"));
  EXPECT_EQ(settings->GetStreamProgressForLevel(1), 1.0f);
  EXPECT_EQ(settings->GetStreamProgressForLevel(2), 0.0f);
}

TEST_F(BuildSettingsTest, BuildWithoutLevelsStillHasLevelZero) {
  ScopedObject<BuildSettings> settings;
  EXPECT_TRUE(settings->GetEnableDynamicBatching());
  EXPECT_EQ(settings->GetVersion(), "1.6.0");
  settings->AwakeFromLoad(kAwakeFromLoad);
  // Nothing was read, so the level list is empty, yet the count after awaking is 1 and level 0 has
  // a file but no name.
  EXPECT_EQ(settings->GetLevelCount(), 1);
  EXPECT_EQ(settings->GetLevelName(0), "");
  EXPECT_EQ(settings->GetLevelFile(0), "mainData");
  EXPECT_EQ(settings->GetNumericVersion(), GetNumericVersion("1.6.0"));
}

}  // namespace
