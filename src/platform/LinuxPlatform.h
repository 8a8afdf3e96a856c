// Platform services on Linux. The bundle is the folder given to the player (or the executable's
// folder); documents, caches and library folders live under $KORVA_HOME or ~/.local/share/korva.
// Preferences are kept in memory and written to "preferences.txt" in the library folder on sync
// (PreferenceStore: an atomic replace that reports failure).
#pragma once

#include <map>
#include <mutex>

#include "platform/PlatformServices.h"
#include "platform/PreferenceStore.h"

class LinuxPlatform : public PlatformServices {
 public:
  LinuxPlatform();

  void SetAppBundlePath(const std::string& path);

  std::string GetAppBundlePath() override;
  std::string GetPersistentDataFolder() override;
  std::string GetUserCachesFolder() override;
  std::string GetUserLibraryFolder() override;
  int GetProcessorCount() override;
  double GetTimeSinceStartup() override;

  bool HasPreferenceKey(const std::string& key) override;
  int GetPreferenceInt(const std::string& key, int defaultValue) override;
  float GetPreferenceFloat(const std::string& key, float defaultValue) override;
  std::string GetPreferenceString(const std::string& key, const std::string& defaultValue) override;
  void SetPreferenceInt(const std::string& key, int value) override;
  void SetPreferenceFloat(const std::string& key, float value) override;
  void SetPreferenceString(const std::string& key, const std::string& value) override;
  void DeletePreferenceKey(const std::string& key) override;
  void DeleteAllPreferences() override;
  bool SyncPreferences(std::string* error = nullptr) override;

 private:
  std::string HomeFolder();
  void LoadPreferences();

  std::mutex m_Mutex;
  std::string m_BundlePath;
  PreferenceStore m_Preferences;
  bool m_PreferencesLoaded = false;
};

LinuxPlatform& GetLinuxPlatform();
