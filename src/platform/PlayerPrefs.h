// PlayerPrefs: the engine's and the scripts' persistent preferences, typed values by text key,
// kept by the platform services (GetPlatform). A value is read back only as the kind it was
// stored as; any other kind, or a missing key, gives the caller's default.
#pragma once

#include <string>

class PlayerPrefs {
 public:
  // The sets store in memory and answer true; Sync writes to storage.
  static bool SetInt(const std::string& key, int value);
  static bool SetFloat(const std::string& key, float value);
  static bool SetString(const std::string& key, const std::string& value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  // Writes the preferences to storage (on pause, resume, shutdown and PlayerPrefs.Save). A
  // failed write is logged and answered false; the values stay in memory for the next try.
  static bool Sync();
};
