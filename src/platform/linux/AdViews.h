// Headless stand-ins of the ad framework: whether its banner class and the orientation-named
// size identifiers exist on this system, and banner views (views with a current content size
// identifier) whose sizes come from the identifier.
#pragma once

#include <string>

#include "platform/linux/ViewModels.h"

struct AdFramework {
  bool bannerClassExists = true;
  // Newer systems name the sizes by orientation; older ones by their pixel sizes.
  bool hasOrientationIdentifiers = true;
};

AdFramework& GetAdFramework();

constexpr const char* kADBannerContentSizeIdentifierPortrait =
    "ADBannerContentSizeIdentifierPortrait";
constexpr const char* kADBannerContentSizeIdentifierLandscape =
    "ADBannerContentSizeIdentifierLandscape";
constexpr const char* kADBannerContentSizeIdentifier320x50 = "ADBannerContentSizeIdentifier320x50";
constexpr const char* kADBannerContentSizeIdentifier480x32 = "ADBannerContentSizeIdentifier480x32";

class AdBannerView : public ShellView {
 public:
  AdBannerView() : ShellView("adBanner") {}
  std::string currentContentSizeIdentifier;
  // The banner size of an identifier in points (phones: 320x50 portrait, 480x32 landscape;
  // tablets: 768x66 and 1024x66); an unknown identifier gives a zero size.
  static ViewRect SizeFromContentSizeIdentifier(const std::string& identifier);
};

// An interstitial ad: only its delegate's messages matter to the shell.
class AdInterstitial {};
