// The tablet's full-screen interface (stand-in): tabs with pages in popovers, opened on a tab
// and optionally a page URL. Its calls are recorded until the controller is built.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "playerservices/ui/ZQNavControllerStandIn.h"

class ZQPadTabController : public ZQNavControllerStandIn {
 public:
  ZQPadTabController() : ZQNavControllerStandIn("ZQPadTabController") {}
  // initWithDefaultTabId:andUrlString:loginRequired:
  static std::shared_ptr<ZQPadTabController> initWithDefaultTabId(
      const std::optional<std::string>& tabId, const std::optional<std::string>& urlString,
      bool loginRequired);
};
