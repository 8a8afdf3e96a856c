/*
 * Works out where pages start and end in a transition, which mode the interface opens in and which
 * tab is drawn pressed. The static functions hold the rules and take their inputs as arguments.
 * The instance methods gather orientation, theme, sign-in state and reachability and hand them to
 * the static functions.
 */
#include "playerservices/ui/ZQGlobalNavController.h"

#include "platform/linux/Reachability.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQTheming.h"

namespace {

// Orientations 3 and 4 are the landscape ones; without a session the device counts as portrait.
bool DeviceIsLandscape() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const int orientation = session != nullptr ? session->currentDeviceOrientation() : 1;
  return orientation == 3 || orientation == 4;
}

}  // namespace

std::shared_ptr<ZQGlobalNavController> ZQGlobalNavController::initWithDefaultTabId(
    const std::optional<std::string>& tabId, const std::optional<std::string>& urlString,
    bool loginRequired) {
  auto controller = std::make_shared<ZQGlobalNavController>();
  controller->Record("initWithDefaultTabId " + tabId.value_or("(nil)") + " " +
                     urlString.value_or("(nil)") + " " + (loginRequired ? "1" : "0"));
  return controller;
}

// In landscape, x 160 plus the width of 320 ends at 480, the x from which pages slide in on the
// right.
viewkit::Rect ZQGlobalNavController::PageArea(bool landscape, bool statusBarSkin) {
  const float x = !landscape ? 0 : statusBarSkin ? 115 : 160;
  return viewkit::Rect(x, 0, 320, 320);
}

// Kinds 0 and 4 start in place, since going back moves the other page. For kind 3 in landscape, x
// -160 puts the page's right edge at 160, where the plain page area begins.
viewkit::Rect ZQGlobalNavController::RectForBeforeAnimation(int kind, bool landscape,
                                                            bool statusBarSkin) {
  viewkit::Rect rect = PageArea(landscape, statusBarSkin);
  switch (kind) {
    case 0:
    case 4:
      break;
    case 2:  // from below, whatever the theme
      rect.origin = {landscape ? 160.0f : 0.0f, 320};
      break;
    case 3:
      rect.origin.x = landscape ? -160 : -320;
      break;
    default:  // 1, 5 (a swipe to the left) and anything else
      rect.origin.x = landscape ? 480 : 320;
      break;
  }
  return rect;
}

viewkit::Rect ZQGlobalNavController::RectForAfterAnimation(int kind, bool landscape,
                                                           bool statusBarSkin) {
  viewkit::Rect rect = PageArea(landscape, statusBarSkin);
  // Going back moves the page on screen out to the right.
  if (kind == 4) rect.origin.x = landscape ? 480 : 320;
  return rect;
}

viewkit::Rect ZQGlobalNavController::rectForBeforeAnimation(int kind) const {
  return RectForBeforeAnimation(kind, DeviceIsLandscape(),
                                ZQTheming::sharedInstance().statusBarSkinInTheme());
}

viewkit::Rect ZQGlobalNavController::rectForAfterAnimation(int kind) const {
  return RectForAfterAnimation(kind, DeviceIsLandscape(),
                               ZQTheming::sharedInstance().statusBarSkinInTheme());
}

// Status 0 wins over the other two inputs. On the first opening of the day a valid cookie with
// status 1 gives false, while status 0 gives true.
bool ZQGlobalNavController::FullModeFor(bool firstUiActivationToday, bool validLoginCookie,
                                        int reachabilityStatus) {
  return (!firstUiActivationToday && validLoginCookie) || reachabilityStatus == 0;
}

bool ZQGlobalNavController::shouldOpenInFullMode() const {
  ZQLoginHandler& login = ZQLoginHandler::sharedInstance();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Without a session or its reachability object the status passed on is 0, which means full mode.
  const Reachability* reachability = session != nullptr ? session->getReachability() : nullptr;
  return FullModeFor(login.isFirstUiActivationToday(), login.hasValidLoginCookie(),
                     reachability != nullptr ? reachability->GetStatus() : 0);
}

std::string ZQGlobalNavController::PressedTabFor(const std::string& tab,
                                                 const PlatformValue* barSkin) {
  // The order decides: the tab itself is tried first, and the loop stops at the first ID the bar
  // skin holds.
  for (const char* candidate : {tab.c_str(), "profiletab", "splashtab"})
    if (ZQTheming::itemForId(candidate, barSkin) != nullptr) return candidate;
  return "profiletab";
}
