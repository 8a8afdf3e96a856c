// The pull tab's navigation controller (stand-in): for now only what the table page asks of it,
// the banner entries of a newsfeed page whose heights override the lite-banner rows. The
// controller itself, its overlay states and its pages come with the pull tab.
#pragma once

#include <optional>

#include "platform/linux/PlatformValue.h"
#include "playerservices/ui/ZQNavControllerBase.h"

class ZQUIDescription;

class ZQPullTabViewController : public ZQNavControllerBase, public ZQMainNavControllerInterface {
 public:
  // The banner entries of a newsfeed page: {"elementIndex", "height" (half the row's),
  // "delay", "bannerType"} and "bannerId" for a lite banner; none for other pages.
  static std::optional<PlatformValue> bannerOverridesFromCurrentUiDescription(
      const ZQUIDescription& description);
  void set_bannerOverrides(std::optional<PlatformValue> overrides) {
    _bannerOverrides = std::move(overrides);
  }
  std::optional<PlatformValue> _bannerOverrides;
};
