// The delegates of ad banners and interstitial ads: they keep an ad's last error, attach a
// loaded banner to the game's view, pause the player while an ad takes over the screen, and
// keep a banner in place across orientation changes. Nothing in the player creates ads; these
// act once an ad object with such a delegate exists. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/AdViews.h"
#include "platform/linux/PlatformNotifications.h"

struct iPhoneADError {
  int code = 0;
  std::string description;
  std::string failureReason;
};

class ADBannerViewObserver;

// A banner placed by the game: placement 0 none, 1 top, 2 bottom.
struct iPhoneADBannerView {
  AdBannerView* view = nullptr;
  ADBannerViewObserver* observer = nullptr;
  bool automaticSize = false;
  int placement = 0;
};

// The content size identifier of a kind (1 portrait, 2 landscape), chosen once on first use by
// what the system provides; null for other kinds.
const std::string* GetBannerContentSizeIdentifier(int kind);
// Forgets the choice so that a test can present another system.
void ResetBannerContentSizeIdentifiersForTests();
// The banner size of a kind; zero when the system has no banner class.
ViewRect GetBannerSize(int kind);
void SetBannerKind(AdBannerView& banner, int kind);
// 1 or 2 when the banner's identifier is one of the two, else 0.
int GetBannerKind(const AdBannerView& banner);

// The error record an ad failure leaves: code, description and failure reason (empty when the
// platform gives none).
std::unique_ptr<iPhoneADError> MakeADError(const PlatformError& error);

class iPhoneADBannerViewDelegate {
 public:
  void BannerViewDidLoadAd(AdBannerView& banner);
  void BannerViewDidFailToReceiveAd(AdBannerView& banner, const PlatformError& error);
  // Pauses the player when the action stays inside the application; answers true.
  bool BannerViewActionShouldBegin(AdBannerView& banner, bool willLeaveApplication);
  void BannerViewActionDidFinish(AdBannerView& banner);
  void ResetError() { m_Error.reset(); }
  const iPhoneADError* GetError() const { return m_Error.get(); }

 private:
  std::unique_ptr<iPhoneADError> m_Error;
};

class iPhoneADInterstitialAdDelegate {
 public:
  void InterstitialAdDidLoad(AdInterstitial& ad);
  void InterstitialAdDidFail(AdInterstitial& ad, const PlatformError& error);
  bool InterstitialAdActionShouldBegin(AdInterstitial&, bool) { return true; }
  void InterstitialAdActionDidFinish(AdInterstitial&) {}
  void InterstitialAdDidUnload(AdInterstitial& ad);
  void ResetError() { m_Error.reset(); }
  const iPhoneADError* GetError() const { return m_Error.get(); }

 private:
  std::unique_ptr<iPhoneADError> m_Error;
};

// Hides a banner around an orientation change and lays it out again for the new orientation.
class ADBannerViewObserver {
 public:
  explicit ADBannerViewObserver(iPhoneADBannerView* banner);
  void OrientationWillChange();
  void OrientationDidChange();
  bool IsVisible() const { return m_Visible; }

 private:
  bool IsShown() const;

  iPhoneADBannerView* m_View;
  bool m_Visible;
};
