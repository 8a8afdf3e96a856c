/*
 * Turns ad callbacks into player state and lays out banners around a rotation. A banner's kind, 1
 * or 2, maps to an identifier string that is chosen on first use and then cached, and sizes and
 * comparisons go through that cache. A failure replaces the delegate's error record and a later
 * load clears it. ADBannerViewObserver needs its two orientation calls in order, since the first
 * stores the visibility that the second restores.
 */
#include "player/shell/AdDelegates.h"

#include "platform/linux/DeviceModel.h"
#include "player/shell/AppController.h"
#include "player/shell/GlesSurface.h"
#include "player/shell/ShellScreenState.h"

namespace {

struct ContentSizeIdentifiers {
  bool chosen = false;
  std::string portrait;
  std::string landscape;
};

ContentSizeIdentifiers& Identifiers() {
  static ContentSizeIdentifiers identifiers;
  return identifiers;
}

}  // namespace

// The pointer refers to the static cache, so it stays valid, but a reset changes the text behind
// it.
const std::string* GetBannerContentSizeIdentifier(int kind) {
  ContentSizeIdentifiers& ids = Identifiers();
  if (!ids.chosen) {
    // Both names follow from one test, so the pair never mixes a named and a sized identifier.
    const bool named = GetAdFramework().hasOrientationIdentifiers;
    ids.portrait =
        named ? kADBannerContentSizeIdentifierPortrait : kADBannerContentSizeIdentifier320x50;
    ids.landscape =
        named ? kADBannerContentSizeIdentifierLandscape : kADBannerContentSizeIdentifier480x32;
    ids.chosen = true;
  }
  if (kind == 1) return &ids.portrait;
  if (kind == 2) return &ids.landscape;
  return nullptr;
}

void ResetBannerContentSizeIdentifiersForTests() { Identifiers() = ContentSizeIdentifiers{}; }

ViewRect GetBannerSize(int kind) {
  const std::string* identifier = GetBannerContentSizeIdentifier(kind);
  if (!GetAdFramework().bannerClassExists || identifier == nullptr) return ViewRect{};
  return AdBannerView::SizeFromContentSizeIdentifier(*identifier);
}

// A kind other than 1 or 2 clears the identifier instead of keeping the old one.
void SetBannerKind(AdBannerView& banner, int kind) {
  const std::string* identifier = GetBannerContentSizeIdentifier(kind);
  banner.currentContentSizeIdentifier = identifier != nullptr ? *identifier : std::string();
}

int GetBannerKind(const AdBannerView& banner) {
  for (int kind = 1; kind <= 2; ++kind)
    if (banner.currentContentSizeIdentifier == *GetBannerContentSizeIdentifier(kind)) return kind;
  return 0;
}

std::unique_ptr<iPhoneADError> MakeADError(const PlatformError& error) {
  auto record = std::make_unique<iPhoneADError>();
  record->code = error.code;
  record->description = error.localizedDescription.value_or(std::string());
  record->failureReason = error.localizedFailureReason.value_or(std::string());
  return record;
}

void iPhoneADBannerViewDelegate::BannerViewDidLoadAd(AdBannerView& banner) {
  ResetError();
  // A banner that already has a superview stays where it is.
  if (banner.GetSuperview() != nullptr) return;
  if (ShellView* view = GetKorvaViewControllerView()) view->AddSubview(&banner);
}

void iPhoneADBannerViewDelegate::BannerViewDidFailToReceiveAd(AdBannerView&,
                                                              const PlatformError& error) {
  m_Error = MakeADError(error);
}

bool iPhoneADBannerViewDelegate::BannerViewActionShouldBegin(AdBannerView&,
                                                             bool willLeaveApplication) {
  if (!willLeaveApplication) AppController::KorvaPause(true);
  return true;
}

void iPhoneADBannerViewDelegate::BannerViewActionDidFinish(AdBannerView&) {
  AppController::KorvaPause(false);
}

void iPhoneADInterstitialAdDelegate::InterstitialAdDidLoad(AdInterstitial&) { ResetError(); }

void iPhoneADInterstitialAdDelegate::InterstitialAdDidFail(AdInterstitial&,
                                                           const PlatformError& error) {
  m_Error = MakeADError(error);
}

void iPhoneADInterstitialAdDelegate::InterstitialAdDidUnload(AdInterstitial&) {
  AppController::KorvaPause(false);
}

ADBannerViewObserver::ADBannerViewObserver(iPhoneADBannerView* banner)
    : m_View(banner), m_Visible(false) {
  m_Visible = IsShown();
}

bool ADBannerViewObserver::IsShown() const {
  return m_View != nullptr && m_View->view != nullptr && !m_View->view->hidden;
}

// Visibility is sampled before hiding; a second call without OrientationDidChange in between would
// sample the hidden state.
void ADBannerViewObserver::OrientationWillChange() {
  m_Visible = IsShown();
  if (m_View != nullptr && m_View->view != nullptr) m_View->view->hidden = true;
}

void ADBannerViewObserver::OrientationDidChange() {
  if (m_View == nullptr || m_View->view == nullptr) return;
  AdBannerView& banner = *m_View->view;
  const ShellScreenState& screen = GetShellScreenState();
  const int orientation = screen.currentOrientation;
  // The kind is set before the placement because the bottom position subtracts the height of the
  // new kind.
  if (m_View->automaticSize) SetBannerKind(banner, IsLandscapeOrientation(orientation) ? 2 : 1);

  if (m_View->placement == 2) {
    const float scale = GetContentScale() > 0.0f ? GetContentScale() : 1.0f;
    banner.bounds.x = 0;
    // Pixels become points first: a height of 960 pixels at scale 2 with a banner of 50 points
    // gives y = 960 / 2 - 50 = 430.
    banner.bounds.y =
        static_cast<float>(screen.height) / scale - GetBannerSize(GetBannerKind(banner)).height;
  } else if (m_View->placement == 1) {
    const DeviceProfile& profile = GetDevice().profile;
    const ViewRect bar =
        GetStatusBar().Frame(orientation, profile.screenWidthPoints, profile.screenHeightPoints);
    banner.bounds.x = 0;
    // In landscape the bar's thickness is taken from the width of its frame, in portrait from the
    // height.
    banner.bounds.y = IsLandscapeOrientation(orientation) ? bar.width : bar.height;
  }
  // A banner that was hidden before the rotation stays hidden.
  if (m_Visible) banner.hidden = false;
}
