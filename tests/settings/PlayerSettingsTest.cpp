// Player settings: the stored field order with its alignments against struct-made images, the
// consistency clamps, autorotation and orientation hand-off, colour space and background run.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SettingsTestSupport.h"
#include "serialize/TransferNameConversions.h"
#include "serialize/TypeTree.h"
#include "settings/PlayerSettings.h"
#include "settings/SettingsHost.h"

using namespace settings_test;

namespace {

// Compares player settings with stored images, both as created and after reading, and then patches
// single integers in copies of those images to reach values the defaults do not have. Reading
// keeps raw values; clamping happens in CheckConsistency, and the orientation and colour space
// getters translate what is stored when they are asked. Colour space support and the settings host
// are process-wide, so the last test puts both back before it ends.
class PlayerSettingsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModel(); }
};

TEST_F(PlayerSettingsTest, DefaultsAndStoredValuesMatchTheirImages) {
  ScopedObject<PlayerSettings> settings;
  // Nothing has been read yet, so this pins the values a newly created object starts with.
  EXPECT_EQ(WriteObject(*settings), Golden("playersettings_default"));

  const Bytes& custom = Golden("playersettings_custom");
  ASSERT_FALSE(custom.empty());
  EXPECT_EQ(ReadObject(custom, *settings), custom.size());
  EXPECT_EQ(settings->GetDefaultScreenOrientation(), 4);
  EXPECT_EQ(settings->GetTargetResolution(), 3);
  EXPECT_EQ(settings->GetAccelerometerFrequency(), 30);
  EXPECT_EQ(settings->GetCompanyName(), "Korva Games");
  EXPECT_EQ(settings->GetProductName(), "Squad");
  EXPECT_EQ(settings->GetDefaultScreenWidth(), 480);
  EXPECT_EQ(settings->GetDefaultScreenHeightWeb(), 450);
  EXPECT_EQ(settings->GetRenderingPath(), 2);
  EXPECT_EQ(settings->GetActiveColorSpace(), 1);
  EXPECT_EQ(settings->GetIOSShowActivityIndicatorOnLoading(), 2);
  EXPECT_FALSE(settings->GetUseOSAutorotation());
  EXPECT_TRUE(settings->GetUse32BitDisplayBuffer());
  EXPECT_TRUE(settings->GetDefaultIsFullScreen());
  EXPECT_TRUE(settings->GetRunInBackground());
  EXPECT_TRUE(settings->GetOverrideIPodMusic());
  EXPECT_FALSE(settings->GetUsePlayerLog());
  EXPECT_EQ(settings->GetAllowedOrientationBits(),
            kAutorotateToLandscapeRightBit | kAutorotateToLandscapeLeftBit);
  // Written without a consistency check in between, so the bytes must match the image exactly.
  EXPECT_EQ(WriteObject(*settings), custom);

  TypeTree tree;
  GenerateTypeTree(*settings, &tree);
  EXPECT_EQ(tree.m_Version, 2);
  // The first and last children pin both ends of the field order.
  EXPECT_EQ(tree.m_Children.front().m_Name, "AndroidProfiler");
  EXPECT_EQ(tree.m_Children.back().m_Name, "m_SupportedAspectRatios");
  EXPECT_EQ(tree.m_Children.back().m_Type, "AspectRatios");
  EXPECT_NE(tree.FindChild("Override IPod Music"), nullptr);
  // Stored names may hold spaces, colons and digits, while a dot separates the steps of the path.
  EXPECT_NE(tree.FindChild("m_SupportedAspectRatios.16:10"), nullptr);
  EXPECT_EQ(tree.FindChild("wiiLoadingScreenBackground")->m_Type, "ColorRGBA");
}

TEST_F(PlayerSettingsTest, OldWebScreenNamesAreRegisteredAsRenames) {
  const auto& renames = TransferNameConversions::Get().GetRenameMap();
  // The map is keyed by class and current field name, and its value holds the old names that are
  // still accepted for that field.
  auto width = renames.find(std::make_pair("PlayerSettings", "defaultScreenWidthWeb"));
  ASSERT_NE(width, renames.end());
  EXPECT_EQ(width->second.count("defaultWebScreenWidth"), 1u);
  auto height = renames.find(std::make_pair("PlayerSettings", "defaultScreenHeightWeb"));
  ASSERT_NE(height, renames.end());
  EXPECT_EQ(height->second.count("defaultWebScreenHeight"), 1u);
}

TEST_F(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColorSpace) {
  // Both values are clamped to their ranges, 0 to 2 for the path and 0 to 1 for the colour space:
  // {5, 7} becomes {2, 1}, {-1, -3} becomes {0, 0}, and {1, 1} stays.
  struct Case {
    int renderingPath, colorSpace, expectedPath, expectedSpace;
  } cases[] = {{5, 7, 2, 1}, {-1, -3, 0, 0}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    ScopedObject<PlayerSettings> settings;
    Bytes image = Golden("playersettings_default");
    // m_RenderingPath and m_ActiveColorSpace follow the flag, five ints, three empty strings
    // and the four screen sizes.
    const size_t at = 4 + 20 + 12 + 16;
    // An empty string is just its four-byte length, so three take 12 bytes and the path starts at
    // 4 + 20 + 12 + 16 = 52, with the colour space at 56.
    std::memcpy(&image[at], &c.renderingPath, 4);
    std::memcpy(&image[at + 4], &c.colorSpace, 4);
    ASSERT_EQ(ReadObject(image, *settings), image.size());
    // The raw value must still be there after reading, or the clamp below would prove nothing.
    EXPECT_EQ(settings->GetRenderingPath(), c.renderingPath);
    settings->CheckConsistency();
    EXPECT_EQ(settings->GetRenderingPath(), c.expectedPath);
    EXPECT_EQ(settings->GetActiveColorSpace(), c.expectedSpace);
  }
}

TEST_F(PlayerSettingsTest, AutorotationAndRequestedOrientation) {
  ScopedObject<PlayerSettings> settings;
  ASSERT_GT(ReadObject(Golden("playersettings_custom"), *settings), 0u);
  EXPECT_FALSE(settings->GetAutorotationAllowed(0));
  EXPECT_FALSE(settings->GetAutorotationAllowed(1));
  EXPECT_TRUE(settings->GetAutorotationAllowed(2));
  EXPECT_TRUE(settings->GetAutorotationAllowed(3));
  {
    // Valid orientations run from 0 to 3. The values on either side are refused with a logged
    // error, not merely with false.
    LogCapture log;
    EXPECT_FALSE(settings->GetAutorotationAllowed(4));
    EXPECT_FALSE(settings->GetAutorotationAllowed(-1));
    ASSERT_EQ(log.Count("orientation out of range"), 2);
    EXPECT_EQ(log.Records()[0].mode, kLogModeError);
  }
  // The custom image stores 4, the value that asks for autorotation.
  EXPECT_EQ(settings->GetRequestedScreenOrientation(), kAutoRotation);

  // The requested value is not simply the stored one plus one: 0 and 1 give 1 and 2, but 2 gives 4
  // and 3 stays 3. Stored 4 gives 5, and values outside 0 to 4 give 0.
  const int expected[] = {1, 2, 4, 3, 5, 0, 0};
  const int stored[] = {0, 1, 2, 3, 4, 5, -1};
  for (int i = 0; i < 7; ++i) {
    Bytes image = Golden("playersettings_default");
    // Byte 4 is the first integer after the flag, which takes four bytes with its padding.
    std::memcpy(&image[4], &stored[i], 4);
    ASSERT_GT(ReadObject(image, *settings), 0u);
    EXPECT_EQ(settings->GetRequestedScreenOrientation(), expected[i]) << stored[i];
  }
  // The default image allows all four orientations: 1 + 2 + 4 + 8 = 15.
  EXPECT_EQ(settings->GetAllowedOrientationBits(), 15);
}

// Counts resume requests and ignores every other host call, so the test sees just the effect of
// the background setting.
class ResumeRecorder : public SettingsHost {
 public:
  void SetAnisotropicFilteringMode(int) override {}
  void SetMasterTextureLimit(int, bool) override {}
  bool HasLODGroupManager() override { return false; }
  void SetLODBias(float) override {}
  void SetMaximumLODLevel(int) override {}
  void RequestCurrentResolutionAgain() override {}
  void ResumePlayerIfPaused() override { ++resumes; }
  int resumes = 0;
};

TEST_F(PlayerSettingsTest, ColorSpaceNeedsDeviceSupportAndRunInBackgroundResumes) {
  ScopedObject<PlayerSettings> settings;
  ASSERT_GT(ReadObject(Golden("playersettings_custom"), *settings), 0u);
  // The image stores colour space 1, but 0 is returned until the device reports support.
  EXPECT_EQ(settings->GetDesiredColorSpace(), 0);
  SetGraphicsDeviceSupportsColorSpace(true);
  EXPECT_EQ(settings->GetDesiredColorSpace(), 1);
  SetGraphicsDeviceSupportsColorSpace(false);

  ResumeRecorder host;
  SetSettingsHost(&host);
  settings->SetRunInBackground(true);  // already on: no change, no resume
  EXPECT_EQ(host.resumes, 0);
  // Turning the setting off must not resume the player; the change from off to on does, once.
  settings->SetRunInBackground(false);
  EXPECT_FALSE(settings->GetRunInBackground());
  EXPECT_EQ(host.resumes, 0);
  settings->SetRunInBackground(true);
  EXPECT_TRUE(settings->GetRunInBackground());
  EXPECT_EQ(host.resumes, 1);
  // The host lives on this test's stack, so its pointer has to be withdrawn before the function
  // returns.
  SetSettingsHost(nullptr);
}

}  // namespace
