/*
 * Forwards the player preference calls to whichever platform services are installed at the time of
 * the call, keeping no state of its own. Values set here are saved by Sync, which also logs a
 * failure.
 */
#include "platform/PlayerPrefs.h"

#include "core/Logging.h"
#include "platform/PlatformServices.h"

bool PlayerPrefs::SetInt(const std::string& key, int value) {
  GetPlatform().SetPreferenceInt(key, value);
  // The platform setter reports no result, so true says nothing about the value having reached
  // storage.
  return true;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value) {
  GetPlatform().SetPreferenceFloat(key, value);
  return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  GetPlatform().SetPreferenceString(key, value);
  return true;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return GetPlatform().GetPreferenceInt(key, defaultValue);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return GetPlatform().GetPreferenceFloat(key, defaultValue);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return GetPlatform().GetPreferenceString(key, defaultValue);
}

bool PlayerPrefs::HasKey(const std::string& key) { return GetPlatform().HasPreferenceKey(key); }

void PlayerPrefs::DeleteKey(const std::string& key) { GetPlatform().DeletePreferenceKey(key); }

bool PlayerPrefs::Sync() {
  std::string error;
  // The reason is filled in by the platform and goes to the log; the caller learns only that
  // saving failed.
  if (GetPlatform().SyncPreferences(&error)) return true;
  LogError("PlayerPrefs could not be saved: " + error);
  return false;
}
