// The default notification centre of the player services: observers registered for a name (or
// any name) and a sender (or any sender), called synchronously on the posting thread in
// registration order with the notification's name, sender and user information. Registration,
// removal and posting are safe from any thread; a post calls the observers registered when it
// began, so an observer may remove itself or add others while it runs.
//
// The device model's name-only centre (DeviceModel.h) stays for the shell's own notices.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/PlatformValue.h"

struct Notification {
  std::string name;
  const void* sender = nullptr;
  PlatformValue userInfo;  // null when there is none
};

class NotificationHub {
 public:
  using Observer = std::function<void(const Notification&)>;

  // name "" observes every name, sender null every sender. owner groups the registrations that
  // RemoveObserver(owner) takes away (the observing object).
  uint64_t AddObserver(const void* owner, const std::string& name, const void* sender,
                       Observer observer);
  void RemoveObserver(uint64_t token);
  // Every registration of owner, or only those for name when name is given.
  void RemoveObserver(const void* owner, const std::string& name = "");
  void Post(const std::string& name, const void* sender = nullptr,
            PlatformValue userInfo = PlatformValue());
  void Post(const Notification& notification);
  size_t GetObserverCount() const;
  void RemoveAllForTests();

 private:
  struct Entry {
    uint64_t token;
    const void* owner;
    std::string name;
    const void* sender;
    std::shared_ptr<Observer> observer;
  };
  mutable std::mutex m_Mutex;
  std::vector<Entry> m_Entries;
  uint64_t m_NextToken = 1;
};

NotificationHub& GetNotificationHub();
