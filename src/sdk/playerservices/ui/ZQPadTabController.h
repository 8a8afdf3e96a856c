// The tablet's full-screen interface: one vertical tab bar at the screen edge and every page in
// a popover pointing at the tab or link that opened it. One popover is reused for a tab's pages;
// older popovers (a photo picker's) are dimmed and spread to the right of the first anchor. While
// popovers are open a full-screen button under them catches the touches outside and closes them;
// with none open the view shrinks to the bar so the game keeps its touches. The game is told
// once when popovers open and once when the last one closes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/PlatformValue.h"
#include "playerservices/ui/ZQOverlayPageServices.h"
#include "playerservices/ui/ZQSkinnedView.h"

class ZQPadTabController : public ZQOverlayPageServices, public ZQSkinnedViewDelegate {
 public:
  // One open popover: its anchor in the big button's coordinates and the x positions of the
  // last rearrangement.
  struct PopoverEntry {
    std::shared_ptr<viewkit::PopoverController> popover;
    viewkit::Rect startRect;
    float wantedX = 0;
    std::optional<float> currentX;
  };

  ZQPadTabController() : ZQOverlayPageServices("ZQPadTabController") {}
  ~ZQPadTabController() override;
  // initWithDefaultTabId:andUrlString:loginRequired: (position 1).
  static std::shared_ptr<ZQPadTabController> initWithDefaultTabId(
      const std::optional<std::string>& tabId, const std::optional<std::string>& urlString,
      bool loginRequired);

  // The view.
  void loadView() override;
  void viewDidLoad() override;
  void delayedViewDidLoad();
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void doRemoveLastPopoverForOrientationChange();
  void doOpenLastPopoverForOrientationChange(const std::optional<std::string>& url);
  // Root view states: intercepting (popovers open) covers the screen, else the bar's size.
  void updateMainViewShouldIntercept(bool intercept, bool opaque);
  // The bar-only origin of the root view by device orientation, mode and theme.
  static viewkit::Point BarOnlyOrigin(int orientation, bool fullMode, bool statusBarSkin,
                                      viewkit::Size barSize);

  // The bar.
  void useNavBarWithLeftSkin(const std::string& left, const std::string& bottom);
  void setPadTabPosition(int position);
  // Slides the bar out, then runs done on the main loop; at once when there is no bar.
  void animatePadBarOutOfViewAndTell(std::function<void()> done);
  void setBackButtonDisabled(bool disabled, bool lazy);

  // Modes.
  void activateWithDefaultTabId(const std::optional<std::string>& tabId,
                                const std::optional<std::string>& urlString,
                                bool loginRequired) override;
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId) override;
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId,
                                  const std::optional<std::string>& urlString) override;
  void activateBasicNavUiWithTab(bool tab) override;
  void activateBasicNavUiWithTab(bool tab, const std::optional<std::string>& urlString) override;

  // Pages in popovers.
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation) override;
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation, bool noStackPush) override;
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation,
                const viewkit::Rect& fromRect, viewkit::View* inView, bool noStackPush);
  void popViewWithAnimation(int animation) override;
  ZQGenericTableViewController* currentDisplayedGenericTableViewController() const;
  void genericTableViewControllerFailedToLoadPage(ZQGenericTableViewController& page) override;
  void genericTableViewControllerLoadedPage(ZQGenericTableViewController& page) override;
  bool respondsToGotTouchPoint() const override { return true; }
  void genericTableViewControllerGotTouchPoint(viewkit::Point point,
                                               ZQGenericTableViewController& page,
                                               viewkit::View& view) override;
  bool respondsToGotBackNav() const override { return true; }
  void genericTableViewControllerGotBackNav() override { popViewWithAnimation(0); }

  // The popover stack.
  void addPopoverToStack(std::shared_ptr<viewkit::PopoverController> popover,
                         const viewkit::Rect& normalisedRect);
  viewkit::Rect normalisedRectForRect(const viewkit::Rect& rect, viewkit::View* inView) const;
  void rearrangePopoversWithForce(bool force, bool leaveGap);
  void dimPopovers();
  void clearAllPopoversAndTellClient(bool tell);
  void clearLastPopover();
  void clearPopover(viewkit::PopoverController* popover);
  static viewkit::View* popoverViewForController(viewkit::PopoverController* popover);
  std::vector<viewkit::View*> popoverPassthroughViews() const;
  bool popoverControllerShouldDismissPopover(viewkit::PopoverController&) override { return false; }
  void popoverControllerDidDismissPopover(viewkit::PopoverController& popover) override;

  // Touches.
  void skinnedViewButtonPressedWithId(ZQSkinnedView& view, const std::string& itemId,
                                      const std::string& itemType,
                                      const std::optional<std::string>& themeUrl) override;
  void doDoOpenUrlOnTab(const std::string& href) override;
  void do_bigButton();

  // Bars' description, lookups, the game.
  void loadUiDescription() override;
  void fetchUpdateNotification(const Notification& notification);
  std::optional<std::string> tabUrlStringForTabId(const std::string& tabId) override;
  std::optional<std::string> defaultTabUrlString();
  void tellClientiPadPopoversActivated();
  void tellClientiPadPopoversDeactivated();

  // Side flows of the tablet.
  void initiateImagePickerWithType(int type, const std::optional<std::string>& urlString,
                                   const viewkit::Rect& fromRect, viewkit::View* inView) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(
      viewkit::ImagePickerController& picker, const viewkit::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(viewkit::ImagePickerController& picker) override;
  void doImagePickerWithImage(const std::shared_ptr<viewkit::Bitmap>& image) override;
  void displayIncomingPushNotice(const std::string& text,
                                 const std::optional<std::string>& urlString,
                                 const std::optional<std::string>& tabId) override;
  // alertView:clickedButtonAtIndex: with the pressed button's title.
  void alertViewClickedButtonWithTitle(const std::string& title);
  void twitterSessionRequiredPageRefresh();
  void twitterSessionRequiredPageRefreshWithUrl(const std::optional<URL>& url) {
    sessionRequiredPageRefreshWithUrl(url);
  }
  void twitterUserLogin(const std::string& urlString) { userLogin(urlString); }
  void facebookSessionRequiredPageRefresh();
  void facebookSessionRequiredPageRefreshWithUrl(const std::optional<URL>& url) {
    sessionRequiredPageRefreshWithUrl(url);
  }
  void facebookUserLogin(const std::string& urlString) { userLogin(urlString); }
  // A fresh load of url in place of the page on display; a queued load of url shown the same way.
  void sessionRequiredPageRefreshWithUrl(const std::optional<URL>& url);
  void userLogin(const std::string& urlString);

  ZQGenericTableViewController* pageOnDisplay() const override {
    return currentDisplayedGenericTableViewController();
  }
  const std::vector<PopoverEntry>& popoverStack() const { return _popoverInfoStack; }
  ZQSkinnedView* leftBar() const { return _leftBarView.get(); }
  ZQEventButton* bigButton() const { return _bigButton; }
  bool uiHasBeenActivated() const { return _uiHasBeenActivated; }
  bool popoversActivatedBuffer() const { return _popoversActivatedBuffer; }
  float firstPopoverNormalisedX() const { return _firstPopoverNormalisedX; }
  float firstPopoverGap() const { return _firstPopoverGap; }
  // The incoming-notice alert on screen: its title and message, or nothing.
  const std::optional<std::pair<std::string, std::string>>& alertShown() const { return m_Alert; }

  std::shared_ptr<ZQUIDescription> _currentUIDescription, _pendingUIDescription;
  ZQSkin _leftBarSkin;
  std::optional<std::string> _defaultTabId, _selectedTabId;
  std::optional<std::string> _launchUrlStringMainNav, _launchUrlStringBasicNav;
  int _currentPadTabPosition = 1;

 private:
  std::shared_ptr<ZQUIDescription> PageData(const std::optional<std::string>& url) const;
  std::optional<std::string> TabUrlInSkin(const std::string& tabId, const char* skin) const;
  void RestartFetchingLater();
  void ShowBarForPosition();

  std::shared_ptr<ZQSkinnedView> _leftBarView, _outgoingBarView;
  std::vector<PopoverEntry> _popoverInfoStack;
  viewkit::PopoverController* _lastPopoverAdded = nullptr;  // not retained
  ZQEventButton* _bigButton = nullptr;                      // owned by the root view
  bool _uiHasBeenActivated = false;
  bool _isFirstPageOfSession = false;
  bool _tabViewGotButton = false;
  bool _popoversActivatedBuffer = false;
  bool _recreatePopoverPostOrientation = false;
  std::optional<std::string> _urlPostOrientation;
  float _firstPopoverNormalisedX = 0, _firstPopoverGap = 0, _lastPopoverShift = 0;
  bool m_LastWasAdd = false;
  std::optional<std::pair<std::string, std::string>> m_Alert;
  uint64_t m_FetchRestartTimer = 0, m_ReopenTimer = 0;
};
