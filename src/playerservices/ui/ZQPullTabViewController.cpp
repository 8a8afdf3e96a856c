/*
 * Runs a tab strip that slides in from one screen edge and has four states: offscreen, tab
 * visible, banner and full. changeState picks the next state, changeStateFrom moves both tab views
 * by the difference between the old and new offset, and the name of the finished animation tells
 * pullTabStateChangeComplete what follows. _offset records how far the views have been moved,
 * keyboard shift included, so code that moves them must keep it in step. Distances come from the
 * theme's configuration, where a missing number counts as 0. doDeactivation takes the page and
 * views down, then tells the delegate.
 */
#include "playerservices/ui/ZQPullTabViewController.h"

#include <algorithm>

#include "platform/linux/NotificationHub.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "viewkit/Animations.h"
#include "viewkit/Window.h"

using viewkit::AffineTransform;
using viewkit::Animations;
using viewkit::Point;
using viewkit::Rect;

namespace {

// A number of a theme dictionary: only a number object counts; anything else is 0.
float PullTabNumber(const PlatformValue* dictionary, const char* key) {
  const PlatformValue* value = dictionary != nullptr ? dictionary->Find(key) : nullptr;
  return value != nullptr && value->IsNumber() ? static_cast<float>(value->NumberValue()) : 0.0f;
}

std::optional<std::string> PullTabString(const PlatformValue* dictionary, const char* key) {
  const PlatformValue* value = dictionary != nullptr ? dictionary->Find(key) : nullptr;
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

// Without a session the orientation is 1, which the code below treats as portrait.
int PullTabOrientation() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr ? session->currentDeviceOrientation() : 1;
}

bool PullTabIsTablet() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr && session->isRunningOniPad();
}

// Copies the session's transform field by field into the view library's own type; without a
// session nothing is transformed.
AffineTransform PullTabWorkaround() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return AffineTransform::Identity();
  const ZQAffineTransform t = session->workaroundTransformForCurrentDeviceOrientation();
  return AffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty};
}

}  // namespace

// The root view spans the whole screen, so it claims a touch only where one of its visible
// subviews does. Elsewhere the answer is false and the touch can go to what lies beneath. The
// root's own bounds are not tested.
bool ZQPullTabView::pointInside(Point point) const {
  for (const std::shared_ptr<View>& view : subviews()) {
    if (view->hidden) continue;
    if (view->pointInside(convertPointToView(point, view.get()))) return true;
  }
  return false;
}

// Creation and closing ------------------------------------------------------------------------

std::shared_ptr<ZQPullTabViewController> ZQPullTabViewController::initWithDelegate(
    ZQPullTabViewControllerDelegate* delegate, const std::string& landscapeSkinId,
    const std::string& portraitSkinId, viewkit::View* parentView, int edge, int state,
    const std::optional<std::string>& /*launchUrl*/, ZQSkin frameData, ZQSkin configData) {
  // The controller must be owned by a shared_ptr before its view is built: loading the view can
  // reach changeStateFrom, which calls shared_from_this. That is why this work is done here and
  // not in the constructor.
  auto controller = std::make_shared<ZQPullTabViewController>();
  ZQPullTabViewController& c = *controller;
  // These fields have to be set before view() is called below, because loadView reads the skin
  // names, the edge, the initial state and the theme data.
  c._delegate = delegate;
  c._parentView = parentView;
  c._landscapePullTabLaunchString = landscapeSkinId;
  c._portraitPullTabLaunchString = portraitSkinId;
  c._fromEdge = edge;
  c._initialState = state;
  c._frameData = std::move(frameData);
  c.m_ConfigData = std::move(configData);
  ZQDataStore& store = ZQDataStore::sharedInstance();
  c.minsSinceInstall = std::to_string(store.minsSinceAppInstallDate());
  c.lastBannerId = store.lastBannerId();
  c.Record("initWithDelegate " + landscapeSkinId + " " + portraitSkinId + " edge " +
           std::to_string(edge) + " state " + std::to_string(state));
  // The observers hold a plain pointer to the controller, so they must be removed before it dies;
  // cleanUp does that, and the destructor calls it.
  ZQPullTabViewController* self = controller.get();
  NotificationHub& hub = GetNotificationHub();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  hub.AddObserver(self, kZQOrientationWillChangeNotification, session,
                  [self](const Notification&) { self->willRotate(); });
  hub.AddObserver(self, kZQOrientationDidChangeNotification, session,
                  [self](const Notification&) { self->didRotate(); });
  // The keyboard observers are registered with a null sender, and the handler reads the edited
  // field's view from the notification's sender.
  hub.AddObserver(self, kZQKeyboardWillAppearNotification, nullptr,
                  [self](const Notification& n) { self->keyboardWillAppearNotification(n); });
  hub.AddObserver(self, kZQKeyboardWillDisappearNotification, nullptr,
                  [self](const Notification& n) { self->keyboardWillDisappearNotification(n); });
  // The view is built at once, inside the initialiser.
  if (parentView != nullptr)
    parentView->addSubview(controller->view());
  else
    controller->view();
  return controller;
}

// After doDeactivation both calls run a second time. They can be repeated because they clear the
// pointers and timer handles they have dealt with.
ZQPullTabViewController::~ZQPullTabViewController() {
  removePrimaryView();
  cleanUp();
}

// Sizes the root view to the screen in the current orientation and moves its frame to the origin.
// loadView and didRotate both call it, and the tab views are laid out inside the result.
void ZQPullTabViewController::PlaceRootView() {
  viewkit::View& root = *view();
  root.setTransform(PullTabWorkaround());
  const int orientation = PullTabOrientation();
  viewkit::Size screen = PullTabIsTablet() ? viewkit::Size{768, 1024} : viewkit::Size{320, 480};
  // Orientations 3 and 4 are landscape, so a phone's 320 by 480 becomes 480 by 320.
  if (orientation == 3 || orientation == 4) std::swap(screen.width, screen.height);
  root.setBounds(Rect(0, 0, screen.width, screen.height));
  root.setCenter({screen.width * 0.5f, screen.height * 0.5f});
  // The frame includes the transform, so it can differ from the bounds. With a quarter turn,
  // bounds of 480 by 320 have a frame of 320 by 480, and the centre moves from (240, 160) to (160,
  // 240), which brings the frame's corner to (0, 0). Without a transform this step changes
  // nothing.
  const Rect frame = root.frame();
  root.setCenter({frame.size.width * 0.5f, frame.size.height * 0.5f});
}

void ZQPullTabViewController::loadView() {
  ZQNavControllerBase::loadView();
  auto root = viewkit::MakeView<ZQPullTabView>(Rect(0, 0, 0, 0));
  root->backgroundColor = viewkit::Color{1, 1, 1, 0};
  root->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  // The root must be in place before PlaceRootView, which asks for it through view().
  setView(root);
  PlaceRootView();
  ZQPullTabViewController* self = this;
  GetNotificationHub().AddObserver(
      this, "", &ZQFetchManager::sharedInstance(),
      [self](const Notification& n) { self->Record("fetchUpdateNotification " + n.name); });
  // The tab views have to exist before attachOverlay, which adds the overlay images to them.
  usePullTabWithPortraitSkin(_portraitPullTabLaunchString, _landscapePullTabLaunchString);
  attachOverlay();
  // The first tab of the portrait skin, in item order.
  std::optional<std::string> href, id;
  const PlatformValue* items = _portraitSkin != nullptr ? _portraitSkin->Find("items") : nullptr;
  if (items != nullptr && items->IsArray())
    for (const PlatformValue& item : items->GetItems())
      if (PullTabString(&item, "type") == std::optional<std::string>("tab")) {
        href = PullTabString(&item, "href");
        id = PullTabString(&item, "id");
        break;
      }
  // The search stops at the first item of type "tab", even if that item lacks an href or an ID. In
  // that case the strip stays offscreen, because the return comes before a state change is
  // started.
  if (!href || !id) {
    ZQLog(ZQFormat("%s Failed to find Lantrel tab overlay data in theme", kLantrelErrorPrefix));
    return;
  }
  _selectedTabId = id;
  // Both ways end in showPullTab, and changeState then reads _initialState to decide how far the
  // strip comes out.
  if (_initialState == kPullTabBanner || _initialState == kPullTabFull)
    doOpenUrlOnTab(*href);
  else
    showPullTab();
  ZQDataStore::sharedInstance().logUsageDataForTabActivated(*id);
}

bool ZQPullTabViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // An empty lock list means no restriction; otherwise the orientation must be in the list.
  if (session == nullptr || session->deviceOrientationLockList().empty()) return true;
  const std::vector<int>& locks = session->deviceOrientationLockList();
  return std::find(locks.begin(), locks.end(), orientation) != locks.end();
}

void ZQPullTabViewController::deactivateWithAnimation(bool animated) {
  Record(std::string("deactivateWithAnimation ") + (animated ? "1" : "0"));
  // A strip on screen is either slid out first, with doDeactivation following when the
  // "deactivate" animation ends, or taken down at once. If it is already offscreen there is
  // nothing to slide, so only a page still held leads to a teardown.
  if (_state != kPullTabOffscreen) {
    if (animated)
      changeStateFrom(_state, kPullTabOffscreen, 0.15, std::string("deactivate"));
    else
      doDeactivation();
  } else if (_primaryViewController != nullptr) {
    doDeactivation();
  }
}

void ZQPullTabViewController::doDeactivation() {
  // Removing the views or telling the delegate may release the last outside reference, so this one
  // keeps the controller alive until the method returns.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  removePrimaryView();
  cleanUp();
  // cleanUp leaves _delegate set, which is what makes this call possible. It comes last, so the
  // delegate finds the strip already taken down.
  if (_delegate != nullptr) _delegate->onPullTabViewControllerDeactivated();
}

// Undoes what creation and loading set up: observers, timers, overlays, tab views and theme data.
// Pointers are cleared as it goes, so a second call finds nothing left to remove.
void ZQPullTabViewController::cleanUp() {
  closeKeyboard();
  cleanUpPageServices();
  GetNotificationHub().RemoveObserver(this);
  // Both delayed calls are cancelled here, so that neither a banner step nor a reset runs on a
  // strip that has lost its views.
  ZQCancelPerform(m_BannerStep);
  ZQCancelPerform(m_ResetTimer);
  m_BannerStep = m_ResetTimer = 0;
  for (std::shared_ptr<viewkit::ImageView>* overlay : {&_portraitOverlay, &_landscapeOverlay}) {
    if (*overlay != nullptr) (*overlay)->removeFromSuperview();
    *overlay = nullptr;
  }
  _parentView = nullptr;
  _portraitPullTabLaunchString.clear();
  _landscapePullTabLaunchString.clear();
  for (std::shared_ptr<ZQSkinnedView>* tab : {&_portraitPullTabView, &_landscapePullTabView}) {
    // The tab views hold the controller as their delegate, so the link is cut before the views are
    // let go; another owner could keep a view longer than the controller lives.
    if (*tab != nullptr) {
      (*tab)->setDelegate(nullptr);
      (*tab)->removeFromSuperview();
    }
    *tab = nullptr;
  }
  _portraitSkin = _landscapeSkin = nullptr;
  _primaryViewController = _incomingViewController = nullptr;
  _selectedTabId.reset();
  _leaderboardId.reset();
  _frameData = nullptr;
}

void ZQPullTabViewController::removePrimaryView() {
  if (_primaryViewController != nullptr) {
    // Asking an unloaded controller for its view would build one just to remove it.
    if (_primaryViewController->isViewLoaded())
      _primaryViewController->view()->removeFromSuperview();
    _primaryViewController->willDealloc();
  }
  _primaryViewController = nullptr;
}

void ZQPullTabViewController::setPrimaryViewController(
    std::shared_ptr<ZQGenericTableViewController> page) {
  // The old page leaves first. Passing null therefore just removes the current page.
  removePrimaryView();
  _primaryViewController = std::move(page);
  if (_primaryViewController == nullptr) return;
  if (ZQSkinnedView* tab = ShownTabView()) {
    tab->addSubview(_primaryViewController->view());
    // The page goes to the back of the tab view, so the overlay and other subviews stay in front
    // of it. If no tab view is showing, the page is kept but not attached; didRotate attaches it
    // later if its view is loaded.
    tab->sendSubviewToBack(_primaryViewController->view().get());
  }
}

// The state machine ---------------------------------------------------------------------------

void ZQPullTabViewController::showPullTab() {
  // Does nothing once the strip is out, so repeated calls do not push it on to the next state.
  if (_state == kPullTabOffscreen) changeState();
}

// Moves one step on from the current state. Offscreen goes to the initial state; a visible tab
// opens to the banner, or straight to full in two-stage mode; the banner folds back to the tab;
// and full folds to the tab, or to the banner after the back button. The animation names matter,
// since pullTabStateChangeComplete acts on them.
void ZQPullTabViewController::changeState() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  switch (_state) {
    case kPullTabOffscreen:
      if (_initialState == kPullTabTabVisible) {
        // pullTabStateChangeComplete has no case for this name, so nothing follows once the tab is
        // out.
        changeStateFrom(_state, 1, 0.1, std::string("pull_expand_0"));
      } else if (_initialState == kPullTabBanner) {
        if (session != nullptr) session->disableAvoidBackgroundActivity();
        changeStateFrom(_state, 2, 0.1, std::string("pull_expand_1"));
      } else if (_initialState == kPullTabFull) {
        if (session != nullptr) session->disableAvoidBackgroundActivity();
        changeStateFrom(_state, 3, 0.5, std::string("pull_expand_2"));
      }
      break;
    case kPullTabTabVisible:
      if (session != nullptr) session->disableAvoidBackgroundActivity();
      if (_twoStageMode) {
        changeStateFrom(_state, 3, 0.5, std::string("pull_expand_2"));
      } else {
        // The row must be reset before the state change, because the banner's offset is worked out
        // from the height of the current row.
        _currentBannerRow = 0;
        changeStateFrom(_state, 2, 0.1, std::string("pull_expand_1"));
      }
      break;
    case kPullTabBanner:
      // The scroll is ended before the strip starts to fold.
      endBannerScroll();
      changeStateFrom(_state, 1, 0.1, std::string("pull_contract"));
      break;
    case kPullTabFull:
      // The keyboard goes first, while _offset still includes its shift; changeStateFrom then
      // takes the strip from there to its new place.
      closeKeyboard();
      if (_backButtonPressed) {
        // The press is used up here, so the next contraction goes to the tab again.
        _backButtonPressed = false;
        changeStateFrom(_state, 2, 0.5, std::string("pull_contract_and_restart_scroll"));
      } else {
        changeStateFrom(_state, 1, 0.5, std::string("pull_contract"));
      }
      break;
    default:
      break;
  }
}

void ZQPullTabViewController::changeStateFrom(int /*from*/, int to, double duration,
                                              const std::optional<std::string>& animRef) {
  // Offsets are absolute and the move is their difference. At the bottom edge, going from an
  // offset of 30 to one of 80 gives a delta of 50, and the tab views move up by 50. A keyboard
  // shift still in _offset is undone the same way: from 300 plus 100 to 30, the views move back by
  // 370.
  const Point target = offsetForState(to);
  const Point delta{target.x - _offset.x, target.y - _offset.y};
  // Offset and state take their new values before the animation has run, so code called meanwhile
  // sees the target state, not the one being left.
  _offset = target;
  _state = to;
  const std::string name = animRef.value_or("");
  Animations::Begin(name);
  // The animation holds the controller weakly, so one that ends after the controller has gone does
  // nothing.
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  Animations::SetDidStop(weak, [weak](const std::string& id, bool, void*) {
    if (auto self = weak.lock()) self->pullTabStateChangeComplete(id);
  });
  Animations::SetDuration(duration);
  TranslateTabViews(-delta.x, -delta.y);
  if (name == "pull_expand_2")
    if (viewkit::View* page = PageView()) page->setTransform(transformForAnimation(true));
  Animations::Commit();
  for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()})
    if (tab != nullptr) tab->setNeedsDisplay();
}

void ZQPullTabViewController::TranslateTabViews(float dx, float dy) {
  // Both tab views move, the hidden one too, so they share the single _offset.
  for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()})
    if (tab != nullptr)
      tab->setTransform(AffineTransform::Translation(dx, dy).Concat(tab->transform()));
}

// Decides what follows a finished slide by the animation's name. Opening to the banner, or
// returning to it with the back button, starts the scroll steps. A contraction clears the selected
// tab, and "deactivate" leads to the teardown. Other names need no follow-up.
void ZQPullTabViewController::pullTabStateChangeComplete(const std::string& animRef) {
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  auto scheduleBannerStep = [this, weak] {
    // Cancelling first leaves at most one banner step pending, however often this is called.
    ZQCancelPerform(m_BannerStep);
    m_BannerStep = ZQPerformAfterDelay(bannerItemDelay(), [weak] {
      if (auto self = weak.lock()) {
        // The handle is cleared before the step runs, as it then no longer stands for a pending
        // call.
        self->m_BannerStep = 0;
        self->doBannerScroll();
      }
    });
  };
  if (animRef == "pull_expand_1") {
    // A lite banner is the case of exactly one override entry whose type is "lite_banner". Two
    // entries, even of that type, are handled as an ordinary banner.
    const bool liteBanner = _bannerOverrides && _bannerOverrides->IsArray() &&
                            _bannerOverrides->GetItems().size() == 1 &&
                            PullTabString(&_bannerOverrides->GetItems()[0], "bannerType") ==
                                std::optional<std::string>("lite_banner");
    if (liteBanner) {
      const std::optional<std::string> id =
          PullTabString(&_bannerOverrides->GetItems()[0], "bannerId");
      ZQDataStore& store = ZQDataStore::sharedInstance();
      // The store is written only when the ID differs from the one it already holds.
      if (id && store.lastBannerId() != id) store.setLastBannerId(*id);
      if (_bannerTouchActivation) {
        initBannerScroll();
        scheduleBannerStep();
      } else {
        // A lite banner that was not opened by a touch shows one row and does not scroll; after
        // the item's delay the reset timer folds the strip back to the tab.
        setHeightAndTransformForBanner();
        ZQCancelPerform(m_ResetTimer);
        m_ResetTimer = ZQPerformAfterDelay(bannerItemDelay(), [weak] {
          if (auto self = weak.lock()) {
            self->m_ResetTimer = 0;
            self->resetLantrelPullTabState();
          }
        });
      }
    } else {
      initBannerScroll();
      scheduleBannerStep();
    }
  } else if (animRef == "pull_contract") {
    _selectedTabId.reset();
  } else if (animRef == "pull_contract_and_restart_scroll") {
    initBannerScroll();
    scheduleBannerStep();
    _selectedTabId.reset();
  } else if (animRef == "deactivate") {
    // The teardown is queued instead of run inside the animation's stop callback, and the weak
    // pointer drops it if the controller is gone.
    ZQPerformOnMainThread([weak] {
      if (auto self = weak.lock()) self->doDeactivation();
    });
  }
}

void ZQPullTabViewController::resetLantrelPullTabState() {
  Record("resetLantrelPullTabState");
  // The name "pull_contract" makes the completion clear the selected tab, as an ordinary
  // contraction does.
  changeStateFrom(_state, 1, 0.15, std::string("pull_contract"));
}

float ZQPullTabViewController::Translation(const char* key) const {
  return PullTabNumber(translationsFromThemeFile(), key);
}

// True when the strip's edge suits the orientation: the side edges 1 and 3 in landscape, edges 0
// and 2 in portrait. Edge 0 in landscape gives false, and the content then needs other distances
// and transforms.
bool ZQPullTabViewController::NaturalOrientation() const {
  const int orientation = PullTabOrientation();
  const bool landscape = orientation == 3 || orientation == 4;
  const bool sideEdge = _fromEdge == 1 || _fromEdge == 3;
  return landscape == sideEdge;
}

// Gives the strip's displacement from its resting place for a state. First the distance d is found
// from the theme or the row height, then the edge gives it an axis and a sign. The tab views are
// moved by the negative of this value, so a positive y means upwards.
Point ZQPullTabViewController::offsetForState(int state) {
  float d = 0;
  const float border = borderAndTabSizeFromThemeFile();
  switch (state) {
    case kPullTabOffscreen:
      d = Translation("offscreen");
      break;
    case kPullTabTabVisible:
      d = Translation("tabvisible");
      break;
    case kPullTabBanner:
      if (_primaryViewController != nullptr && _primaryViewController->_rowReadyForDisplay) {
        const float row = getHeightOfCurrentRow();
        // With a "fullvisibility" of 300 and a border of 20, a row of 60 gives 80, while a row of
        // 310 gives 300.
        d = row < Translation("fullvisibility") ? row + border : Translation("fullvisibility");
      } else if (!_bannerOverrides || !_bannerOverrides->IsArray() ||
                 _bannerOverrides->GetItems().empty()) {
        // With neither a page row ready nor override entries to measure, the theme's fixed "news"
        // distance is used.
        d = Translation("news");
      } else {
        d = getHeightOfCurrentRow() + border;
      }
      break;
    case kPullTabFull:
      d = NaturalOrientation() ? Translation("fullvisibility")
                               : contentRectFromThemeFile().size.height;
      break;
    default:
      break;
  }
  switch (_fromEdge) {
    case 0:
      // Edge 0 moves the strip up from the bottom, 1 left from the right side and 2 down from the
      // top. Edge 3, and a value outside the range, moves it right from the left side.
      return {0, d};
    case 1:
      return {d, 0};
    case 2:
      return {0, -d};
    default:
      return {-d, 0};
  }
}

// Theme geometry ------------------------------------------------------------------------------

const PlatformValue* ZQPullTabViewController::configDataFromThemeFile() const {
  if (m_ConfigData == nullptr) return nullptr;
  return m_ConfigData->Find(PullTabIsTablet() ? "iPad" : "iPhone");
}

Rect ZQPullTabViewController::contentRectFromThemeFile() const {
  const PlatformValue* config = configDataFromThemeFile();
  return Rect(0, 0, PullTabNumber(config, "contentwidth"), PullTabNumber(config, "contentheight"));
}

float ZQPullTabViewController::borderSizeFromThemeFile() const {
  return PullTabNumber(configDataFromThemeFile(), "bordersize");
}

float ZQPullTabViewController::tabSizeFromThemeFile() const {
  return PullTabNumber(configDataFromThemeFile(), "tabsize");
}

float ZQPullTabViewController::borderAndTabSizeFromThemeFile() const {
  return borderSizeFromThemeFile() + tabSizeFromThemeFile();
}

Rect ZQPullTabViewController::fullContentRect() const {
  Rect content = contentRectFromThemeFile();
  const float border = borderAndTabSizeFromThemeFile();
  // Both dimensions grow by the border and the tab together, whichever edge the strip is on.
  content.size.width += border;
  content.size.height += border;
  return content;
}

const PlatformValue* ZQPullTabViewController::translationsFromThemeFile() const {
  const PlatformValue* config = configDataFromThemeFile();
  return config != nullptr ? config->Find("translations") : nullptr;
}

const PlatformValue* ZQPullTabViewController::keyboardDataFromThemeFileForOrientation(
    int orientation) const {
  const PlatformValue* config = configDataFromThemeFile();
  if (config == nullptr) return nullptr;
  return config->Find(orientation == 3 || orientation == 4 ? "keyboard_landscape"
                                                           : "keyboard_portrait");
}

// Searches the device's frame list for the entry with this ID; without the list or the entry the
// rectangle is empty.
Rect ZQPullTabViewController::rectFromThemeFileWithOrientation(const std::string& name) const {
  const PlatformValue* frames =
      _frameData != nullptr ? _frameData->Find(PullTabIsTablet() ? "iPadFrames" : "iPhoneFrames")
                            : nullptr;
  if (frames != nullptr && frames->IsArray())
    for (const PlatformValue& item : frames->GetItems())
      if (PullTabString(&item, "id") == name) return ZQTheming::dimensionsFromItem(&item);
  return Rect(0, 0, 0, 0);
}

Rect ZQPullTabViewController::rectForOrientation(int orientation) const {
  return rectFromThemeFileWithOrientation(orientation == 4   ? "landscaperight"
                                          : orientation == 3 ? "landscapeleft"
                                          : orientation == 2 ? "portraitup"
                                                             : "portrait");
}

// Gives the page's place inside the tab view. Where edge and orientation agree, it is shifted by
// border and tab size. Where they do not, two-stage mode shrinks it along the sliding axis, and
// otherwise it is moved by a full content size. With shown false, the page lies outside by at
// least the content size.
AffineTransform ZQPullTabViewController::transformForAnimation(bool shown) const {
  const Rect content = contentRectFromThemeFile();
  const float w = content.size.width, h = content.size.height;
  const float b = borderAndTabSizeFromThemeFile();
  const bool natural = NaturalOrientation();
  float sx = 1, sy = 1, tx = 0, ty = 0;
  const float vertical = 1.0f - 0.9f, horizontal = 1.0f - 0.92f;
  switch (_fromEdge) {
    case 0:
      if (natural) {
        ty = shown ? b : h + b;
      } else if (!_twoStageMode) {
        ty = h;
      } else {
        sy = 0.9f;
        // With a height of 300 the scale of 0.9 takes off 30, and half of that, 15, is the shift.
        // Scaled about its centre, the page thus keeps its lower edge in place.
        ty = shown ? h * vertical * 0.5f : h;
      }
      break;
    case 2:
      if (natural) {
        ty = shown ? 0 : -(h + b);
      } else if (!_twoStageMode) {
        ty = -h;
      } else {
        sy = 0.9f;
        ty = shown ? -h * vertical * 0.5f : -h;
      }
      break;
    case 1:
      if (natural) {
        tx = shown ? b : w + b;
      } else if (!_twoStageMode) {
        tx = w;
      } else {
        sx = 0.92f;
        // With a width of 300 this is 300 × 0.08 - 10, or 14; edge 3 below gives -24 + 5, or -19.
        tx = shown ? w * horizontal - 10 : w;
      }
      break;
    case 3:
      if (natural) {
        tx = shown ? 0 : -(w + b);
      } else if (!_twoStageMode) {
        tx = -w;
      } else {
        sx = 0.92f;
        tx = shown ? -w * horizontal + 5 : -w;
      }
      break;
    default:
      break;
  }
  return AffineTransform::Scale(sx, sy).Concat(AffineTransform::Translation(tx, ty));
}

float ZQPullTabViewController::getHeightOfCurrentRow() {
  const float fallback = Translation("fullvisibility");
  // A page on its way in is measured before the one on display.
  ZQGenericTableViewController* page = _incomingViewController != nullptr
                                           ? _incomingViewController.get()
                                           : _primaryViewController.get();
  if (page == nullptr) return fallback;
  ZQGenericTableView* table = page->tableView();
  // Row numbers start at 0, so current row 2 in a section of two rows does not exist and gives the
  // fallback.
  if (table->numberOfSections() < 1 || table->numberOfRowsInSection(0) <= _currentBannerRow)
    return fallback;
  return table->rectForRowAtIndexPath({0, _currentBannerRow}).size.height;
}

void ZQPullTabViewController::setHeightAndTransformForBanner() {
  viewkit::View* page = PageView();
  if (page == nullptr) return;
  const Rect content = contentRectFromThemeFile();
  const float row = getHeightOfCurrentRow();
  const float border = borderAndTabSizeFromThemeFile();
  // The old transform has to go before the frame is set, because a frame is read through the
  // transform; the new shift is applied afterwards.
  page->setTransform(AffineTransform::Identity());
  page->setFrame(Rect(content.origin.x, content.origin.y, content.size.width, row));
  float t = border;
  if (_fromEdge == 2) {
    const int orientation = PullTabOrientation();
    // At the top edge the row sits at the lower end of the content. With a height of 300, a border
    // of 20 and a row of 50, the shift is 250 in portrait and 230 in landscape.
    t = orientation == 3 || orientation == 4 ? content.size.height - border - row
                                             : content.size.height - row;
  }
  page->setTransform(AffineTransform::Translation(0, t));
}

// The tab strip -------------------------------------------------------------------------------

void ZQPullTabViewController::usePullTabWithPortraitSkin(const std::string& portrait,
                                                         const std::string& landscape) {
  // The tab views show the flat element of the page description last pushed (none yet).
  std::shared_ptr<PlatformValue> element;
  // The old tab views go before the skins are looked up, so a missing skin leaves the strip
  // without tab views. The methods that use them therefore check for null.
  for (std::shared_ptr<ZQSkinnedView>* tab : {&_portraitPullTabView, &_landscapePullTabView}) {
    if (*tab != nullptr) (*tab)->removeFromSuperview();
    *tab = nullptr;
  }
  ZQTheming& theme = ZQTheming::sharedInstance();
  _portraitSkin = theme.getSkinDescription(portrait, false);
  _landscapeSkin = theme.getSkinDescription(landscape, false);
  if (_portraitSkin == nullptr) {
    ZQLog(ZQFormat("%s Unable to find Lantrel tab overlay portrait skin in theme",
                   kLantrelErrorPrefix));
    return;
  }
  if (_landscapeSkin == nullptr) {
    ZQLog(ZQFormat("%s Unable to find Lantrel tab overlay landscape skin in theme",
                   kLantrelErrorPrefix));
    return;
  }
  if (element == nullptr) element = std::make_shared<PlatformValue>(PlatformValue::Dictionary());
  // The views for both orientations are built now and one is hidden; a turn then just switches the
  // hidden flags. The landscape view takes the frame for orientation 3, also when the device is in
  // 4.
  _landscapePullTabView = viewkit::MakeView<ZQSkinnedView>(element, _landscapeSkin,
                                                           rectForOrientation(3), nullptr, true);
  _portraitPullTabView = viewkit::MakeView<ZQSkinnedView>(element, _portraitSkin,
                                                          rectForOrientation(1), nullptr, true);
  for (ZQSkinnedView* tab : {_landscapePullTabView.get(), _portraitPullTabView.get()}) {
    tab->_badgesEnabled = true;
    // The tab views report presses to the controller; cleanUp cuts this link again.
    tab->setDelegate(this);
  }
  view()->addSubview(_portraitPullTabView);
  view()->addSubview(_landscapePullTabView);
  const int orientation = PullTabOrientation();
  const bool landscapeNow = orientation == 3 || orientation == 4;
  _landscapePullTabView->hidden = !landscapeNow;
  _portraitPullTabView->hidden = landscapeNow;
}

const PlatformValue* ZQPullTabViewController::skinItemForId(
    const std::string& itemId, bool inPortrait, const std::optional<std::string>& suffix) const {
  // The suffix picks a companion skin: launch string "strip" with "_overlay" looks in
  // "strip_overlay".
  const std::string skinId =
      (inPortrait ? _portraitPullTabLaunchString : _landscapePullTabLaunchString) +
      suffix.value_or("");
  return ZQTheming::itemForId(itemId,
                              ZQTheming::sharedInstance().getSkinDescription(skinId, false).get());
}

void ZQPullTabViewController::attachOverlay() {
  for (std::shared_ptr<viewkit::ImageView>* overlay : {&_portraitOverlay, &_landscapeOverlay}) {
    // Overlays from an earlier call are removed first, so they do not pile up.
    if (*overlay != nullptr) (*overlay)->removeFromSuperview();
    *overlay = nullptr;
  }
  const std::pair<ZQSkinnedView*, bool> tabs[] = {{_portraitPullTabView.get(), true},
                                                  {_landscapePullTabView.get(), false}};
  for (const auto& [tab, portrait] : tabs) {
    // Whatever is missing, be it tab view, item or image, skips this orientation alone; the other
    // can still get its overlay.
    if (tab == nullptr) continue;
    const PlatformValue* item = skinItemForId("foreground", portrait, std::string("_overlay"));
    const std::optional<std::string> source = PullTabString(item, "themesrc");
    if (!source) continue;
    ZQImage image = ZQTheming::sharedInstance().getImageFromPath(*source);
    if (image == nullptr) continue;
    auto overlay = viewkit::MakeView<viewkit::ImageView>(image);
    overlay->setFrame(Rect(PullTabNumber(item, "x"), PullTabNumber(item, "y"),
                           PullTabNumber(item, "w"), PullTabNumber(item, "h")));
    tab->addSubview(overlay);
    (portrait ? _portraitOverlay : _landscapeOverlay) = overlay;
  }
}

void ZQPullTabViewController::setBackButtonDisabled(bool disabled, bool lazy) {
  // The portrait view stands for both, as the loop below sets them together. With lazy set, a call
  // that would change nothing skips the redraw.
  const bool isDisabled =
      _portraitPullTabView != nullptr &&
      _portraitPullTabView->disabledItem() == std::optional<std::string>("backbutton");
  if (disabled && isDisabled && lazy) return;
  if (!disabled && !isDisabled && lazy) return;
  for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()}) {
    if (tab == nullptr) continue;
    tab->setDisabledItem(std::string(disabled ? "backbutton" : ""));
    tab->setNeedsDisplay();
  }
}

void ZQPullTabViewController::skinnedViewButtonPressedWithId(ZQSkinnedView&,
                                                             const std::string& itemId,
                                                             const std::string& itemType,
                                                             const std::optional<std::string>&) {
  // The tab presses and the back button are the content's.
  Record("skinnedViewButtonPressedWithId " + itemId + " " + itemType);
}

std::optional<std::string> ZQPullTabViewController::normalImageForTabOrButton(
    const PlatformValue& item, const std::string& itemId) {
  // With no tab selected, the comparison is unequal for any ID, so the plain image is used.
  if (_selectedTabId != itemId) return PullTabString(&item, "image");
  return PullTabString(&item, _state == kPullTabTabVisible ? "expandimage" : "contractimage");
}

ZQSkinnedView* ZQPullTabViewController::ShownTabView() const {
  // The portrait view wins if both are visible; the result is null if neither is present and
  // visible.
  if (_portraitPullTabView != nullptr && !_portraitPullTabView->hidden)
    return _portraitPullTabView.get();
  if (_landscapePullTabView != nullptr && !_landscapePullTabView->hidden)
    return _landscapePullTabView.get();
  return nullptr;
}

viewkit::View* ZQPullTabViewController::PageView() const {
  // Checks that the view is loaded first, so asking for the page view does not build it.
  return _primaryViewController != nullptr && _primaryViewController->isViewLoaded()
             ? _primaryViewController->view().get()
             : nullptr;
}

// Rotation and keyboard -----------------------------------------------------------------------

void ZQPullTabViewController::willRotate() {
  closeImagePicker();  // the tablet's picker popover does not survive a turn
  // A banner step in the middle of a turn would work with outdated geometry; didRotate schedules a
  // new one. This happens even when the view is not loaded.
  ZQCancelPerform(m_BannerStep);
  m_BannerStep = 0;
  if (!isViewLoaded()) return;
  view()->setTransform(PullTabWorkaround());
  view()->hidden = true;
  // didRotate works out _offset afresh from the state, so the keyboard's shift is dropped here
  // instead of being subtracted later.
  _keyboardViewOffset = {0, 0};
}

void ZQPullTabViewController::didRotate() {
  if (!isViewLoaded()) return;
  view()->hidden = false;
  const int orientation = PullTabOrientation();
  const bool landscapeNow = orientation == 3 || orientation == 4;
  if (_landscapePullTabView != nullptr) _landscapePullTabView->hidden = !landscapeNow;
  if (_portraitPullTabView != nullptr) _portraitPullTabView->hidden = landscapeNow;
  // The page sits inside one of the two tab views, so after a turn it has to move to the one now
  // visible, again at the back.
  if (viewkit::View* page = PageView())
    if (ZQSkinnedView* tab = ShownTabView()) {
      tab->addSubview(_primaryViewController->view());
      tab->sendSubviewToBack(page);
    }
  PlaceRootView();
  // The transforms are reset, so the views move by the whole new offset and not by a difference.
  // Skipping the reset would add the new offset to the old one.
  for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()})
    if (tab != nullptr) tab->setTransform(AffineTransform::Identity());
  _offset = offsetForState(_state);
  TranslateTabViews(-_offset.x, -_offset.y);
  if (_state == kPullTabBanner) {
    // The banner page is as high as its row and needs its own frame; for the other states the
    // shown transform is enough.
    setHeightAndTransformForBanner();
  } else if (viewkit::View* page = PageView()) {
    page->setTransform(transformForAnimation(true));
  }
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  // The handle is overwritten without a cancel, because willRotate has already cancelled the
  // earlier step.
  m_BannerStep = ZQPerformAfterDelay(bannerItemDelay(), [weak] {
    if (auto self = weak.lock()) {
      self->m_BannerStep = 0;
      self->doBannerScroll();
    }
  });
}

void ZQPullTabViewController::keyboardWillAppearNotification(const Notification& notification) {
  // The strip makes room for the keyboard only when it is fully open.
  if (_state != kPullTabFull) return;
  _currentEditingItem = ZQSkinnedView::viewForObject(notification.sender);
  const PlatformValue* keyboard = keyboardDataFromThemeFileForOrientation(PullTabOrientation());
  const char* key = _fromEdge == 0   ? "offset_bottom"
                    : _fromEdge == 3 ? "offset_left"
                    : _fromEdge == 1 ? "offset_right"
                                     : "offset_top";
  const float shift = PullTabNumber(keyboard, key);
  _keyboardViewOffset = {0, shift};
  // The shift goes into _offset as well as into _keyboardViewOffset: the first keeps later state
  // changes right, the second lets the shift be taken back when the keyboard leaves.
  _offset.y += shift;
  Animations::Begin("keyboardDisplay");
  Animations::SetDuration(0.3);
  Animations::SetBeginsFromCurrentState(true);
  TranslateTabViews(0, -shift);
  // Measured after the strip has moved, since the amount depends on where the page's lower edge
  // now lies. It is kept so that the same height can be given back.
  _keyboardSquishAmount = keyboardSquishAmountForTableView();
  if (viewkit::View* page = PageView()) {
    Rect frame = page->frame();
    frame.size.height -= _keyboardSquishAmount;
    page->setFrame(frame);
  }
  Animations::Commit();
  const PlatformValue* row = notification.userInfo.Find("row");
  const PlatformValue* section = notification.userInfo.Find("section");
  // Scrolls the edited row into view after the page has become shorter; this needs both indexes in
  // the notification.
  if (_primaryViewController != nullptr && row != nullptr && section != nullptr)
    _primaryViewController->tableView()->scrollToRowAtIndexPath(
        {static_cast<int>(section->IntegerValue()), static_cast<int>(row->IntegerValue())},
        viewkit::kScrollPositionNone, true);
}

void ZQPullTabViewController::keyboardWillDisappearNotification(const Notification&) {
  // Without an editing item there is nothing to undo. closeKeyboard clears the item before it
  // gives up the focus, so a notification caused by that ends here.
  if (_state != kPullTabFull || _currentEditingItem == nullptr) return;
  _currentEditingItem = nullptr;
  const Point shift = _keyboardViewOffset;
  _offset = {_offset.x - shift.x, _offset.y - shift.y};
  _keyboardViewOffset = {0, 0};
  Animations::Begin("keyboardDisplay");
  Animations::SetDuration(0.3);
  TranslateTabViews(shift.x, shift.y);
  if (viewkit::View* page = PageView()) {
    Rect frame = page->frame();
    frame.size.height += _keyboardSquishAmount;
    page->setFrame(frame);
  }
  Animations::Commit();
}

void ZQPullTabViewController::closeKeyboard() {
  // A shift of 0 or less on both axes counts as no keyboard to close.
  if (_keyboardViewOffset.x <= 0 && _keyboardViewOffset.y <= 0) return;
  _keyboardViewOffset = {0, 0};
  // The fields are cleared before the focus is given up, so the disappearing handler does not move
  // the strip as well. _offset keeps the shift, and the next changeStateFrom works it off.
  ZQSkinnedView* item = _currentEditingItem;
  _currentEditingItem = nullptr;
  if (item != nullptr && item->textField() != nullptr) item->textField()->resignFirstResponder();
}

// Tells how much height the page must lose so that the keyboard does not cover its lower end.
// Tablets, and cases without a page or window, give 0.
float ZQPullTabViewController::keyboardSquishAmountForTableView() {
  viewkit::View* page = PageView();
  if (page == nullptr || PullTabIsTablet()) return 0;
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  viewkit::View* window = session != nullptr ? session->interfaceWindow() : nullptr;
  if (window == nullptr) return 0;
  const Rect bounds = page->bounds();
  const Point bottom = page->convertPointToView(
      {bounds.origin.x + bounds.size.width * 0.5f, bounds.origin.y + bounds.size.height}, nullptr);
  const Rect screen = window->bounds();
  // The gap between the page's lower edge and the window's is measured in steps of 5. With a
  // window 480 high and the edge at 442, the last point inside is 477, so the gap is 35. An edge
  // already outside gives -5.
  float gap = -5;
  if (screen.Contains(bottom)) {
    gap = 0;
    for (float down = 5; screen.Contains({bottom.x, bottom.y + down}); down += 5) gap = down;
  }
  const PlatformValue* keyboard = keyboardDataFromThemeFileForOrientation(PullTabOrientation());
  const float height = PullTabNumber(keyboard, "height");
  const float offset = PullTabNumber(keyboard, "offset");
  // With a height of 216, an offset of 100 and a gap of 35, the page loses 81. A gap of -5 would
  // give 121, which is cut to 116. The inner maximum keeps the upper limit from falling below 0,
  // as std::clamp needs ordered limits.
  return std::clamp(height - gap - offset, 0.0f, std::max(0.0f, height - offset));
}

// Banner entries ------------------------------------------------------------------------------

std::optional<PlatformValue> ZQPullTabViewController::bannerOverridesFromCurrentUiDescription(
    const ZQUIDescription& description) {
  // A description from another URL gives no value at all, while a news feed without banners gives
  // an empty array.
  if (!description._url ||
      description._url->absoluteString().find("newsfeed.cuid") == std::string::npos)
    return std::nullopt;
  PlatformValue entries = PlatformValue::Array();
  for (int i = 0; i < description.itemsInGroup(0); ++i) {
    const PlatformValue* element = description.elementForItem(i, 0);
    if (element == nullptr || !element->IsDictionary()) continue;
    const std::string type = description.elementTypeForItem(i, 0).value_or("");
    if (type != "lite_banner" && type != "banner") continue;
    const PlatformValue* height = element->Find("height");
    const PlatformValue* delay = element->Find("delay");
    // A banner that states neither a height nor a delay overrides nothing and is left out.
    if (height == nullptr && delay == nullptr) continue;
    // The element's own index is stored because skipped elements make it differ from the position
    // in the array. The height is halved, so 100 becomes 50.
    PlatformValue entry = PlatformValue::Dictionary(
        {{"elementIndex", PlatformValue::Integer(i)},
         {"height", PlatformValue::Number(height != nullptr ? height->NumberValue() * 0.5 : 0)},
         {"delay", PlatformValue::Number(delay != nullptr ? delay->NumberValue() : 0)},
         {"bannerType", PlatformValue::String(type)}});
    if (type == "lite_banner") {
      const PlatformValue* image = element->Find("image");
      const std::string text = image != nullptr && image->IsString() ? image->StringValue() : "";
      const std::string marker = "liteBannerId=";
      // The ID is all the text after the marker: "pic?liteBannerId=42" gives "42", and further
      // parameters behind it would be included. Without the marker the entry has no "bannerId".
      if (size_t at = text.find(marker); at != std::string::npos)
        entry.Set("bannerId", PlatformValue::String(text.substr(at + marker.size())));
    }
    entries.Append(std::move(entry));
  }
  return entries;
}

// The content's steps -------------------------------------------------------------------------

void ZQPullTabViewController::doOpenUrlOnTab(const std::string& href) {
  Record("doOpenUrlOnTab " + href);
  // Until the tab pages are built the page counts as ready at once: the overlay comes out.
  showPullTab();
}

void ZQPullTabViewController::initBannerScroll() { Record("initBannerScroll"); }
void ZQPullTabViewController::endBannerScroll() { Record("endBannerScroll"); }
void ZQPullTabViewController::doBannerScroll() { Record("doBannerScroll"); }
