// The pull tab's navigation controller: the overlay that comes in from a screen edge over the
// running game with a strip of tabs (drawn from the theme's tab skins), one banner row or a full
// page. It slides between four states with the theme's geometry, squeezes its page for the
// keyboard, follows rotations and closes on request; touches outside its visible parts fall
// through to the game. Its content: each tab opens a server page (with its query parameters),
// pages are pushed and popped along the base's history, links expand the overlay, fetch notices
// for the page last pushed adjust the overlay, and the newsfeed page rotates its rows as a
// one-row banner.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"
#include "playerservices/ui/ZQOverlayPageServices.h"
#include "playerservices/ui/ZQSkinnedView.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/ImageView.h"

class ZQGenericTableViewController;
class ZQUIDescription;

class ZQPullTabViewControllerDelegate {
 public:
  virtual ~ZQPullTabViewControllerDelegate() = default;
  // Once, after the overlay has torn itself down.
  virtual void onPullTabViewControllerDeactivated() = 0;
};

// The overlay's root view, as large as the screen: it takes a point only where a visible
// subview does.
class ZQPullTabView : public viewkit::View {
 public:
  using View::View;
  std::string ClassName() const override { return "ZQPullTabView"; }
  bool pointInside(viewkit::Point point) const override;
};

enum ZQPullTabState {
  kPullTabOffscreen = 0,
  kPullTabTabVisible = 1,
  kPullTabBanner = 2,
  kPullTabFull = 3,
};

class ZQPullTabViewController : public ZQOverlayPageServices, public ZQSkinnedViewDelegate {
 public:
  ZQPullTabViewController() : ZQOverlayPageServices("ZQPullTabViewController") {}
  ~ZQPullTabViewController() override;
  // initWithDelegate:andLandscapeView:andPortraitView:parentView:fromScreenEdge:withState:
  // withLaunchUrl:withFrameData:andConfigData:. The delegate and the parent view are not
  // retained; the launch URL is not used. The overlay is in the parent view on return.
  static std::shared_ptr<ZQPullTabViewController> initWithDelegate(
      ZQPullTabViewControllerDelegate* delegate, const std::string& landscapeSkinId,
      const std::string& portraitSkinId, viewkit::View* parentView, int edge, int state,
      const std::optional<std::string>& launchUrl, ZQSkin frameData, ZQSkin configData);

  void loadView() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;

  // Closing.
  void deactivateWithAnimation(bool animated);
  void doDeactivation();
  void cleanUp();
  void removePrimaryView();

  // The state machine.
  void showPullTab();
  void changeState();
  void changeStateFrom(int from, int to, double duration,
                       const std::optional<std::string>& animRef);
  void pullTabStateChangeComplete(const std::string& animRef);
  void resetLantrelPullTabState();
  viewkit::Point offsetForState(int state);

  // Theme geometry.
  const PlatformValue* configDataFromThemeFile() const;
  viewkit::Rect contentRectFromThemeFile() const;
  float borderSizeFromThemeFile() const;
  float tabSizeFromThemeFile() const;
  float borderAndTabSizeFromThemeFile() const;
  viewkit::Rect fullContentRect() const;
  const PlatformValue* translationsFromThemeFile() const;
  const PlatformValue* keyboardDataFromThemeFileForOrientation(int orientation) const;
  viewkit::Rect rectFromThemeFileWithOrientation(const std::string& name) const;
  viewkit::Rect rectForOrientation(int orientation) const;
  viewkit::AffineTransform transformForAnimation(bool shown) const;
  float getHeightOfCurrentRow();
  void setHeightAndTransformForBanner();

  // The tab strip.
  void usePullTabWithPortraitSkin(const std::string& portrait, const std::string& landscape);
  const PlatformValue* skinItemForId(const std::string& itemId, bool inPortrait,
                                     const std::optional<std::string>& suffix) const;
  void attachOverlay();
  void setBackButtonDisabled(bool disabled, bool lazy);
  void skinnedViewButtonPressedWithId(ZQSkinnedView& view, const std::string& itemId,
                                      const std::string& itemType,
                                      const std::optional<std::string>& themeUrl) override;
  bool respondsToNormalImageForTabOrButton() const override { return true; }
  std::optional<std::string> normalImageForTabOrButton(const PlatformValue& item,
                                                       const std::string& itemId) override;
  bool respondsToDepressedImageForTabOrButton() const override { return true; }
  std::optional<std::string> depressedImageForTabOrButton(const PlatformValue&,
                                                          const std::string&) override {
    return std::nullopt;
  }

  // Rotation and keyboard.
  void willRotate();
  void didRotate();
  void keyboardWillAppearNotification(const Notification& notification);
  void keyboardWillDisappearNotification(const Notification& notification);
  void closeKeyboard();
  float keyboardSquishAmountForTableView();

  // Tab pages. The first half only raises the flag; the page opens on the next main-loop turn.
  void doDoOpenUrlOnTab(const std::string& href) override;
  // "newsfeed.cuid": the banner parameters; any other page: "inTabbedView" = "1".
  PlatformValue paramDictionary(const std::string& href) const;
  // {"href", "id"} of the first tab item of the portrait skin (with that id), or nothing.
  std::optional<PlatformValue> findFirstTabUrlAndId() const;
  std::optional<PlatformValue> findTabUrlForId(const std::optional<std::string>& tabId) const;

  // Pages.
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation) override;
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation, bool noStackPush) override;
  void doEndAnimations();
  void popViewWithAnimation(int animation) override;
  bool respondsToGotBackNav() const override { return true; }
  void genericTableViewControllerGotBackNav() override;
  void genericTableViewControllerFailedToLoadPage(ZQGenericTableViewController& page) override;
  void genericTableViewControllerLoadedPage(ZQGenericTableViewController&) override {}
  bool respondsToPrefetchUrlLoaded() const override { return true; }
  void prefetchUrlLoaded() override;
  bool respondsToNoPrefetchUrlsToLoad() const override { return true; }
  void noPrefetchUrlsToLoad() override { prefetchUrlLoaded(); }
  void genericTableViewControllerScrollViewWillBeginDragging(viewkit::ScrollView&) override {
    _isDragging = true;
  }
  void genericTableViewControllerScrollViewDidEndDragging(viewkit::ScrollView&, bool) override {
    _isDragging = false;
  }
  void genericTableViewControllerScrollViewDidEndDecelerating(viewkit::ScrollView&) override {
    _isDragging = false;
  }
  void loadUiDescription() override;
  void listItemSelectedNotification(const Notification& notification) override;
  void fetchUpdateNotification(const Notification& notification);
  ZQGenericTableViewController* incomingPage() const { return _incomingViewController.get(); }

  // Navigation switches.
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId) override;
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId,
                                  const std::optional<std::string>& urlString) override;
  void activateBasicNavUiWithTab(bool tab) override;
  void activateBasicNavUiWithTab(bool tab, const std::optional<std::string>& urlString) override;
  void userSignedInChange();

  // Banner rotation.
  void initBannerScroll();
  void endBannerScroll();
  void doBannerScroll();
  // The current row's banner delay when it has one, else 5.0 s.
  double bannerItemDelay() const;
  bool canDoScroll() const;
  void disableNewsfeedScrolling();

  // The banner entries of a newsfeed page: {"elementIndex", "height" (half the row's),
  // "delay", "bannerType"} and "bannerId" for a lite banner; none for other pages.
  static std::optional<PlatformValue> bannerOverridesFromCurrentUiDescription(
      const ZQUIDescription& description);
  void set_bannerOverrides(std::optional<PlatformValue> overrides) {
    _bannerOverrides = std::move(overrides);
  }

  bool twoStageMode() const { return _twoStageMode; }
  void setTwoStageMode(bool on) { _twoStageMode = on; }
  const std::optional<std::string>& leaderboardId() const { return _leaderboardId; }
  void setLeaderboardId(std::optional<std::string> id) { _leaderboardId = std::move(id); }
  int fromEdge() const { return _fromEdge; }
  int initialState() const { return _initialState; }
  void setInitialState(int state) { _initialState = state; }
  const std::string& portraitPullTabLaunchString() const { return _portraitPullTabLaunchString; }
  const std::string& landscapePullTabLaunchString() const { return _landscapePullTabLaunchString; }
  const ZQSkin& frameData() const { return _frameData; }
  const ZQSkin& configData() const { return m_ConfigData; }
  ZQSkinnedView* portraitPullTabView() const { return _portraitPullTabView.get(); }
  ZQSkinnedView* landscapePullTabView() const { return _landscapePullTabView.get(); }
  // The page on display (the content puts it there).
  void setPrimaryViewController(std::shared_ptr<ZQGenericTableViewController> page);
  ZQGenericTableViewController* primaryViewController() const {
    return _primaryViewController.get();
  }
  ZQGenericTableViewController* pageOnDisplay() const override {
    return _primaryViewController.get();
  }
  const std::optional<std::string>& selectedTabId() const { return _selectedTabId; }
  viewkit::Point offset() const { return _offset; }
  viewkit::Point keyboardViewOffset() const { return _keyboardViewOffset; }
  float keyboardSquishAmount() const { return _keyboardSquishAmount; }

  std::shared_ptr<ZQUIDescription> _currentUIDescription;
  std::optional<PlatformValue> _bannerOverrides;
  int _state = kPullTabOffscreen;
  int _currentBannerRow = 0;
  bool _backButtonPressed = false;
  bool _bannerTouchActivation = false;
  bool _isDragging = false;
  bool _userScrollEnabled = true;
  std::string minsSinceInstall;
  std::optional<std::string> lastBannerId;

 private:
  float Translation(const char* key) const;
  bool NaturalOrientation() const;
  ZQSkinnedView* ShownTabView() const;
  viewkit::View* PageView() const;
  void TranslateTabViews(float dx, float dy);
  void PlaceRootView();

  ZQPullTabViewControllerDelegate* _delegate = nullptr;  // not retained
  viewkit::View* _parentView = nullptr;                  // not retained
  int _initialState = 0;
  int _fromEdge = 0;
  bool _twoStageMode = false;
  std::optional<std::string> _leaderboardId;
  std::string _portraitPullTabLaunchString, _landscapePullTabLaunchString;
  ZQSkin _frameData, m_ConfigData;
  ZQSkin _portraitSkin, _landscapeSkin;
  std::shared_ptr<ZQSkinnedView> _portraitPullTabView, _landscapePullTabView;
  std::shared_ptr<viewkit::ImageView> _portraitOverlay, _landscapeOverlay;
  std::shared_ptr<ZQGenericTableViewController> _primaryViewController, _incomingViewController;
  std::optional<std::string> _selectedTabId;
  ZQSkinnedView* _currentEditingItem = nullptr;
  viewkit::Point _offset, _keyboardViewOffset;
  float _keyboardSquishAmount = 0;
  uint64_t m_BannerStep = 0;
  uint64_t m_ResetTimer = 0;
  uint64_t m_FetchObserver = 0;
  // Set once the overlay is torn down: a second closing notice tells the delegate nothing more.
  bool m_Deactivated = false;
  void ScheduleBannerStep();
  void RenewFetchObservation();
};
