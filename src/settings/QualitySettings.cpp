/*
 * Supplies the built-in quality levels, repairs stored ones, picks the current level and hands
 * part of it to the settings host. On load the values are clamped first, then the player
 * preference chooses the index, and ApplySettings sends out the texture and level-of-detail
 * values. Shadows, blend weights and the like are not sent; they are there to be read through
 * GetCurrent. The index is clamped again wherever it is used, because SetCurrentIndexNoApply
 * stores it unchecked.
 */
#include "settings/QualitySettings.h"

#include <algorithm>

#include "platform/PlatformServices.h"
#include "settings/SettingsHost.h"

IMPLEMENT_OBJECT_CLASS(QualitySettings, false)

const char* const kGraphicsQualityPreference = "KorvaGraphicsQuality";

namespace {

// The arguments are positional and mostly ints, so two swapped numbers in a table row still
// compile; check each row against this list.
QualitySetting MakeLevel(const char* name, int pixelLights, int shadows, int shadowResolution,
                         int shadowProjection, int cascades, float shadowDistance, int blendWeights,
                         int textureQuality, int aniso, int antiAliasing, int vSync,
                         bool softParticles, bool softVegetation, float lodBias, int maximumLOD) {
  QualitySetting level;
  level.name = name;
  level.pixelLightCount = pixelLights;
  level.shadows = shadows;
  level.shadowResolution = shadowResolution;
  level.shadowProjection = shadowProjection;
  level.shadowCascades = cascades;
  level.shadowDistance = shadowDistance;
  level.blendWeights = blendWeights;
  level.textureQuality = textureQuality;
  level.anisotropicTextures = aniso;
  level.antiAliasing = antiAliasing;
  level.vSyncCount = vSync;
  level.softParticles = softParticles;
  level.softVegetation = softVegetation;
  level.lodBias = lodBias;
  level.maximumLODLevel = maximumLOD;
  return level;
}

// Sample counts: 1 or less none, then the largest of 2, 4, 8 not above the value.
int ClampAntiAliasing(int samples) {
  if (samples <= 1) return 0;
  if (samples < 4) return 2;
  if (samples < 8) return 4;
  return 8;
}

// 1, 2 or 4: 0 or less is 1, 3 is 2, 4 or more is 4. Cascades and blend weights share it.
int ClampOneTwoFour(int value) {
  if (value <= 1) return 1;
  if (value < 4) return 2;
  return 4;
}

}  // namespace

const std::vector<QualitySetting>& GetDefaultQualityLevels() {
  // Built on the first call and shared by reference afterwards. Position matters:
  // kDefaultCurrentQuality is 3 and must keep pointing at "Good".
  static const std::vector<QualitySetting> levels = {
      MakeLevel("Fastest", 0, 0, 0, 1, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f, 0),
      MakeLevel("Fast", 0, 0, 0, 1, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f, 0),
      MakeLevel("Simple", 1, 1, 0, 1, 1, 20, 2, 0, 1, 0, 0, false, false, 0.7f, 0),
      MakeLevel("Good", 2, 2, 1, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f, 0),
      MakeLevel("Beautiful", 3, 2, 2, 1, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f, 0),
      MakeLevel("Fantastic", 4, 2, 2, 1, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f, 0),
  };
  return levels;
}

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {}

void QualitySettings::Reset() {
  Super::Reset();
  // This is a copy, so later edits to a level do not reach the shared defaults.
  m_QualitySettings = GetDefaultQualityLevels();
  m_CurrentQuality = kDefaultCurrentQuality;
}

void QualitySettings::CheckConsistency() {
  Super::CheckConsistency();
  // One level must exist before the last clamp below, whose range would otherwise be 0 to -1,
  // which std::clamp does not allow.
  if (m_QualitySettings.empty())
    m_QualitySettings.push_back(GetDefaultQualityLevels()[kDefaultCurrentQuality]);
  for (QualitySetting& level : m_QualitySettings) {
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = std::clamp(level.shadows, 0, 2);
    level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampOneTwoFour(level.shadowCascades);
    level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
    level.shadowDistance = std::max(level.shadowDistance, 0.0f);
    level.blendWeights = ClampOneTwoFour(level.blendWeights);
    level.textureQuality = std::clamp(level.textureQuality, 0, 3);
    level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
    level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
    // The negated test also catches NaN, which fails every comparison; "lodBias <= 0" would let it
    // through.
    if (!(level.lodBias > 0.0f)) level.lodBias = 0.0f;
    level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
  }
  // With six levels a stored index of 7 becomes 5.
  m_CurrentQuality = std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
}

void QualitySettings::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Loaded values are repaired before the level is chosen and applied.
  if (mode == kAwakeFromLoad || mode == kAwakeFromLoadThreaded) CheckConsistency();
  // An empty list (never checked for consistency) has no level to select or apply.
  if (m_QualitySettings.empty()) return;
  // The stored index is only the fallback. A saved preference may exceed this list, hence the
  // clamp: 5 with three levels selects 2.
  const int preferred =
      GetPlatform().GetPreferenceInt(kGraphicsQualityPreference, m_CurrentQuality);
  m_CurrentQuality = std::clamp(preferred, 0, GetLevelCount() - 1);
  // There is no previous level to compare with on load, so the resolution is not requested again.
  ApplySettings(-1, false);
}

const QualitySetting& QualitySettings::GetCurrent() const {
  // The fallback keeps the returned reference valid even for an empty list.
  if (m_QualitySettings.empty()) return GetDefaultQualityLevels()[kDefaultCurrentQuality];
  return m_QualitySettings[std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1)];
}

void QualitySettings::SetPixelLightCount(int count) {
  if (m_QualitySettings.empty()) return;
  // Changes the list entry itself, so the count stays with this level when another is selected and
  // later returned to.
  m_QualitySettings[std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1)].pixelLightCount = count;
}

// Reads the level from m_CurrentQuality, so the caller sets the new index first and passes the old
// one as previousLevel.
void QualitySettings::ApplySettings(int previousLevel, bool applyExpensiveChanges) {
  SettingsHost* host = GetSettingsHost();
  if (host == nullptr || m_QualitySettings.empty()) return;
  const QualitySetting& current = GetCurrent();
  host->SetAnisotropicFilteringMode(current.anisotropicTextures);
  host->SetMasterTextureLimit(current.textureQuality, true);
  if (host->HasLODGroupManager()) {
    host->SetLODBias(current.lodBias);
    // The larger value wins: a level asking for 0 with a stripped maximum of 2 sends 2.
    host->SetMaximumLODLevel(std::max(current.maximumLODLevel, m_StrippedMaximumLODLevel));
  }
  if (applyExpensiveChanges && previousLevel >= 0 && previousLevel < GetLevelCount()) {
    const QualitySetting& previous = m_QualitySettings[previousLevel];
    // Going from "Good" to "Beautiful" changes anti-aliasing from 0 to 2 and requests the
    // resolution; "Beautiful" to "Fantastic" changes neither value and does not.
    if (previous.antiAliasing != current.antiAliasing || previous.vSyncCount != current.vSyncCount)
      host->RequestCurrentResolutionAgain();
  }
}

QualitySettings* GetQualitySettingsPtr() {
  return static_cast<QualitySettings*>(GetManagerFromContext(kQualitySettingsSlot));
}
QualitySettings& GetQualitySettings() { return *GetQualitySettingsPtr(); }
