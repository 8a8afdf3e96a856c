// QualitySettings (class 47, manager slot 13): the named quality levels and the index of the
// current one. Renderers, lights, skinning, particles and the display surface read the current
// level; applying a level sets the texture and level-of-detail values. The player preference
// "KorvaGraphicsQuality" overrides the stored current level when the manager is loaded.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/GameManager.h"

// One quality level, copied by value.
struct QualitySetting {
  std::string name;
  int pixelLightCount = 0;
  int shadows = 0;           // 0 none .. 2
  int shadowResolution = 0;  // 0..3
  int shadowProjection = 1;  // 0..1
  int shadowCascades = 1;    // 1, 2 or 4
  float shadowDistance = 15.0f;
  int blendWeights = 1;         // bones per skinned vertex: 1, 2 or 4
  int textureQuality = 0;       // mip levels dropped, 0..3
  int anisotropicTextures = 0;  // 0 off, 1 per texture, 2 forced on
  int antiAliasing = 0;         // samples: 0, 2, 4 or 8
  int vSyncCount = 0;           // 0..2
  bool softParticles = false;
  bool softVegetation = false;
  float lodBias = 1.0f;     // > 0
  int maximumLODLevel = 0;  // 0..7

  static const char* GetTypeString() { return "QualitySetting"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kEditableFieldMask);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kEditableFieldMask);
    transfer.Transfer(shadows, "shadows", kEditableFieldMask);
    transfer.Transfer(shadowResolution, "shadowResolution", kEditableFieldMask);
    transfer.Transfer(shadowProjection, "shadowProjection", kEditableFieldMask);
    transfer.Transfer(shadowCascades, "shadowCascades", kEditableFieldMask);
    transfer.Transfer(shadowDistance, "shadowDistance", kEditableFieldMask);
    transfer.Transfer(blendWeights, "blendWeights", kEditableFieldMask);
    transfer.Transfer(textureQuality, "textureQuality", kEditableFieldMask);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kEditableFieldMask);
    transfer.Transfer(antiAliasing, "antiAliasing", kEditableFieldMask);
    transfer.Transfer(softParticles, "softParticles", kEditableFieldMask);
    transfer.Transfer(softVegetation, "softVegetation", kEditableFieldMask | kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kEditableFieldMask);
    transfer.Transfer(lodBias, "lodBias", kEditableFieldMask);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kEditableFieldMask);
    transfer.Align();
  }
};

// The six levels a reset makes, "Fastest" to "Fantastic".
const std::vector<QualitySetting>& GetDefaultQualityLevels();

class QualitySettings : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager, 47)
 public:
  enum { kDefaultCurrentQuality = 3 };  // "Good"

  QualitySettings(MemoryLabel label, ObjectCreationMode mode);

  void Reset() override;             // the six default levels, current "Good"
  void CheckConsistency() override;  // clamps every level to its legal values
  // Read from a file: the consistency check first. Then the current level from the preference
  // "KorvaGraphicsQuality" (the stored one as default), clamped, applied without expensive
  // changes.
  void AwakeFromLoad(int mode) override;

  // Applies the current level: anisotropic mode, texture limit, level-of-detail values; with
  // expensive changes also re-requests the resolution when anti-aliasing or vertical sync
  // differ from the previous level (an index, -1 for none).
  void ApplySettings(int previousLevel, bool applyExpensiveChanges);

  const QualitySetting& GetCurrent() const;
  int GetCurrentIndex() const { return m_CurrentQuality; }
  int GetLevelCount() const { return static_cast<int>(m_QualitySettings.size()); }
  const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
  std::vector<QualitySetting>& GetLevels() { return m_QualitySettings; }
  void SetCurrentIndexNoApply(int index) { m_CurrentQuality = index; }
  int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
  void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }
  // The script API writes the current level's pixel light count without applying anything.
  void SetPixelLightCount(int count);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kEditableFieldMask);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kEditableFieldMask);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
  }

 private:
  std::vector<QualitySetting> m_QualitySettings;
  int m_StrippedMaximumLODLevel = 0;
  int m_CurrentQuality = kDefaultCurrentQuality;
};

// The preference that overrides the stored current level.
extern const char* const kGraphicsQualityPreference;  // "KorvaGraphicsQuality"

// The instance in manager slot 13: the first accessor expects it, the second may answer null.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();
