/*
 * Gives tests their own folders and preferences behind the platform interface. Construction makes
 * a unique directory, builds the tree the path getters point into, then installs the object with
 * SetPlatform. The typed preference calls share one map whose entries are tagged with their type.
 * Instances may nest but must end in reverse order of creation, because each one reinstates the
 * instance that was current when it was made.
 */
#include "FakePlatform.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

PlatformServices* g_Installed = nullptr;

}  // namespace

FakePlatform::FakePlatform() : m_Previous(g_Installed) {
  // mkdtemp rewrites the six X characters in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/korva-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_Root = pattern;
  for (const char* folder : {"/Bundle/Data", "/Documents", "/Library/Caches"})
    std::filesystem::create_directories(m_Root + folder);
  g_Installed = this;
  SetPlatform(this);
}

FakePlatform::~FakePlatform() {
  g_Installed = m_Previous;
  SetPlatform(m_Previous);
  // With an error_code a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_Root, ignored);
}

std::string FakePlatform::GetAppBundlePath() { return m_Root + "/Bundle"; }
std::string FakePlatform::GetPersistentDataFolder() { return m_Root + "/Documents"; }
std::string FakePlatform::GetUserCachesFolder() { return m_Root + "/Library/Caches"; }
std::string FakePlatform::GetUserLibraryFolder() { return m_Root + "/Library"; }

bool FakePlatform::HasPreferenceKey(const std::string& key) {
  return m_Preferences.count(key) != 0;
}

int FakePlatform::GetPreferenceInt(const std::string& key, int defaultValue) {
  auto it = m_Preferences.find(key);
  // A value of another type counts as absent: after storing the float 1.5 under a key, reading it
  // here with default 7 gives 7, although HasPreferenceKey is true.
  return it != m_Preferences.end() && it->second.kind == 'i' ? it->second.i : defaultValue;
}

float FakePlatform::GetPreferenceFloat(const std::string& key, float defaultValue) {
  auto it = m_Preferences.find(key);
  return it != m_Preferences.end() && it->second.kind == 'f' ? it->second.f : defaultValue;
}

std::string FakePlatform::GetPreferenceString(const std::string& key,
                                              const std::string& defaultValue) {
  auto it = m_Preferences.find(key);
  return it != m_Preferences.end() && it->second.kind == 's' ? it->second.s : defaultValue;
}

void FakePlatform::SetPreferenceInt(const std::string& key, int value) {
  Value v;
  v.kind = 'i';
  v.i = value;
  // Replaces the whole entry, so a key has one type at a time, that of its last write.
  m_Preferences[key] = v;
}

void FakePlatform::SetPreferenceFloat(const std::string& key, float value) {
  Value v;
  v.kind = 'f';
  v.f = value;
  m_Preferences[key] = v;
}

void FakePlatform::SetPreferenceString(const std::string& key, const std::string& value) {
  Value v;
  v.kind = 's';
  v.s = value;
  m_Preferences[key] = v;
}

void FakePlatform::DeletePreferenceKey(const std::string& key) { m_Preferences.erase(key); }
void FakePlatform::DeleteAllPreferences() { m_Preferences.clear(); }
