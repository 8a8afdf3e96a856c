// What the platform hands the application about notifications: a local notification as it was
// scheduled, and the error of a failed operation (registration for remote notifications, ads),
// whose texts may be absent.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"

struct LocalNotification {
  double fireDate = 0.0;  // seconds since 1970
  std::string timeZone;
  int repeatInterval = 0;
  std::string alertBody;
  std::string alertAction;
  bool hasAction = true;
  std::string alertLaunchImage;
  std::string soundName;
  int applicationIconBadgeNumber = 0;
  PlatformValue userInfo;

  bool operator==(const LocalNotification& other) const = default;
};

struct PlatformError {
  std::string domain;
  int code = 0;
  std::optional<std::string> localizedDescription;
  std::optional<std::string> localizedFailureReason;
  std::optional<std::string> filePath;  // the user information's file path, when it has one
};
