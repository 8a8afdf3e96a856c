// The embedded interface: one server page inside a view of the game, laid out in a 320 × 320
// square and scaled onto the launch rectangle the game chose. Pages are pushed and popped along
// the base's URL history, links go through the base's dispatcher, and the page services come
// from ZQOverlayPageServices. No tab strip, slide states or banner.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "playerservices/ui/ZQOverlayPageServices.h"
#include "playerservices/ui/ZQSkinnedView.h"

class ZQGenericTableViewController;

class ZQEmbeddedViewControllerDelegate {
 public:
  virtual ~ZQEmbeddedViewControllerDelegate() = default;
  virtual void onEmbeddedViewControllerDeactivated() = 0;
  virtual void onEmbeddedViewControllerFailedToLoadPage() = 0;
};

class ZQEmbeddedViewController : public ZQOverlayPageServices, public ZQSkinnedViewDelegate {
 public:
  static constexpr float kPageSide = 320;

  ZQEmbeddedViewController() : ZQOverlayPageServices("ZQEmbeddedViewController") {}
  ~ZQEmbeddedViewController() override;
  // initWithDelegate:andFrame:parentView:withLaunchUrl: (delegate and parent not retained). The
  // view is built at once and the first page pushed.
  static std::shared_ptr<ZQEmbeddedViewController> initWithDelegate(
      ZQEmbeddedViewControllerDelegate* delegate, const viewkit::Rect& frame,
      viewkit::View* parentView, const std::string& launchUrl);

  void loadView() override;
  // The scale of the page square onto the launch rectangle (computed once, with the view).
  viewkit::AffineTransform transformForOrientation(int orientation) const;
  static viewkit::Rect primaryViewRectForOrientation(int) {
    return viewkit::Rect(0, 0, kPageSide, kPageSide);
  }
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willRotate();
  void didRotate();

  // Tears down and tells the delegate, whether or not the first page is on display yet.
  void doDeactivation();
  void cleanUp();
  void removePrimaryView();

  // Pages.
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation) override;
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation, bool noStackPush) override;
  void doEndAnimations();
  void popViewWithAnimation(int animation) override;
  bool respondsToGotBackNav() const override { return true; }
  void genericTableViewControllerGotBackNav() override { popViewWithAnimation(4); }
  void genericTableViewControllerFailedToLoadPage(ZQGenericTableViewController& page) override;
  void genericTableViewControllerLoadedPage(ZQGenericTableViewController&) override {}
  void displayIncomingPushNotice(const std::string&, const std::optional<std::string>&,
                                 const std::optional<std::string>&) override {}
  void activateWithDefaultTabId(const std::optional<std::string>&,
                                const std::optional<std::string>&, bool) override {}
  void setBackButtonDisabled(bool, bool) {}
  void loadUiDescription() override;

  // Tabs (no view of the embedded interface sends presses; kept for the interface).
  void skinnedViewButtonPressedWithId(ZQSkinnedView& view, const std::string& itemId,
                                      const std::string& itemType,
                                      const std::optional<std::string>& themeUrl) override;
  void doDoOpenUrlOnTab(const std::string& href) override;
  static PlatformValue findFirstTabUrlAndId();
  std::optional<std::string> tabUrlStringForTabId(const std::string& tabId) override;
  bool respondsToNormalImageForTabOrButton() const override { return true; }
  std::optional<std::string> normalImageForTabOrButton(const PlatformValue& item,
                                                       const std::string& id) override;
  bool respondsToDepressedImageForTabOrButton() const override { return true; }

  // Links, fetch notices, navigation switches.
  void listItemSelectedNotification(const Notification& notification) override;
  void fetchUpdateNotification(const Notification& notification);
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId) override;
  void activateGlobalNavUiAsGuest(bool guest, const std::string& tabId,
                                  const std::optional<std::string>& urlString) override;
  void activateBasicNavUiWithTab(bool tab) override;
  void activateBasicNavUiWithTab(bool tab, const std::optional<std::string>& urlString) override;
  void userSignedInChange();

  ZQGenericTableViewController* pageOnDisplay() const override {
    return _primaryViewController.get();
  }
  // Puts a page on display at once (tests and the transition's end).
  void setPrimaryViewController(std::shared_ptr<ZQGenericTableViewController> page);
  const std::string& launchUrl() const { return _launchUrlString; }
  const viewkit::Rect& launchFrame() const { return _launchFrame; }
  viewkit::View* portraitContainer() const { return _portraitPullTabView.get(); }
  viewkit::View* landscapeContainer() const { return _landscapePullTabView.get(); }
  ZQGenericTableViewController* incomingPage() const { return _incomingViewController.get(); }

  std::shared_ptr<ZQUIDescription> _currentUIDescription;
  std::optional<std::string> _selectedTabId;
  std::optional<std::string> _leaderboardId;

 private:
  viewkit::View* ShownContainer() const;
  std::shared_ptr<ZQUIDescription> PageDataFor(const std::string& url, int viewType) const;

  ZQEmbeddedViewControllerDelegate* _delegate = nullptr;
  viewkit::View* _parentView = nullptr;
  std::shared_ptr<ZQGenericTableViewController> _primaryViewController, _incomingViewController;
  std::shared_ptr<viewkit::View> _portraitPullTabView, _landscapePullTabView;
  std::string _launchUrlString;
  viewkit::Rect _launchFrame;
  viewkit::AffineTransform m_PageTransform;
};
