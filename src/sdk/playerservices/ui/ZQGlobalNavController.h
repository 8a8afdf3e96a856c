// The phone's full-screen interface: a bar of tabs (and, with the theme's status-bar skin, a
// status bar and small banners) per orientation over one server page at a time. It opens in the
// basic mode (the splash page) or the full mode (the tab pages), animates from page to page
// along the base's URL history, fetches the bars' own description, follows rotation and the
// keyboard, and runs the page services (photo, text message, affiliate redirect) and the
// incoming-notice question.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"
#include "playerservices/ui/ZQModalViewController.h"
#include "playerservices/ui/ZQOverlayPageServices.h"
#include "playerservices/ui/ZQSkinnedView.h"
#include "viewkit/ImageView.h"

class ZQGlobalNavController : public ZQOverlayPageServices,
                              public ZQSkinnedViewDelegate,
                              public ZQModalViewDelegate {
 public:
  ZQGlobalNavController() : ZQOverlayPageServices("ZQGlobalNavController") {}
  ~ZQGlobalNavController() override;
  // initWithDefaultTabId:andUrlString:loginRequired: (the view is built when it is first asked
  // for, as the session adds it to the window).
  static std::shared_ptr<ZQGlobalNavController> initWithDefaultTabId(
      const std::optional<std::string>& tabId, const std::optional<std::string>& urlString,
      bool loginRequired);

  // Geometry. The 320 × 320 page area: (0, 0) in portrait; (160, 0) in landscape, (115, 0) with
  // the theme's status-bar skin.
  static viewkit::Rect PageArea(bool landscape, bool statusBarSkin);
  // Where a page starts and ends for a transition kind: 0 none, 1 (and any unknown kind) from the
  // right, 2 from below, 3 from the left, 4 going back (the page on screen leaves to the right).
  static viewkit::Rect RectForBeforeAnimation(int kind, bool landscape, bool statusBarSkin);
  static viewkit::Rect RectForAfterAnimation(int kind, bool landscape, bool statusBarSkin);
  static viewkit::Rect TabBarFrame(bool landscape, bool statusBarSkin);
  static viewkit::Rect BasicBannerFrame(bool landscape);
  // The page's frame after a rotation or a keyboard change (shorter while the keyboard is out).
  static viewkit::Rect PageFrame(bool landscape, bool statusBarSkin, bool keyboardOut);
  // The navigation mode at opening: full when this is not the first opening of the day and a
  // valid sign-in cookie is held, or when there is no network (cached pages, not the splash).
  static bool FullModeFor(bool firstUiActivationToday, bool validLoginCookie,
                          int reachabilityStatus);
  static bool shouldOpenInFullMode();  // from the login handler and the session's reachability
  // The tab shown pressed for tab: itself when the bar skin has it, else "profiletab" or
  // "splashtab" when the skin has them, else "profiletab".
  static std::string PressedTabFor(const std::string& tab, const PlatformValue* barSkin);
  // rectForBeforeAnimation: / rectForAfterAnimation: for the device orientation and the theme.
  viewkit::Rect rectForBeforeAnimation(int kind) const;
  viewkit::Rect rectForAfterAnimation(int kind) const;

  // The view and its lifecycle.
  void loadView() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void keyboardWillAppearNotification(const Notification& notification);
  void keyboardWillDisappearNotification(const Notification& notification);
  void reachabilityChanged();

  // Modes.
  void activateWithDefaultTabId(const std::optional<std::string>& tabId,
                                const std::optional<std::string>& urlString,
                                bool loginRequired) override;
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId) override;
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId,
                                  const std::optional<std::string>& urlString) override;
  void activateBasicNavUiWithTab(bool tab) override;
  void activateBasicNavUiWithTab(bool tab, const std::optional<std::string>& urlString) override;

  // Pages.
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation) override;
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation, bool noStackPush) override;
  void popViewWithAnimation(int animation) override;
  void animationDidStop(const ZQGenericTableViewController* incoming);
  void setPrimaryViewControllerNil();
  void genericTableViewControllerFailedToLoadPage(ZQGenericTableViewController& page) override;
  void genericTableViewControllerLoadedPage(ZQGenericTableViewController&) override {}

  // Bars.
  void skinnedViewButtonPressedWithId(ZQSkinnedView& view, const std::string& itemId,
                                      const std::string& itemType,
                                      const std::optional<std::string>& themeUrl) override;
  void doDoOpenUrlOnTab(const std::string& href) override;
  void useNavBarWithPortraitSkin(const std::string& portrait, const std::string& landscape);
  void useStatusBarWithPortraitSkin(const std::string& portrait, const viewkit::Rect& portraitRect,
                                    const std::string& landscape);
  void useLandscapeBasicNavBannerWithPortraitSkin(const std::string& portrait,
                                                  const std::string& landscape);
  void setBackButtonDisabled(bool disabled, bool lazy);
  void loadUiDescription() override;
  void fetchUpdateNotification(const Notification& notification);
  std::optional<std::string> tabUrlStringForTabId(const std::string& tabId) override;
  static std::optional<std::string> tabUrlStringForTabId(const std::string& tabId,
                                                         const PlatformValue* skin);
  std::optional<std::string> defaultTabUrlString();

  // Side flows of the phone.
  void clearUnderlayTimerMethod() override;
  void displayIncomingPushNotice(const std::string& text,
                                 const std::optional<std::string>& urlString,
                                 const std::optional<std::string>& tabId) override;
  void modalViewControllerButtonPressedWithId(ZQModalViewController& dialog,
                                              const std::string& buttonId) override;
  void twitterSessionRequiredPageRefresh();
  void twitterSessionRequiredPageRefreshWithUrl(const std::optional<URL>& url);
  void twitterUserLogin(const std::string& urlString);
  void facebookSessionRequiredPageRefresh();
  void facebookSessionRequiredPageRefreshWithUrl(const std::optional<URL>& url);
  void facebookUserLogin(const std::string& urlString);

  ZQGenericTableViewController* pageOnDisplay() const override {
    return _primaryViewController.get();
  }
  ZQGenericTableViewController* incomingPage() const { return _incomingViewController.get(); }
  bool isFirstPageOfSession() const { return _isFirstPageOfSession; }
  bool uiHasBeenActivated() const { return _uiHasBeenActivated; }
  bool keyboardIsOut() const { return _keyboardIsOut; }

  std::shared_ptr<ZQSkinnedView> _portraitNavBarView, _landscapeNavBarView;
  std::shared_ptr<ZQSkinnedView> _portraitStatusBarView, _landscapeStatusBarView;
  std::shared_ptr<ZQSkinnedView> _portraitBasicNavBannerView, _landscapeBasicNavBannerView;
  std::shared_ptr<ZQModalViewController> _modalViewController;
  std::shared_ptr<viewkit::View> _containerView;
  std::shared_ptr<viewkit::ImageView> _imageView;
  std::shared_ptr<ZQUIDescription> _currentUIDescription;
  ZQSkin _navBarPortraitSkin, _navBarLandscapeSkin;
  ZQSkin _statusBarPortraitSkin, _statusBarLandscapeSkin;
  ZQSkin _navBannerBasicPortraitSkin, _navBannerBasicLandscapeSkin;
  std::optional<std::string> _defaultTabId, _selectedTabId;
  std::optional<std::string> _launchUrlStringMainNav, _launchUrlStringBasicNav;
  std::optional<std::string> _pendingTabId;

 private:
  // The view pages and bars live in: the container with a status-bar skin, else the root.
  viewkit::View* PageParent();
  std::shared_ptr<ZQSkinnedView> MakeBar(ZQSkin skin, const viewkit::Rect& frame);
  void RemoveBar(std::shared_ptr<ZQSkinnedView>* bar);
  void ShowBarsForOrientation(bool landscape);
  void SetBackgroundImage(bool fullMode);
  void RefreshPageWithUrl(const std::optional<URL>& url);
  void LoginWithUrl(const std::string& urlString);

  std::shared_ptr<ZQGenericTableViewController> _primaryViewController, _incomingViewController;
  bool _keyboardIsOut = false;
  bool _uiHasBeenActivated = false;
  bool _isFirstPageOfSession = false;
  bool m_StatusBarSkin = false;
  uint64_t m_FetchRestartTimer = 0;
};
