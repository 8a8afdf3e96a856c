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
  std::string path(buffer, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}

// Preference files hold one "kind<TAB>key<TAB>value" line per key; tabs, line feeds and
// backslashes inside keys and values are escaped.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      ++i;
      out += s[i] == 't' ? '\t' : s[i] == 'n' ? '\n' : s[i];
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

PlatformServices& GetPlatform() { return g_Platform != nullptr ? *g_Platform : GetLinuxPlatform(); }

void SetPlatform(PlatformServices* services) { g_Platform = services; }

LinuxPlatform& GetLinuxPlatform() {
  static LinuxPlatform platform;
  return platform;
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
  return n < 1 ? 1 : static_cast<int>(n);
}

double LinuxPlatform::GetTimeSinceStartup() { return TimeSource::GetTimeSinceStartup(); }

void LinuxPlatform::LoadPreferences() {
  if (m_PreferencesLoaded) return;
  m_PreferencesLoaded = true;
  std::ifstream in(HomeFolder() + "/Library/preferences.txt");
  std::string line;
  while (std::getline(in, line)) {
    const size_t a = line.find('\t');
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos || a != 1) continue;
    m_Preferences[Unescape(line.substr(2, b - 2))] =
        Preference{line[0], Unescape(line.substr(b + 1))};
  }
}

bool LinuxPlatform::HasPreferenceKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  return m_Preferences.count(key) != 0;
}

int LinuxPlatform::GetPreferenceInt(const std::string& key, int defaultValue) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  auto it = m_Preferences.find(key);
  if (it == m_Preferences.end() || it->second.kind != 'i') return defaultValue;
  return std::atoi(it->second.text.c_str());
}

float LinuxPlatform::GetPreferenceFloat(const std::string& key, float defaultValue) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  auto it = m_Preferences.find(key);
  if (it == m_Preferences.end() || it->second.kind != 'f') return defaultValue;
  return std::strtof(it->second.text.c_str(), nullptr);
}

std::string LinuxPlatform::GetPreferenceString(const std::string& key,
                                               const std::string& defaultValue) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  auto it = m_Preferences.find(key);
  if (it == m_Preferences.end() || it->second.kind != 's') return defaultValue;
  return it->second.text;
}

void LinuxPlatform::SetPreferenceInt(const std::string& key, int value) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  m_Preferences[key] = Preference{'i', std::to_string(value)};
}

void LinuxPlatform::SetPreferenceFloat(const std::string& key, float value) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  char text[64];
  snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  m_Preferences[key] = Preference{'f', text};
}

void LinuxPlatform::SetPreferenceString(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  m_Preferences[key] = Preference{'s', value};
}

void LinuxPlatform::DeletePreferenceKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  m_Preferences.erase(key);
}

void LinuxPlatform::DeleteAllPreferences() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_PreferencesLoaded = true;
  m_Preferences.clear();
}

void LinuxPlatform::SyncPreferences() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  LoadPreferences();
  const std::string folder = HomeFolder() + "/Library";
  MakeFolders(folder);
  // Write beside and rename, so a crash mid-write never leaves a half file.
  const std::string path = folder + "/preferences.txt";
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const auto& [key, pref] : m_Preferences)
      out << pref.kind << '\t' << Escape(key) << '\t' << Escape(pref.text) << '\n';
    if (!out.flush()) return;
  }
  rename(temporary.c_str(), path.c_str());
}
