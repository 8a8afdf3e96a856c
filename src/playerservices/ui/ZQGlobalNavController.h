// The phone's full-screen interface (stand-in): a bar of tabs over pages, opened on a tab and
// optionally a page URL. Its calls are recorded until the controller is built.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "playerservices/ui/ZQNavControllerStandIn.h"

class ZQGlobalNavController : public ZQNavControllerStandIn {
 public:
  ZQGlobalNavController() : ZQNavControllerStandIn("ZQGlobalNavController") {}
  // initWithDefaultTabId:andUrlString:loginRequired:
  static std::shared_ptr<ZQGlobalNavController> initWithDefaultTabId(
      const std::optional<std::string>& tabId, const std::optional<std::string>& urlString,
      bool loginRequired);
};
