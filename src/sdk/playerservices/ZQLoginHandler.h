// What the SDK knows of the player's relation to the service: whether its interface was ever
// opened on this installation and whether the player accepted the terms (both kept in the data
// store, read once and written once per change), whether the player is signed in (the
// remember-me cookie and its expiry), whether this opening is the first in twelve hours, and
// what follows an account switch or a sign-out ("lantreluserchange"). Main thread.
#pragma once

#include "platform/linux/PlatformValue.h"

constexpr const char* kZQUserChangeNotification = "lantreluserchange";

class ZQLoginHandler {
 public:
  static ZQLoginHandler& sharedInstance();
  static void releaseSharedInstance();
  static bool checkForSharedInstance();

  ZQLoginHandler();  // observes the fetch manager's notifications
  ~ZQLoginHandler();
  ZQLoginHandler(const ZQLoginHandler&) = delete;
  ZQLoginHandler& operator=(const ZQLoginHandler&) = delete;

  bool activatedUiProxy() { return getCachedBoolFrom(&m_ActivatedUiCache, kUiActivatedKey); }
  void setActivatedUiProxy(bool value) {
    setCachedBoolTo(value, &m_ActivatedUiCache, kUiActivatedKey);
  }
  bool tosAcceptedProxy() { return getCachedBoolFrom(&m_TosAcceptedCache, kTosAcceptedKey); }
  void setTosAcceptedProxy(bool value) {
    setCachedBoolTo(value, &m_TosAcceptedCache, kTosAcceptedKey);
  }
  bool hasActivatedUI() { return activatedUiProxy(); }
  bool isUserTOSAccepted() { return tosAcceptedProxy(); }
  bool isUserLoggedIn() const { return hasValidLoginCookie(); }
  // The remember-me cookie of the page base URL, with an expiry after now.
  bool hasValidLoginCookie() const;

  void uiHasBeenActivated();
  void uiHasBeenDeactivated();
  void tosWereAccepted();
  void tosWereDeclined();
  void kickOffRetryOnCommsManagers();
  void userWasSwitched();
  void userWasSignedOut();
  // No activation time stored, or the stored one more than twelve hours ago.
  bool isFirstUiActivationToday() const;
  void setIsFirstUiActivationToday(bool first);
  void fetchUpdateNotification(const PlatformValue& userInfo);

 private:
  static constexpr const char* kUiActivatedKey = "loginHandlerUiActivated";
  static constexpr const char* kTosAcceptedKey = "loginHandlerTosAccepted";
  // 0 not read yet, 1 NO, 2 YES.
  bool getCachedBoolFrom(int* cache, const char* key);
  void setCachedBoolTo(bool value, int* cache, const char* key);

  int m_ActivatedUiCache = 0;
  int m_TosAcceptedCache = 0;
};
