/*
 * Collects notifications in memory behind one shared instance. A remote payload goes from
 * AddRemoteNotification, which checks that it is a dictionary, to ParseRemotePayload, which walks
 * its entries without checking again. Local and remote entries pile up in separate lists, while a
 * new registration error replaces the last.
 */
#include "player/shell/NotificationStore.h"

#include <algorithm>
#include <limits>

#include "core/Logging.h"

NotificationStore& GetNotificationStore() {
  static NotificationStore store;
  return store;
}

void NotificationStore::AddLocalNotification(const LocalNotification& notification) {
  m_Local.push_back(notification);
}

void NotificationStore::AddRemoteNotification(const PlatformValue& payload) {
  if (!payload.IsDictionary()) {
    LogWarning("Remote notification ignored: its payload is not a dictionary");
    return;
  }
  m_Remote.push_back(ParseRemotePayload(payload));
}

void NotificationStore::SetRegistrationError(const PlatformError& error) {
  m_RegistrationError = error.localizedDescription ? *error.localizedDescription : "unknown error";
}

void NotificationStore::ClearForTests() {
  m_Local.clear();
  m_Remote.clear();
  m_DeviceToken.clear();
  m_RegistrationError.clear();
}

RemoteNotificationRecord NotificationStore::ParseRemotePayload(const PlatformValue& payload) {
  RemoteNotificationRecord record;
  for (const PlatformValue::Entry& entry : payload.GetEntries()) {
    if (entry.first != "aps") {
      // Created at the first entry that needs it, so a payload holding only "aps" leaves the
      // pointer null.
      if (!record.userInfo)
        record.userInfo = std::make_unique<PlatformValue>(PlatformValue::Dictionary());
      record.userInfo->Set(entry.first, entry.second);
      continue;
    }
    const PlatformValue& aps = entry.second;
    if (!aps.IsDictionary()) continue;
    if (const PlatformValue* alert = aps.Find("alert")) {
      if (alert->IsDictionary()) {
        // A dictionary alert without a body leaves the text empty, and one without "show-view"
        // keeps hasAction at its default of true.
        if (const PlatformValue* body = alert->Find("body")) record.alertBody = body->StringValue();
        if (const PlatformValue* showView = alert->Find("show-view"))
          record.hasAction = showView->BoolValue();
      } else if (alert->IsString()) {
        record.alertBody = alert->StringValue();
      }
    }
    if (const PlatformValue* badge = aps.Find("badge")) {
      const int64_t value = badge->IntegerValue();
      // Clamped while still 64 bits wide, since narrowing first could wrap: with a 32-bit int,
      // 3000000000 becomes 2147483647.
      record.badgeNumber = static_cast<int>(std::clamp<int64_t>(
          value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    if (const PlatformValue* sound = aps.Find("sound")) record.soundName = sound->StringValue();
  }
  return record;
}
