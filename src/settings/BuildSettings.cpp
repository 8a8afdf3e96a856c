/*
 * Derives the level file names and the numeric version from the stored fields and answers lookups
 * by level name or index. A level has the same index in m_Levels and m_LevelFiles once
 * AwakeFromLoad has run; SetLevels changes only the former, so the file names follow at the next
 * awake.
 */
#include "settings/BuildSettings.h"

#include <cstdio>

#include "files/PathUtilities.h"
#include "strings/StringUtilities.h"
#include "strings/Version.h"

IMPLEMENT_OBJECT_CLASS(BuildSettings, false)

namespace {
const char* const kDefaultVersion = "1.6.0";

std::string LevelNameOfPath(const std::string& path) {
  return PathWithoutExtension(PathLastComponent(path));
}
}  // namespace

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_Version(kDefaultVersion),
      m_NumericVersion(::GetNumericVersion(kDefaultVersion)) {}

void BuildSettings::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  m_LevelFiles = m_Levels;
  if (m_LevelFiles.empty()) {
    m_LevelFiles.push_back("mainData");
    // The empty entry keeps both lists at the same length, so GetLevelCount returns 1.
    m_Levels.push_back(std::string());
  } else {
    m_LevelFiles[0] = "mainData";
    char name[32];
    for (size_t i = 1; i < m_LevelFiles.size(); ++i) {
      // The number trails the index by one: three levels become "mainData", "level0" and "level1".
      std::snprintf(name, sizeof(name), "level%d", static_cast<int>(i - 1));
      m_LevelFiles[i] = name;
    }
  }
  m_NumericVersion = ::GetNumericVersion(m_Version);
}

int BuildSettings::GetLevelIndex(const std::string& name) const {
  for (size_t i = 0; i < m_Levels.size(); ++i)
    if (StrICmp(LevelNameOfPath(m_Levels[i]), name) == 0) return static_cast<int>(i);
  return -1;
}

std::string BuildSettings::GetLevelName(int index) const {
  if (index < 0 || index >= GetLevelCount()) return std::string();
  return LevelNameOfPath(m_Levels[index]);
}

std::string BuildSettings::GetLevelFile(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_LevelFiles.size()) return std::string();
  return m_LevelFiles[index];
}

BuildSettings* GetBuildSettingsPtr() {
  return static_cast<BuildSettings*>(GetManagerFromContext(kBuildSettingsSlot));
}
// Needs a filled slot; callers that may run before the managers are loaded use the pointer form
// and test it.
BuildSettings& GetBuildSettings() { return *GetBuildSettingsPtr(); }
