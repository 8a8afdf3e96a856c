// BuildSettings (class 141, manager slot 11): the built game's levels in build order, their
// file names, and a few build-wide flags and the engine version the data was built with.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "baseclasses/GameManager.h"

class BuildSettings : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager, 141)
 public:
  BuildSettings(MemoryLabel label, ObjectCreationMode mode);

  // Makes the level files ("mainData", then "level0", "level1", ...; a build without levels
  // still has level 0) and the numeric version.
  void AwakeFromLoad(int mode) override;

  // The first level whose name (last path component without extension) equals name ignoring
  // case; -1 when none.
  int GetLevelIndex(const std::string& name) const;
  std::string GetLevelName(int index) const;  // "" out of range
  std::string GetLevelFile(int index) const;  // "" out of range
  int GetLevelCount() const { return static_cast<int>(m_Levels.size()); }
  const std::vector<std::string>& GetLevels() const { return m_Levels; }
  void SetLevels(const std::vector<std::string>& levels) { m_Levels = levels; }

  bool GetEnableDynamicBatching() const { return m_EnableDynamicBatching; }
  bool GetHasShadows() const { return m_HasShadows; }
  bool GetIsDebugBuild() const { return m_IsDebugBuild; }
  const std::string& GetVersion() const { return m_Version; }
  const std::string& GetAuthToken() const { return m_AuthToken; }
  UInt32 GetNumericVersion() const { return m_NumericVersion; }
  const std::map<SInt32, UInt32>& GetRuntimeClassHashes() const { return m_RuntimeClassHashes; }

  // Script side: every level is present in the data folder.
  float GetStreamProgressForLevel(int index) const {
    return index >= 0 && index < GetLevelCount() ? 1.0f : 0.0f;
  }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  std::vector<std::string> m_Levels;
  std::vector<std::string> m_LevelFiles;  // not stored
  std::map<SInt32, UInt32> m_RuntimeClassHashes;
  // Bytes of the stored form that carry no meaning here, kept as read.
  UInt8 m_Reserved[7] = {0, 0, 0, 0, 0, 0, 0};
  bool m_EnableDynamicBatching = true;
  bool m_HasShadows = true;
  bool m_IsDebugBuild = true;
  std::string m_AuthToken;
  std::string m_Version;
  UInt32 m_NumericVersion;  // not stored
};

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.SetVersion(2);
  transfer.Transfer(m_Levels, "levels");
  static const char* const kReservedNames[7] = {"m_Reserved0", "m_Reserved1", "m_Reserved2",
                                                "m_Reserved3", "m_Reserved4", "m_Reserved5",
                                                "m_Reserved6"};
  for (int i = 0; i < 6; ++i) transfer.Transfer(m_Reserved[i], kReservedNames[i]);
  UInt8 hasShadows = m_HasShadows ? 1 : 0;
  transfer.Transfer(hasShadows, "hasShadows");
  if (transfer.IsReading()) m_HasShadows = hasShadows != 0;
  transfer.Transfer(m_Reserved[6], kReservedNames[6]);
  transfer.Transfer(m_EnableDynamicBatching, "enableDynamicBatching");
  transfer.Transfer(m_IsDebugBuild, "isDebugBuild");
  transfer.Align();
  transfer.Transfer(m_Version, "m_Version");
  transfer.Transfer(m_AuthToken, "m_AuthToken");
  transfer.Transfer(m_RuntimeClassHashes, "runtimeClassHashes");
}

// The instance in manager slot 11; null before the managers are loaded.
BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();
