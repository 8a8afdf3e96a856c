/*
 * Follows a FakePlatform through its life: while it exists it is the installed platform, with
 * folders on disk, a clock moved by hand and stored preferences, and once it is destroyed its
 * folders are gone and it is no longer installed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FakePlatform.h"

TEST(FakePlatform, InstallsFoldersClockAndPreferencesThenCleansUp) {
  std::string root;
  {
    FakePlatform fake;
    root = fake.GetRoot();
    EXPECT_EQ(&GetPlatform(), &fake);
    EXPECT_TRUE(std::filesystem::is_directory(GetAppBundlePath() + "/Data"));
    EXPECT_TRUE(std::filesystem::is_directory(GetPersistentDataFolder()));
    EXPECT_EQ(GetTimeSinceStartup(), 0.0);
    fake.AdvanceTime(0.25);
    EXPECT_EQ(GetTimeSinceStartup(), 0.25);
    fake.SetProcessorCount(8);
    EXPECT_EQ(GetProcessorCount(), 8);
    GetPlatform().SetPreferenceInt("KorvaGraphicsQuality", 3);
    EXPECT_EQ(GetPlatform().GetPreferenceInt("KorvaGraphicsQuality", 0), 3);
    // A stored int is not converted for a float read, so the fallback comes back.
    EXPECT_EQ(GetPlatform().GetPreferenceFloat("KorvaGraphicsQuality", 1.5f), 1.5f);
  }
  EXPECT_FALSE(std::filesystem::exists(root));
  EXPECT_EQ(dynamic_cast<FakePlatform*>(&GetPlatform()), nullptr);
}
