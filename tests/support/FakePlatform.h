// Platform services for tests: the bundle, documents, caches and library folders inside a
// temporary directory that is removed afterwards, a settable processor count, a manual clock
// and in-memory preferences. Installed for its lifetime (SetPlatform), previous one restored.
#pragma once

#include <map>
#include <string>

#include "platform/PlatformServices.h"

class FakePlatform : public PlatformServices {
 public:
  FakePlatform();
  ~FakePlatform() override;
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  const std::string& GetRoot() const { return m_Root; }  // the temporary directory

  // Manual clock, in seconds since start-up.
  void SetTime(double seconds) { m_Time = seconds; }
  void AdvanceTime(double seconds) { m_Time += seconds; }
  void SetProcessorCount(int count) { m_ProcessorCount = count; }
  int GetSyncCount() const { return m_SyncCount; }

  std::string GetAppBundlePath() override;
  std::string GetPersistentDataFolder() override;
  std::string GetUserCachesFolder() override;
  std::string GetUserLibraryFolder() override;
  int GetProcessorCount() override { return m_ProcessorCount; }
  double GetTimeSinceStartup() override { return m_Time; }

  bool HasPreferenceKey(const std::string& key) override;
  int GetPreferenceInt(const std::string& key, int defaultValue) override;
  float GetPreferenceFloat(const std::string& key, float defaultValue) override;
  std::string GetPreferenceString(const std::string& key, const std::string& defaultValue) override;
  void SetPreferenceInt(const std::string& key, int value) override;
  void SetPreferenceFloat(const std::string& key, float value) override;
  void SetPreferenceString(const std::string& key, const std::string& value) override;
  void DeletePreferenceKey(const std::string& key) override;
  void DeleteAllPreferences() override;
  bool SyncPreferences(std::string* error = nullptr) override {
    ++m_SyncCount;
    if (m_SyncFails && error != nullptr) *error = "the test's storage refuses writes";
    return !m_SyncFails;
  }
  // Makes every later sync fail, as a full or read-only disk would.
  void SetSyncFails(bool fails) { m_SyncFails = fails; }

 private:
  struct Value {
    int i = 0;
    float f = 0;
    std::string s;
    char kind = 0;
  };
  PlatformServices* m_Previous;
  std::string m_Root;
  double m_Time = 0.0;
  int m_ProcessorCount = 2;
  int m_SyncCount = 0;
  bool m_SyncFails = false;
  std::map<std::string, Value> m_Preferences;
};
