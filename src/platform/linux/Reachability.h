// Network reachability of one host name: status 0 not reachable, 1 through the cellular network,
// 2 through Wi-Fi. Headless there is no network to watch, so the status is what the process
// (or a test) sets; a change posts "NetworkReachabilityChangedNotification" on the notification
// hub with the monitor as sender once its notifier has started.
#pragma once

#include <memory>
#include <string>

constexpr const char* kReachabilityChangedNotification = "NetworkReachabilityChangedNotification";

class Reachability {
 public:
  // Null when monitors cannot be made (SetCreationAllowed(false)).
  static std::shared_ptr<Reachability> ForHostName(const std::string& hostName);
  // Tests: whether ForHostName can make a monitor, and the status new monitors start with.
  static void SetCreationAllowed(bool allowed);
  static void SetDefaultStatus(int status);

  explicit Reachability(std::string hostName, int status)
      : m_HostName(std::move(hostName)), m_Status(status) {}
  const std::string& GetHostName() const { return m_HostName; }
  int GetStatus() const { return m_Status; }
  bool StartNotifier();
  void StopNotifier() { m_Notifying = false; }
  bool IsNotifying() const { return m_Notifying; }
  // Sets the status; posts the change notice when it changed and the notifier runs.
  void SetStatus(int status);

 private:
  std::string m_HostName;
  int m_Status;
  bool m_Notifying = false;
};
