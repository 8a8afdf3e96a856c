/*
 * Selects the platform services in use and implements them for Linux. Callers reach an installed
 * object through GetPlatform, or else the single Linux instance, built on first need. Folder
 * getters work out their path from the environment on each call and create the folder before
 * returning it. Preference methods share one pattern: lock m_Mutex, load the file if that hasn't
 * been tried, then work on the store in memory. Changes reach the disk only through
 * SyncPreferences.
 */
#include "platform/LinuxPlatform.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/linux/TimeSource.h"

namespace {

PlatformServices* g_Platform = nullptr;

std::string ExecutableFolder() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the length must come from its result.
  std::string path(buffer, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void MakeFolders(const std::string& path) {
  // Makes each parent before its child: "/a/b" creates "/a", then "/a/b". Starting at 1 skips the
  // leading slash. Results of mkdir are ignored because existing folders make it fail as a matter
  // of course.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}

}  // namespace

PlatformServices& GetPlatform() { return g_Platform != nullptr ? *g_Platform : GetLinuxPlatform(); }

void SetPlatform(PlatformServices* services) { g_Platform = services; }

LinuxPlatform& GetLinuxPlatform() {
  // Never destroyed: objects made before its first use (a game's or a benchmark's own statics)
  // release the player services from their destructors at exit, after a destroyed local static
  // would be gone, and those still ask it for their folders. It holds nothing to write at exit.
  static LinuxPlatform* const platform = new LinuxPlatform;
  return *platform;
}

LinuxPlatform::LinuxPlatform() : m_BundlePath(ExecutableFolder()) {}

void LinuxPlatform::SetAppBundlePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_BundlePath = path;
}

std::string LinuxPlatform::GetAppBundlePath() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_BundlePath;
}

// An empty variable counts as unset. KORVA_HOME is used as it stands, while HOME gets a subfolder
// appended.
std::string LinuxPlatform::HomeFolder() {
  if (const char* home = std::getenv("KORVA_HOME"); home != nullptr && *home != '\0') return home;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::string(home) + "/.local/share/korva";
  return "/tmp/korva";
}

std::string LinuxPlatform::GetPersistentDataFolder() {
  const std::string path = HomeFolder() + "/Documents";
  MakeFolders(path);
  return path;
}

std::string LinuxPlatform::GetUserCachesFolder() {
  const std::string path = HomeFolder() + "/Library/Caches";
  MakeFolders(path);
  return path;
}

std::string LinuxPlatform::GetUserLibraryFolder() {
  const std::string path = HomeFolder() + "/Library";
  MakeFolders(path);
  return path;
}

int LinuxPlatform::GetProcessorCount() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 on failure, and callers are promised at least 1.
  return n < 1 ? 1 : static_cast<int>(n);
}

double LinuxPlatform::GetTimeSinceStartup() { return TimeSource::GetTimeSinceStartup(); }

// The caller must hold m_Mutex; locking it here as well would deadlock, since std::mutex isn't
// recursive.
void LinuxPlatform::LoadPreferences() {
  if (m_PreferencesLoaded) return;
  // Set before the load, so the file is tried once whatever the outcome, and later calls can't
  // overwrite values changed in memory.
  m_PreferencesLoaded = true;
  m_Preferences.Load(HomeFolder() + "/Library/preferences.txt");
}

bool LinuxPlatform::HasPreferenceKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  return m_Preferences.Has(key);
}

int LinuxPlatform::GetPreferenceInt(const std::string& key, int defaultValue) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  return m_Preferences.GetInt(key, defaultValue);
}

float LinuxPlatform::GetPreferenceFloat(const std::string& key, float defaultValue) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  return m_Preferences.GetFloat(key, defaultValue);
}

std::string LinuxPlatform::GetPreferenceString(const std::string& key,
                                               const std::string& defaultValue) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  return m_Preferences.GetString(key, defaultValue);
}

void LinuxPlatform::SetPreferenceInt(const std::string& key, int value) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  m_Preferences.SetInt(key, value);
}

void LinuxPlatform::SetPreferenceFloat(const std::string& key, float value) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  m_Preferences.SetFloat(key, value);
}

void LinuxPlatform::SetPreferenceString(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  m_Preferences.SetString(key, value);
}

void LinuxPlatform::DeletePreferenceKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  m_Preferences.Delete(key);
}

void LinuxPlatform::DeleteAllPreferences() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // Marking the store as loaded keeps a later call from bringing the deleted values back from the
  // file, which itself stays as it is until the next sync.
  m_PreferencesLoaded = true;
  m_Preferences.Clear();
}

bool LinuxPlatform::SyncPreferences(std::string* error) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // Without this load, a sync before any other preference call would replace the saved file with
  // an empty store.
  LoadPreferences();
  const std::string folder = HomeFolder() + "/Library";
  // The folder may not exist yet on a first run, as loading doesn't create it.
  MakeFolders(folder);
  return m_Preferences.Save(folder + "/preferences.txt", error);
}
