// The game's side of the service: the configuration the service chooses for the player,
// downloaded at most once a day while downloads are on (setting 10), kept in memory and, with
// keychain access, in the keychain item "gameconfig", every outcome announced by
// "KZQGameSessionConfigurationUpdate" {"success", "config"}; and the game's usage log
// ("gameusagedata" in the data store) with the one-time installation event. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"

class ZQConfigurationData;
class ZQKeychainWrapper;
class URL;

constexpr const char* kZQGameSessionConfigurationUpdate = "KZQGameSessionConfigurationUpdate";

class ZQGameSession {
 public:
  static ZQGameSession& sharedInstance();
  static void releaseSharedInstance();

  ZQGameSession();  // keychain access off, the time stamp read
  ~ZQGameSession();
  ZQGameSession(const ZQGameSession&) = delete;
  ZQGameSession& operator=(const ZQGameSession&) = delete;

  void setEnableKeychainAccess(bool enable);
  bool downloadConfigurationsEnabled() const;
  void setDownloadConfigurationsEnabled(bool enabled);
  static std::optional<URL> urlForConfigurationData();
  void downloadConfiguration();
  void fetchUpdateNotification(const PlatformValue& userInfo);
  void initialiseConfigurationWithData(const PlatformValue& object, const std::string& type);
  void initialiseConfigurationWithDataString(const std::string& text, const std::string& type);
  void postConfigurationUpdatedNotificationWithSuccess(bool success);
  void postConfigurationUpdatedNotificationAfterCacheRead() {
    postConfigurationUpdatedNotificationWithSuccess(true);
  }
  void writeToFile();
  void readFromFile();
  void writeToKeychain();
  void readFromKeychain();

  // Analytics.
  // {"configuration": the current configuration's name, or "none"}.
  PlatformValue gameSessionAnalytics() const;
  void logUsageForId(const std::optional<std::string>& eventId,
                     const std::optional<PlatformValue>& data);
  void logApplicationInstallEvent();

  const std::shared_ptr<ZQConfigurationData>& gameConfig() const { return m_GameConfig; }
  double gameConfigDownloadedTimeStamp() const { return m_DownloadedTimeStamp; }
  void setGameConfigDownloadedTimeStamp(double seconds) { m_DownloadedTimeStamp = seconds; }
  bool hasKeychainItem() const { return m_Keychain != nullptr; }

 private:
  static ZQGameSession* Existing();  // the shared instance, not made

  std::shared_ptr<ZQConfigurationData> m_GameConfig;
  double m_DownloadedTimeStamp = 0.0;  // seconds since 1970; 0 never
  std::unique_ptr<ZQKeychainWrapper> m_Keychain;
  std::string m_ObservedUrl;
};
