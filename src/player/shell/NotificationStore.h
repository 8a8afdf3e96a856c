// The notifications that reached the application while it ran: local notifications as they
// arrived, remote payloads turned into records, the last device token and the last
// registration error. Entries are only appended; nothing else in the player reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/PlatformNotifications.h"

struct RemoteNotificationRecord {
  std::string alertBody;
  bool hasAction = true;
  int badgeNumber = 0;
  std::string soundName;
  std::unique_ptr<PlatformValue> userInfo;  // every top-level entry but "aps"; null when none
};

class NotificationStore {
 public:
  void AddLocalNotification(const LocalNotification& notification);
  // A payload that is no dictionary is refused with a warning.
  void AddRemoteNotification(const PlatformValue& payload);
  void SetDeviceToken(const std::vector<uint8_t>& token) { m_DeviceToken = token; }
  // The error's description, or "unknown error" when it has none.
  void SetRegistrationError(const PlatformError& error);

  const std::vector<LocalNotification>& GetLocalNotifications() const { return m_Local; }
  const std::vector<RemoteNotificationRecord>& GetRemoteNotifications() const { return m_Remote; }
  const std::vector<uint8_t>& GetDeviceToken() const { return m_DeviceToken; }
  const std::string& GetRegistrationError() const { return m_RegistrationError; }
  void ClearForTests();

  // The record of a payload dictionary, its keys taken in order. The payload is outside input:
  // an "aps" that is no dictionary, an alert that is neither text nor a dictionary, and a sound
  // that is no text are ignored; a badge outside the int range is clamped.
  static RemoteNotificationRecord ParseRemotePayload(const PlatformValue& payload);

 private:
  std::vector<LocalNotification> m_Local;
  std::vector<RemoteNotificationRecord> m_Remote;
  std::vector<uint8_t> m_DeviceToken;
  std::string m_RegistrationError;
};

NotificationStore& GetNotificationStore();
