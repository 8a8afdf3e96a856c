#include "playerservices/ui/ZQGlobalNavController.h"

std::shared_ptr<ZQGlobalNavController> ZQGlobalNavController::initWithDefaultTabId(
    const std::optional<std::string>& tabId, const std::optional<std::string>& urlString,
    bool loginRequired) {
  auto controller = std::make_shared<ZQGlobalNavController>();
  controller->Record("initWithDefaultTabId " + tabId.value_or("(nil)") + " " +
                     urlString.value_or("(nil)") + " " + (loginRequired ? "1" : "0"));
  return controller;
}
