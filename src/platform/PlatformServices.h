// What the engine asks of the operating system: folders, processor count, the real-time clock
// and the player preferences. The default implementation talks to Linux; the test kit installs
// its own (a temporary bundle, a manual clock, in-memory preferences) through SetPlatform.
#pragma once

#include <string>

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  virtual std::string GetAppBundlePath() = 0;         // the data folder is this joined with "Data"
  virtual std::string GetPersistentDataFolder() = 0;  // the documents folder
  virtual std::string GetUserCachesFolder() = 0;      // "" when there is none
  virtual std::string GetUserLibraryFolder() = 0;     // "" when there is none
  virtual int GetProcessorCount() = 0;                // >= 1
  virtual double GetTimeSinceStartup() = 0;           // seconds since the first call

  // Player preferences: integer, float and string values by key.
  virtual bool HasPreferenceKey(const std::string& key) = 0;
  virtual int GetPreferenceInt(const std::string& key, int defaultValue) = 0;
  virtual float GetPreferenceFloat(const std::string& key, float defaultValue) = 0;
  virtual std::string GetPreferenceString(const std::string& key,
                                          const std::string& defaultValue) = 0;
  virtual void SetPreferenceInt(const std::string& key, int value) = 0;
  virtual void SetPreferenceFloat(const std::string& key, float value) = 0;
  virtual void SetPreferenceString(const std::string& key, const std::string& value) = 0;
  virtual void DeletePreferenceKey(const std::string& key) = 0;
  virtual void DeleteAllPreferences() = 0;
  // Writes the preferences to storage; false (with the reason in error, when given) when the
  // write failed, in which case the values stay in memory for the next try.
  virtual bool SyncPreferences(std::string* error = nullptr) = 0;
};

// The services in use. Never null: without SetPlatform it is the Linux implementation.
PlatformServices& GetPlatform();
// Installs services (not owned); null restores the Linux implementation.
void SetPlatform(PlatformServices* services);

// Shorthands for the calls the engine makes most.
inline std::string GetAppBundlePath() { return GetPlatform().GetAppBundlePath(); }
inline std::string GetPersistentDataFolder() { return GetPlatform().GetPersistentDataFolder(); }
inline std::string GetUserCachesFolder() { return GetPlatform().GetUserCachesFolder(); }
inline std::string GetUserLibraryFolder() { return GetPlatform().GetUserLibraryFolder(); }
inline int GetProcessorCount() { return GetPlatform().GetProcessorCount(); }
inline double GetTimeSinceStartup() { return GetPlatform().GetTimeSinceStartup(); }
