// Quality settings: the default levels and the stored form against struct-made images, the
// consistency clamps, the "KorvaGraphicsQuality" preference at load, and what applying a level
// reaches.
#include <gtest/gtest.h>

#include "CallTrace.h"
#include "FakePlatform.h"
#include "RecordingSettingsHost.h"
#include "SettingsTestSupport.h"
#include "serialize/TypeTree.h"
#include "settings/QualitySettings.h"

using namespace settings_test;
using Trace = std::vector<std::string>;

namespace {

// Builds quality levels by Reset or from a stored image, changes them directly, and checks what
// clamping, awaking and applying do with them. Calls that reach the engine go to a recording host
// and are compared as an ordered trace, so a missing, extra or reordered call fails. A trace is
// started or cleared just before the step under test, which keeps earlier calls out of it. The
// fake platform in the fixture holds the preference that awaking reads.
class QualitySettingsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModel(); }
  FakePlatform m_Platform;
};

TEST_F(QualitySettingsTest, ResetMakesTheSixDefaultLevelsOfItsImage) {
  ScopedObject<QualitySettings> settings;
  EXPECT_EQ(settings->GetLevelCount(), 0);  // the factory makes an empty list
  settings->Reset();
  ASSERT_EQ(settings->GetLevelCount(), 6);
  EXPECT_EQ(settings->GetCurrentIndex(), 3);
  EXPECT_EQ(settings->GetCurrent().name, "Good");
  EXPECT_EQ(WriteObject(*settings), Golden("qualitysettings_default"));

  TypeTree tree;
  GenerateTypeTree(*settings, &tree);
  EXPECT_EQ(tree.m_Version, 5);
  EXPECT_EQ(tree.m_Children.front().m_Name, "m_CurrentQuality");
  // Masking first means that only the named bits are compared; other flags on the field may change
  // freely.
  EXPECT_EQ(tree.FindChild("m_CurrentQuality")->m_MetaFlag & 0x800u, 0x800u);
  const TypeTree* level = tree.FindChild("m_QualitySettings.Array.data");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->m_Type, "QualitySetting");
  EXPECT_EQ(level->m_Version, 2);
  EXPECT_EQ(level->FindChild("softVegetation")->m_MetaFlag & 0x801u, 0x801u);
  EXPECT_EQ(level->FindChild("softParticles")->m_MetaFlag & 0x1u, 0u);
}

TEST_F(QualitySettingsTest, StoredLevelsReadAndWriteBack) {
  ScopedObject<QualitySettings> settings;
  const Bytes& image = Golden("qualitysettings_two");
  ASSERT_EQ(ReadObject(image, *settings), image.size());
  ASSERT_EQ(settings->GetLevelCount(), 2);
  EXPECT_EQ(settings->GetCurrentIndex(), 1);
  EXPECT_EQ(settings->GetStrippedMaximumLODLevel(), 2);
  const QualitySetting& high = settings->GetLevels()[1];
  EXPECT_EQ(high.name, "High");
  EXPECT_EQ(high.shadowCascades, 4);
  EXPECT_EQ(high.shadowDistance, 90.0f);
  EXPECT_EQ(high.antiAliasing, 8);
  EXPECT_EQ(high.vSyncCount, 2);
  EXPECT_TRUE(high.softParticles);
  EXPECT_EQ(high.lodBias, 1.25f);
  EXPECT_EQ(high.maximumLODLevel, 2);
  EXPECT_TRUE(settings->GetLevels()[0].softVegetation);
  EXPECT_EQ(WriteObject(*settings), image);
}

TEST_F(QualitySettingsTest, ConsistencyClampsEveryValue) {
  // Anti-aliasing, cascades and blend weights drop to the nearest allowed step: 3 samples become
  // 2, 6 become 4 and 16 become 8, while 1 becomes 0. Below the lowest step they rise to it, as 0
  // cascades become 1. The other fields are clamped to a plain range, such as texture quality 7 to
  // 3.
  struct Case {
    int QualitySetting::*field;
    int stored, expected;
  } cases[] = {
      {&QualitySetting::antiAliasing, 1, 0},     {&QualitySetting::antiAliasing, 3, 2},
      {&QualitySetting::antiAliasing, 6, 4},     {&QualitySetting::antiAliasing, 16, 8},
      {&QualitySetting::shadowCascades, 0, 1},   {&QualitySetting::shadowCascades, 3, 2},
      {&QualitySetting::shadowCascades, 9, 4},   {&QualitySetting::blendWeights, -2, 1},
      {&QualitySetting::blendWeights, 3, 2},     {&QualitySetting::blendWeights, 5, 4},
      {&QualitySetting::pixelLightCount, -1, 0}, {&QualitySetting::shadows, 3, 2},
      {&QualitySetting::shadowResolution, 4, 3}, {&QualitySetting::shadowProjection, -1, 0},
      {&QualitySetting::textureQuality, 7, 3},   {&QualitySetting::anisotropicTextures, 4, 3},
      {&QualitySetting::vSyncCount, 3, 2},       {&QualitySetting::maximumLODLevel, 8, 7},
      {&QualitySetting::maximumLODLevel, -1, 0},
  };
  for (const Case& c : cases) {
    ScopedObject<QualitySettings> settings;
    settings->Reset();
    // Level 2 is not the current one, which is 3 after Reset, so this also shows that clamping
    // reaches beyond the current level.
    settings->GetLevels()[2].*c.field = c.stored;
    settings->CheckConsistency();
    EXPECT_EQ(settings->GetLevels()[2].*c.field, c.expected) << c.stored;
  }

  ScopedObject<QualitySettings> settings;
  settings->Reset();
  // The two float values have a lower bound of 0: -5 and -1 become 0, while 0.25 is in range and
  // stays.
  settings->GetLevels()[0].shadowDistance = -5.0f;
  settings->GetLevels()[0].lodBias = -1.0f;
  settings->GetLevels()[1].lodBias = 0.25f;
  // Index 11 lies past the six levels and is pulled back to the last one, 5.
  settings->SetCurrentIndexNoApply(11);
  settings->CheckConsistency();
  EXPECT_EQ(settings->GetLevels()[0].shadowDistance, 0.0f);
  EXPECT_EQ(settings->GetLevels()[0].lodBias, 0.0f);
  EXPECT_EQ(settings->GetLevels()[1].lodBias, 0.25f);
  EXPECT_EQ(settings->GetCurrentIndex(), 5);
}

TEST_F(QualitySettingsTest, EmptyListIsRepairedWithTheGoodLevel) {
  ScopedObject<QualitySettings> settings;
  // Index 4 has no level behind it. The repair adds one level, which leaves 0 as the single valid
  // index.
  settings->SetCurrentIndexNoApply(4);
  settings->CheckConsistency();
  ASSERT_EQ(settings->GetLevelCount(), 1);
  EXPECT_EQ(settings->GetCurrent().name, "Good");
  EXPECT_EQ(settings->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, PreferenceChoosesTheLevelAtLoadClamped) {
  // With six levels, preference 9 becomes 5 and -1 becomes 0. Without a preference the index stays
  // at 3, as Reset left it.
  struct Case {
    bool hasPreference;
    int preference, expected;
  } cases[] = {{true, 9, 5}, {true, -1, 0}, {true, 2, 2}, {false, 0, 3}};
  for (const Case& c : cases) {
    // The platform is shared by all the cases. Without this, the 2 set by the third case would
    // still be there for the fourth, which expects no preference.
    m_Platform.DeleteAllPreferences();
    if (c.hasPreference) m_Platform.SetPreferenceInt("KorvaGraphicsQuality", c.preference);
    ScopedObject<QualitySettings> settings;
    settings->Reset();
    settings->AwakeFromLoad(kAwakeFromLoad);
    EXPECT_EQ(settings->GetCurrentIndex(), c.expected) << c.preference;
  }
}

TEST_F(QualitySettingsTest, AwakeAppliesTheChosenLevelWithoutExpensiveChanges) {
  RecordingSettingsHost host;
  ScopedObject<QualitySettings> settings;
  ASSERT_GT(ReadObject(Golden("qualitysettings_two"), *settings), 0u);
  // The image stores index 1, so a trace with the values of "Low" shows that the preference won.
  m_Platform.SetPreferenceInt("KorvaGraphicsQuality", 0);
  CallTrace trace;
  // The stripped level acts as a lower bound, so the larger of 1 and 2 is sent. No "resolution"
  // entry may appear, since awaking leaves the resolution alone.
  settings->AwakeFromLoad(kAwakeFromLoad);
  // "Low": aniso 0, texture limit 2, bias 0.5, its maximum level 1 below the stripped 2.
  EXPECT_EQ(trace.Entries(), (Trace{"aniso 0", "textureLimit 2", "lodBias 0.5", "maxLOD 2"}));
}

TEST_F(QualitySettingsTest, ApplySettingsReachesTexturesLevelOfDetailAndResolution) {
  ScopedObject<QualitySettings> settings;
  settings->Reset();
  settings->SetCurrentIndexNoApply(4);  // "Beautiful": aniso 2, AA 2, vSync 1, bias 1.5
  {
    RecordingSettingsHost host;
    CallTrace trace;
    // The first argument is the index of the level being left, which is compared with the current
    // one. The second allows expensive changes, here a new resolution request.
    settings->ApplySettings(3, true);  // "Good" differs in anti-aliasing
    EXPECT_EQ(trace.Entries(),
              (Trace{"aniso 2", "textureLimit 0", "lodBias 1.5", "maxLOD 0", "resolution"}));
    trace.Clear();
    settings->ApplySettings(5, true);  // "Fantastic": same AA and vSync
    // Anti-aliasing differs from "Good" here too, but expensive changes are not allowed. The next
    // call allows them but has no earlier level to compare with, so neither asks for a resolution.
    settings->ApplySettings(3, false);
    settings->ApplySettings(-1, true);
    EXPECT_EQ(std::count(trace.Entries().begin(), trace.Entries().end(), "resolution"), 0);
  }
  {
    // Without that manager the two level-of-detail calls are skipped, while filtering and the
    // texture limit are still sent.
    RecordingSettingsHost host(false);  // no level-of-detail manager
    CallTrace trace;
    settings->SetCurrentIndexNoApply(0);
    settings->ApplySettings(1, true);  // same AA and vSync as "Fast"
    EXPECT_EQ(trace.Entries(), (Trace{"aniso 0", "textureLimit 1"}));
  }
}

TEST_F(QualitySettingsTest, ScriptPixelLightCountWritesTheCurrentLevelOnly) {
  RecordingSettingsHost host;
  ScopedObject<QualitySettings> settings;
  settings->Reset();
  CallTrace trace;
  // Writes to the current level, index 3, while level 2 keeps its 1. The empty trace shows that no
  // host call is made for it.
  settings->SetPixelLightCount(7);
  EXPECT_EQ(settings->GetCurrent().pixelLightCount, 7);
  EXPECT_EQ(settings->GetLevels()[2].pixelLightCount, 1);
  EXPECT_TRUE(trace.Entries().empty());
}

}  // namespace
