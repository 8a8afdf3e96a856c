/*
 * Runs the SDK's pages inside a rectangle of the game's view. loadView builds one scaled container
 * for landscape and one for portrait, and pushView puts a new page into the one that fits the
 * device, as the incoming page; doEndAnimations later makes it the primary page and ends the one
 * before. Back steps and tab presses shorten the URL history before the next page is pushed. A
 * fetch notice for the current URL swaps in the description that arrived. Closing needs
 * removePrimaryView first and cleanUp second.
 */
#include "playerservices/ui/ZQEmbeddedViewController.h"

#include <algorithm>

#include "platform/linux/NotificationHub.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ZQURLString.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "viewkit/Animations.h"

using viewkit::AffineTransform;
using viewkit::Rect;

namespace {

constexpr const char* kFirstTabHref = "profile.cuid";
constexpr const char* kFirstTabId = "profile";

int CurrentOrientation() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Without a session the answer is 1, which IsLandscape counts as portrait.
  return session != nullptr ? session->currentDeviceOrientation() : 1;
}

bool IsLandscape(int orientation) { return orientation == 3 || orientation == 4; }

// Page names are appended to this directly, as in PageBase() + "logout", so the configured base
// must end with its own separator.
std::string PageBase() { return GetIntegrationSettings().pageBaseUrl; }

PlatformValue InTabbedView() {
  // The value is the string "1" and not a number, because urlStringUsingBaseUrl leaves out values
  // that are not strings.
  return PlatformValue::Dictionary({{"inTabbedView", PlatformValue::String("1")}});
}

// A missing key and a value of another type give the same answer, so callers need only one check.
std::optional<std::string> StringAt(const PlatformValue& info, const char* key) {
  const PlatformValue* value = info.Find(key);
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

// Creation and view -----------------------------------------------------------------------------

std::shared_ptr<ZQEmbeddedViewController> ZQEmbeddedViewController::initWithDelegate(
    ZQEmbeddedViewControllerDelegate* delegate, const Rect& frame, viewkit::View* parentView,
    const std::string& launchUrl) {
  // Must be owned by a shared_ptr before the view loads: loadView pushes the first page, and
  // pushView calls shared_from_this.
  auto controller = std::make_shared<ZQEmbeddedViewController>();
  ZQEmbeddedViewController* self = controller.get();
  self->_delegate = delegate;
  self->_parentView = parentView;
  self->_launchUrlString = launchUrl;
  // The launch frame and URL have to be set before view() is first asked for below, since loadView
  // reads both.
  self->_launchFrame = frame;
  NotificationHub& hub = GetNotificationHub();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // The handlers hold a bare pointer to the controller; cleanUp removes them, and the destructor
  // calls it, so none outlives the object.
  hub.AddObserver(self, kZQOrientationWillChangeNotification, session,
                  [self](const Notification&) { self->willRotate(); });
  hub.AddObserver(self, kZQOrientationDidChangeNotification, session,
                  [self](const Notification&) { self->didRotate(); });
  if (parentView != nullptr)
    parentView->addSubview(controller->view());
  else
    controller->view();
  // The view is loaded by now with or without a parent, so the first page is already on its way
  // when the caller gets the controller.
  return controller;
}

// Also runs after doDeactivation has done the same work. Both steps check their pointers for null,
// so the second round finds nothing to end.
ZQEmbeddedViewController::~ZQEmbeddedViewController() {
  removePrimaryView();
  cleanUp();
}

// Fits a square page of side kPageSide into the launch frame, whatever the orientation. Scaling
// about the centre leaves a margin of (1 - s) / 2 of the side at each edge, and the translation
// takes it back. With a frame half as wide as kPageSide, sx is 0.5 and the shift is a quarter of
// kPageSide to the left.
AffineTransform ZQEmbeddedViewController::transformForOrientation(int) const {
  const float sx = _launchFrame.size.width / kPageSide;
  const float sy = _launchFrame.size.height / kPageSide;
  return AffineTransform::Scale(sx, sy).Concat(
      AffineTransform::Translation(-(1 - sx) * kPageSide * 0.5f, -(1 - sy) * kPageSide * 0.5f));
}

void ZQEmbeddedViewController::loadView() {
  ZQNavControllerBase::loadView();
  const int orientation = CurrentOrientation();
  auto root = viewkit::MakeView<viewkit::View>(_launchFrame);
  root->backgroundColor = viewkit::Color{0, 1, 0, 1};
  root->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  ZQEmbeddedViewController* self = this;
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  GetNotificationHub().AddObserver(
      this, "", &fetch, [self](const Notification& n) { self->fetchUpdateNotification(n); });
  // Must precede the push at the end: pushView returns at once while no view is loaded.
  setView(root);
  m_PageTransform = transformForOrientation(orientation);
  _landscapePullTabView = viewkit::MakeView<viewkit::View>(primaryViewRectForOrientation(0));
  _portraitPullTabView = viewkit::MakeView<viewkit::View>(primaryViewRectForOrientation(0));
  for (const auto& container : {_landscapePullTabView, _portraitPullTabView}) {
    container->setTransform(m_PageTransform);
    root->addSubview(container);
  }
  // Exactly one of the two containers is visible at a time; didRotate swaps them and
  // ShownContainer picks by the same test.
  _landscapePullTabView->hidden = !IsLandscape(orientation);
  _portraitPullTabView->hidden = IsLandscape(orientation);

  // The result is dereferenced unchecked, which holds because tabUrlStringForTabId gives a value
  // for every id.
  const std::string first =
      _launchUrlString.empty() ? *tabUrlStringForTabId(kFirstTabId) : _launchUrlString;
  // The first page's own notices reach the handler a second time; each run is idempotent.
  GetNotificationHub().AddObserver(
      this, first, &fetch, [self](const Notification& n) { self->fetchUpdateNotification(n); });
  std::shared_ptr<ZQUIDescription> page = PageDataFor(first, 1);
  pushView(page, std::string(kFirstTabId), 0);
}

// Prefers the description the fetch manager already holds for the URL. When it has none, or holds
// another kind of server data there, the cast gives null and a new description with priority 10
// stands in.
std::shared_ptr<ZQUIDescription> ZQEmbeddedViewController::PageDataFor(const std::string& url,
                                                                       int viewType) const {
  if (auto cached = std::dynamic_pointer_cast<ZQUIDescription>(
          ZQFetchManager::sharedInstance().serverDataForURL(url)))
    return cached;
  return std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0, viewType);
}

viewkit::View* ZQEmbeddedViewController::ShownContainer() const {
  return IsLandscape(CurrentOrientation()) ? _landscapePullTabView.get()
                                           : _portraitPullTabView.get();
}

// No session or an empty lock list allows every orientation; otherwise only the listed ones are
// allowed.
bool ZQEmbeddedViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr || session->deviceOrientationLockList().empty()) return true;
  const std::vector<int>& locks = session->deviceOrientationLockList();
  return std::find(locks.begin(), locks.end(), orientation) != locks.end();
}

// Hides the whole view until didRotate has moved the page to the other container, so the
// half-finished state is not seen.
void ZQEmbeddedViewController::willRotate() {
  if (isViewLoaded()) view()->hidden = true;
  closeImagePicker();
}

void ZQEmbeddedViewController::didRotate() {
  if (!isViewLoaded()) return;
  view()->hidden = false;
  const bool landscape = IsLandscape(CurrentOrientation());
  if (_landscapePullTabView != nullptr) _landscapePullTabView->hidden = !landscape;
  if (_portraitPullTabView != nullptr) _portraitPullTabView->hidden = landscape;
  if (_primaryViewController != nullptr && _primaryViewController->isViewLoaded())
    if (viewkit::View* shown = ShownContainer()) {
      // Adding the view to the container now shown moves the page there. It then goes to the back,
      // so that other subviews, such as an incoming page, stay above it.
      shown->addSubview(_primaryViewController->view());
      shown->sendSubviewToBack(_primaryViewController->view().get());
    }
}

// Closing ------------------------------------------------------------------------------------

void ZQEmbeddedViewController::doDeactivation() {
  // The first page becomes the page on display a turn after creation: closing before that
  // must still end the controller, or the session keeps one it can never close.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  // Copied first because cleanUp clears _delegate. The delegate is told last, when the controller
  // has nothing left to end, and may then drop it: keep holds the object until this method
  // returns.
  ZQEmbeddedViewControllerDelegate* delegate = _delegate;
  removePrimaryView();
  cleanUp();
  if (delegate != nullptr) delegate->onEmbeddedViewControllerDeactivated();
}

void ZQEmbeddedViewController::removePrimaryView() {
  if (_primaryViewController != nullptr) {
    if (_primaryViewController->isViewLoaded())
      _primaryViewController->view()->removeFromSuperview();
    // The page is told to end before the pointer is dropped, in case something else still holds
    // it.
    _primaryViewController->willDealloc();
  }
  _primaryViewController = nullptr;
  _currentUIDescription = nullptr;
}

// Lets go of everything the controller holds. The primary page is only dropped here, without
// willDealloc, so removePrimaryView has to run first, as both callers do.
void ZQEmbeddedViewController::cleanUp() {
  GetNotificationHub().RemoveObserver(this);
  // Removed under the base pointer as well, since a base part can sit at another address than the
  // whole object.
  GetNotificationHub().RemoveObserver(static_cast<ZQNavControllerBase*>(this));
  _currentUIDescription = nullptr;
  _parentView = nullptr;
  _delegate = nullptr;
  cleanUpPageServices();
  for (std::shared_ptr<viewkit::View>* container :
       {&_portraitPullTabView, &_landscapePullTabView}) {
    if (*container != nullptr) (*container)->removeFromSuperview();
    *container = nullptr;
  }
  // A page pushed but not yet made primary is ended here; removePrimaryView does not touch it.
  if (_incomingViewController != nullptr) _incomingViewController->willDealloc();
  _primaryViewController = _incomingViewController = nullptr;
  _selectedTabId.reset();
  _leaderboardId.reset();
  // The root view leaves the game's view too: left behind it would cover the game with an empty
  // opaque rectangle that takes its touches.
  if (isViewLoaded()) view()->removeFromSuperview();
}

// Pages --------------------------------------------------------------------------------------

void ZQEmbeddedViewController::pushView(std::shared_ptr<ZQUIDescription> description,
                                        const std::optional<std::string>& tabId, int animation) {
  pushView(std::move(description), tabId, animation, false);
}

void ZQEmbeddedViewController::pushView(std::shared_ptr<ZQUIDescription> description,
                                        const std::optional<std::string>&, int animation,
                                        bool noStackPush) {
  if (description == nullptr || !isViewLoaded()) return;
  std::string url = description->_url ? description->_url->absoluteString() : std::string();
  // With a leaderboard chosen, the leaderboard tab's own page is replaced by that board's page:
  // for _leaderboardId "42", "leaderboard.cuid?inTabbedView=1" becomes
  // "leaderboard_global.cuid?gameConfigID=42&inTabbedView=1". The URL must match in full,
  // parameter included.
  if (_leaderboardId &&
      url == urlStringUsingDomain(PageBase(), "leaderboard.cuid", InTabbedView()).value_or("")) {
    PlatformValue params =
        PlatformValue::Dictionary({{"gameConfigID", PlatformValue::String(*_leaderboardId)},
                                   {"inTabbedView", PlatformValue::String("1")}});
    url = urlStringUsingDomain(PageBase(), "leaderboard_global.cuid", params).value_or(url);
    description = std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0, 2);
  }
  viewkit::Animations::SetEnabled(false);
  viewkit::Animations::SetEnabled(true);
  // Set before the page is created, so that fetchUpdateNotification already matches notices for
  // this URL.
  _currentUIDescription = description;

  // Takes out the entry on top so that the one added below replaces it, and the history keeps its
  // length.
  if (noStackPush && urlHistoryCount() > 0) removeLastUrlHistoryItem();
  // Stores the row offset of the page being left, so it must come before the new entry is added.
  // Values 0 and 4 are the ones back steps use here: the left page's entry is then already gone,
  // and its offset would land on another page.
  if (animation != 0 && animation != 4)
    updatePreviousUrlHistoryItemWithOffset(getCurrentRowOffset());
  addUrlHistoryItemWithUrl(description->_url);
  std::shared_ptr<PlatformValue> model = formModelForUrlString(url);

  // A second push can come before the first has ended. The waiting page is ended here, as
  // doEndAnimations only ever takes over the latest one.
  if (_incomingViewController != nullptr) {
    if (_incomingViewController->isViewLoaded())
      _incomingViewController->view()->removeFromSuperview();
    _incomingViewController->willDealloc();
    _incomingViewController = nullptr;
  }
  // The last argument is true from the second history entry on, the same count
  // popViewWithAnimation needs to go back.
  _incomingViewController = ZQGenericTableViewController::initWithUIDescription(
      description, model, this, std::nullopt, std::nullopt, urlHistoryCount() > 1);
  std::shared_ptr<viewkit::View> incoming = _incomingViewController->view();
  incoming->setTransform(AffineTransform::Identity());
  incoming->setFrame(primaryViewRectForOrientation(0));
  viewkit::View* container = ShownContainer();
  viewkit::View* shown = _primaryViewController != nullptr && _primaryViewController->isViewLoaded()
                             ? _primaryViewController->view().get()
                             : nullptr;
  // For animation 4 the new page goes under the old one, which covers it until doEndAnimations
  // takes the old one away.
  if (animation == 4 && shown != nullptr && shown->superview() == container)
    container->insertSubviewBelow(incoming, shown);
  else
    container->addSubview(incoming);

  // Weak, because the animation or the queued call can finish after the controller is gone; a
  // strong pointer would keep a closed controller alive until then.
  std::weak_ptr<ZQEmbeddedViewController> weak =
      std::static_pointer_cast<ZQEmbeddedViewController>(shared_from_this());
  // The switch is put off even without an animation. popViewWithAnimation relies on this: it reads
  // _incomingViewController straight after pushView, and an immediate switch would have emptied
  // it.
  auto endLater = [weak] {
    ZQPerformOnMainThread([weak] {
      if (auto self = weak.lock()) self->doEndAnimations();
    });
  };
  if (animation != 0) {
    // The new page replaces the old one when the animation ends; nothing moves inside it.
    viewkit::Animations::Begin("incomingview");
    viewkit::Animations::SetDuration(0.4);
    viewkit::Animations::SetDidStop(weak, [weak, endLater](const std::string&, bool, void*) {
      if (auto self = weak.lock())
        if (self->_incomingViewController != nullptr) endLater();
    });
    viewkit::Animations::Commit();
  } else {
    endLater();
  }
}

void ZQEmbeddedViewController::doEndAnimations() {
  // Two quick pushes can queue two calls. The first takes the incoming page and the second finds
  // none and leaves.
  if (_incomingViewController == nullptr) return;
  std::shared_ptr<ZQGenericTableViewController> incoming = std::move(_incomingViewController);
  // Removing the page it replaces also forgets the description last pushed.
  if (_primaryViewController != nullptr) removePrimaryView();
  _primaryViewController = std::move(incoming);
  _primaryViewController->flashScrollIndicators();
}

// Puts a given page on display directly, with no history entry and no incoming stage. Unlike
// removePrimaryView it keeps the current description.
void ZQEmbeddedViewController::setPrimaryViewController(
    std::shared_ptr<ZQGenericTableViewController> page) {
  if (_primaryViewController != nullptr) {
    if (_primaryViewController->isViewLoaded())
      _primaryViewController->view()->removeFromSuperview();
    _primaryViewController->willDealloc();
  }
  _primaryViewController = std::move(page);
  if (_primaryViewController != nullptr && isViewLoaded())
    if (viewkit::View* container = ShownContainer()) {
      container->addSubview(_primaryViewController->view());
      container->sendSubviewToBack(_primaryViewController->view().get());
    }
}

void ZQEmbeddedViewController::popViewWithAnimation(int animation) {
  // The entry on top is the page on display, so going back takes at least two.
  if (urlHistoryCount() < 2) return;
  removeLastUrlHistoryItem();
  // A copy, since the entry itself is removed a few lines below while its URL and offset are still
  // needed.
  const ZQViewUrlHistory previous = *lastUrlHistoryItem();
  const std::string url = previous._url ? previous._url->absoluteString() : std::string();
  std::shared_ptr<ZQUIDescription> page = PageDataFor(url, 2);
  // The earlier page leaves the history as well because pushView adds it again: from A, B the
  // first removal leaves A, the second nothing, and the push gives A once more.
  removeLastUrlHistoryItem();
  pushView(page, std::nullopt, animation);
  RestoreRowOffset(_incomingViewController.get(), _primaryViewController.get(), previous);
}

void ZQEmbeddedViewController::genericTableViewControllerFailedToLoadPage(
    ZQGenericTableViewController&) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // On the iPad a failed first page changes nothing and the delegate is not told, because
  // popViewWithAnimation returns with fewer than two entries. Elsewhere the delegate hears of it.
  if (session != nullptr && session->isRunningOniPad())
    popViewWithAnimation(0);
  else if (urlHistoryCount() < 2) {
    if (_delegate != nullptr) _delegate->onEmbeddedViewControllerFailedToLoadPage();
  } else {
    popViewWithAnimation(4);
  }
}

void ZQEmbeddedViewController::loadUiDescription() {
  if (_currentUIDescription != nullptr)
    ZQFetchManager::sharedInstance().queueServerDataForFetchWithPriority(_currentUIDescription, 400,
                                                                         0);
}

// Tabs ---------------------------------------------------------------------------------------

void ZQEmbeddedViewController::skinnedViewButtonPressedWithId(
    ZQSkinnedView& view, const std::string& itemId, const std::string& itemType,
    const std::optional<std::string>& themeUrl) {
  if (itemType != "tab") {
    // Of the buttons that are not tabs only "backbutton" does something, and only with a page to
    // go back to.
    if (itemId == "backbutton" && urlHistoryCount() >= 2) popViewWithAnimation(0);
    return;
  }
  // Pressing the selected tab again is ignored on its first page; from a deeper page it starts the
  // tab afresh.
  if (_selectedTabId == itemId && urlHistoryCount() == 1) return;
  view.setNeedsDisplay();
  _selectedTabId = itemId;
  // Each tab begins with its own history, so going back cannot lead into the tab left before.
  emptyUrlHistory();
  _formModelHeap.clear();
  doOpenUrlOnTab(themeUrl.value_or(""));
  ZQDataStore::sharedInstance().logUsageDataForTabActivated(itemId);
}

void ZQEmbeddedViewController::doDoOpenUrlOnTab(const std::string& href) {
  // An href such as "profile.cuid" becomes the page base followed by
  // "profile.cuid?inTabbedView=1".
  const std::string url = urlStringUsingDomain(PageBase(), href, InTabbedView()).value_or("");
  // After a tab press has emptied the history the count is 0 and the page appears without
  // animation; with entries left it uses animation 2.
  pushView(PageDataFor(url, 2), std::nullopt, urlHistoryCount() > 0 ? 2 : 0);
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->updateLantrelLastViewedTimestamp();
  _backgroundThreadRunning = false;
}

PlatformValue ZQEmbeddedViewController::findFirstTabUrlAndId() {
  return PlatformValue::Dictionary(
      {{"href", PlatformValue::String(kFirstTabHref)}, {"id", PlatformValue::String(kFirstTabId)}});
}

// Gives the first tab's page for every id. loadView relies on getting a value, so a change must
// not return nothing.
std::optional<std::string> ZQEmbeddedViewController::tabUrlStringForTabId(const std::string&) {
  return PageBase() + kFirstTabHref;
}

// The second argument plays no part: an item has one image for all its states, or none.
std::optional<std::string> ZQEmbeddedViewController::normalImageForTabOrButton(
    const PlatformValue& item, const std::string&) {
  return StringAt(item, "image");
}

// Links, fetch notices, navigation switches ----------------------------------------------------

void ZQEmbeddedViewController::listItemSelectedNotification(const Notification& notification) {
  if (!isIntendedRecipientOfNotification(notification)) return;
  const std::optional<std::string> link = StringAt(notification.userInfo, "url");
  // Only a link with exactly one "https:" gets the tab parameter. A relative link has 0, and a
  // link carrying another full link in its query has 2; both go on as they came.
  if (!link || Occurrences(*link, "https:") != 1) {
    ZQNavControllerBase::listItemSelectedNotification(notification);
    return;
  }
  // Changed in a copy, as the notification received is constant. When the link has two "?", no new
  // URL results and the copy keeps the old one.
  Notification changed = notification;
  if (std::optional<std::string> tabbed = urlStringUsingBaseUrl(*link, InTabbedView()))
    changed.userInfo.Set("url", PlatformValue::String(*tabbed));
  ZQNavControllerBase::listItemSelectedNotification(changed);
}

void ZQEmbeddedViewController::fetchUpdateNotification(const Notification& notification) {
  std::optional<std::string> url = StringAt(notification.userInfo, "url");
  // A notice that names no URL is taken to concern the current page; without one it is dropped.
  if (!url && _currentUIDescription != nullptr && _currentUIDescription->_url)
    url = _currentUIDescription->_url->absoluteString();
  if (!url) return;
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  // These three are asked before the comparison with the current page, because their URLs need not
  // be the page's own.
  if (answerEarnRedirectNotice(*url) || answerCreateSmsNotice(*url) ||
      answerStartChallengeNotice(*url))
    return;
  if (_currentUIDescription == nullptr || !_currentUIDescription->_url ||
      _currentUIDescription->_url->absoluteString() != *url)
    return;
  const PlatformValue* status = notification.userInfo.Find("status");
  // Other states of the fetch bring no description to take over, so only status 1 goes on.
  if (status == nullptr || status->IntegerValue() != 1) return;
  // Keeps the old description when the fetch manager holds nothing, or another kind of data, for
  // the URL.
  if (auto arrived = std::dynamic_pointer_cast<ZQUIDescription>(fetch.serverDataForURL(*url))) {
    _currentUIDescription = arrived;
    for (viewkit::View* container : {_portraitPullTabView.get(), _landscapePullTabView.get()})
      if (container != nullptr) container->setNeedsDisplay();
  }
}

void ZQEmbeddedViewController::activateGlobalNavUiAsGuest(
    bool, const std::string& tabId, const std::optional<std::string>& urlString) {
  const std::string url = urlString.value_or("");
  std::shared_ptr<ZQUIDescription> page;
  // The held page is looked up with the tab parameter added, as doDoOpenUrlOnTab writes it; a
  // newly made description takes the URL as given.
  if (std::optional<std::string> tabbed = urlStringUsingBaseUrl(url, InTabbedView()))
    page = std::dynamic_pointer_cast<ZQUIDescription>(
        ZQFetchManager::sharedInstance().serverDataForURL(*tabbed));
  if (page == nullptr) page = std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0, 2);
  pushView(page, tabId, 0, false);
}

void ZQEmbeddedViewController::activateGlobalNavUiAsGuest(bool guest, const std::string&) {
  const std::string url = PageBase() + kFirstTabHref;
  // Emptied before the push, so the first tab's page becomes the only entry and there is nothing
  // to go back to.
  emptyUrlHistory();
  ZQFetchManager::sharedInstance().clearUrlFromCache(url);
  activateGlobalNavUiAsGuest(guest, kFirstTabId, url);
}

void ZQEmbeddedViewController::activateBasicNavUiWithTab(bool tab) {
  activateBasicNavUiWithTab(tab, PageBase() + "logout");
}

void ZQEmbeddedViewController::activateBasicNavUiWithTab(
    bool, const std::optional<std::string>& urlString) {
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  // Data is cleared and fetching stopped before the new page is activated: afterwards this would
  // also hit the page just asked for.
  fetch.clearDataWithCompleteClean(true);
  fetch.stopFetching();
  ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
  emptyUrlHistory();
  if (urlString) fetch.clearUrlFromCache(*urlString);
  activateGlobalNavUiAsGuest(false, kFirstTabId, urlString);
}

// Starts again at the first tab with an empty history, so pages opened before the change cannot be
// reached by going back.
void ZQEmbeddedViewController::userSignedInChange() {
  const std::string url = PageBase() + kFirstTabHref;
  emptyUrlHistory();
  ZQFetchManager::sharedInstance().clearUrlFromCache(url);
  activateGlobalNavUiAsGuest(false, kFirstTabId, url);
}
