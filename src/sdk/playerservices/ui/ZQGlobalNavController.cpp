/*
 * Drives a phone-sized tabbed interface: it lays out skinned bars around a 320 by 320 page area
 * and moves between pages. loadView picks a basic or a full mode, builds the matching bars and
 * pushes the first page; the activate methods later switch modes by rebuilding bars and pushing
 * again. Navigation goes through pushView, which records history, creates an incoming page and,
 * after any animation, makes it the primary one. The mode flag, the status bar flag and the URL
 * history steer bar visibility, the back button and frames, so their update order matters.
 */
#include "playerservices/ui/ZQGlobalNavController.h"

#include "platform/UrlOpening.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/Animations.h"

using viewkit::Rect;

namespace {

// The bars page is requested in loadUiDescription and matched in fetchUpdateNotification under the
// same URL, so both must keep using this constant.
constexpr const char* kBarsPage = "globalnav.cuid";
constexpr const char* kSplashPage = "splash.cuid";

// Values other than 3 and 4, including 0, count as portrait.
bool PhoneIsLandscape(int orientation) { return orientation == 3 || orientation == 4; }

// Without a session the answer is 1, which PhoneIsLandscape treats as portrait.
int PhoneDeviceOrientation() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr ? session->currentDeviceOrientation() : 1;
}

bool PhoneOnTablet() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr && session->isRunningOniPad();
}

std::string PhonePageBase() { return GetIntegrationSettings().pageBaseUrl; }

// Converts the session's transform field by field into the view kit's type. Without a session the
// root view stays unturned.
viewkit::AffineTransform PhoneWorkaround() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return viewkit::AffineTransform::Identity();
  const ZQAffineTransform t = session->workaroundTransformForCurrentDeviceOrientation();
  return viewkit::AffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty};
}

void PhoneCloseInterface() {
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->deactivateLantrelUI();
}

// A null dictionary, a missing key and a value that is not a string give the same empty result, so
// callers can pass on the result of an item lookup without checking it first.
std::optional<std::string> PhoneStringAt(const PlatformValue* info, const char* key) {
  const PlatformValue* value = info != nullptr ? info->Find(key) : nullptr;
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

const PlatformValue* PhoneMainData(const std::shared_ptr<ZQAbstractServerData>& data) {
  return data != nullptr && data->_mainDataDictionary ? &*data->_mainDataDictionary : nullptr;
}

// Lays a root-sized view out as the controller's root is: bounds for the orientation, centred,
// then moved to the origin.
void PhoneLayOutRoot(viewkit::View& view, bool landscape) {
  // Size and centre are set in the view's own, unturned terms; a transform already on the view
  // then decides what frame() returns below, so the transform must be set before this function
  // runs.
  view.setBounds(landscape ? Rect(0, 0, 480, 320) : Rect(0, 0, 320, 480));
  view.setCenter({view.bounds().size.width / 2, view.bounds().size.height / 2});
  // Moving the frame's origin moves the centre only (the frame of a turned view is its box).
  const Rect frame = view.frame();
  // With a quarter turn in landscape, the 480 by 320 view centred at (240, 160) has a 320 by 480
  // box starting at (80, -80). Subtracting that origin gives a centre of (160, 240), and the box
  // then starts at (0, 0). An unturned view already starts there and does not move.
  view.setCenter({view.center().x - frame.origin.x, view.center().y - frame.origin.y});
}

}  // namespace

// Geometry ----------------------------------------------------------------------------------

Rect ZQGlobalNavController::PageArea(bool landscape, bool statusBarSkin) {
  // In landscape the page sits beside the bars: 115 for the status bar, 320 for the page and 45
  // for the tab bar make 480. Without a status bar a 160 wide tab bar on the left takes up the
  // rest.
  const float x = !landscape ? 0 : statusBarSkin ? 115 : 160;
  return Rect(x, 0, 320, 320);
}

// Gives the frame a new page starts from. Kinds 0 and 4 start in the final place: 0 has no
// animation, and 4 goes back, where the old page slides away and uncovers the new one.
Rect ZQGlobalNavController::RectForBeforeAnimation(int kind, bool landscape, bool statusBarSkin) {
  Rect rect = PageArea(landscape, statusBarSkin);
  switch (kind) {
    case 0:
    case 4:
      break;
    case 2:  // from below, whatever the theme
      rect.origin = {landscape ? 160.0f : 0.0f, 320};
      break;
    case 3:
      // In landscape a 320 wide page at -160 reaches to x = 160, so it starts out covering the
      // strip of the 160 wide tab bar and slides out from under it. In portrait it starts wholly
      // off the left edge.
      rect.origin.x = landscape ? -160 : -320;
      break;
    default:  // 1, 5 (a swipe to the left) and anything else
      rect.origin.x = landscape ? 480 : 320;
      break;
  }
  return rect;
}

// For kind 4 the result is where the outgoing page ends; for the other kinds it is where the
// incoming page comes to rest. pushView applies it to a different view accordingly.
Rect ZQGlobalNavController::RectForAfterAnimation(int kind, bool landscape, bool statusBarSkin) {
  Rect rect = PageArea(landscape, statusBarSkin);
  // Going back moves the page on screen out to the right.
  if (kind == 4) rect.origin.x = landscape ? 480 : 320;
  return rect;
}

// With a status bar the tab bar is a strip 45 thick at the far edge, starting at 435. Otherwise it
// fills the 160 that the square page leaves over, below it in portrait and to its left in
// landscape.
Rect ZQGlobalNavController::TabBarFrame(bool landscape, bool statusBarSkin) {
  if (statusBarSkin) return landscape ? Rect(435, 0, 45, 320) : Rect(0, 435, 320, 45);
  return landscape ? Rect(0, 0, 160, 320) : Rect(0, 320, 320, 160);
}

// Matches the strip TabBarFrame gives for a theme with a status bar, so the banner takes the tab
// bar's place in basic mode.
Rect ZQGlobalNavController::BasicBannerFrame(bool landscape) {
  return landscape ? Rect(435, 0, 45, 320) : Rect(0, 435, 320, 45);
}

// The keyboard shortens the page from 320 to 159 in landscape or 265 in portrait; origin and width
// stay, so hiding it needs just the normal frame again.
Rect ZQGlobalNavController::PageFrame(bool landscape, bool statusBarSkin, bool keyboardOut) {
  Rect frame = PageArea(landscape, statusBarSkin);
  if (keyboardOut) frame.size.height = landscape ? 159 : 265;
  return frame;
}

// Orientation and theme are read at the time of the call, so the start frame and the end frame are
// each worked out from the current state.
Rect ZQGlobalNavController::rectForBeforeAnimation(int kind) const {
  return RectForBeforeAnimation(kind, PhoneIsLandscape(PhoneDeviceOrientation()),
                                ZQTheming::sharedInstance().statusBarSkinInTheme());
}

Rect ZQGlobalNavController::rectForAfterAnimation(int kind) const {
  return RectForAfterAnimation(kind, PhoneIsLandscape(PhoneDeviceOrientation()),
                               ZQTheming::sharedInstance().statusBarSkinInTheme());
}

// Decides the opening mode from plain values. A first activation of the day gives basic mode even
// with a valid cookie, unless the status is 0; a later one with a valid cookie gives full mode. A
// status of 0 gives full mode whatever the other two say.
bool ZQGlobalNavController::FullModeFor(bool firstUiActivationToday, bool validLoginCookie,
                                        int reachabilityStatus) {
  return (!firstUiActivationToday && validLoginCookie) || reachabilityStatus == 0;
}

bool ZQGlobalNavController::shouldOpenInFullMode() {
  ZQLoginHandler& login = ZQLoginHandler::sharedInstance();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // A missing session or reachability object is passed on as status 0, which makes FullModeFor
  // choose the full mode.
  const Reachability* reachability = session != nullptr ? session->getReachability() : nullptr;
  return FullModeFor(login.isFirstUiActivationToday(), login.hasValidLoginCookie(),
                     reachability != nullptr ? reachability->GetStatus() : 0);
}

// Picks the tab to show as pressed: the requested one if the bar has it, then "profiletab", then
// "splashtab". A bar that holds just "splashtab" thus shows that one for an unknown tab. If none
// is found the answer is still "profiletab", so callers get an id the bar may not contain.
std::string ZQGlobalNavController::PressedTabFor(const std::string& tab,
                                                 const PlatformValue* barSkin) {
  for (const char* candidate : {tab.c_str(), "profiletab", "splashtab"})
    if (ZQTheming::itemForId(candidate, barSkin) != nullptr) return candidate;
  return "profiletab";
}

// Creation and view -----------------------------------------------------------------------------

std::shared_ptr<ZQGlobalNavController> ZQGlobalNavController::initWithDefaultTabId(
    const std::optional<std::string>& tabId, const std::optional<std::string>& urlString,
    bool loginRequired) {
  // Owned by a shared pointer from the start, because pushView and the dialog handler call
  // shared_from_this and would fail on an object without such an owner.
  auto controller = std::make_shared<ZQGlobalNavController>();
  ZQGlobalNavController* self = controller.get();
  self->Record("initWithDefaultTabId " + tabId.value_or("(nil)") + " " +
               urlString.value_or("(nil)") + " " + (loginRequired ? "1" : "0"));
  self->_defaultTabId = tabId;
  // The login flag decides which slot the URL waits in. The main slot survives an opening in basic
  // mode and is used up on the switch to full mode; the basic slot is shown at once by loadView in
  // either mode, unless full mode finds a main URL first.
  if (loginRequired) {
    self->_launchUrlStringMainNav = urlString;
  } else {
    // Opening with no URL, or with one that contains "logout", marks the activation as the day's
    // first. shouldOpenInFullMode then chooses basic mode unless the reachability status is 0.
    if (!urlString || urlString->find("logout") != std::string::npos)
      ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
    self->_launchUrlStringBasicNav = urlString;
  }
  // The callback holds a plain pointer to the controller, so it must not outlive it; the
  // destructor removes the observer.
  GetNotificationHub().AddObserver(self, kReachabilityChangedNotification, nullptr,
                                   [self](const Notification&) { self->reachabilityChanged(); });
  ZQDataStore::sharedInstance().logUsageDataForTabActivated(tabId.value_or(""));
  return controller;
}

// Pages are created with a plain pointer to this controller, so they are told and detached here
// before the object goes. The restart timer is cancelled first.
ZQGlobalNavController::~ZQGlobalNavController() {
  ZQCancelPerform(m_FetchRestartTimer);
  setPrimaryViewControllerNil();
  if (_incomingViewController != nullptr) _incomingViewController->willDealloc();
  _incomingViewController = nullptr;
  cleanUpPageServices();
  GetNotificationHub().RemoveObserver(this);
  // The base part of the object can have a different address from the whole, so observers
  // registered under the base pointer need a removal of their own.
  GetNotificationHub().RemoveObserver(static_cast<ZQNavControllerBase*>(this));
  if (_modalViewController != nullptr && _modalViewController->isViewLoaded())
    _modalViewController->view()->removeFromSuperview();
  if (isViewLoaded()) view()->removeFromSuperview();
}

// Builds in a fixed order: root view, container, observers, mode, bars, first page. Later steps
// read what earlier ones set, above all the status bar flag, the loaded view and the mode flag.
void ZQGlobalNavController::loadView() {
  ZQNavControllerBase::loadView();
  const bool landscape = PhoneIsLandscape(PhoneDeviceOrientation());
  ZQTheming& theme = ZQTheming::sharedInstance();
  // Captured before any bar is built, since bar frames, the parent for pages and the choice of
  // bars with a back button depend on it.
  m_StatusBarSkin = theme.statusBarSkinInTheme();
  const bool backgroundImage = theme.backgroundImageInTheme();

  auto root = viewkit::MakeView<viewkit::View>(Rect());
  root->setTransform(PhoneWorkaround());
  PhoneLayOutRoot(*root, landscape);
  root->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  // The root must be set before bars and pages are made: PageParent returns null and pushView does
  // nothing while no view is loaded.
  setView(root);
  // A theme with a status bar layers its views: the background image, if there is one, at the
  // bottom, then a clear container for pages and bars, so the image shows through.
  if (m_StatusBarSkin) {
    if (backgroundImage) {
      _imageView = viewkit::MakeView<viewkit::ImageView>(root->bounds());
      _imageView->autoresizingMask = root->autoresizingMask;
      root->addSubview(_imageView);
    }
    _containerView = viewkit::MakeView<viewkit::View>(Rect());
    PhoneLayOutRoot(*_containerView, landscape);
    _containerView->autoresizingMask = root->autoresizingMask;
    _containerView->backgroundColor = viewkit::Color{0, 0, 0, 0};
    root->addSubview(_containerView);
  } else if (!backgroundImage) {
    root->backgroundColor = theme.getMasterConfigTableBackgroundColour();
  }

  ZQGlobalNavController* self = this;
  NotificationHub& hub = GetNotificationHub();
  // Registered before the bars' description exists: every fetch update reaches the handler.
  hub.AddObserver(this, "", &ZQFetchManager::sharedInstance(),
                  [self](const Notification& n) { self->fetchUpdateNotification(n); });
  hub.AddObserver(this, kZQKeyboardWillAppearNotification, nullptr,
                  [self](const Notification& n) { self->keyboardWillAppearNotification(n); });
  hub.AddObserver(this, kZQKeyboardWillDisappearNotification, nullptr,
                  [self](const Notification& n) { self->keyboardWillDisappearNotification(n); });
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance()) {
    // The zeros are placeholders. Both rotation handlers ignore their arguments, and the one that
    // runs after the turn asks the session for the orientation.
    hub.AddObserver(this, kZQOrientationWillChangeNotification, session,
                    [self](const Notification&) { self->willRotateToInterfaceOrientation(0, 0); });
    hub.AddObserver(this, kZQOrientationDidChangeNotification, session,
                    [self](const Notification&) { self->didRotateFromInterfaceOrientation(0); });
  }

  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  if (shouldOpenInFullMode()) {
    // Set before the bars are shown and the page is pushed: ShowBarsForOrientation keeps tab bars
    // hidden in a status bar theme until this is true, and pushView uses it for the pressed tab
    // and the back button.
    _uiHasBeenActivated = true;
    // Must come before the status bars are made, because useNavBarWithPortraitSkin also drops
    // existing status bars.
    useNavBarWithPortraitSkin("globalnav_portrait", "globalnav_landscape");
    if (m_StatusBarSkin)
      useStatusBarWithPortraitSkin("globalstatusbar_portrait", Rect(0, 320, 320, 115),
                                   "globalstatusbar_landscape");
    SetBackgroundImage(true);
    fetch.attemptToPrefetchTabs();
  } else {
    // Once the basic mode has been shown, the next opening no longer counts as the day's first, so
    // a valid login cookie is then enough for full mode.
    ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(false);
    if (m_StatusBarSkin) {
      // The basic status bar runs to the bottom edge, 320 + 160 = 480. The full mode's bar is 115
      // high and stops at 435, where the tab bar begins.
      useStatusBarWithPortraitSkin("basicstatusbar_portrait", Rect(0, 320, 320, 160),
                                   "basicstatusbar_landscape");
      useLandscapeBasicNavBannerWithPortraitSkin("basicnav_portrait", "basicnav_landscape");
    } else {
      useNavBarWithPortraitSkin("basicnav_portrait", "basicnav_landscape");
    }
    SetBackgroundImage(false);
  }
  ShowBarsForOrientation(landscape);

  std::optional<std::string> first;
  if (_uiHasBeenActivated) {
    // A URL kept for the main mode wins over one for the basic mode, and the default tab comes
    // last. Taking the value out with exchange empties the slot, so a later mode switch does not
    // open the same page again.
    if (_launchUrlStringMainNav) {
      first = std::exchange(_launchUrlStringMainNav, std::nullopt);
    } else if (_launchUrlStringBasicNav) {
      first = std::exchange(_launchUrlStringBasicNav, std::nullopt);
    } else {
      first = defaultTabUrlString();
    }
    loadUiDescription();
  } else if (_launchUrlStringBasicNav) {
    first = std::exchange(_launchUrlStringBasicNav, std::nullopt);
  } else {
    // The full mode opens later on the default tab of its own bar.
    if (!_launchUrlStringMainNav) {
      // The bar on screen now is the basic one, so the tab's address has to be looked up in the
      // full mode's skins, portrait first and then landscape. If neither has the tab, the slot
      // stays empty and activateGlobalNavUiAsGuest falls back to its own URL or the default tab.
      ZQSkin portrait = theme.getSkinDescription("globalnav_portrait", false);
      _launchUrlStringMainNav = tabUrlStringForTabId(_defaultTabId.value_or(""), portrait.get());
      if (!_launchUrlStringMainNav) {
        ZQSkin landscapeSkin = theme.getSkinDescription("globalnav_landscape", false);
        _launchUrlStringMainNav =
            tabUrlStringForTabId(_defaultTabId.value_or(""), landscapeSkin.get());
      }
    }
    first = PhonePageBase() + kSplashPage;
    requestSplashScreenBanner();
  }
  pushView(pageDataForUrl(first.value_or("")), _defaultTabId, 0);
  // Must follow the push, because pushView clears the flag. While it is set, a page that fails to
  // load closes the interface, as there is no earlier page to return to.
  _isFirstPageOfSession = true;
}

// Pages and tab bars go into the container when the theme has one, otherwise straight into the
// root. Null means the view is not loaded yet.
viewkit::View* ZQGlobalNavController::PageParent() {
  if (_containerView != nullptr) return _containerView.get();
  return isViewLoaded() ? view().get() : nullptr;
}

void ZQGlobalNavController::SetBackgroundImage(bool fullMode) {
  if (_imageView != nullptr)
    _imageView->image = ZQTheming::sharedInstance().getBackgroundImageForTheme(fullMode);
}

// Applies orientation and mode together. In portrait, in basic mode with a status bar theme, both
// tab bars are hidden and just the portrait status bar shows. Bars that do not exist are skipped.
void ZQGlobalNavController::ShowBarsForOrientation(bool landscape) {
  // Tab bars stay hidden in the basic mode of a theme with a status bar (the banners show).
  const bool tabBars = !m_StatusBarSkin || _uiHasBeenActivated;
  if (_landscapeNavBarView != nullptr) _landscapeNavBarView->hidden = !(landscape && tabBars);
  if (_portraitNavBarView != nullptr) _portraitNavBarView->hidden = !(!landscape && tabBars);
  if (_landscapeStatusBarView != nullptr) _landscapeStatusBarView->hidden = !landscape;
  if (_portraitStatusBarView != nullptr) _portraitStatusBarView->hidden = landscape;
}

bool ZQGlobalNavController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return ZQTheming::sharedInstance().shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}

void ZQGlobalNavController::willRotateToInterfaceOrientation(int, double) {
  if (_modalViewController != nullptr) _modalViewController->willRotate();
}

void ZQGlobalNavController::didRotateFromInterfaceOrientation(int) {
  if (!isViewLoaded()) return;
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Uses the orientation of the interface, not that of the device as the layout helpers elsewhere
  // do; without a session it counts as portrait.
  const bool landscape =
      PhoneIsLandscape(session != nullptr ? session->currentInterfaceOrientation() : 1);
  std::optional<viewkit::Point> offset;
  ZQGenericTableView* table =
      _primaryViewController != nullptr ? _primaryViewController->tableView() : nullptr;
  // Saved before the frames change and put back after them, so that the resize does not cost the
  // user the place in the list.
  if (table != nullptr) offset = table->contentOffset();
  // The transform goes first, because PhoneLayOutRoot corrects the centre from the frame of the
  // already turned view.
  view()->setTransform(PhoneWorkaround());
  PhoneLayOutRoot(*view(), landscape);
  if (_containerView != nullptr) PhoneLayOutRoot(*_containerView, landscape);
  ShowBarsForOrientation(landscape);
  // Runs after visibility has been updated for the new orientation, since hidden bars are skipped
  // and the newly shown ones must be redrawn.
  for (ZQSkinnedView* bar : {_portraitNavBarView.get(), _landscapeNavBarView.get(),
                             _portraitStatusBarView.get(), _landscapeStatusBarView.get()})
    if (bar != nullptr && !bar->hidden) bar->setNeedsDisplay();
  if (_primaryViewController != nullptr)
    _primaryViewController->view()->setFrame(PageFrame(landscape, m_StatusBarSkin, _keyboardIsOut));
  SetBackgroundImage(_uiHasBeenActivated);
  if (table != nullptr && offset) table->setContentOffset(*offset);
  if (_primaryViewController != nullptr) _primaryViewController->view()->setNeedsDisplay();
  view()->setNeedsDisplay();
}

void ZQGlobalNavController::keyboardWillAppearNotification(const Notification& notification) {
  // Recorded even when there is no page, so that a later rotation still sizes the page for the
  // keyboard.
  _keyboardIsOut = true;
  if (_primaryViewController == nullptr) return;
  // The page is shortened before scrolling, so that the row is brought into the part the keyboard
  // leaves visible.
  _primaryViewController->view()->setFrame(
      PageFrame(PhoneIsLandscape(PhoneDeviceOrientation()), m_StatusBarSkin, true));
  const PlatformValue* row = notification.userInfo.Find("row");
  const PlatformValue* section = notification.userInfo.Find("section");
  // Scrolling needs both numbers; a notification that lacks either one just resizes the page.
  if (row != nullptr && section != nullptr)
    if (ZQGenericTableView* table = _primaryViewController->tableView())
      table->scrollToRowAtIndexPath(viewkit::IndexPath{static_cast<int>(section->IntegerValue()),
                                                       static_cast<int>(row->IntegerValue())},
                                    viewkit::kScrollPositionNone, true);
}

void ZQGlobalNavController::keyboardWillDisappearNotification(const Notification&) {
  _keyboardIsOut = false;
  if (_primaryViewController != nullptr)
    _primaryViewController->view()->setFrame(
        PageFrame(PhoneIsLandscape(PhoneDeviceOrientation()), m_StatusBarSkin, false));
}

void ZQGlobalNavController::reachabilityChanged() {
  if (isViewLoaded()) view()->setNeedsDisplay();
}

// Modes -------------------------------------------------------------------------------------

void ZQGlobalNavController::activateWithDefaultTabId(const std::optional<std::string>& tabId,
                                                     const std::optional<std::string>& urlString,
                                                     bool loginRequired) {
  // A second opening leaves the page on screen (the tablet shows the requested tab instead).
  ZQNavControllerStandIn::activateWithDefaultTabId(tabId, urlString, loginRequired);
}

// Passes no URL, so the new page is the stored main URL or, failing that, the default tab.
void ZQGlobalNavController::activateGlobalNavUiAsGuest(bool guest, const std::string& tabId) {
  activateGlobalNavUiAsGuest(guest, tabId, std::nullopt);
}

// Switches from basic to full mode. The old page and its history entry go first, so the new page
// takes the entry's place instead of stacking on top of it, then bars are rebuilt before any tab
// is looked up in them.
void ZQGlobalNavController::activateGlobalNavUiAsGuest(
    bool, const std::string&, const std::optional<std::string>& urlString) {
  setPrimaryViewControllerNil();
  removeLastUrlHistoryItem();
  useNavBarWithPortraitSkin("globalnav_portrait", "globalnav_landscape");
  if (m_StatusBarSkin) {
    useStatusBarWithPortraitSkin("globalstatusbar_portrait", Rect(0, 320, 320, 115),
                                 "globalstatusbar_landscape");
    // useNavBarWithPortraitSkin merely takes the portrait banner off screen and keeps the object;
    // here it is released as well.
    RemoveBar(&_portraitBasicNavBannerView);
    RemoveBar(&_landscapeBasicNavBannerView);
  }
  SetBackgroundImage(true);
  // Checked against the skin just loaded by useNavBarWithPortraitSkin. A default tab the full bar
  // lacks is replaced, and defaultTabUrlString below then looks up the replacement.
  if (_defaultTabId && ZQTheming::itemForId(*_defaultTabId, _navBarPortraitSkin.get()) == nullptr)
    _defaultTabId = "profiletab";
  std::optional<std::string> url;
  if (_launchUrlStringMainNav)
    url = std::exchange(_launchUrlStringMainNav, std::nullopt);
  else if (urlString)
    url = urlString;
  else
    url = defaultTabUrlString();
  if (_defaultTabId) pushView(pageDataForUrl(url.value_or("")), _defaultTabId, 0);
  // Set after the push, so pushView still ran by basic mode's rules and left the back button
  // enabled. The next line therefore disables it, without the lazy check.
  _uiHasBeenActivated = true;
  setBackButtonDisabled(true, false);
  loadUiDescription();
}

void ZQGlobalNavController::activateBasicNavUiWithTab(bool tab) {
  activateBasicNavUiWithTab(tab, PhonePageBase() + "logout");
}

// Switches to basic mode, the reverse of activateGlobalNavUiAsGuest. Fetched data is cleared and
// fetching stopped before the new page is pushed; fetching resumes from a timer once this call is
// over.
void ZQGlobalNavController::activateBasicNavUiWithTab(bool,
                                                      const std::optional<std::string>& urlString) {
  setPrimaryViewControllerNil();
  removeLastUrlHistoryItem();
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  fetch.clearDataWithCompleteClean(true);
  fetch.stopFetching();
  if (m_StatusBarSkin) {
    useStatusBarWithPortraitSkin("basicstatusbar_portrait", Rect(0, 320, 320, 160),
                                 "basicstatusbar_landscape");
    useLandscapeBasicNavBannerWithPortraitSkin("basicnav_portrait", "basicnav_landscape");
    // In this branch the tab bars are not rebuilt or removed, so they are hidden by hand to make
    // room for the banners. The other branch replaces them with basic ones.
    for (ZQSkinnedView* bar : {_portraitNavBarView.get(), _landscapeNavBarView.get()})
      if (bar != nullptr) bar->hidden = true;
  } else {
    useNavBarWithPortraitSkin("basicnav_portrait", "basicnav_landscape");
  }
  SetBackgroundImage(false);
  pushView(pageDataForUrl(urlString.value_or("")), _defaultTabId, 0);
  _uiHasBeenActivated = false;
  // Makes the next opening count as the day's first, so it starts in basic mode unless the
  // reachability status is 0.
  ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
  // pushView ran with the full mode flag still set and may have disabled the button for a single
  // history entry. Basic mode needs it enabled, since pressing it there closes the interface.
  setBackButtonDisabled(false, false);
  // A second call before the delay ends replaces the pending restart instead of adding another.
  ZQCancelPerform(m_FetchRestartTimer);
  // The timer holds a weak pointer, so a pending restart does not keep the controller alive, and
  // one that fires late does nothing.
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  m_FetchRestartTimer = ZQPerformAfterDelay(0.1, [weak] {
    if (auto self = std::dynamic_pointer_cast<ZQGlobalNavController>(weak.lock())) {
      self->m_FetchRestartTimer = 0;
      ZQFetchManager::sharedInstance().startFetching();
    }
  });
}

// Pages --------------------------------------------------------------------------------------

void ZQGlobalNavController::pushView(std::shared_ptr<ZQUIDescription> description,
                                     const std::optional<std::string>& tabId, int animation) {
  pushView(std::move(description), tabId, animation, false);
}

// Shows a page in four steps: press the tab, update history and back button, create the incoming
// controller and place it, then swap or animate. With kind 0 the new page is primary on return;
// with any other kind the old page stays primary until animationDidStop.
void ZQGlobalNavController::pushView(std::shared_ptr<ZQUIDescription> description,
                                     const std::optional<std::string>& tabId, int kind,
                                     bool noStackPush) {
  // Checked before anything changes, so a push that cannot be shown leaves history and bars as
  // they were.
  if (description == nullptr || !isViewLoaded()) return;
  _isFirstPageOfSession = false;
  // Skipped while the tab bars are hidden, which is the case in basic mode with a status bar
  // theme. Without a tab id the pressed button stays as it is.
  if (tabId && (!m_StatusBarSkin || _uiHasBeenActivated)) {
    const std::string pressed = PressedTabFor(*tabId, _navBarPortraitSkin.get());
    for (ZQSkinnedView* bar : {_portraitNavBarView.get(), _landscapeNavBarView.get()})
      if (bar != nullptr) bar->setDepressedButton(pressed);
  }
  // Replaces the current entry instead of adding one: with three entries the count goes to two
  // here and back to three below. An empty history simply gains its first entry.
  if (noStackPush && urlHistoryCount() > 0) removeLastUrlHistoryItem();
  // Stores the scroll position in the entry of the page being left, while that entry is still the
  // last one. Going back skips this, because popViewWithAnimation has already removed that entry.
  if (kind != 0 && kind != 4) updatePreviousUrlHistoryItemWithOffset(getCurrentRowOffset());
  addUrlHistoryItemWithUrl(description->_url);
  // In full mode the first page has nothing to go back to, so the button is disabled. In basic
  // mode it stays enabled, because there it closes the interface.
  if (_uiHasBeenActivated && urlHistoryCount() == 1)
    setBackButtonDisabled(true, true);
  else
    setBackButtonDisabled(false, false);
  std::shared_ptr<PlatformValue> model;
  if (description->_url) model = formModelForUrlString(description->_url->absoluteString());

  // A push during a running transition discards the page that was still coming in. The primary
  // page stays and becomes the outgoing page of the new transition.
  if (_incomingViewController != nullptr) {
    if (_incomingViewController->isViewLoaded())
      _incomingViewController->view()->removeFromSuperview();
    _incomingViewController->willDealloc();
    // Released after the current event, because the push can come from a callback of that same
    // page, for instance when it failed to load.
    ZQReleaseAfterCurrentEvent(std::move(_incomingViewController));
    _incomingViewController = nullptr;
  }
  _incomingViewController = ZQGenericTableViewController::initWithUIDescription(
      description, model, this, std::nullopt, std::nullopt, false);
  std::shared_ptr<viewkit::View> incoming = _incomingViewController->view();
  incoming->setBounds(Rect(0, 0, 320, 320));
  incoming->setFrame(rectForBeforeAnimation(kind));
  _incomingViewController->prefetchImageUrls = true;

  viewkit::View* parent = PageParent();
  // Null when there is no page yet; the steps below then just bring in the new one.
  viewkit::View* shown = _primaryViewController != nullptr && _primaryViewController->isViewLoaded()
                             ? _primaryViewController->view().get()
                             : nullptr;
  // Going back puts the page beneath the one on screen, so it is uncovered as that one slides
  // away. The parent check is needed because a view can be placed only below a sibling.
  if (kind == 4 && shown != nullptr && shown->superview() == parent) {
    parent->insertSubviewBelow(incoming, shown);
    if (m_StatusBarSkin) incoming->alpha = 0;
  } else {
    parent->addSubview(incoming);
  }
  // The new page may have been added above the bars; lifting them again lets pages slide out from
  // behind them.
  for (ZQSkinnedView* bar : {_portraitNavBarView.get(), _landscapeNavBarView.get(),
                             _portraitStatusBarView.get(), _landscapeStatusBarView.get()})
    if (bar != nullptr && bar->superview() == parent) parent->bringSubviewToFront(bar);

  if (kind != 0) {
    std::weak_ptr<ZQGlobalNavController> weak =
        std::static_pointer_cast<ZQGlobalNavController>(shared_from_this());
    // Kept as an identity mark: animationDidStop compares the address and does not follow it, so
    // the controller may already be gone by then.
    const ZQGenericTableViewController* started = _incomingViewController.get();
    // The start frame and alpha were set before this point; changes from here to Commit are the
    // ones animated.
    viewkit::Animations::Begin("incomingview");
    viewkit::Animations::SetDidStop(weak, [weak, started](const std::string&, bool, void*) {
      if (auto self = weak.lock()) self->animationDidStop(started);
    });
  }
  // Going back moves the outgoing page while the new one, already in place, at most fades in.
  // Other kinds move the new page, and with a status bar the old one fades out.
  if (kind == 4) {
    if (m_StatusBarSkin) incoming->alpha = 1;
    if (shown != nullptr) shown->setFrame(rectForAfterAnimation(4));
  } else {
    if (m_StatusBarSkin && shown != nullptr && kind != 0) shown->alpha = 0;
    incoming->setFrame(rectForAfterAnimation(kind));
  }
  if (kind != 0) {
    viewkit::Animations::Commit();
    return;
  }
  // Without an animation no stop callback will come, so the swap happens here.
  setPrimaryViewControllerNil();
  _primaryViewController = std::move(_incomingViewController);
  _incomingViewController = nullptr;
}

// Finishes an animated push by dropping the old primary page and promoting the incoming one. The
// argument tells which push has ended.
void ZQGlobalNavController::animationDidStop(const ZQGenericTableViewController* incoming) {
  // A transition cut short by a newer one leaves the swap to the newer one's end.
  if (_primaryViewController == nullptr || _incomingViewController == nullptr ||
      _incomingViewController.get() != incoming)
    return;
  setPrimaryViewControllerNil();
  _primaryViewController = std::move(_incomingViewController);
  _incomingViewController = nullptr;
  _primaryViewController->flashScrollIndicators();
}

// Takes the page off screen, tells it that it is going and releases it after the current event, as
// the caller may be running inside one of its callbacks. Does nothing without a page.
void ZQGlobalNavController::setPrimaryViewControllerNil() {
  if (_primaryViewController == nullptr) return;
  if (_primaryViewController->isViewLoaded()) _primaryViewController->view()->removeFromSuperview();
  _primaryViewController->willDealloc();
  ZQReleaseAfterCurrentEvent(std::move(_primaryViewController));
  _primaryViewController = nullptr;
}

// Rebuilds the previous page by pushing it again. With history A, B, C, removing C leaves B last;
// B is copied and removed as well, and pushView adds it back, leaving A, B. With fewer than two
// entries nothing happens.
void ZQGlobalNavController::popViewWithAnimation(int kind) {
  if (urlHistoryCount() < 2) return;
  removeLastUrlHistoryItem();
  if (_uiHasBeenActivated && urlHistoryCount() == 1) setBackButtonDisabled(true, true);
  // Copied, because the entry is removed before its saved offset is used at the end.
  const ZQViewUrlHistory previous = *lastUrlHistoryItem();
  std::shared_ptr<ZQUIDescription> page =
      pageDataForUrl(previous._url ? previous._url->absoluteString() : std::string());
  removeLastUrlHistoryItem();
  pushView(page, std::nullopt, kind);
  // After kind 0 the new page is already primary and there is no incoming one; after an animated
  // pop it is still incoming. Both are passed so the offset can be restored in either case.
  RestoreRowOffset(_incomingViewController.get(), _primaryViewController.get(), previous);
}

void ZQGlobalNavController::genericTableViewControllerFailedToLoadPage(
    ZQGenericTableViewController&) {
  // A failed first page closes the interface. A later one goes back to the page before it, with no
  // animation on a tablet.
  if (_isFirstPageOfSession)
    PhoneCloseInterface();
  else
    popViewWithAnimation(PhoneOnTablet() ? 0 : 4);
}

// Bars ---------------------------------------------------------------------------------------

void ZQGlobalNavController::skinnedViewButtonPressedWithId(
    ZQSkinnedView& view, const std::string& itemId, const std::string& itemType,
    const std::optional<std::string>& themeUrl) {
  // Presses are ignored while a tab is being opened; doDoOpenUrlOnTab clears the flag when its
  // page has been pushed.
  if (_backgroundThreadRunning) return;
  if (itemType == "tab") {
    // Pressing the selected tab does nothing on its first page, but from a deeper page it starts
    // the tab afresh.
    if (_selectedTabId == itemId && urlHistoryCount() < 2) return;
    view.setNeedsDisplay();
    for (ZQSkinnedView* bar : {_portraitNavBarView.get(), _landscapeNavBarView.get()})
      if (bar != nullptr) bar->setDepressedButton(itemId);
    _selectedTabId = itemId;
    // Emptied before the tab opens, so its page becomes the single entry and the back button is
    // disabled in full mode.
    emptyUrlHistory();
    _formModelHeap.clear();
    doOpenUrlOnTab(themeUrl.value_or(""));
    ZQDataStore::sharedInstance().logUsageDataForTabActivated(itemId);
    return;
  }
  if (itemId == "backbutton") {
    // In full mode this never closes the interface: with one entry popViewWithAnimation simply
    // returns. In basic mode the last page closes it.
    if (urlHistoryCount() > 1 || _uiHasBeenActivated)
      popViewWithAnimation(PhoneOnTablet() ? 0 : 4);
    else
      PhoneCloseInterface();
  } else if (itemId == "closebutton") {
    PhoneCloseInterface();
  }
}

void ZQGlobalNavController::doDoOpenUrlOnTab(const std::string& href) {
  // The page enters from the right with a status bar theme; otherwise it comes from the tab bar's
  // side, left in landscape and below in portrait.
  const int kind = m_StatusBarSkin ? 1 : PhoneIsLandscape(PhoneDeviceOrientation()) ? 3 : 2;
  pushView(pageDataForUrl(PhonePageBase() + href), std::nullopt, kind);
  _backgroundThreadRunning = false;
}

// Gives the bar its own copy of the bars' description if that has arrived. Otherwise the bar
// starts with none and is filled in later by fetchUpdateNotification.
std::shared_ptr<ZQSkinnedView> ZQGlobalNavController::MakeBar(ZQSkin skin, const Rect& frame) {
  std::shared_ptr<PlatformValue> element;
  if (_currentUIDescription != nullptr && _currentUIDescription->dataAvailable())
    if (const PlatformValue* flat = _currentUIDescription->flatUIElement())
      element = std::make_shared<PlatformValue>(*flat);
  auto bar = std::make_shared<ZQSkinnedView>(element, std::move(skin), frame, nullptr, true);
  bar->setDelegate(this);
  return bar;
}

// Takes the address of the member so it can clear it. The delegate is cleared first because the
// bar may live on through another owner and must not call back here.
void ZQGlobalNavController::RemoveBar(std::shared_ptr<ZQSkinnedView>* bar) {
  if (*bar != nullptr) {
    (*bar)->setDelegate(nullptr);
    (*bar)->removeFromSuperview();
  }
  *bar = nullptr;
}

// Replaces the tab bars and also drops banners and status bars. A theme with a status bar must
// therefore create its status bars after this call, as loadView and activateGlobalNavUiAsGuest do.
void ZQGlobalNavController::useNavBarWithPortraitSkin(const std::string& portrait,
                                                      const std::string& landscape) {
  for (auto* bar :
       {&_portraitNavBarView, &_landscapeNavBarView, &_portraitBasicNavBannerView,
        &_landscapeBasicNavBannerView, &_portraitStatusBarView, &_landscapeStatusBarView}) {
    // The portrait banner stays in the hierarchy; the others are dropped.
    if (bar == &_portraitBasicNavBannerView) {
      if (*bar != nullptr) (*bar)->removeFromSuperview();
      continue;
    }
    RemoveBar(bar);
  }
  ZQTheming& theme = ZQTheming::sharedInstance();
  _navBarPortraitSkin = theme.getSkinDescription(portrait);
  _navBarLandscapeSkin = theme.getSkinDescription(landscape);
  _portraitNavBarView = MakeBar(_navBarPortraitSkin, TabBarFrame(false, m_StatusBarSkin));
  _landscapeNavBarView = MakeBar(_navBarLandscapeSkin, TabBarFrame(true, m_StatusBarSkin));
  viewkit::View* parent = PageParent();
  for (const auto& bar : {_portraitNavBarView, _landscapeNavBarView}) {
    bar->_badgesEnabled = true;
    // Presses the default tab on the new bars, which start with no state from the old ones. A
    // later push with a tab id can change it.
    bar->setDepressedButton(_defaultTabId);
    if (parent != nullptr) parent->addSubview(bar);
  }
  const bool landscapeNow = PhoneIsLandscape(PhoneDeviceOrientation());
  // Visibility follows orientation alone here; the rule for basic mode is applied by
  // ShowBarsForOrientation.
  _portraitNavBarView->hidden = landscapeNow;
  _landscapeNavBarView->hidden = !landscapeNow;
}

// The portrait frame comes from the caller because its height depends on the mode, while the
// landscape bar is 115 wide in both.
void ZQGlobalNavController::useStatusBarWithPortraitSkin(const std::string& portrait,
                                                         const Rect& portraitRect,
                                                         const std::string& landscape) {
  RemoveBar(&_portraitStatusBarView);
  RemoveBar(&_landscapeStatusBarView);
  ZQTheming& theme = ZQTheming::sharedInstance();
  _statusBarPortraitSkin = theme.getSkinDescription(portrait);
  _statusBarLandscapeSkin = theme.getSkinDescription(landscape);
  _landscapeStatusBarView = MakeBar(_statusBarLandscapeSkin, Rect(0, 0, 115, 320));
  _portraitStatusBarView = MakeBar(_statusBarPortraitSkin, portraitRect);
  // With a background image the bar is clear, so the image beneath shows through; otherwise it
  // takes the theme's table colour.
  const viewkit::Color background = theme.backgroundImageInTheme()
                                        ? viewkit::Color{0, 0, 0, 0}
                                        : theme.getMasterConfigTableBackgroundColour();
  for (const auto& bar : {_landscapeStatusBarView, _portraitStatusBarView}) {
    if (_containerView != nullptr) _containerView->addSubview(bar);
    bar->backgroundColor = background;
  }
  const bool landscapeNow = PhoneIsLandscape(PhoneDeviceOrientation());
  _portraitStatusBarView->hidden = landscapeNow;
  _landscapeStatusBarView->hidden = !landscapeNow;
}

// Builds the banners that stand in for the tab bar in basic mode. Earlier ones are removed first,
// so repeated switches do not pile them up.
void ZQGlobalNavController::useLandscapeBasicNavBannerWithPortraitSkin(
    const std::string& portrait, const std::string& landscape) {
  RemoveBar(&_portraitBasicNavBannerView);
  RemoveBar(&_landscapeBasicNavBannerView);
  ZQTheming& theme = ZQTheming::sharedInstance();
  _navBannerBasicPortraitSkin = theme.getSkinDescription(portrait);
  _navBannerBasicLandscapeSkin = theme.getSkinDescription(landscape);
  _portraitBasicNavBannerView = MakeBar(_navBannerBasicPortraitSkin, BasicBannerFrame(false));
  _landscapeBasicNavBannerView = MakeBar(_navBannerBasicLandscapeSkin, BasicBannerFrame(true));
  const viewkit::Color background = theme.backgroundImageInTheme()
                                        ? viewkit::Color{0, 0, 0, 0}
                                        : theme.getMasterConfigTableBackgroundColour();
  // Neither is hidden: the other orientation's banner lies outside the root view.
  for (const auto& bar : {_portraitBasicNavBannerView, _landscapeBasicNavBannerView}) {
    // Added to the root rather than to the container, so the banners lie above the pages and the
    // status bar, whose basic portrait form also covers the strip from 435 to 480.
    if (isViewLoaded()) view()->addSubview(bar);
    bar->backgroundColor = background;
  }
}

// Sets the state on both orientations, so a rotation shows the right one. With lazy set, a call
// that would change nothing is skipped and causes no redraw.
void ZQGlobalNavController::setBackButtonDisabled(bool disabled, bool lazy) {
  // The back button belongs to the status bar when the theme has one, otherwise to the tab bar.
  ZQSkinnedView* portrait =
      m_StatusBarSkin ? _portraitStatusBarView.get() : _portraitNavBarView.get();
  ZQSkinnedView* landscape =
      m_StatusBarSkin ? _landscapeStatusBarView.get() : _landscapeNavBarView.get();
  // The portrait bar's state stands for both, because the two are set together below. If there is
  // no portrait bar the button counts as enabled.
  const bool isDisabled =
      portrait != nullptr && portrait->disabledItem() == std::optional<std::string>("backbutton");
  if (lazy && disabled == isDisabled) return;
  for (ZQSkinnedView* bar : {portrait, landscape})
    if (bar != nullptr) {
      bar->setDisabledItem(std::string(disabled ? "backbutton" : ""));
      bar->setNeedsDisplay();
    }
}

void ZQGlobalNavController::loadUiDescription() {
  loadBarsDescription(_currentUIDescription, PhonePageBase() + kBarsPage);
}

// Updates from the fetch manager reach this handler whatever page they concern, so the bars'
// description and URL are passed along to pick out the relevant ones.
void ZQGlobalNavController::fetchUpdateNotification(const Notification& notification) {
  answerTabControllerFetchNotice(
      notification, _currentUIDescription, PhonePageBase() + kBarsPage, true,
      [this](const std::shared_ptr<PlatformValue>& element) {
        // Hidden bars are updated too, so that a rotation does not bring up old content.
        std::vector<ZQSkinnedView*> views = {_portraitNavBarView.get(), _landscapeNavBarView.get()};
        if (m_StatusBarSkin) {
          views.push_back(_portraitStatusBarView.get());
          views.push_back(_landscapeStatusBarView.get());
        }
        for (ZQSkinnedView* bar : views)
          if (bar != nullptr) {
            bar->updateWithUIElement(element, nullptr, true);
            bar->setNeedsDisplay();
          }
      });
}

// Joins the tab's relative address to the page base. The result is empty when the skin has no such
// tab or the tab has no text under "href".
std::optional<std::string> ZQGlobalNavController::tabUrlStringForTabId(const std::string& tabId,
                                                                       const PlatformValue* skin) {
  const PlatformValue* item = ZQTheming::itemForId(tabId, skin);
  std::optional<std::string> href = PhoneStringAt(item, "href");
  if (!href) return std::nullopt;
  return PhonePageBase() + *href;
}

// Searches the portrait tab bar now in use, so the answer changes with the mode; loadView passes
// the full mode's skins explicitly for that reason.
std::optional<std::string> ZQGlobalNavController::tabUrlStringForTabId(const std::string& tabId) {
  return tabUrlStringForTabId(tabId, _navBarPortraitSkin.get());
}

std::optional<std::string> ZQGlobalNavController::defaultTabUrlString() {
  return tabUrlStringForTabId(_defaultTabId.value_or(""));
}

// Side flows ---------------------------------------------------------------------------------

void ZQGlobalNavController::clearUnderlayTimerMethod() {
  ZQOverlayPageServices::clearUnderlayTimerMethod();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Hides the system status bar again after the base class has finished, unless the session
  // reports the older system. Without a session it is hidden too.
  if (session == nullptr || !session->isOnPreiOS5()) SetStatusBarHidden(true);
}

void ZQGlobalNavController::displayIncomingPushNotice(const std::string& text,
                                                      const std::optional<std::string>& urlString,
                                                      const std::optional<std::string>& tabId) {
  Record("displayIncomingPushNotice " + text + " " + urlString.value_or("(nil)") + " " +
         tabId.value_or("(nil)"));
  if (!isViewLoaded()) return;
  // Kept until a dialog button is pressed. A newer notice overwrites the target and replaces the
  // dialog, so just the latest one can be opened.
  _pendingTabId = tabId;
  _pendingUrlString = urlString;
  if (_modalViewController != nullptr && _modalViewController->isViewLoaded())
    _modalViewController->view()->removeFromSuperview();
  std::shared_ptr<ZQUIDescription> question =
      ZQTheming::sharedInstance().uiDescriptionForTwoButtonDialogWithTitle("Incoming Notification",
                                                                           text, "OK", "Cancel");
  _modalViewController =
      ZQModalViewController::initWithUIDescription(question, view().get(), false, false, false);
  if (_modalViewController != nullptr) _modalViewController->setDelegate(this);
}

void ZQGlobalNavController::modalViewControllerButtonPressedWithId(ZQModalViewController& dialog,
                                                                   const std::string& buttonId) {
  // Holds the controller until the handler returns, even if the last other owner lets go during
  // the push.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  // "button1" opens the stored page from below; another button, or a notice without a URL, merely
  // closes the dialog.
  if (buttonId == "button1" && _pendingUrlString)
    pushView(pageDataForUrl(*_pendingUrlString), _pendingTabId, 2);
  _pendingTabId.reset();
  _pendingUrlString.reset();
  if (dialog.isViewLoaded()) dialog.view()->removeFromSuperview();
  // The member is cleared only if it still refers to this dialog, so a newer one is left alone.
  // The release waits for the end of the event because the dialog is the caller.
  if (_modalViewController.get() == &dialog) {
    ZQReleaseAfterCurrentEvent(std::move(_modalViewController));
    _modalViewController = nullptr;
  }
}

// Reloads a page in place: its cached copy is cleared before the push, and the push replaces the
// current history entry, so back still leads to the page before it. Without a page on screen or a
// URL nothing happens.
void ZQGlobalNavController::RefreshPageWithUrl(const std::optional<URL>& url) {
  if (_primaryViewController == nullptr || !url) return;
  auto description = std::make_shared<ZQUIDescription>(url, 10, 0);
  ZQFetchManager::sharedInstance().clearUrlFromCache(url->absoluteString());
  pushView(description, std::nullopt, 0, true);
}

// Queues the fetch before pushing the page that will show it. The login page replaces the current
// history entry, so back does not return to the page that asked for the login.
void ZQGlobalNavController::LoginWithUrl(const std::string& urlString) {
  auto description = std::make_shared<ZQUIDescription>(URL::Parse(urlString), 10, 0);
  ZQFetchManager::sharedInstance().queueServerDataForFetchWithPriority(description, 10, 0);
  pushView(description, std::nullopt, 0, true);
}

// Refreshes the page now displayed. With none displayed, or one without a URL, nothing happens.
void ZQGlobalNavController::twitterSessionRequiredPageRefresh() {
  if (std::shared_ptr<ZQUIDescription> shown = currentDisplayedUiDescription())
    RefreshPageWithUrl(shown->_url);
}

void ZQGlobalNavController::twitterSessionRequiredPageRefreshWithUrl(
    const std::optional<URL>& url) {
  RefreshPageWithUrl(url);
}

void ZQGlobalNavController::twitterUserLogin(const std::string& urlString) {
  LoginWithUrl(urlString);
}

// The refresh does not depend on which service asked for it, so both services share one path.
void ZQGlobalNavController::facebookSessionRequiredPageRefresh() {
  twitterSessionRequiredPageRefresh();
}

void ZQGlobalNavController::facebookSessionRequiredPageRefreshWithUrl(
    const std::optional<URL>& url) {
  RefreshPageWithUrl(url);
}

void ZQGlobalNavController::facebookUserLogin(const std::string& urlString) {
  LoginWithUrl(urlString);
}
