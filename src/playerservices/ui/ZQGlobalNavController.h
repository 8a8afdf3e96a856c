// The phone's full-screen interface (stand-in): a bar of tabs over pages, opened on a tab and
// optionally a page URL. Its calls are recorded until the controller is built; the page
// transition geometry is the controller's own already.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"
#include "playerservices/ui/ZQNavControllerStandIn.h"

class ZQGlobalNavController : public ZQNavControllerStandIn {
 public:
  ZQGlobalNavController() : ZQNavControllerStandIn("ZQGlobalNavController") {}
  // initWithDefaultTabId:andUrlString:loginRequired:
  static std::shared_ptr<ZQGlobalNavController> initWithDefaultTabId(
      const std::optional<std::string>& tabId, const std::optional<std::string>& urlString,
      bool loginRequired);

  // The 320 × 320 page area: (0, 0) in portrait; (160, 0) in landscape, (115, 0) with the
  // theme's status-bar skin.
  static viewkit::Rect PageArea(bool landscape, bool statusBarSkin);
  // Where a page starts and ends for a transition kind: 0 none, 1 (and any unknown kind) from the
  // right, 2 from below, 3 from the left, 4 going back (the page on screen leaves to the right).
  static viewkit::Rect RectForBeforeAnimation(int kind, bool landscape, bool statusBarSkin);
  static viewkit::Rect RectForAfterAnimation(int kind, bool landscape, bool statusBarSkin);
  // The navigation mode at opening: full when this is not the first opening of the day and a
  // valid sign-in cookie is held, or when there is no network (cached pages, not the splash).
  static bool FullModeFor(bool firstUiActivationToday, bool validLoginCookie,
                          int reachabilityStatus);
  bool shouldOpenInFullMode() const;  // from the login handler and the session's reachability
  // The tab shown pressed for tab: itself when the bar skin has it, else "profiletab" or
  // "splashtab" when the skin has them, else "profiletab".
  static std::string PressedTabFor(const std::string& tab, const PlatformValue* barSkin);
  // rectForBeforeAnimation: / rectForAfterAnimation: for the device orientation and the theme.
  viewkit::Rect rectForBeforeAnimation(int kind) const;
  viewkit::Rect rectForAfterAnimation(int kind) const;
};
