/*
 * Keeps a settable status for each host monitor and turns changes into hub notifications, while
 * two process-wide atomics gate and seed the monitors ForHostName makes.
 */
#include "platform/linux/Reachability.h"

#include <atomic>

#include "platform/linux/NotificationHub.h"

namespace {
std::atomic<bool> g_ReachabilityAllowed{true};
std::atomic<int> g_ReachabilityDefaultStatus{2};
}  // namespace

std::shared_ptr<Reachability> Reachability::ForHostName(const std::string& hostName) {
  if (!g_ReachabilityAllowed.load() || hostName.empty()) return nullptr;
  return std::make_shared<Reachability>(hostName, g_ReachabilityDefaultStatus.load());
}

void Reachability::SetCreationAllowed(bool allowed) { g_ReachabilityAllowed.store(allowed); }
void Reachability::SetDefaultStatus(int status) { g_ReachabilityDefaultStatus.store(status); }

bool Reachability::StartNotifier() {
  // Starting posts nothing itself: a status set earlier is not replayed.
  m_Notifying = true;
  return true;
}

void Reachability::SetStatus(int status) {
  if (status == m_Status) return;
  // Stored before the post, so an observer calling GetStatus reads the new value.
  m_Status = status;
  if (m_Notifying) GetNotificationHub().Post(kReachabilityChangedNotification, this);
}
