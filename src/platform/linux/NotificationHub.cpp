/*
 * Keeps a list of registrations behind one mutex and delivers each notification to those that
 * match. Post copies the matching observers under the lock and calls them after releasing it, so
 * an observer can call back into the hub without deadlocking.
 */
#include "platform/linux/NotificationHub.h"

uint64_t NotificationHub::AddObserver(const void* owner, const std::string& name,
                                      const void* sender, Observer observer) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const uint64_t token = m_NextToken++;
  // The callable is held by shared_ptr so that a running Post keeps it alive even if its entry is
  // removed meanwhile.
  m_Entries.push_back(
      Entry{token, owner, name, sender, std::make_shared<Observer>(std::move(observer))});
  return token;
}

void NotificationHub::RemoveObserver(uint64_t token) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::erase_if(m_Entries, [token](const Entry& e) { return e.token == token; });
}

// An empty name drops all of the owner's registrations, not just those made for any name.
void NotificationHub::RemoveObserver(const void* owner, const std::string& name) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::erase_if(m_Entries, [&](const Entry& e) {
    return e.owner == owner && (name.empty() || e.name == name);
  });
}

void NotificationHub::Post(const std::string& name, const void* sender, PlatformValue userInfo) {
  Post(Notification{name, sender, std::move(userInfo)});
}

void NotificationHub::Post(const Notification& notification) {
  std::vector<std::shared_ptr<Observer>> observers;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const Entry& e : m_Entries) {
      // An empty name or null sender in the entry is a wildcard; otherwise senders match by
      // address.
      if (!e.name.empty() && e.name != notification.name) continue;
      if (e.sender != nullptr && e.sender != notification.sender) continue;
      observers.push_back(e.observer);
    }
  }
  for (const std::shared_ptr<Observer>& observer : observers) (*observer)(notification);
}

size_t NotificationHub::GetObserverCount() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Entries.size();
}

void NotificationHub::RemoveAllForTests() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Entries.clear();
}

// Never destroyed: the SDK may be released from a static destructor that runs after this
// object's would have (one of an object made before it), and must find it whole.
NotificationHub& GetNotificationHub() {
  static NotificationHub& hub = *new NotificationHub();
  return hub;
}
