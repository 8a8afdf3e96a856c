// The services that session start and the identity change call but that are built later: the
// theming layer, the post and Game Center post queues, the analytics category, the fetch queue,
// the login handler, the device-token server data and the core's pull-tab operations. Each has
// the interface its callers use and no behaviour of its own: it records the call (SdkRuntime's
// recorder) and answers what a service that has nothing to do answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

class ZQTheming {
 public:
  static ZQTheming& sharedInstance();
  // Takes the theme name and answers the theme it now holds (the name, nothing for none).
  std::optional<std::string> setCurrentTheme(const std::optional<std::string>& themeName);
  // YES: the theme's own checks come with the theme archive.
  bool validateTheme(std::string* errorDescription);
  void Reset() { m_Current.reset(); }

 private:
  std::optional<std::string> m_Current;
};

class ZQAsyncPostManager {
 public:
  void startPosting();
  // Takes a server-data object for posting (its kind and URL are recorded).
  void scheduleDataForPost(const std::string& kind, const std::string& url);
};

class ZQGameCenterPostManager {
 public:
  void startPosting();
};

class ZQFetchManager {
 public:
  static ZQFetchManager& sharedInstance();
  void stopFetching();
  void clearDataWithCompleteClean(bool complete);
};

class ZQLoginHandler {
 public:
  static ZQLoginHandler& sharedInstance();
  void setIsFirstUiActivationToday(bool first);
  bool isUserLoggedIn() const { return false; }
};

// A device-token server-data object: the token (nothing when push is off) and its post URL.
struct ZQDeviceToken {
  std::optional<std::vector<uint8_t>> deviceToken;
  std::string url;
};
