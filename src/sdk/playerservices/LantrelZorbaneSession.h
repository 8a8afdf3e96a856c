// The public API of this edition of the SDK (class methods only; one kind of interface, the
// pull tab) and the edition's private session object, which stands between the public API and
// the session core and is the core's delegate. Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/PlatformValue.h"
#include "playerservices/ZQPrivateSession.h"

// Adopted by the application delegate to be passed as the session delegate; no methods.
class LantrelZorbaneSessionDelegate {
 public:
  virtual ~LantrelZorbaneSessionDelegate() = default;
};

class LantrelZorbaneSession {
 public:
  LantrelZorbaneSession() = delete;

  static void initWithAppID(const std::optional<std::string>& appId,
                            LantrelZorbaneSessionDelegate* delegate, double version,
                            const std::optional<std::string>& theme,
                            const std::optional<std::string>& secretKey);
  static void closeLantrelSession();
  static void activateLantrelSetting(int setting, const std::optional<PlatformValue>& value);
  static int mapZorbaneSettingToPrivateSetting(int setting) { return setting == 1 ? 8 : -1; }
  static void lockToOrientation(int orientation);
  static void lockToOrientationList(const std::vector<int>& orientations);
  static void activateLantrelUI();
  static void activateLantrelUIFromScreenEdge(const std::string& edge);
  static void deactivateLantrelUI();
  static bool isLantrelUIActive();
  static void willRotateToInterfaceOrientation(int orientation, double duration);
  static void didRotateFromInterfaceOrientation(int fromOrientation);

  // PullTabPrivate.
  static void activateLantrelPullTabUIFromScreenEdge(int edge);
  static void activateLantrelPullTabUIFromScreenEdge(int edge, bool closed);
};

class ZQPrivateLantrelZorbaneSession : public ZQPrivateSessionDelegate {
 public:
  static ZQPrivateLantrelZorbaneSession& sharedInstance();
  static void releaseSharedInstance();  // tests
  ~ZQPrivateLantrelZorbaneSession() override;

  void sessionActivatedWithAppID(const std::optional<std::string>& appId,
                                 LantrelZorbaneSessionDelegate* delegate, double version,
                                 const std::optional<std::string>& theme,
                                 const std::optional<std::string>& secretKey);
  void sessionDeactivated() {}
  LantrelZorbaneSessionDelegate* delegate() const { return m_Delegate; }
  void setDelegate(LantrelZorbaneSessionDelegate* delegate) { m_Delegate = delegate; }

 private:
  ZQPrivateLantrelZorbaneSession();                     // init
  LantrelZorbaneSessionDelegate* m_Delegate = nullptr;  // not retained
};
