// The generic table page: one server page shown as a table whose sections are the UI
// description's groups and whose rows are its items, each a skinned cell of the theme. It fetches
// its description when it has none (showing a loading view), rebuilds when the fetch manager
// announces its URL, drops rows the device cannot serve, prefetches linked pages and images,
// refreshes once when the page is mutable, turns row taps into "tablelink" notices for its
// navigation controller (asking first where a row wants confirmation), and collects form data
// for submissions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/NotificationHub.h"
#include "platform/linux/PlatformValue.h"
#include "playerservices/ui/ZQModalViewController.h"
#include "playerservices/ui/ZQSkinnedView.h"
#include "viewkit/GestureRecognizer.h"
#include "viewkit/TableView.h"
#include "viewkit/ViewController.h"

class ZQEventButton;
class ZQGenericTableView;
class ZQMainNavControllerInterface;
class ZQTabLoadingView;
class ZQUIDescription;

constexpr const char* kLantrelEventNotification = "lantrel-event";

class ZQGenericTableViewController : public viewkit::ViewController,
                                     public viewkit::TableViewDataSource,
                                     public viewkit::TableViewDelegate,
                                     public viewkit::ScrollViewDelegate,
                                     public ZQModalViewDelegate,
                                     public ZQSkinnedViewDelegate {
 public:
  // initWithUIDescription:formModel:navController:progressSkin:progressSkinNoBack:backBar:. The
  // form model belongs to the controller's heap (retained here too); the controller is not
  // retained.
  static std::shared_ptr<ZQGenericTableViewController> initWithUIDescription(
      std::shared_ptr<ZQUIDescription> description, std::shared_ptr<PlatformValue> formModel,
      ZQMainNavControllerInterface* navController, std::optional<std::string> progressSkin,
      std::optional<std::string> progressSkinNoBack, bool backBar);
  ~ZQGenericTableViewController() override;
  // The page whose address a notice carries as its sender, or null.
  static ZQGenericTableViewController* pageForObject(const void* object);

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void willDealloc();
  ZQGenericTableView* tableView();

  // Table data source and delegate.
  int numberOfSectionsInTableView(viewkit::TableView&) override;
  int numberOfRowsInSection(viewkit::TableView&, int section) override;
  std::optional<std::string> titleForHeaderInSection(int section) const;
  std::optional<std::string> titleForHeaderInSection(viewkit::TableView&, int section) override {
    return titleForHeaderInSection(section);
  }
  std::shared_ptr<viewkit::TableViewCell> cellForRowAtIndexPath(viewkit::TableView& table,
                                                                viewkit::IndexPath path) override;
  bool respondsToHeightForRow() const override { return true; }
  float heightForRowAtIndexPath(viewkit::TableView& table, viewkit::IndexPath path) override;
  float heightForHeaderInSection(viewkit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(viewkit::TableView& table, viewkit::IndexPath path) override;
  void addBackButtonObserverToCell(viewkit::TableViewCell& cell, const PlatformValue* element);

  // Links and forms.
  void openUrlString(const std::string& link, const PlatformValue* element,
                     const std::optional<std::string>& flags, const viewkit::Rect& rect,
                     viewkit::View* view);
  void postLinkNotificationTimerMethod(const PlatformValue& userInfo);
  void setAllSwitchesToOn();
  void handleRedirectElement(const PlatformValue& element);
  void displayDialogWithUiDescription(std::shared_ptr<ZQUIDescription> description,
                                      ZQModalViewDelegate* delegate);
  void modalViewControllerButtonPressedWithId(ZQModalViewController& controller,
                                              const std::string& buttonId) override;
  void alertViewClickedButtonAtIndex(int index);

  // Loading views.
  void showProgressIndicator();
  void showTabLoadingView();
  void removeProgressIndicator();
  void setBackgroundForTableView();

  // Sizes.
  float totalHeight();
  viewkit::Size contentSizeForViewInPopoverView() { return {320, totalHeight()}; }
  void setContentSizeForTableView();

  // Other operations.
  void clearSelection();
  void flashScrollIndicators();
  void setDimAmount(float alpha);
  void do_dimmingButton(ZQEventButton& button);
  void dataForRowReady(ZQSkinnedView&) override { _rowReadyForDisplay = true; }
  void skinnedViewButtonPressedWithId(ZQSkinnedView& view, const std::string& itemId,
                                      const std::string& itemType,
                                      const std::optional<std::string>& themeUrl) override;
  void scrollViewWillBeginDragging(viewkit::ScrollView& scroll) override;
  void scrollViewDidEndDragging(viewkit::ScrollView& scroll, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(viewkit::ScrollView& scroll);
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  void didReceiveMemoryWarning() { cancelRefreshTimer(); }

  // Steps.
  void fetchUpdateNotification(const Notification& notification);
  void removeUnsupportedElementsFromUiDescription(ZQUIDescription& description);
  void doCheckPrefetchImageUrls();
  void prefetchUpdateNotification(const Notification& notification);
  void startRefreshTimerForUIDescription(std::shared_ptr<ZQUIDescription> description);
  void cancelRefreshTimer();
  void initGestureHandling();
  void handleSwipeGesture(viewkit::SwipeGestureRecognizer& recognizer);

  // Properties.
  std::shared_ptr<ZQUIDescription> _currentUIDescription;
  bool _shouldHaveBackBar = false;
  std::shared_ptr<PlatformValue> _formModel;
  std::optional<std::string> _pendingConfirmedURLString;
  std::optional<PlatformValue> _pendingConfirmedUiElement;
  std::optional<std::string> _pendingFlags;
  viewkit::Rect _pendingRect;
  std::shared_ptr<ZQModalViewController> _modalViewController;
  std::shared_ptr<ZQTabLoadingView> _tabLoadingView;
  std::shared_ptr<ZQSkinnedView> _progressIndicator;
  std::optional<std::string> _progressSkin, _progressSkinNoBack;
  ZQEventButton* _dimmingButton = nullptr;  // not retained (held by the view)
  bool _rowReadyForDisplay = false;
  std::shared_ptr<viewkit::SwipeGestureRecognizer> _leftSwipeRecognizer, _rightSwipeRecognizer;
  bool prefetchImageUrls = false;
  ZQMainNavControllerInterface* _navController = nullptr;  // not retained
  bool hasRefreshTimer() const { return m_RefreshTimer != 0; }

 private:
  ZQGenericTableViewController() = default;
  std::weak_ptr<ZQGenericTableViewController> Weak();
  // The cell data: the element of a row, when the description has data.
  const PlatformValue* ElementAt(viewkit::IndexPath path) const;
  void ReloadOnNextTurn();
  void PostLinkAfterTimer(PlatformValue userInfo);
  bool ControllerIsPullTab() const;

  std::shared_ptr<ZQGenericTableView> m_Table;
  uint64_t m_RefreshTimer = 0;
  std::vector<std::string> m_PrefetchObserved;
};
