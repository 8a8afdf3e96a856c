// The services that session start and the identity change call but that are built later: the
// theming layer and the Game Center post queue. Each has the interface its callers use and no
// behaviour of its own: it records the call (SdkRuntime's recorder) and answers what a service
// that has nothing to do answers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQAbstractServerData;

class ZQTheming {
 public:
  static ZQTheming& sharedInstance();
  // Takes the theme name and answers the theme it now holds (the name, nothing for none).
  std::optional<std::string> setCurrentTheme(const std::optional<std::string>& themeName);
  // YES: the theme's own checks come with the theme archive.
  bool validateTheme(std::string* errorDescription);
  // The current theme's capability tokens, comma-separated ("" for none).
  const std::string& themeCapabilities() const { return m_Capabilities; }
  void SetCapabilitiesForTests(std::string capabilities) {
    m_Capabilities = std::move(capabilities);
  }
  void Reset() {
    m_Current.reset();
    m_Capabilities.clear();
  }

 private:
  std::optional<std::string> m_Current;
  std::string m_Capabilities;
};

class ZQGameCenterPostManager {
 public:
  void startPosting();
  void retryAllPosts();
};
