/*
 * Supplies the shared, changeable description of the ad framework and the banner sizes.
 */
#include "platform/linux/AdViews.h"

#include "platform/linux/DeviceModel.h"

AdFramework& GetAdFramework() {
  static AdFramework framework;
  return framework;
}

// The identifiers that name a size give it on every device; the orientation ones depend on the
// device profile, so Portrait is 768x66 on a tablet and 320x50 otherwise.
ViewRect AdBannerView::SizeFromContentSizeIdentifier(const std::string& identifier) {
  const bool tablet = GetDevice().profile.isTablet;
  if (identifier == kADBannerContentSizeIdentifier320x50) return ViewRect{0, 0, 320, 50};
  if (identifier == kADBannerContentSizeIdentifier480x32) return ViewRect{0, 0, 480, 32};
  if (identifier == kADBannerContentSizeIdentifierPortrait)
    return tablet ? ViewRect{0, 0, 768, 66} : ViewRect{0, 0, 320, 50};
  if (identifier == kADBannerContentSizeIdentifierLandscape)
    return tablet ? ViewRect{0, 0, 1024, 66} : ViewRect{0, 0, 480, 32};
  return ViewRect{};
}
