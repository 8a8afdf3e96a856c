/*
 * Runs the tablet interface: a bar of buttons at the left of a root view, and a stack of popovers
 * that hold the pages. A page comes up through pushView, which opens the first popover or swaps
 * the content of the top one; popViewWithAnimation and the clear methods take pages away, and
 * pushing and popping also update the URL history. The root view is as small as the bar while
 * nothing is open and covers the screen while popovers are up. Much of the work is deferred to
 * later main-loop turns or timers, and _backgroundThreadRunning makes the bar ignore presses while
 * such an opening is pending.
 */
#include "playerservices/ui/ZQPadTabController.h"

#include <cmath>

#include "platform/linux/NotificationHub.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQGlobalNavController.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/Animations.h"
#include "viewkit/Window.h"

using viewkit::Point;
using viewkit::Rect;
using viewkit::Size;

namespace {

constexpr const char* kPadBarsPage = "globalnav.cuid";
constexpr const char* kPadPopoverRecreated = "ZQPopoverRecreatedPostOrientationChange";

std::string PadPageBase() { return GetIntegrationSettings().pageBaseUrl; }

// Without a session the answer is orientation 1, which BarOnlyOrigin places at the origin.
int PadDeviceOrientation() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr ? session->currentDeviceOrientation() : 1;
}

bool PadOnPreiOS5() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr && session->isOnPreiOS5();
}

// Copies the session's transform for the current orientation field by field into the view kit's
// type; without a session the root view stays unturned.
viewkit::AffineTransform PadWorkaround() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return viewkit::AffineTransform::Identity();
  const ZQAffineTransform t = session->workaroundTransformForCurrentDeviceOrientation();
  return viewkit::AffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty};
}

std::optional<std::string> PadStringAt(const PlatformValue* info, const char* key) {
  const PlatformValue* value = info != nullptr ? info->Find(key) : nullptr;
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

// The frame of a view turned by a quarter (or not at all) as its centre and bounds give it.
void PadSetFrame(viewkit::View& view, const Rect& frame) {
  // The term b is near 1 or -1 for a quarter turn and near 0 for none, so 0.5 separates the two. A
  // half turn also has b near 0, which fits, because it does not swap width and height.
  const viewkit::AffineTransform& t = view.transform();
  const bool turned = std::fabs(t.b) > 0.5f;
  Rect bounds = view.bounds();
  // Bounds are measured in the view's own coordinates, the centre in the parent's. A frame of 768
  // by 1024 under a quarter turn therefore needs bounds of 1024 by 768, while the centre is 384,
  // 512 either way.
  bounds.size = turned ? Size{frame.size.height, frame.size.width} : frame.size;
  view.setBounds(bounds);
  view.setCenter({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
}

// Shifts the centre by the distance between the wanted and the present frame origin, so the size
// and the turn need not be known: from x 10 to x 30 the centre moves by 20.
void PadSetFrameOrigin(viewkit::View& view, Point origin) {
  const Rect frame = view.frame();
  view.setCenter(
      {view.center().x + origin.x - frame.origin.x, view.center().y + origin.y - frame.origin.y});
}

// Null for a missing popover and also for one whose content is not a page, such as the image
// picker's, so the result has to be tested before use.
ZQGenericTableViewController* PadPageOf(const viewkit::PopoverController* popover) {
  return popover != nullptr
             ? dynamic_cast<ZQGenericTableViewController*>(popover->contentViewController())
             : nullptr;
}

}  // namespace

// Creation and view -----------------------------------------------------------------------------

std::shared_ptr<ZQPadTabController> ZQPadTabController::initWithDefaultTabId(
    const std::optional<std::string>& tabId, const std::optional<std::string>& urlString,
    bool loginRequired) {
  auto controller = std::make_shared<ZQPadTabController>();
  ZQPadTabController* self = controller.get();
  self->Record("initWithDefaultTabId " + tabId.value_or("(nil)") + " " +
               urlString.value_or("(nil)") + " " + (loginRequired ? "1" : "0"));
  self->_popoverInfoStack.reserve(25);
  // Position 1 shows the bar and lets tab ids resolve to URLs; positions 0 and 2 hide it.
  self->_currentPadTabPosition = 1;
  self->_defaultTabId = tabId;
  if (tabId) ZQDataStore::sharedInstance().logUsageDataForTabActivated(*tabId);
  // Nothing is opened here. The URL waits in one of two slots: loadView takes the basic one in
  // either mode, but the main one only in full mode; otherwise the main one stays until
  // activateGlobalNavUiAsGuest uses it.
  if (loginRequired) {
    self->_launchUrlStringMainNav = urlString;
  } else {
    self->_launchUrlStringBasicNav = urlString;
    if (!urlString || urlString->find("logout") != std::string::npos)
      ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
  }
  return controller;
}

// The timers are cancelled and the popovers closed while the members they use still exist. The bar
// may be held elsewhere, so its delegate is cut last to keep it from pointing at a destroyed
// controller.
ZQPadTabController::~ZQPadTabController() {
  ZQCancelPerform(m_FetchRestartTimer);
  ZQCancelPerform(m_ReopenTimer);
  cleanUpPageServices();
  if (isViewLoaded()) view()->removeFromSuperview();
  clearAllPopoversAndTellClient(true);
  GetNotificationHub().RemoveObserver(this);
  // With several base classes the base part can have another address than this object, so an
  // observer registered under the base pointer needs a removal of its own.
  GetNotificationHub().RemoveObserver(static_cast<ZQNavControllerBase*>(this));
  if (_leftBarView != nullptr) _leftBarView->setDelegate(nullptr);
}

// Builds the root view, the button that lies behind everything and the bar, then chooses the first
// page. The page is only chosen here; delayedViewDidLoad shows it.
void ZQPadTabController::loadView() {
  ZQNavControllerBase::loadView();
  auto root = viewkit::MakeView<viewkit::View>(Rect());
  root->setCenter({0, 0});
  root->setTransform(PadWorkaround());
  setView(root);
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session != nullptr && session->interfaceWindow() != nullptr)
    session->interfaceWindow()->addSubview(root);
  auto big = viewkit::MakeView<ZQEventButton>(Rect());
  _bigButton = big.get();
  ZQPadTabController* self = this;
  big->addTarget(viewkit::kControlEventTouchUpInside,
                 [self](viewkit::Control&) { self->do_bigButton(); });
  big->alpha = 1;
  root->addSubview(big);
  NotificationHub& hub = GetNotificationHub();
  // The observers capture a bare pointer, so they must not outlive the controller; the destructor
  // removes them.
  hub.AddObserver(this, "", &ZQFetchManager::sharedInstance(),
                  [self](const Notification& n) { self->fetchUpdateNotification(n); });
  if (session != nullptr) {
    // Both rotation handlers ignore their arguments; what they need to know about the orientation
    // comes from the session.
    hub.AddObserver(this, kZQOrientationWillChangeNotification, session,
                    [self](const Notification&) { self->willRotateToInterfaceOrientation(0, 0); });
    hub.AddObserver(this, kZQOrientationDidChangeNotification, session,
                    [self](const Notification&) { self->didRotateFromInterfaceOrientation(0); });
  }

  std::optional<std::string> first;
  if (ZQGlobalNavController::shouldOpenInFullMode()) {
    // Set before the bar is made, because making it places the root view, and BarOnlyOrigin gives
    // other positions for the activated interface.
    _uiHasBeenActivated = true;
    // Must come before the URL is chosen: defaultTabUrlString looks the tab up in the skin that
    // this call puts on the bar.
    useNavBarWithLeftSkin("padnav_left", "padnav_bottom");
    ZQFetchManager::sharedInstance().attemptToPrefetchTabs();
    // The URL that needs a login wins over the basic one, and the default tab's own URL comes
    // last. Emptying the slot in the same step keeps a later activation from opening the URL
    // again.
    if (_launchUrlStringMainNav)
      first = std::exchange(_launchUrlStringMainNav, std::nullopt);
    else if (_launchUrlStringBasicNav)
      first = std::exchange(_launchUrlStringBasicNav, std::nullopt);
    else
      first = defaultTabUrlString();
    loadUiDescription();
  } else {
    ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(false);
    useNavBarWithLeftSkin("padnav_basic_left", "padnav_basic_bottom");
    if (_launchUrlStringBasicNav) {
      first = std::exchange(_launchUrlStringBasicNav, std::nullopt);
    } else {
      // With no launch URL at all, the default tab's URL is stored for activateGlobalNavUiAsGuest
      // while the splash page shows now. The basic skin is on the bar at this point, so the
      // full-mode skins have to be asked by name.
      if (!_launchUrlStringMainNav && _defaultTabId) {
        _launchUrlStringMainNav = TabUrlInSkin(*_defaultTabId, "padnav_left");
        if (!_launchUrlStringMainNav)
          _launchUrlStringMainNav = TabUrlInSkin(*_defaultTabId, "padnav_bottom");
      }
      first = PadPageBase() + "splash.cuid";
      requestSplashScreenBanner();
    }
  }
  // Popovers need the view in the window: the first page waits for the next turn.
  if (first && _defaultTabId) _pendingUIDescription = PageData(first);
  _isFirstPageOfSession = true;
}

// Relies on loadView having chosen a page. The weak reference lets the controller end before the
// turn comes, in which case nothing is shown.
void ZQPadTabController::viewDidLoad() {
  if (!_defaultTabId || _pendingUIDescription == nullptr) return;
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  ZQPerformOnMainThread([weak] {
    if (auto self = std::dynamic_pointer_cast<ZQPadTabController>(weak.lock()))
      self->delayedViewDidLoad();
  });
}

void ZQPadTabController::delayedViewDidLoad() {
  // Taking the page out of the field makes a second run do nothing.
  std::shared_ptr<ZQUIDescription> page = std::move(_pendingUIDescription);
  _pendingUIDescription = nullptr;
  if (page != nullptr && _defaultTabId) {
    pushView(page, _defaultTabId, 0);
    // The first page stays the session's first until another is shown.
    _isFirstPageOfSession = true;
  }
}

std::shared_ptr<ZQUIDescription> ZQPadTabController::PageData(
    const std::optional<std::string>& url) const {
  return pageDataForUrl(url.value_or(""));
}

// Looks the tab up in a named skin instead of the one on the bar. Unlike tabUrlStringForTabId it
// also answers when the bar is hidden or shows other tabs.
std::optional<std::string> ZQPadTabController::TabUrlInSkin(const std::string& tabId,
                                                            const char* skin) const {
  ZQSkin description = ZQTheming::sharedInstance().getSkinDescription(skin, false);
  return ZQGlobalNavController::tabUrlStringForTabId(tabId, description.get());
}

bool ZQPadTabController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return ZQTheming::sharedInstance().shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}

// Root view states ------------------------------------------------------------------------------

Point ZQPadTabController::BarOnlyOrigin(int orientation, bool fullMode, bool statusBarSkin,
                                        Size bar) {
  // Positions are in portrait coordinates, 768 by 1024, whatever the orientation. In case 4 the
  // bar lies on its side, so its width is taken from the height of 1024. In full mode cases 2 and
  // 4 leave equal room to the edge: 768 - 676 and 1024 - 932 are both 92, and both become 100 with
  // the status bar skin.
  switch (orientation) {
    case 2:
      return fullMode ? Point{statusBarSkin ? 668.0f : 676.0f, 398}
                      : Point{768 - bar.width, 1024 - bar.height};
    case 4:
      return fullMode ? Point{0, statusBarSkin ? 924.0f : 932.0f} : Point{0, 1024 - bar.width};
    case 3:
      return fullMode ? Point{142, 0} : Point{415, 0};
    default:
      return {0, 0};
  }
}

// With intercept the root view covers the screen, so that a tap beside the popovers lands on the
// big button; without it the root shrinks to the bar and touches elsewhere go to the views
// beneath. The opaque flag only decides whether the big button darkens what lies behind it.
void ZQPadTabController::updateMainViewShouldIntercept(bool intercept, bool opaque) {
  if (!isViewLoaded()) return;
  viewkit::View& root = *view();
  const Size barSize = _leftBarView != nullptr ? _leftBarView->sizeThatFits({0, 0}) : Size{0, 0};
  if (intercept) {
    PadSetFrame(root, Rect(0, 0, 768, 1024));
    if (_leftBarView != nullptr) _leftBarView->setFrame(Rect(0, 0, barSize.width, barSize.height));
    // Uses the root's bounds and not 768 by 1024, since the button lives in the root's own
    // coordinates, which are 1024 by 768 under a quarter turn. The root must have its size by now.
    if (_bigButton != nullptr) _bigButton->setFrame(root.bounds());
  } else {
    Rect bounds = root.bounds();
    bounds.size = barSize;
    // The size is set before the origin because PadSetFrameOrigin works from the present frame,
    // which depends on the bounds. Without a bar the size is 0 by 0 and the root catches no
    // touches.
    root.setBounds(bounds);
    PadSetFrameOrigin(root,
                      BarOnlyOrigin(PadDeviceOrientation(), _uiHasBeenActivated,
                                    ZQTheming::sharedInstance().statusBarSkinInTheme(), barSize));
    if (_bigButton != nullptr) _bigButton->setFrame(root.bounds());
    if (_leftBarView != nullptr) _leftBarView->setFrame(root.bounds());
  }
  if (_bigButton != nullptr) {
    _bigButton->backgroundColor =
        opaque ? viewkit::Color{0, 0, 0, 0.3f} : viewkit::Color{0, 0, 0, 0};
    root.sendSubviewToBack(_bigButton);
  }
  // Both subviews can cover the same area, so the bar goes to the front to get its touches before
  // the big button.
  if (_leftBarView != nullptr) root.bringSubviewToFront(_leftBarView.get());
}

// The bar --------------------------------------------------------------------------------------

void ZQPadTabController::ShowBarForPosition() {
  if (_leftBarView == nullptr) return;
  // Any other position leaves the bar as it is. A newly made bar also passes through here, so it
  // takes over the state of the one it replaces.
  if (_currentPadTabPosition == 0 || _currentPadTabPosition == 2) _leftBarView->hidden = true;
  if (_currentPadTabPosition == 1) _leftBarView->hidden = false;
}

// Swaps bars: the present one becomes the outgoing bar and slides off to the left while the new
// one slides in from there. The outgoing bar is kept in a field until the animation has stopped.
void ZQPadTabController::useNavBarWithLeftSkin(const std::string& left, const std::string&) {
  std::shared_ptr<PlatformValue> element;
  // The bar is given a copy of the element, so it does not depend on how long the description
  // keeps its data. Without data it starts with a null element and fetchUpdateNotification fills
  // it in later.
  if (_currentUIDescription != nullptr && _currentUIDescription->dataAvailable())
    if (const PlatformValue* flat = _currentUIDescription->flatUIElement())
      element = std::make_shared<PlatformValue>(*flat);
  // Only one outgoing bar is tracked, so a swap that comes while an earlier one is still sliding
  // removes the older bar at once.
  if (_outgoingBarView != nullptr) _outgoingBarView->removeFromSuperview();
  _outgoingBarView = std::move(_leftBarView);
  _leftBarSkin = ZQTheming::sharedInstance().getSkinDescription(left);
  _leftBarView = std::make_shared<ZQSkinnedView>(element, _leftBarSkin, Rect(), nullptr, true);
  _leftBarView->_badgesEnabled = true;
  _leftBarView->setDelegate(this);
  _leftBarView->setDepressedButton(_defaultTabId);
  if (isViewLoaded()) view()->addSubview(_leftBarView);
  updateMainViewShouldIntercept(false, false);
  ShowBarForPosition();
  const float width = _leftBarView->sizeThatFits({0, 0}).width;
  // Set outside the animation block, so it applies at once and gives the starting point: a bar 100
  // wide begins at -100 and is then animated to 0.
  _leftBarView->setTransform(viewkit::AffineTransform::Translation(-width, 0));
  // This requires that a shared pointer owns the controller, as initWithDefaultTabId arranges.
  std::weak_ptr<ZQPadTabController> weak =
      std::static_pointer_cast<ZQPadTabController>(shared_from_this());
  viewkit::Animations::Begin("barview");
  viewkit::Animations::SetDidStop(weak, [weak](const std::string&, bool, void*) {
    if (auto self = weak.lock())
      if (self->_outgoingBarView != nullptr) {
        self->_outgoingBarView->removeFromSuperview();
        self->_outgoingBarView = nullptr;
      }
  });
  _leftBarView->setTransform(viewkit::AffineTransform::Identity());
  if (_outgoingBarView != nullptr) {
    // The old bar may still receive a touch while it slides out, and that press must no longer
    // reach the controller.
    _outgoingBarView->setDelegate(nullptr);
    const float outgoing = _outgoingBarView->sizeThatFits({0, 0}).width;
    _outgoingBarView->setTransform(viewkit::AffineTransform::Translation(-outgoing, 0));
  }
  viewkit::Animations::Commit();
}

void ZQPadTabController::setPadTabPosition(int position) {
  if (position == _currentPadTabPosition) return;
  _currentPadTabPosition = position;
  ShowBarForPosition();
}

void ZQPadTabController::animatePadBarOutOfViewAndTell(std::function<void()> done) {
  // Without a bar there is nothing to slide: calling back at once lets the closing finish.
  if (_leftBarView == nullptr) {
    if (done) done();
    return;
  }
  const float width = _leftBarView->sizeThatFits({0, 0}).width;
  viewkit::Animations::Begin("animatePadBarOutOfView");
  // The call is put off to another main-loop turn, so whatever it tears down is no longer in use
  // by the animation's own callback.
  viewkit::Animations::SetDidStop([done](const std::string&, bool, void*) {
    if (done) ZQPerformOnMainThread(done);
  });
  _leftBarView->setTransform(viewkit::AffineTransform::Translation(-width, 0));
  viewkit::Animations::Commit();
}

void ZQPadTabController::setBackButtonDisabled(bool disabled, bool lazy) {
  if (_leftBarView == nullptr) return;
  const bool isDisabled = _leftBarView->disabledItem() == std::optional<std::string>("backbutton");
  // With lazy the redraw is spared when the button already has the wanted state; a bar with no
  // disabled item counts as enabled. Without lazy the bar is always drawn again.
  if (lazy && disabled == isDisabled) return;
  _leftBarView->setDisabledItem(std::string(disabled ? "backbutton" : ""));
  _leftBarView->setNeedsDisplay();
}

std::optional<std::string> ZQPadTabController::tabUrlStringForTabId(const std::string& tabId) {
  // The lookup below uses the skin now on the bar, so the answer for the same tab can change when
  // the bar is swapped.
  if (_currentPadTabPosition != 1) return std::nullopt;
  return ZQGlobalNavController::tabUrlStringForTabId(tabId, _leftBarSkin.get());
}

std::optional<std::string> ZQPadTabController::defaultTabUrlString() {
  if (!_defaultTabId) return std::nullopt;
  return tabUrlStringForTabId(*_defaultTabId);
}

// Modes ----------------------------------------------------------------------------------------

void ZQPadTabController::RestartFetchingLater() {
  // Cancelling the earlier timer makes several mode changes in a row restart fetching once, 0.1
  // seconds after the last of them.
  ZQCancelPerform(m_FetchRestartTimer);
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  m_FetchRestartTimer = ZQPerformAfterDelay(0.1, [weak] {
    if (auto self = std::dynamic_pointer_cast<ZQPadTabController>(weak.lock())) {
      // The id is cleared so that a later cancel does not refer to a timer that has already run.
      self->m_FetchRestartTimer = 0;
      ZQFetchManager::sharedInstance().startFetching();
    }
  });
}

void ZQPadTabController::activateWithDefaultTabId(const std::optional<std::string>& tabId,
                                                  const std::optional<std::string>& urlString,
                                                  bool loginRequired) {
  ZQNavControllerStandIn::activateWithDefaultTabId(tabId, urlString, loginRequired);
  const std::string tab = tabId.value_or("");
  std::optional<std::string> url = urlString;
  // The URL is sought in order: the caller's, the tab's entry in the present bar, then its entry
  // in either full-mode skin. If none is found, no page opens and the tab fields keep their
  // values.
  if (!url) url = tabUrlStringForTabId(tab);
  if (!url) url = TabUrlInSkin(tab, "padnav_left");
  if (!url) url = TabUrlInSkin(tab, "padnav_bottom");
  if (!url) return;
  ZQDataStore::sharedInstance().logUsageDataForTabActivated(tab);
  _selectedTabId = tabId;
  if (loginRequired)
    _launchUrlStringMainNav = url;
  else
    _launchUrlStringBasicNav = url;
  const bool full = ZQGlobalNavController::shouldOpenInFullMode();
  _defaultTabId = tabId;
  if (full && url->find("logout") == std::string::npos) {
    pushView(PageData(url), _defaultTabId, 0);
    // pushView set the back button while this flag still had its earlier value, so the button is
    // set once more below without lazy.
    _uiHasBeenActivated = true;
    setBackButtonDisabled(true, false);
    loadUiDescription();
    return;
  }
  // A logout URL, or an interface that may not open in full mode, ends here: popovers, cached data
  // and running fetches are dropped and the splash page is shown, while the URL stored above stays
  // in its slot.
  ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
  clearAllPopoversAndTellClient(true);
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  fetch.clearDataWithCompleteClean(true);
  fetch.stopFetching();
  pushView(PageData(PadPageBase() + "splash.cuid"), std::string("splashtab"), 0);
  _uiHasBeenActivated = false;
  setBackButtonDisabled(false, false);
  RestartFetchingLater();
}

void ZQPadTabController::activateGlobalNavUiAsGuest(bool guest, const std::string& tabId) {
  activateGlobalNavUiAsGuest(guest, tabId, std::nullopt);
}

void ZQPadTabController::activateGlobalNavUiAsGuest(bool, const std::string& tabId,
                                                    const std::optional<std::string>& urlString) {
  // The client hears of the closing only when no tab id was passed. With one, the popovers still
  // count as active, since a page is normally pushed again below.
  clearAllPopoversAndTellClient(tabId.empty());
  useNavBarWithLeftSkin("padnav_left", "padnav_bottom");
  // Has to follow the swap of the bar, as it checks the new skin. The splash tab, or a tab the new
  // bar lacks, becomes the profile tab; an unset default stays unset here and takes the caller's
  // tab id next.
  if (_defaultTabId && (*_defaultTabId == "splashtab" ||
                        ZQTheming::itemForId(*_defaultTabId, _leftBarSkin.get()) == nullptr))
    _defaultTabId = "profiletab";
  if (!_defaultTabId && !tabId.empty()) _defaultTabId = tabId;
  std::optional<std::string> url;
  // A URL kept since launch wins over the caller's and is used up by this; the default tab's URL
  // is the last choice.
  if (_launchUrlStringMainNav)
    url = std::exchange(_launchUrlStringMainNav, std::nullopt);
  else if (urlString)
    url = urlString;
  else
    url = defaultTabUrlString();
  std::shared_ptr<ZQUIDescription> page = PageData(url);
  // The default can still be the splash tab when the caller passed that id. Resetting it means
  // that no page is pushed in that case.
  if (_defaultTabId == std::optional<std::string>("splashtab")) _defaultTabId.reset();
  if (_selectedTabId == std::optional<std::string>("splashtab")) _selectedTabId.reset();
  if (_defaultTabId) pushView(page, _defaultTabId, 0);
  _uiHasBeenActivated = true;
  setBackButtonDisabled(true, false);
  loadUiDescription();
}

void ZQPadTabController::activateBasicNavUiWithTab(bool tab) {
  activateBasicNavUiWithTab(tab, PadPageBase() + "logout");
}

// Returns to the basic bar. The tab flag decides two things together: whether the client is told
// that the popovers closed, and whether the URL is then opened at the splash tab.
void ZQPadTabController::activateBasicNavUiWithTab(bool tab,
                                                   const std::optional<std::string>& urlString) {
  clearAllPopoversAndTellClient(tab);
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  fetch.clearDataWithCompleteClean(true);
  fetch.stopFetching();
  // useNavBarWithLeftSkin marks the default tab's button as pressed, so the tab has to be
  // forgotten before the new bar is made.
  _defaultTabId.reset();
  useNavBarWithLeftSkin("padnav_basic_left", "padnav_basic_bottom");
  if (tab) pushView(PageData(urlString), std::string("splashtab"), 0);
  _uiHasBeenActivated = false;
  ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
  setBackButtonDisabled(false, false);
  // Fetching was stopped above; it starts again only after the new page is in place.
  RestartFetchingLater();
}

// Pages in popovers ---------------------------------------------------------------------------

void ZQPadTabController::pushView(std::shared_ptr<ZQUIDescription> description,
                                  const std::optional<std::string>& tabId, int animation) {
  pushView(std::move(description), tabId, animation, false);
}

void ZQPadTabController::pushView(std::shared_ptr<ZQUIDescription> description,
                                  const std::optional<std::string>& tabId, int animation,
                                  bool noStackPush) {
  const PlatformValue* skin = _leftBarSkin.get();
  // The anchor is the bar item that the popover points at: the tab's own, else the profile tab,
  // else the splash tab, whichever the present skin has first. A tab known only to the full bar
  // thus ends at the splash tab on a basic bar that has just that one.
  std::optional<std::string> anchor;
  if (tabId)
    for (const std::string& candidate :
         {*tabId, std::string("profiletab"), std::string("splashtab")})
      if (ZQTheming::itemForId(candidate, skin) != nullptr) {
        anchor = candidate;
        break;
      }
  if (!anchor && ZQTheming::itemForId("splashtab", skin) != nullptr) anchor = "splashtab";
  // Stays empty without a bar or a usable item. The selected tab serves when no anchor was found,
  // except when the page replaces the current one.
  Rect rect;
  if (_leftBarView != nullptr) {
    if (anchor)
      rect = _leftBarView->popoverRectForSkinItem(*anchor, 4, 0);
    else if (!noStackPush && _selectedTabId)
      rect = _leftBarView->popoverRectForSkinItem(*_selectedTabId, 4, 0);
  }
  // The anchor is passed on and not the tab asked for, so the button marked as pressed is the one
  // the popover points at.
  pushView(std::move(description), anchor, animation, rect, _leftBarView.get(), noStackPush);
}

// Shows a page and records it in the URL history. With a popover already open the page replaces
// the top one's content; otherwise a new popover is made, presented and put on the stack.
void ZQPadTabController::pushView(std::shared_ptr<ZQUIDescription> description,
                                  const std::optional<std::string>& tabId, int kind,
                                  const Rect& fromRect, viewkit::View* inView, bool noStackPush) {
  if (description == nullptr || !isViewLoaded()) return;
  _isFirstPageOfSession = false;
  updateMainViewShouldIntercept(true, true);
  Rect rect = fromRect;
  // A popover with a left arrow stands at the rect's right end, so a shorter rect brings it 5
  // points closer. Only a first popover uses this rect; later pages appear where the popover
  // already is.
  rect.size.width += _popoverInfoStack.empty() ? -5 : -270;
  if (tabId && _leftBarView != nullptr) _leftBarView->setDepressedButton(tabId);
  // A replacement takes the current entry off before the new one is added, so the history keeps
  // its length: A, B becomes A, C.
  if (noStackPush && urlHistoryCount() > 0) removeLastUrlHistoryItem();
  // Stores the scroll position for a later step back. It must run before the content is swapped,
  // because getCurrentRowOffset reads the page still on display. Kinds 0 and 4 leave the stored
  // offset alone.
  if (kind != 0 && kind != 4) updatePreviousUrlHistoryItemWithOffset(getCurrentRowOffset());
  addUrlHistoryItemWithUrl(description->_url);
  std::shared_ptr<PlatformValue> model;
  if (description->_url) model = formModelForUrlString(description->_url->absoluteString());
  // The history is counted after the new entry was added, so a count above 1 means that there is a
  // page to go back to.
  std::shared_ptr<ZQGenericTableViewController> page =
      ZQGenericTableViewController::initWithUIDescription(
          description, model, this, std::string("progress_indicator_big"),
          std::string("progress_indicator_big_noback"), urlHistoryCount() > 1);
  if (page == nullptr) return;
  m_LastWasAdd = false;
  if (!_popoverInfoStack.empty()) {
    // One popover serves a tab's pages: the new page replaces the last one's content.
    viewkit::PopoverController& last = *_popoverInfoStack.back().popover;
    // The old page has to be told while the popover still holds it, as the next line may drop the
    // last reference to it.
    if (ZQGenericTableViewController* old = PadPageOf(&last)) old->willDealloc();
    last.setContentViewController(page, true);
    last.setPopoverContentSize({320, page->totalHeight()}, true);
  } else {
    auto popover = std::make_shared<viewkit::PopoverController>(page);
    // This is a bare pointer and the stack entry is the owner, so it has to become null when its
    // popover leaves the stack.
    _lastPopoverAdded = popover.get();
    popover->popoverContentSize = {320, page->totalHeight()};
    popover->delegate = this;
    // A popover closed before the next turn is then simply gone, and no resize is tried.
    std::weak_ptr<viewkit::PopoverController> weakPopover = popover;
    ZQPerformOnMainThread([weakPopover] {
      // delayedAddPopover: the page's height again, once its view is up.
      if (auto shown = weakPopover.lock())
        if (ZQGenericTableViewController* content = PadPageOf(shown.get()))
          shown->setPopoverContentSize({320, content->totalHeight()}, false);
    });
    m_LastWasAdd = true;
    rearrangePopoversWithForce(false, true);
    popover->presentPopoverFromRect(rect, inView, viewkit::kPopoverArrowLeft, true);
    // The rect is stored in the big button's coordinates, the same ones in which
    // rearrangePopoversWithForce computes its positions.
    addPopoverToStack(popover, normalisedRectForRect(rect, inView));
    dimPopovers();
  }
  if (_uiHasBeenActivated && _popoverInfoStack.size() == 1)
    setBackButtonDisabled(true, true);
  else
    setBackButtonDisabled(false, false);
  tellClientiPadPopoversActivated();
}

// Kinds 4 and 5 slide the popover out and close it. Kind 0 goes back to the previous page in the
// same popover, or closes it when the history is empty. For other kinds only the history entry
// goes.
void ZQPadTabController::popViewWithAnimation(int kind) {
  // The reference keeps the popover alive to the end of the method, even if it leaves the stack on
  // the way.
  std::shared_ptr<viewkit::PopoverController> taken =
      _popoverInfoStack.empty() ? nullptr : _popoverInfoStack.back().popover;
  removeLastUrlHistoryItem();
  if (taken == nullptr) {
    _lastPopoverAdded = nullptr;
    return;
  }
  if (kind == 4 || kind == 5) {
    if (viewkit::View* frame = popoverViewForController(taken.get())) {
      const float width = isViewLoaded() ? view()->bounds().size.width : 0;
      viewkit::Animations::Begin("popoverPopView");
      viewkit::Animations::SetDuration(0.5);
      // The root view's width is enough to carry the popover off the screen: with 768 it moves by
      // 768 for kind 4 and by -768 for kind 5.
      frame->setTransform(frame->transform().Concat(
          viewkit::AffineTransform::Translation(kind == 4 ? width : -width, 0)));
      viewkit::Animations::Commit();
    }
    clearLastPopover();
  } else if (kind == 0) {
    if (urlHistoryCount() > 0) {
      // This must be a copy. The pushView below replaces the last entry, which removes it from the
      // history and adds it anew, so a reference would dangle. With A, B in the history, B goes
      // first, A is pushed as a replacement and A alone remains.
      const ZQViewUrlHistory previous = *lastUrlHistoryItem();
      pushView(PageData(previous._url ? std::optional<std::string>(previous._url->absoluteString())
                                      : std::nullopt),
               std::nullopt, 0, true);
      // The field is null after an earlier step back; the popover taken above is then the one
      // whose content was just replaced, and its table gets the stored scroll position.
      viewkit::PopoverController* target =
          _lastPopoverAdded != nullptr ? _lastPopoverAdded : taken.get();
      if (ZQGenericTableViewController* page = PadPageOf(target))
        if (ZQGenericTableView* table = page->tableView())
          table->setContentOffset(previous._rowOffset);
    } else {
      clearLastPopover();
    }
  }
  _lastPopoverAdded = nullptr;
}

ZQGenericTableViewController* ZQPadTabController::currentDisplayedGenericTableViewController()
    const {
  return _popoverInfoStack.empty() ? nullptr : PadPageOf(_popoverInfoStack.back().popover.get());
}

void ZQPadTabController::genericTableViewControllerFailedToLoadPage(ZQGenericTableViewController&) {
  // The session's first page has none before it to return to, so its failure ends the interface;
  // any later page falls back to the one before.
  if (_isFirstPageOfSession) {
    if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
      session->deactivateLantrelUI();
  } else {
    popViewWithAnimation(0);
  }
}

void ZQPadTabController::genericTableViewControllerLoadedPage(ZQGenericTableViewController& page) {
  if (_popoverInfoStack.empty()) return;
  viewkit::PopoverController& last = *_popoverInfoStack.back().popover;
  // A page that finishes loading after it was replaced must not resize the popover that now shows
  // another.
  if (PadPageOf(&last) != &page) return;
  last.setPopoverContentSize({last.popoverContentSize.width, page.totalHeight()}, true);
}

void ZQPadTabController::genericTableViewControllerGotTouchPoint(Point point,
                                                                 ZQGenericTableViewController&,
                                                                 viewkit::View& inView) {
  // Searches from the top of the stack down, so the uppermost page under the touch wins, and
  // closes the popovers above it. With three open, a touch in the lowest closes two; a touch
  // outside them all changes nothing.
  for (size_t i = _popoverInfoStack.size(); i-- > 0;) {
    viewkit::ViewController* content = _popoverInfoStack[i].popover->contentViewController();
    if (content == nullptr || !content->isViewLoaded()) continue;
    viewkit::View& contentView = *content->view();
    const Point inside = inView.convertPointToView(point, &contentView);
    if (!contentView.bounds().Contains(inside)) continue;
    while (_popoverInfoStack.size() > i + 1) clearPopover(_popoverInfoStack.back().popover.get());
    rearrangePopoversWithForce(true, false);
    return;
  }
}

// The popover stack ---------------------------------------------------------------------------

void ZQPadTabController::addPopoverToStack(std::shared_ptr<viewkit::PopoverController> popover,
                                           const Rect& normalisedRect) {
  PopoverEntry entry;
  entry.popover = std::move(popover);
  entry.startRect = normalisedRect;
  _popoverInfoStack.push_back(std::move(entry));
  // Zero means not yet set. The first popover fixes the value as the right end of its rect: x 10
  // and width 90 give 100.
  if (_firstPopoverNormalisedX == 0)
    _firstPopoverNormalisedX = normalisedRect.origin.x + normalisedRect.size.width;
}

Rect ZQPadTabController::normalisedRectForRect(const Rect& rect, viewkit::View* inView) const {
  // The empty rect leaves _firstPopoverNormalisedX at 0 if it was not set before, and
  // rearrangePopoversWithForce then does nothing.
  if (inView == nullptr || _bigButton == nullptr) return Rect();
  return inView->convertRectToView(rect, _bigButton);
}

// Spreads the popovers evenly between the first one's place and the right edge of the screen once
// the last reaches too far right. With force it does so again after popovers were closed, provided
// they had been squeezed before.
void ZQPadTabController::rearrangePopoversWithForce(bool force, bool leaveGap) {
  if (_firstPopoverNormalisedX == 0) return;
  const float width = _bigButton != nullptr ? _bigButton->bounds().size.width : 0;
  // The limit tests the right end of the last anchor: on a width of 1024 it is 634, so an anchor
  // at 580 that is 60 wide ends at 640 and is beyond it.
  const bool beyond =
      !_popoverInfoStack.empty() &&
      _popoverInfoStack.back().startRect.origin.x + _popoverInfoStack.back().startRect.size.width >
          width - 390;
  if ((force && _firstPopoverGap != 0) || beyond) {
    // Counts the steps between popovers, plus one when force or leaveGap is set. Three popovers
    // give two steps, or three with the extra one.
    const int slots = static_cast<int>(_popoverInfoStack.size()) - 1 + (force || leaveGap ? 1 : 0);
    if (slots > 0) {
      // With a width of 1024, a first position of 100 and two steps, the step is (1024 - 370 -
      // 100) / 2 = 277, which places the popovers at 100 and 377.
      float step = (width - 370 - _firstPopoverNormalisedX) / static_cast<float>(slots);
      // The first step ever computed is kept as an upper limit. When popovers close, the rest
      // would otherwise spread wider: one step alone would be 554 and is held at 277.
      if (_firstPopoverGap == 0)
        _firstPopoverGap = step;
      else if (step > _firstPopoverGap)
        step = _firstPopoverGap;
      for (int i = 0; i < slots && i < static_cast<int>(_popoverInfoStack.size()); ++i)
        _popoverInfoStack[static_cast<size_t>(i)].wantedX =
            _firstPopoverNormalisedX + step * static_cast<float>(i);
    }
    for (PopoverEntry& entry : _popoverInfoStack) {
      // Zero marks a popover that was given no position yet; it stays where it was presented.
      if (entry.wantedX == 0) continue;
      // A first placement counts as no shift, as there is no earlier position to compare with. The
      // field ends up with the shift of the last popover placed, which the end of this method
      // applies to the anchor of one just added.
      _lastPopoverShift = entry.currentX ? entry.wantedX - *entry.currentX : 0;
      entry.currentX = entry.wantedX;
      if (viewkit::View* frame = popoverViewForController(entry.popover.get())) {
        Rect moved = frame->frame();
        moved.origin.x = entry.wantedX;
        frame->setFrame(moved);
      }
    }
  }
  dimPopovers();
  // The end of a rearrangement (not animated): a popover added last moves its anchor along.
  if (m_LastWasAdd && _lastPopoverShift != 0 && !_popoverInfoStack.empty())
    _popoverInfoStack.back().startRect.origin.x += _lastPopoverShift;
}

void ZQPadTabController::dimPopovers() {
  const size_t count = _popoverInfoStack.size();
  // The top page stays bright and the others darken with depth: three popovers get 0.6, 0.2 and 0.
  for (size_t i = 0; i < count; ++i)
    if (ZQGenericTableViewController* page = PadPageOf(_popoverInfoStack[i].popover.get()))
      page->setDimAmount(i + 1 == count ? 0.0f : i + 2 == count ? 0.2f : 0.6f);
}

// Closes everything and empties the URL history. Callers that open a page right afterwards pass
// false, so that the client is not told of a closing that lasts only a moment.
void ZQPadTabController::clearAllPopoversAndTellClient(bool tell) {
  for (PopoverEntry& entry : _popoverInfoStack) {
    // The delegate is cut before dismissing, so the popover does not report its closing back to
    // the controller.
    entry.popover->delegate = nullptr;
    entry.popover->dismissPopoverAnimated(false);
    if (ZQGenericTableViewController* page = PadPageOf(entry.popover.get())) page->willDealloc();
    // This can run inside a callback from the popover or its page, so the object is kept until the
    // current event is over. The move leaves the entry empty, which is why the page is told first.
    ZQReleaseAfterCurrentEvent(std::move(entry.popover));
  }
  _popoverInfoStack.clear();
  _lastPopoverAdded = nullptr;
  emptyUrlHistory();
  if (tell) tellClientiPadPopoversDeactivated();
}

// Closes one popover; one that is not on the stack is ignored. The URL history is left as it is,
// so a caller that means to go back must remove the entry itself.
void ZQPadTabController::clearPopover(viewkit::PopoverController* popover) {
  for (auto it = _popoverInfoStack.begin(); it != _popoverInfoStack.end(); ++it) {
    if (it->popover.get() != popover) continue;
    // The popover leaves the stack before it is dismissed, so code reached from the dismissal
    // finds the stack already up to date. The erase ends the use of the iterator, hence the return
    // below.
    std::shared_ptr<viewkit::PopoverController> gone = std::move(it->popover);
    _popoverInfoStack.erase(it);
    gone->delegate = nullptr;
    gone->dismissPopoverAnimated(true);
    if (ZQGenericTableViewController* page = PadPageOf(gone.get())) page->willDealloc();
    if (_lastPopoverAdded == gone.get()) _lastPopoverAdded = nullptr;
    ZQReleaseAfterCurrentEvent(std::move(gone));
    return;
  }
}

void ZQPadTabController::clearLastPopover() {
  if (!_popoverInfoStack.empty()) clearPopover(_popoverInfoStack.back().popover.get());
  rearrangePopoversWithForce(true, false);
  // While popovers remain, spreading them again is enough. After the last one the bar shows no
  // pressed button, the root shrinks to the bar and the client is told.
  if (!_popoverInfoStack.empty()) return;
  _selectedTabId.reset();
  if (_leftBarView != nullptr) {
    _leftBarView->setDepressedButton(std::nullopt);
    _leftBarView->setNeedsDisplay();
  }
  updateMainViewShouldIntercept(false, false);
  tellClientiPadPopoversDeactivated();
}

viewkit::View* ZQPadTabController::popoverViewForController(viewkit::PopoverController* popover) {
  return popover != nullptr ? popover->frameView() : nullptr;
}

std::vector<viewkit::View*> ZQPadTabController::popoverPassthroughViews() const {
  std::vector<viewkit::View*> views;
  for (const PopoverEntry& entry : _popoverInfoStack)
    if (viewkit::ViewController* content = entry.popover->contentViewController())
      if (content->isViewLoaded()) views.push_back(content->view().get());
  if (_bigButton != nullptr) views.push_back(_bigButton);
  return views;
}

void ZQPadTabController::popoverControllerDidDismissPopover(viewkit::PopoverController& popover) {
  ZQOverlayPageServices::popoverControllerDidDismissPopover(popover);
  _lastPopoverAdded = nullptr;
}

// Touches --------------------------------------------------------------------------------------

void ZQPadTabController::skinnedViewButtonPressedWithId(
    ZQSkinnedView& view, const std::string& itemId, const std::string& itemType,
    const std::optional<std::string>& themeUrl) {
  // Tells do_bigButton that the tap it handed on did hit a button. It is set before the early
  // return below, so it holds even for a press that is ignored.
  _tabViewGotButton = true;
  if (_backgroundThreadRunning) return;
  if (itemType == "tab") {
    // Pressing the selected tab again does nothing with one popover open or none; with two or more
    // it closes them and opens the tab afresh.
    if (_selectedTabId == itemId && _popoverInfoStack.size() < 2) return;
    view.setNeedsDisplay();
    if (_leftBarView != nullptr) _leftBarView->setDepressedButton(itemId);
    _selectedTabId = itemId;
    // A URL still waiting from launch is dropped, so that a later activation does not open it in
    // place of the tab chosen here.
    _launchUrlStringMainNav.reset();
    clearAllPopoversAndTellClient(false);
    _formModelHeap.clear();
    // The page opens on a later turn and further presses are ignored until doDoOpenUrlOnTab has
    // run.
    doOpenUrlOnTab(themeUrl.value_or(""));
    ZQDataStore::sharedInstance().logUsageDataForTabActivated(itemId);
  } else if (itemId == "backbutton") {
    // On the basic bar, a step back from the only popover leaves the interface; in all other cases
    // it goes to the previous page.
    if (_popoverInfoStack.size() < 2 && !_uiHasBeenActivated) {
      if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
        session->deactivateLantrelUI();
    } else {
      popViewWithAnimation(0);
    }
  } else if (itemId == "closebutton") {
    // Ending the interface can destroy the controller and the bar whose press is still being
    // handled, so it waits for another turn. The callback captures nothing and so does not depend
    // on either.
    ZQPerformOnMainThread([] {
      if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
        session->deactivateLantrelUI();
    });
  } else {
    updateMainViewShouldIntercept(false, false);
  }
}

void ZQPadTabController::doDoOpenUrlOnTab(const std::string& href) {
  pushView(PageData(PadPageBase() + href), std::nullopt, 0);
  // Lowered only after the page is pushed, so that presses stay ignored until it is up.
  _backgroundThreadRunning = false;
}

void ZQPadTabController::do_bigButton() {
  // Closing the popovers and telling the client can release the last other reference to the
  // controller, so it is held until the method returns.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  _tabViewGotButton = false;
  _selectedTabId.reset();
  _defaultTabId.reset();
  if (_leftBarView != nullptr) {
    _leftBarView->setDepressedButton(std::nullopt);
    _leftBarView->setNeedsDisplay();
  }
  const std::optional<std::vector<viewkit::Touch>>& ended =
      _bigButton != nullptr ? _bigButton->lastEndedEvent() : std::nullopt;
  viewkit::View* hit = nullptr;
  // While the root covers the screen the big button can receive a tap that lies on the bar. Only a
  // single touch on a visible bar is tested for this; all other taps close the popovers.
  if (ended && ended->size() == 1 && _leftBarView != nullptr && !_leftBarView->hidden) {
    const Point inBar = (*ended)[0].LocationInView(_leftBarView.get());
    if (_leftBarView->pointInside(inBar)) hit = _leftBarView->hitTest(inBar);
  }
  if (hit == nullptr) {
    clearAllPopoversAndTellClient(true);
    updateMainViewShouldIntercept(false, false);
    return;
  }
  // The client is not told yet, since the bar may open a page in answer to this tap.
  clearAllPopoversAndTellClient(false);
  // The tap was meant for the bar: it handles it as a press of its own.
  std::vector<viewkit::Touch> touches = *ended;
  // The touches are copied and given the bar as their view, so that the bar treats them as its
  // own.
  for (viewkit::Touch& touch : touches) touch.view = _leftBarView.get();
  _leftBarView->touchesBegan(touches);
  _leftBarView->touchesEnded(touches);
  // With no button left pressed no tab was chosen, so the closing that was held back above is told
  // now.
  if (!_leftBarView->depressedButton()) tellClientiPadPopoversDeactivated();
  // The flag was set during the two calls above if a button was hit. The root then stays at full
  // size for the page to come; otherwise it shrinks to the bar.
  updateMainViewShouldIntercept(_tabViewGotButton, _tabViewGotButton);
}

// Rotation ------------------------------------------------------------------------------------

void ZQPadTabController::willRotateToInterfaceOrientation(int, double) {
  // Without popovers the recreate flag stays down, and the end of the rotation only places the bar
  // again.
  if (_popoverInfoStack.empty()) return;
  if (_leftBarView != nullptr) _leftBarView->hidden = true;
  // Before iOS 5 the popovers stay open through the rotation. Later systems have them all closed
  // here, and only the URL of the lowest page is remembered for opening it again.
  if (!PadOnPreiOS5()) {
    while (_popoverInfoStack.size() > 1) {
      PopoverEntry& entry = _popoverInfoStack.back();
      entry.popover->delegate = nullptr;
      entry.popover->dismissPopoverAnimated(false);
      ZQReleaseAfterCurrentEvent(std::move(entry.popover));
      _popoverInfoStack.pop_back();
    }
    if (ZQGenericTableViewController* page = currentDisplayedGenericTableViewController())
      if (page->_currentUIDescription != nullptr && page->_currentUIDescription->_url)
        _urlPostOrientation = page->_currentUIDescription->_url->absoluteString();
    // This also removes the page's history entry, which the later push adds again: A, B becomes A
    // and then A, B once more.
    doRemoveLastPopoverForOrientationChange();
  }
  _recreatePopoverPostOrientation = true;
}

void ZQPadTabController::doRemoveLastPopoverForOrientationChange() {
  if (!_popoverInfoStack.empty()) {
    std::shared_ptr<viewkit::PopoverController> last = std::move(_popoverInfoStack.back().popover);
    _popoverInfoStack.pop_back();
    last->delegate = nullptr;
    last->dismissPopoverAnimated(false);
    if (ZQGenericTableViewController* page = PadPageOf(last.get())) page->willDealloc();
    ZQReleaseAfterCurrentEvent(std::move(last));
  }
  removeLastUrlHistoryItem();
  _lastPopoverAdded = nullptr;
}

void ZQPadTabController::didRotateFromInterfaceOrientation(int) {
  if (!isViewLoaded()) return;
  // The new transform comes first, because fitting the root view depends on whether it is turned.
  view()->setTransform(PadWorkaround());
  if (!_recreatePopoverPostOrientation) {
    updateMainViewShouldIntercept(false, false);
    return;
  }
  if (_leftBarView != nullptr) _leftBarView->hidden = false;
  updateMainViewShouldIntercept(true, true);
  if (!PadOnPreiOS5() && !_backgroundThreadRunning) {
    // Bar presses and a second rotation wait for the page to be back.
    _backgroundThreadRunning = true;
    std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
    std::optional<std::string> url = _urlPostOrientation;
    m_ReopenTimer = ZQPerformAfterDelay(0.1, [weak, url] {
      if (auto self = std::dynamic_pointer_cast<ZQPadTabController>(weak.lock())) {
        self->m_ReopenTimer = 0;
        self->doOpenLastPopoverForOrientationChange(url);
      }
    });
  }
  _recreatePopoverPostOrientation = false;
}

void ZQPadTabController::doOpenLastPopoverForOrientationChange(
    const std::optional<std::string>& url) {
  if (url) pushView(PageData(url), std::nullopt, 0);
  _urlPostOrientation.reset();
  // This and the notice follow even when there was no URL to open, so the bar does not stay
  // blocked.
  _backgroundThreadRunning = false;
  GetNotificationHub().Post(kPadPopoverRecreated, this);
}

// The bar's description, the game ---------------------------------------------------------------

void ZQPadTabController::loadUiDescription() {
  loadBarsDescription(_currentUIDescription, PadPageBase() + kPadBarsPage);
}

void ZQPadTabController::fetchUpdateNotification(const Notification& notification) {
  answerTabControllerFetchNotice(notification, _currentUIDescription, PadPageBase() + kPadBarsPage,
                                 _leftBarView != nullptr,
                                 [this](const std::shared_ptr<PlatformValue>& element) {
                                   // The bar is used without a test because this is called only
                                   // while the flag passed just before it, that a bar exists, is
                                   // true.
                                   _leftBarView->updateWithUIElement(element, nullptr, true);
                                   _leftBarView->setNeedsDisplay();
                                 });
}

void ZQPadTabController::tellClientiPadPopoversActivated() {
  // The flag remembers what the client was last told, so several pushes in a row produce one
  // notice.
  if (_popoversActivatedBuffer) return;
  _popoversActivatedBuffer = true;
  if (ZQPrivateSession* session = ZQPrivateSession::liveInstance())
    session->tellClientiPadPopoversActivated(true);
}

void ZQPadTabController::tellClientiPadPopoversDeactivated() {
  if (!_popoversActivatedBuffer) return;
  _popoversActivatedBuffer = false;
  // The controller may end inside the session's own release: telling must not make a new one.
  if (ZQPrivateSession* session = ZQPrivateSession::liveInstance())
    session->tellClientiPadPopoversActivated(false);
}

// Side flows ---------------------------------------------------------------------------------

void ZQPadTabController::initiateImagePickerWithType(int type,
                                                     const std::optional<std::string>& urlString,
                                                     const Rect& fromRect, viewkit::View* inView) {
  _pendingUrlString = urlString;
  auto picker = std::make_shared<viewkit::ImagePickerController>();
  picker->mediaTypes = {"public.image"};
  picker->delegate = this;
  picker->sourceType = type;
  picker->allowsEditing = true;
  auto popover = std::make_shared<viewkit::PopoverController>(picker);
  popover->delegate = this;
  Rect anchor = fromRect;
  // The picker opens as a further popover beside the page. A row 320 wide is shortened to 50 when
  // a page is open, so the picker overlaps that page; from the bar it is shortened by only 5.
  anchor.size.width += _popoverInfoStack.empty() ? -5 : -270;
  popover->presentPopoverFromRect(anchor, inView, viewkit::kPopoverArrowLeft, true);
  _lastPopoverAdded = popover.get();
  // The full rect is stored and not the shortened one; its right end is what
  // rearrangePopoversWithForce compares with the edge of the screen.
  addPopoverToStack(popover, normalisedRectForRect(fromRect, inView));
  m_LastWasAdd = true;
  rearrangePopoversWithForce(false, true);
}

void ZQPadTabController::imagePickerControllerDidFinishPickingMediaWithInfo(
    viewkit::ImagePickerController&, const viewkit::ImagePickerMediaInfo& info) {
  // Held because closing the picker's popover may let go of the last other reference to the
  // controller.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  // The edited picture is preferred and the original is the fallback. With neither, nothing is
  // posted and the picker stays open.
  const std::shared_ptr<viewkit::Bitmap>& image =
      info.editedImage != nullptr ? info.editedImage : info.originalImage;
  if (image != nullptr) doImagePickerWithImage(image);
}

void ZQPadTabController::imagePickerControllerDidCancel(viewkit::ImagePickerController&) {
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  clearLastPopover();
}

void ZQPadTabController::doImagePickerWithImage(const std::shared_ptr<viewkit::Bitmap>& image) {
  // A photo that cannot be encoded is not posted and the picker stays open.
  std::shared_ptr<ZQUIDescription> upload = postPhotoToPendingUrl(image);
  if (upload == nullptr) return;
  // The picker's popover has to go first, so that the upload page replaces the content of the page
  // beneath it and takes over that page's history entry.
  clearLastPopover();
  pushView(upload, std::nullopt, 0, true);
}

void ZQPadTabController::displayIncomingPushNotice(const std::string& text,
                                                   const std::optional<std::string>& urlString,
                                                   const std::optional<std::string>& tabId) {
  Record("displayIncomingPushNotice " + text + " " + urlString.value_or("(nil)") + " " +
         tabId.value_or("(nil)"));
  _pendingUrlString = urlString;
  // The system alert: "Cancel" and "OK"; its answer comes back by the pressed button's title.
  m_Alert = std::make_pair(std::string("Incoming Notification"), text);
}

void ZQPadTabController::alertViewClickedButtonWithTitle(const std::string& title) {
  m_Alert.reset();
  // Kind 2 makes pushView store the scroll position of the page on display, so a step back from
  // the notice's page returns to the same place. Either answer clears the URL.
  if (title != "Cancel" && title == "OK" && _pendingUrlString)
    pushView(PageData(_pendingUrlString), std::string("challengestab"), 2);
  _pendingUrlString.reset();
}

void ZQPadTabController::sessionRequiredPageRefreshWithUrl(const std::optional<URL>& url) {
  if (!url) return;
  auto description = std::make_shared<ZQUIDescription>(url, 10, 0);
  // The cached answer is dropped first so that the refreshed page is not served from it. The page
  // then replaces the current one without lengthening the history.
  ZQFetchManager::sharedInstance().clearUrlFromCache(url->absoluteString());
  pushView(description, std::nullopt, 0, true);
}

void ZQPadTabController::twitterSessionRequiredPageRefresh() {
  sessionRequiredPageRefreshWithUrl(URL::Parse(PadPageBase() + "twitter_settings.cuid"));
}

void ZQPadTabController::facebookSessionRequiredPageRefresh() {
  // Does nothing without a page on display; a page that has no URL is turned away by the refresh
  // itself.
  if (std::shared_ptr<ZQUIDescription> shown = currentDisplayedUiDescription())
    sessionRequiredPageRefreshWithUrl(shown->_url);
}

void ZQPadTabController::userLogin(const std::string& urlString) {
  auto description = std::make_shared<ZQUIDescription>(URL::Parse(urlString), 10, 0);
  // The fetch is queued before the page is pushed, so the request is already waiting when the page
  // opens in place of the current one.
  ZQFetchManager::sharedInstance().queueServerDataForFetchWithPriority(description, 10, 0);
  pushView(description, std::nullopt, 0, true);
}
