/*
 * Drives a panel that slides in from one edge of the screen and can be off screen, show its tab
 * strip, show one banner row or open fully to a page. Creating the controller loads its view at
 * once: loadView() builds a portrait and a landscape tab view from theme skins, then opens the
 * first tab's page or slides the strip in. changeState() chooses the next state, changeStateFrom()
 * moves the tab views under a named animation, and pullTabStateChangeComplete() uses that name to
 * decide what follows. A pushed page waits in _incomingViewController until doEndAnimations()
 * makes it _primaryViewController. _state, _offset and the tab views' transforms must change
 * together, because each slide is worked out as a difference from _offset. Closing ends in
 * doDeactivation(), which cleans up before it tells the delegate.
 */
#include "playerservices/ui/ZQPullTabViewController.h"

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

// Gives nullopt for a null dictionary, a missing key or a value that is not a string, so callers
// can chain lookups on theme data without checking each level.
std::optional<std::string> PullTabString(const PlatformValue* dictionary, const char* key) {
  const PlatformValue* value = dictionary != nullptr ? dictionary->Find(key) : nullptr;
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

// Without a session the answer is 1, which the rest of the code treats as portrait; 3 and 4 are
// the two values handled as landscape.
int PullTabOrientation() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr ? session->currentDeviceOrientation() : 1;
}

bool PullTabIsTablet() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr && session->isRunningOniPad();
}

// The session has its own transform type, so the six fields are copied over one by one. Without a
// session the root view is left unturned.
AffineTransform PullTabWorkaround() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return AffineTransform::Identity();
  const ZQAffineTransform t = session->workaroundTransformForCurrentDeviceOrientation();
  return AffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty};
}

}  // namespace

// The root view covers the whole screen but claims a touch only where a visible subview does.
// Anywhere else the answer is false, so the touch can go to whatever lies beneath the panel.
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
  // The object must be owned by a shared_ptr before its view is built, because loadView() can
  // reach changeStateFrom() and pushView(), and both call shared_from_this(). That is why the
  // set-up is done here and not in a constructor.
  auto controller = std::make_shared<ZQPullTabViewController>();
  ZQPullTabViewController& c = *controller;
  c._delegate = delegate;
  c._parentView = parentView;
  c._landscapePullTabLaunchString = landscapeSkinId;
  c._portraitPullTabLaunchString = portraitSkinId;
  c._fromEdge = edge;
  c._initialState = state;
  c._frameData = std::move(frameData);
  c.m_ConfigData = std::move(configData);
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // Read before the view is built, because paramDictionary() puts both values into the news feed
  // request, which can be made while the view loads.
  c.minsSinceInstall = std::to_string(store.minsSinceAppInstallDate());
  c.lastBannerId = store.lastBannerId();
  c.Record("initWithDelegate " + landscapeSkinId + " " + portraitSkinId + " edge " +
           std::to_string(edge) + " state " + std::to_string(state));
  ZQPullTabViewController* self = controller.get();
  // These handlers hold a plain pointer to the controller, so they must be removed before it dies.
  // cleanUp() does that with RemoveObserver(this), and the destructor runs cleanUp() even when the
  // panel was not closed first.
  NotificationHub& hub = GetNotificationHub();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  hub.AddObserver(self, kZQOrientationWillChangeNotification, session,
                  [self](const Notification&) { self->willRotate(); });
  hub.AddObserver(self, kZQOrientationDidChangeNotification, session,
                  [self](const Notification&) { self->didRotate(); });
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

// Repeats the teardown of doDeactivation() without telling the delegate. Both calls cope with a
// second run, since they test pointers for null and reset what they release. Nothing reached from
// here may call shared_from_this(): no shared_ptr owns the object any more, so it would throw.
ZQPullTabViewController::~ZQPullTabViewController() {
  removePrimaryView();
  cleanUp();
}

// Sizes the root view for the current orientation and puts its top left corner at the parent's
// origin. It is used both when the view loads and after each turn.
void ZQPullTabViewController::PlaceRootView() {
  viewkit::View& root = *view();
  root.setTransform(PullTabWorkaround());
  const int orientation = PullTabOrientation();
  viewkit::Size screen = PullTabIsTablet() ? viewkit::Size{768, 1024} : viewkit::Size{320, 480};
  // The sizes above are for portrait, so landscape swaps them: a phone in orientation 3 gets 480
  // by 320.
  if (orientation == 3 || orientation == 4) std::swap(screen.width, screen.height);
  root.setBounds(Rect(0, 0, screen.width, screen.height));
  root.setCenter({screen.width * 0.5f, screen.height * 0.5f});
  // The frame is read back because it takes in the transform set above. If that is a quarter turn,
  // bounds of 480 by 320 give a frame of 320 by 480, and the centre moves from (240, 160) to (160,
  // 240).
  const Rect frame = root.frame();
  root.setCenter({frame.size.width * 0.5f, frame.size.height * 0.5f});
}

void ZQPullTabViewController::loadView() {
  ZQNavControllerBase::loadView();
  auto root = viewkit::MakeView<ZQPullTabView>(Rect(0, 0, 0, 0));
  root->backgroundColor = viewkit::Color{1, 1, 1, 0};
  root->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  // The root has to be set before PlaceRootView(), which reaches it through view().
  setView(root);
  PlaceRootView();
  ZQPullTabViewController* self = this;
  // The token is kept so that RenewFetchObservation() can replace this one observer without
  // touching the rotation and keyboard observers.
  m_FetchObserver = GetNotificationHub().AddObserver(
      this, "", &ZQFetchManager::sharedInstance(),
      [self](const Notification& n) { self->fetchUpdateNotification(n); });
  // The order matters: attachOverlay() adds its images to the tab views made here, and
  // findFirstTabUrlAndId() reads the portrait skin loaded here.
  usePullTabWithPortraitSkin(_portraitPullTabLaunchString, _landscapePullTabLaunchString);
  attachOverlay();
  // The first tab of the portrait skin, in item order.
  std::optional<std::string> href, id;
  if (std::optional<PlatformValue> first = findFirstTabUrlAndId()) {
    href = PullTabString(&*first, "href");
    id = PullTabString(&*first, "id");
  }
  // Without a usable first tab the panel stays off screen with no page, and no tab activation is
  // logged.
  if (!href || !id) {
    ZQLog(ZQFormat("%s Failed to find Lantrel tab overlay data in theme", kLantrelErrorPrefix));
    return;
  }
  // Set before the page is opened or the strip is shown, so that the tab is already drawn as the
  // selected one. For an initial state of banner or full the panel comes out through the page
  // being opened; otherwise showPullTab() brings the strip in directly.
  _selectedTabId = id;
  if (_initialState == kPullTabBanner || _initialState == kPullTabFull)
    doOpenUrlOnTab(*href);
  else
    showPullTab();
  ZQDataStore::sharedInstance().logUsageDataForTabActivated(*id);
}

// No session or an empty lock list allows every orientation; a list that is not empty allows just
// the orientations in it.
bool ZQPullTabViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr || session->deviceOrientationLockList().empty()) return true;
  const std::vector<int>& locks = session->deviceOrientationLockList();
  return std::find(locks.begin(), locks.end(), orientation) != locks.end();
}

void ZQPullTabViewController::deactivateWithAnimation(bool animated) {
  Record(std::string("deactivateWithAnimation ") + (animated ? "1" : "0"));
  // When the panel is on screen the close happens in two steps: it slides out under the name
  // "deactivate", and pullTabStateChangeComplete() then posts doDeactivation(). Without animation,
  // or when already off screen, the teardown runs at once.
  if (_state != kPullTabOffscreen && animated) {
    changeStateFrom(_state, kPullTabOffscreen, 0.15, std::string("deactivate"));
    return;
  }
  // Offscreen, even before the first page is up: a close that did nothing here would leave a
  // controller the session can never end, and the page arriving later would bring it out.
  doDeactivation();
}

void ZQPullTabViewController::doDeactivation() {
  // The animated and the direct close can both arrive here, as can a failed page load. The flag
  // lets the first one through, so the delegate is told once.
  if (m_Deactivated) return;
  m_Deactivated = true;
  // The delegate may drop the last reference to this controller inside its callback. The local
  // pointer keeps the object alive until this method has returned.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  removePrimaryView();
  cleanUp();
  if (_delegate != nullptr) _delegate->onPullTabViewControllerDeactivated();
}

void ZQPullTabViewController::cleanUp() {
  // The keyboard goes first, because _currentEditingItem is a plain pointer to a view and the
  // views are taken down further on.
  closeKeyboard();
  cleanUpPageServices();
  GetNotificationHub().RemoveObserver(this);
  ZQCancelPerform(m_BannerStep);
  ZQCancelPerform(m_ResetTimer);
  m_BannerStep = m_ResetTimer = 0;
  // Written so that it can run twice, from doDeactivation() and again from the destructor: each
  // pointer is tested before use and cleared afterwards.
  for (std::shared_ptr<viewkit::ImageView>* overlay : {&_portraitOverlay, &_landscapeOverlay}) {
    if (*overlay != nullptr) (*overlay)->removeFromSuperview();
    *overlay = nullptr;
  }
  _parentView = nullptr;
  _portraitPullTabLaunchString.clear();
  _landscapePullTabLaunchString.clear();
  for (std::shared_ptr<ZQSkinnedView>* tab : {&_portraitPullTabView, &_landscapePullTabView}) {
    // The tab views hold this controller as a plain delegate pointer. It is cleared before they
    // are released, so a tab view that something else still holds cannot call back into a dead
    // controller.
    if (*tab != nullptr) {
      (*tab)->setDelegate(nullptr);
      (*tab)->removeFromSuperview();
    }
    *tab = nullptr;
  }
  _portraitSkin = _landscapeSkin = nullptr;
  // Only the incoming page is sent willDealloc() here. The primary page has already had its call
  // in removePrimaryView(), which doDeactivation() and the destructor both run before cleanUp().
  if (_incomingViewController != nullptr) _incomingViewController->willDealloc();
  _primaryViewController = _incomingViewController = nullptr;
  _currentUIDescription = nullptr;
  _selectedTabId.reset();
  _leaderboardId.reset();
  _frameData = nullptr;
}

void ZQPullTabViewController::removePrimaryView() {
  if (_primaryViewController != nullptr) {
    // Asking for view() on a page that has not loaded would build the view just to remove it,
    // hence the test.
    if (_primaryViewController->isViewLoaded())
      _primaryViewController->view()->removeFromSuperview();
    _primaryViewController->willDealloc();
  }
  _primaryViewController = nullptr;
  _currentUIDescription = nullptr;
}

// Replaces the page at once, with no animation. The new page goes behind the tab view's other
// subviews so that it does not cover them. If no tab view is showing, the page is kept but has no
// parent view.
void ZQPullTabViewController::setPrimaryViewController(
    std::shared_ptr<ZQGenericTableViewController> page) {
  removePrimaryView();
  _primaryViewController = std::move(page);
  if (_primaryViewController == nullptr) return;
  if (ZQSkinnedView* tab = ShownTabView()) {
    tab->addSubview(_primaryViewController->view());
    tab->sendSubviewToBack(_primaryViewController->view().get());
  }
}

// The state machine ---------------------------------------------------------------------------

void ZQPullTabViewController::showPullTab() {
  // Has an effect only while the panel is off screen, so callers such as prefetchUrlLoaded() may
  // come late or repeatedly without toggling an open panel.
  if (_state == kPullTabOffscreen) changeState();
}

// Moves one step on from the current state. From off screen, _initialState picks the target; from
// the strip the panel opens; from banner or full it closes back to the strip. In two stage mode
// the strip opens straight to full and skips the banner. The animation name passed along decides
// what happens when the slide ends.
void ZQPullTabViewController::changeState() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  switch (_state) {
    case kPullTabOffscreen:
      if (_initialState == kPullTabTabVisible) {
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
        // Opening from the strip starts the rotation at the first row. It is set before
        // changeStateFrom(), because the banner offset depends on the height of the current row.
        _currentBannerRow = 0;
        changeStateFrom(_state, 2, 0.1, std::string("pull_expand_1"));
      }
      break;
    case kPullTabBanner:
      // The pending rotation step is cancelled before the slide, so that it cannot resize the
      // panel while it closes.
      endBannerScroll();
      changeStateFrom(_state, 1, 0.1, std::string("pull_contract"));
      break;
    case kPullTabFull:
      // closeKeyboard() does not move the tab views back itself. The keyboard's shift stays in
      // _offset, and the slide below removes it as part of its own distance. With a full offset of
      // 400, a shift of 150 and a strip offset of 40 at edge 0, _offset.y is 550 and the views
      // move down by 510 in one go.
      closeKeyboard();
      // The flag comes from genericTableViewControllerGotBackNav() and is used up here: going back
      // from a full page returns to the rotating banner instead of closing to the strip.
      if (_backButtonPressed) {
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

// Slides both tab views by the difference between the old and the new offset. Going from 40 to 100
// at edge 0 gives a delta of 60, so the views move by -60 in y, which is upwards. _state and
// _offset already hold the new values while the animation runs, and a second call during it starts
// from there.
void ZQPullTabViewController::changeStateFrom(int /*from*/, int to, double duration,
                                              const std::optional<std::string>& animRef) {
  const Point target = offsetForState(to);
  const Point delta{target.x - _offset.x, target.y - _offset.y};
  _offset = target;
  _state = to;
  const std::string name = animRef.value_or("");
  ZQRecordCall(ZQFormat("ZQPullTabViewController.state %d %s", to, name.c_str()));
  Animations::Begin(name);
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  // The callback holds a weak pointer, so an animation that ends after the controller is gone does
  // nothing.
  Animations::SetDidStop(weak, [weak](const std::string& id, bool, void*) {
    if (auto self = weak.lock()) self->pullTabStateChangeComplete(id);
  });
  Animations::SetDuration(duration);
  TranslateTabViews(-delta.x, -delta.y);
  // Opening fully may start from the banner, where the page has a transform of its own. Moving it
  // to the full position inside the same animation keeps page and strip in step.
  if (name == "pull_expand_2")
    if (viewkit::View* page = PageView()) page->setTransform(transformForAnimation(true));
  Animations::Commit();
  // The selected tab's image depends on _state, as normalImageForTabOrButton() shows, so the strip
  // has to be redrawn after each change.
  for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()})
    if (tab != nullptr) tab->setNeedsDisplay();
}

// Moves the hidden tab view as well as the visible one, so both keep matching _offset and either
// can be shown next.
void ZQPullTabViewController::TranslateTabViews(float dx, float dy) {
  for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()})
    if (tab != nullptr)
      tab->setTransform(AffineTransform::Translation(dx, dy).Concat(tab->transform()));
}

// Runs when a slide ends and picks the follow-up by animation name: an expanded banner starts its
// rotation or its closing timer, a contracted panel forgets its selected tab, and "deactivate"
// finishes the close. Names with no branch here, such as "pull_expand_0" and "pull_expand_2", need
// nothing more.
void ZQPullTabViewController::pullTabStateChangeComplete(const std::string& animRef) {
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  // Capturing this is enough for the outer lambda, as it is only called before this method
  // returns. The delayed inner one can outlive the controller and so holds a weak pointer. The old
  // step is cancelled first, so that two rotations never run side by side.
  auto scheduleBannerStep = [this, weak] {
    ZQCancelPerform(m_BannerStep);
    m_BannerStep = ZQPerformAfterDelay(bannerItemDelay(), [weak] {
      if (auto self = weak.lock()) {
        self->m_BannerStep = 0;
        self->doBannerScroll();
      }
    });
  };
  if (animRef == "pull_expand_1") {
    // The special case needs exactly one banner entry, and that entry must be a lite banner. A
    // lite banner among others rotates like any other row.
    const bool liteBanner = _bannerOverrides && _bannerOverrides->IsArray() &&
                            _bannerOverrides->GetItems().size() == 1 &&
                            PullTabString(&_bannerOverrides->GetItems()[0], "bannerType") ==
                                std::optional<std::string>("lite_banner");
    if (liteBanner) {
      const std::optional<std::string> id =
          PullTabString(&_bannerOverrides->GetItems()[0], "bannerId");
      ZQDataStore& store = ZQDataStore::sharedInstance();
      // Saved in the store as the last banner shown. The lastBannerId member keeps the value read
      // at creation, so this id is not added to requests made by this controller.
      if (id && store.lastBannerId() != id) store.setLastBannerId(*id);
      // Opened by a press, a lite banner stays out and rotates as usual. If it came out by itself
      // it is shown for one delay, 5 seconds unless its entry says otherwise, and then closes back
      // to the strip.
      if (_bannerTouchActivation) {
        initBannerScroll();
        scheduleBannerStep();
      } else {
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
    // With no selected tab, the next press on any tab counts as opening the panel; see
    // skinnedViewButtonPressedWithId().
    _selectedTabId.reset();
  } else if (animRef == "pull_contract_and_restart_scroll") {
    initBannerScroll();
    scheduleBannerStep();
    _selectedTabId.reset();
  } else if (animRef == "deactivate") {
    // Posted instead of called here, so that the views are not torn down inside their own
    // animation's callback.
    ZQPerformOnMainThread([weak] {
      if (auto self = weak.lock()) self->doDeactivation();
    });
  }
}

void ZQPullTabViewController::resetLantrelPullTabState() {
  Record("resetLantrelPullTabState");
  changeStateFrom(_state, 1, 0.15, std::string("pull_contract"));
}

float ZQPullTabViewController::Translation(const char* key) const {
  return PullTabNumber(translationsFromThemeFile(), key);
}

// The natural case is a side edge in landscape, or the top or bottom edge in portrait. The full
// offset and the page's place differ between the natural case and the other one.
bool ZQPullTabViewController::NaturalOrientation() const {
  const int orientation = PullTabOrientation();
  const bool landscape = orientation == 3 || orientation == 4;
  const bool sideEdge = _fromEdge == 1 || _fromEdge == 3;
  return landscape == sideEdge;
}

// Gives the distance the panel is pulled out in a state, as a vector whose sign depends on the
// edge. changeStateFrom() applies it negated, so 0 is the bottom edge (moves up), 1 the right edge
// (moves left), 2 the top edge (moves down) and the rest the left edge (moves right).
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
      // Once the row can be shown, the panel opens by the row's height plus the border and tab: a
      // row of 60 with a border and tab of 20 gives 80. A row as tall as "fullvisibility" or
      // taller uses that value instead. Before the row is ready, the theme's "news" distance is
      // used unless the page listed banner entries.
      if (_primaryViewController != nullptr && _primaryViewController->_rowReadyForDisplay) {
        const float row = getHeightOfCurrentRow();
        d = row < Translation("fullvisibility") ? row + border : Translation("fullvisibility");
      } else if (!_bannerOverrides || !_bannerOverrides->IsArray() ||
                 _bannerOverrides->GetItems().empty()) {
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
  // Null is a normal answer when the theme has no data. PullTabNumber() turns it into 0, so the
  // lengths derived from it become zero.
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

// The content grows by border plus tab in both directions, whichever edge the panel is attached
// to.
Rect ZQPullTabViewController::fullContentRect() const {
  Rect content = contentRectFromThemeFile();
  const float border = borderAndTabSizeFromThemeFile();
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

Rect ZQPullTabViewController::rectFromThemeFileWithOrientation(const std::string& name) const {
  // Looks through the frame list for the device type and takes the first item with the given id.
  // No match gives an empty rectangle.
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

// Places a page inside its tab view. With shown true it is the resting place, with shown false the
// place beyond the edge from which pages slide in and to which they leave. pushView() animates
// between the two.
AffineTransform ZQPullTabViewController::transformForAnimation(bool shown) const {
  const Rect content = contentRectFromThemeFile();
  const float w = content.size.width, h = content.size.height;
  const float b = borderAndTabSizeFromThemeFile();
  const bool natural = NaturalOrientation();
  // Across the edge's natural orientation the full state pulls the strip in by the content size
  // only, so a page left at that distance would lie beyond the screen's edge: a shown page is
  // squeezed in below the strip, in one stage as in two.
  float sx = 1, sy = 1, tx = 0, ty = 0;
  // These are the parts of the height and width that scaling takes away. A page 300 high scaled by
  // 0.9 is 270 high, and edge 0 then moves it by 300 * 0.1 * 0.5 = 15.
  const float vertical = 1.0f - 0.9f, horizontal = 1.0f - 0.92f;
  switch (_fromEdge) {
    case 0:
      if (natural) {
        ty = shown ? b : h + b;
      } else if (!_twoStageMode && !shown) {
        ty = h;
      } else {
        sy = 0.9f;
        ty = shown ? h * vertical * 0.5f : h;
      }
      break;
    case 2:
      if (natural) {
        ty = shown ? 0 : -(h + b);
      } else if (!_twoStageMode && !shown) {
        ty = -h;
      } else {
        sy = 0.9f;
        ty = shown ? -h * vertical * 0.5f : -h;
      }
      break;
    case 1:
      if (natural) {
        tx = shown ? b : w + b;
      } else if (!_twoStageMode && !shown) {
        tx = w;
      } else {
        sx = 0.92f;
        tx = shown ? w * horizontal - 10 : w;
      }
      break;
    case 3:
      if (natural) {
        tx = shown ? 0 : -(w + b);
      } else if (!_twoStageMode && !shown) {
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

// Prefers the page on its way in over the one on show, so that the panel is sized for what will be
// visible next. With no page, no section or a row index past the end, the answer is the theme's
// "fullvisibility" distance.
float ZQPullTabViewController::getHeightOfCurrentRow() {
  const float fallback = Translation("fullvisibility");
  ZQGenericTableViewController* page = _incomingViewController != nullptr
                                           ? _incomingViewController.get()
                                           : _primaryViewController.get();
  if (page == nullptr) return fallback;
  ZQGenericTableView* table = page->tableView();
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
  // The old transform is dropped before the frame is set, so that the previous shift does not mix
  // into the new rectangle; the new shift is applied at the end.
  page->setTransform(AffineTransform::Identity());
  page->setFrame(Rect(content.origin.x, content.origin.y, content.size.width, row));
  float t = border;
  // At the top edge the row must sit at the far end of the content, next to the strip. With
  // content 300 high and a row of 60 the shift is 240, or 220 in landscape with a border and tab
  // of 20. The other edges simply leave room for the border and tab.
  if (_fromEdge == 2) {
    const int orientation = PullTabOrientation();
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
  // The old tab views go before the skins are looked up. If either skin is missing the method
  // returns with both pointers null, so the rest of the class tests them before use.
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
  // Both tab views exist side by side for the controller's whole life on screen. Turning the
  // device switches which one is hidden and does not rebuild them.
  _landscapePullTabView = viewkit::MakeView<ZQSkinnedView>(element, _landscapeSkin,
                                                           rectForOrientation(3), nullptr, true);
  _portraitPullTabView = viewkit::MakeView<ZQSkinnedView>(element, _portraitSkin,
                                                          rectForOrientation(1), nullptr, true);
  for (ZQSkinnedView* tab : {_landscapePullTabView.get(), _portraitPullTabView.get()}) {
    tab->_badgesEnabled = true;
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
  // The suffix selects a companion skin: a skin named "x" with the suffix "_overlay" is looked up
  // as "x_overlay".
  const std::string skinId =
      (inPortrait ? _portraitPullTabLaunchString : _landscapePullTabLaunchString) +
      suffix.value_or("");
  return ZQTheming::itemForId(itemId,
                              ZQTheming::sharedInstance().getSkinDescription(skinId, false).get());
}

// Puts the theme's foreground image on each tab view. As a subview it slides along with the strip,
// and pushView() raises it again above each new page. A missing view, item, path or image skips
// that orientation alone.
void ZQPullTabViewController::attachOverlay() {
  for (std::shared_ptr<viewkit::ImageView>* overlay : {&_portraitOverlay, &_landscapeOverlay}) {
    if (*overlay != nullptr) (*overlay)->removeFromSuperview();
    *overlay = nullptr;
  }
  const std::pair<ZQSkinnedView*, bool> tabs[] = {{_portraitPullTabView.get(), true},
                                                  {_landscapePullTabView.get(), false}};
  for (const auto& [tab, portrait] : tabs) {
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
  // Both tab views are always given the same disabled item, so asking the portrait one is enough.
  // With lazy set, a call that would change nothing returns early and avoids a redraw.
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

void ZQPullTabViewController::RenewFetchObservation() {
  NotificationHub& hub = GetNotificationHub();
  ZQFetchManager* fetch = &ZQFetchManager::sharedInstance();
  // The old observer is removed first; with two in place, each fetch notice would be handled
  // twice.
  if (m_FetchObserver != 0) hub.RemoveObserver(m_FetchObserver);
  ZQPullTabViewController* self = this;
  m_FetchObserver = hub.AddObserver(
      this, "", fetch, [self](const Notification& n) { self->fetchUpdateNotification(n); });
}

void ZQPullTabViewController::skinnedViewButtonPressedWithId(
    ZQSkinnedView& view, const std::string& itemId, const std::string& itemType,
    const std::optional<std::string>& themeUrl) {
  // Among the items that are not tabs only the back button acts, and only when there is an earlier
  // page to return to.
  if (itemType != "tab") {
    if (itemId == "backbutton" && urlHistoryCount() >= 2) popViewWithAnimation(0);
    return;
  }
  // A press toggles the panel when no tab is selected, when it hits the selected tab, or when just
  // the strip is showing. A press on another tab while the panel is open skips this and only swaps
  // the page.
  if (!_selectedTabId || _selectedTabId == itemId || _state == kPullTabTabVisible) {
    RenewFetchObservation();
    _bannerTouchActivation = true;
    changeState();
  }
  // changeState() has already updated _state, so this sees the result of the toggle. A press that
  // closed the panel to the strip stops here, and so does one on the selected tab when its first
  // page is already up. Otherwise the tab starts over with an empty history.
  if ((_selectedTabId == itemId && urlHistoryCount() == 1) || _state == kPullTabTabVisible) return;
  view.setNeedsDisplay();
  for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()})
    if (tab != nullptr) tab->setDepressedButton(itemId);
  _selectedTabId = itemId;
  emptyUrlHistory();
  _formModelHeap.clear();
  doOpenUrlOnTab(themeUrl.value_or(""));
  ZQDataStore::sharedInstance().logUsageDataForTabActivated(itemId);
}

std::optional<std::string> ZQPullTabViewController::normalImageForTabOrButton(
    const PlatformValue& item, const std::string& itemId) {
  // The selected tab shows the image for opening while only the strip is out, and the one for
  // closing in other states. Other tabs and buttons keep their plain image.
  if (_selectedTabId != itemId) return PullTabString(&item, "image");
  return PullTabString(&item, _state == kPullTabTabVisible ? "expandimage" : "contractimage");
}

ZQSkinnedView* ZQPullTabViewController::ShownTabView() const {
  if (_portraitPullTabView != nullptr && !_portraitPullTabView->hidden)
    return _portraitPullTabView.get();
  if (_landscapePullTabView != nullptr && !_landscapePullTabView->hidden)
    return _landscapePullTabView.get();
  return nullptr;
}

// Null also when the page's view has not been loaded, so that asking for it here never builds it
// as a side effect.
viewkit::View* ZQPullTabViewController::PageView() const {
  return _primaryViewController != nullptr && _primaryViewController->isViewLoaded()
             ? _primaryViewController->view().get()
             : nullptr;
}

// Rotation and keyboard -----------------------------------------------------------------------

void ZQPullTabViewController::willRotate() {
  closeImagePicker();  // the tablet's picker popover does not survive a turn
  // The row height and the offset change with the turn, so the pending step is dropped;
  // didRotate() schedules a new one.
  ZQCancelPerform(m_BannerStep);
  m_BannerStep = 0;
  if (!isViewLoaded()) return;
  view()->setTransform(PullTabWorkaround());
  // Hidden until didRotate() has laid everything out for the new orientation, so that the steps in
  // between are not seen.
  view()->hidden = true;
  _keyboardViewOffset = {0, 0};
}

void ZQPullTabViewController::didRotate() {
  if (!isViewLoaded()) return;
  view()->hidden = false;
  const int orientation = PullTabOrientation();
  const bool landscapeNow = orientation == 3 || orientation == 4;
  if (_landscapePullTabView != nullptr) _landscapePullTabView->hidden = !landscapeNow;
  if (_portraitPullTabView != nullptr) _portraitPullTabView->hidden = landscapeNow;
  if (viewkit::View* page = PageView())
    if (ZQSkinnedView* tab = ShownTabView()) {
      // The page moves to the tab view that is visible now and goes to the back again, behind the
      // strip's own subviews.
      tab->addSubview(_primaryViewController->view());
      tab->sendSubviewToBack(page);
    }
  PlaceRootView();
  // Offsets differ between orientations, so the old translation cannot be corrected by a
  // difference. The transforms are reset to identity and the full new offset is applied from zero,
  // which also removes any keyboard shift.
  for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()})
    if (tab != nullptr) tab->setTransform(AffineTransform::Identity());
  _offset = offsetForState(_state);
  TranslateTabViews(-_offset.x, -_offset.y);
  if (_state == kPullTabBanner) {
    setHeightAndTransformForBanner();
  } else if (viewkit::View* page = PageView()) {
    page->setTransform(transformForAnimation(true));
  }
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  // Scheduled in every state, because doBannerScroll() returns at once, without scheduling again,
  // when the banner is not showing. willRotate() has already cancelled the earlier step.
  m_BannerStep = ZQPerformAfterDelay(bannerItemDelay(), [weak] {
    if (auto self = weak.lock()) {
      self->m_BannerStep = 0;
      self->doBannerScroll();
    }
  });
}

void ZQPullTabViewController::keyboardWillAppearNotification(const Notification& notification) {
  // Text is edited in the full state; in the others the panel does not make room for the keyboard.
  if (_state != kPullTabFull) return;
  _currentEditingItem = ZQSkinnedView::viewForObject(notification.sender);
  const PlatformValue* keyboard = keyboardDataFromThemeFileForOrientation(PullTabOrientation());
  const char* key = _fromEdge == 0   ? "offset_bottom"
                    : _fromEdge == 3 ? "offset_left"
                    : _fromEdge == 1 ? "offset_right"
                                     : "offset_top";
  const float shift = PullTabNumber(keyboard, key);
  _keyboardViewOffset = {0, shift};
  // The shift is added to _offset as well as to the views, so that a later state change starts
  // from where the views really are.
  _offset.y += shift;
  Animations::Begin("keyboardDisplay");
  Animations::SetDuration(0.3);
  Animations::SetBeginsFromCurrentState(true);
  TranslateTabViews(0, -shift);
  // Measured after the views were moved, because the result depends on where the page's lower edge
  // now lies in the window. The amount is kept so that keyboardWillDisappearNotification() can
  // give back the same height.
  _keyboardSquishAmount = keyboardSquishAmountForTableView();
  if (viewkit::View* page = PageView()) {
    Rect frame = page->frame();
    frame.size.height -= _keyboardSquishAmount;
    page->setFrame(frame);
  }
  Animations::Commit();
  const PlatformValue* row = notification.userInfo.Find("row");
  const PlatformValue* section = notification.userInfo.Find("section");
  if (_primaryViewController != nullptr && row != nullptr && section != nullptr)
    _primaryViewController->tableView()->scrollToRowAtIndexPath(
        {static_cast<int>(section->IntegerValue()), static_cast<int>(row->IntegerValue())},
        viewkit::kScrollPositionNone, true);
}

void ZQPullTabViewController::keyboardWillDisappearNotification(const Notification&) {
  // closeKeyboard() clears the editing item before it dismisses the keyboard, so the notice that
  // follows stops here and does not slide the panel a second time.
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
  if (_keyboardViewOffset.x <= 0 && _keyboardViewOffset.y <= 0) return;
  // The state is cleared before resignFirstResponder(), which can bring on the disappear notice;
  // that handler must find no editing item. _offset keeps the shift on purpose, for the next
  // changeStateFrom() to remove.
  _keyboardViewOffset = {0, 0};
  ZQSkinnedView* item = _currentEditingItem;
  _currentEditingItem = nullptr;
  if (item != nullptr && item->textField() != nullptr) item->textField()->resignFirstResponder();
}

// Works out how much of the page the keyboard would still cover after the panel has moved. Tablets
// get 0, as does a page or window that is not there.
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
  // The gap is the free space below the page's lower edge, probed in steps of 5. If the points 5
  // and 10 below are on screen and 15 is not, the gap is 10. An edge that is itself off screen
  // counts as -5.
  float gap = -5;
  if (screen.Contains(bottom)) {
    gap = 0;
    for (float down = 5; screen.Contains({bottom.x, bottom.y + down}); down += 5) gap = down;
  }
  const PlatformValue* keyboard = keyboardDataFromThemeFileForOrientation(PullTabOrientation());
  const float height = PullTabNumber(keyboard, "height");
  const float offset = PullTabNumber(keyboard, "offset");
  // With a height of 216, an offset of 50 and a gap of 10, the page loses 156. A gap of -5 would
  // give 171, which is cut to 166. The inner max keeps the upper limit from falling below 0, as
  // std::clamp needs its limits in order.
  return std::clamp(height - gap - offset, 0.0f, std::max(0.0f, height - offset));
}

// Banner entries ------------------------------------------------------------------------------

std::optional<PlatformValue> ZQPullTabViewController::bannerOverridesFromCurrentUiDescription(
    const ZQUIDescription& description) {
  // Pages other than the news feed give nullopt, while a news feed without usable banners gives an
  // empty array. offsetForState() treats both alike.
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
    // An entry is kept when the element sets a height or a delay. The missing one is stored as 0,
    // and bannerItemDelay() takes a delay of 0 to mean that none was given. Heights are halved, so
    // 120 is stored as 60.
    if (height == nullptr && delay == nullptr) continue;
    PlatformValue entry = PlatformValue::Dictionary(
        {{"elementIndex", PlatformValue::Integer(i)},
         {"height", PlatformValue::Number(height != nullptr ? height->NumberValue() * 0.5 : 0)},
         {"delay", PlatformValue::Number(delay != nullptr ? delay->NumberValue() : 0)},
         {"bannerType", PlatformValue::String(type)}});
    if (type == "lite_banner") {
      const PlatformValue* image = element->Find("image");
      const std::string text = image != nullptr && image->IsString() ? image->StringValue() : "";
      const std::string marker = "liteBannerId=";
      // The id is all the text after the marker up to the end of the image string:
      // "a?liteBannerId=42" gives "42". Without the marker the entry has no bannerId.
      if (size_t at = text.find(marker); at != std::string::npos)
        entry.Set("bannerId", PlatformValue::String(text.substr(at + marker.size())));
    }
    entries.Append(std::move(entry));
  }
  return entries;
}

// Tab pages -------------------------------------------------------------------------------

namespace {

std::string PullTabPageBase() { return GetIntegrationSettings().pageBaseUrl; }

PlatformValue PullTabInTabbedView() {
  return PlatformValue::Dictionary({{"inTabbedView", PlatformValue::String("1")}});
}

std::shared_ptr<ZQUIDescription> PullTabPageData(const std::string& url) {
  // The cast gives null both for an address that is not cached and for cached data of another
  // kind; in either case a new description is made for the page.
  if (auto cached = std::dynamic_pointer_cast<ZQUIDescription>(
          ZQFetchManager::sharedInstance().serverDataForURL(url)))
    return cached;
  return std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0, 2);
}

}  // namespace

std::optional<PlatformValue> ZQPullTabViewController::findTabUrlForId(
    const std::optional<std::string>& tabId) const {
  const PlatformValue* items = _portraitSkin != nullptr ? _portraitSkin->Find("items") : nullptr;
  if (items == nullptr || !items->IsArray()) return std::nullopt;
  for (const PlatformValue& item : items->GetItems()) {
    // Without an id the first item of type "tab" is taken. A chosen tab that lacks an href or an
    // id ends the search with nullopt, and later tabs are not tried.
    if (PullTabString(&item, "type") != std::optional<std::string>("tab")) continue;
    if (tabId && PullTabString(&item, "id") != tabId) continue;
    std::optional<std::string> href = PullTabString(&item, "href");
    std::optional<std::string> id = PullTabString(&item, "id");
    if (!href || !id) return std::nullopt;
    return PlatformValue::Dictionary(
        {{"href", PlatformValue::String(*href)}, {"id", PlatformValue::String(*id)}});
  }
  return std::nullopt;
}

std::optional<PlatformValue> ZQPullTabViewController::findFirstTabUrlAndId() const {
  return findTabUrlForId(std::nullopt);
}

PlatformValue ZQPullTabViewController::paramDictionary(const std::string& href) const {
  // Just the exact name "newsfeed.cuid" gets the long parameter list; other pages are only told
  // that they are shown inside tabs. The numbers are sent as text, with the height cut to a whole
  // number, so 300.7 becomes "300".
  if (href != "newsfeed.cuid") return PullTabInTabbedView();
  ZQDataStore& store = ZQDataStore::sharedInstance();
  PlatformValue params = PlatformValue::Dictionary();
  params.Set("maxH", PlatformValue::String(
                         ZQFormat("%d", static_cast<int>(contentRectFromThemeFile().size.height))));
  params.Set("minsSinceInstall", PlatformValue::String(minsSinceInstall));
  params.Set("sessionNumber",
             PlatformValue::String(ZQFormat("%d", store.appSessionCountSinceInstall())));
  params.Set("optOut", PlatformValue::String(ZQFormat("%d", store.userOptOut() ? 1 : 0)));
  if (lastBannerId) params.Set("lastBannerId", PlatformValue::String(*lastBannerId));
  return params;
}

void ZQPullTabViewController::doDoOpenUrlOnTab(const std::string& href) {
  const std::string url =
      urlStringUsingDomain(PullTabPageBase(), href, paramDictionary(href)).value_or("");
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  auto page = std::dynamic_pointer_cast<ZQUIDescription>(fetch.serverDataForURL(url));
  // A page marked as not to be cached is removed from the cache and treated as missing, so a new
  // description is pushed in its place.
  if (page != nullptr && page->isCacheControlNoCache()) {
    fetch.clearUrlFromCache(url);
    page = nullptr;
  }
  if (page != nullptr) {
    // The cached page may ask for the panel to start open or closed. This has to be settled before
    // pushView(), because bringing the panel in from off screen reads _initialState.
    if (_initialState == kPullTabTabVisible && page->isUIControlOpen())
      _initialState = _twoStageMode ? kPullTabFull : kPullTabBanner;
    else if (_initialState != kPullTabTabVisible && page->isUIControlClosed())
      _initialState = kPullTabTabVisible;
  } else {
    page = std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0, 2);
  }
  // The first page of a tab appears without animation; a page opened on top of others slides in.
  pushView(page, std::nullopt, urlHistoryCount() > 0 ? 2 : 0);
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->updateLantrelLastViewedTimestamp();
  _backgroundThreadRunning = false;
}

// Pages ------------------------------------------------------------------------------------

void ZQPullTabViewController::pushView(std::shared_ptr<ZQUIDescription> description,
                                       const std::optional<std::string>& tabId, int animation) {
  pushView(std::move(description), tabId, animation, false);
}

// Puts a new page on screen and into the history. A kind of 0 shows it without animation, 4 goes
// back by sliding the old page away to uncover the new one, and other kinds slide the new page in
// on top. With noStackPush the page replaces the last history entry.
void ZQPullTabViewController::pushView(std::shared_ptr<ZQUIDescription> description,
                                       const std::optional<std::string>& tabId, int kind,
                                       bool noStackPush) {
  if (description == nullptr || !isViewLoaded()) return;
  std::string url = description->_url ? description->_url->absoluteString() : std::string();
  // When a leaderboard has been chosen, the general leaderboard page is swapped for the page of
  // that leaderboard. The comparison uses the full address with its parameter, so other pages are
  // left alone.
  if (_leaderboardId &&
      url == urlStringUsingDomain(PullTabPageBase(), "leaderboard.cuid", PullTabInTabbedView())
                 .value_or("")) {
    PlatformValue params =
        PlatformValue::Dictionary({{"gameConfigID", PlatformValue::String(*_leaderboardId)},
                                   {"inTabbedView", PlatformValue::String("1")}});
    url = urlStringUsingDomain(PullTabPageBase(), "leaderboard_global.cuid", params).value_or(url);
    description = std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0, 2);
  }
  Animations::SetEnabled(false);
  Animations::SetEnabled(true);
  for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()})
    if (tab != nullptr) tab->setDepressedButton(tabId);
  // Set early, because fetchUpdateNotification() accepts results only for the page named here.
  _currentUIDescription = description;
  if (description->_mainDataDictionary)
    _bannerOverrides = bannerOverridesFromCurrentUiDescription(*description);
  if (noStackPush && urlHistoryCount() > 0) removeLastUrlHistoryItem();
  // The reading position must be stored before the new entry is added, while the page being left
  // is still the last one. With 0 and 4 nothing is stored; popViewWithAnimation(), which uses
  // both, has already taken the page being left out of the history.
  if (kind != 0 && kind != 4) updatePreviousUrlHistoryItemWithOffset(getCurrentRowOffset());
  addUrlHistoryItemWithUrl(description->_url);
  std::shared_ptr<PlatformValue> model = formModelForUrlString(url);
  // A page that was still sliding in when the next one arrives is dropped here and never becomes
  // the primary page.
  if (_incomingViewController != nullptr) {
    if (_incomingViewController->isViewLoaded())
      _incomingViewController->view()->removeFromSuperview();
    _incomingViewController->willDealloc();
    _incomingViewController = nullptr;
  }
  _incomingViewController = ZQGenericTableViewController::initWithUIDescription(
      description, model, this, std::nullopt, std::nullopt, urlHistoryCount() > 1);
  if (url.find("newsfeed.cuid") != std::string::npos) disableNewsfeedScrolling();
  // In two stage mode the strip comes in at once. Otherwise the page is asked to fetch its images
  // first, and prefetchUrlLoaded() brings the panel out when they are ready, so that the banner
  // does not open empty.
  if (_state == kPullTabOffscreen) {
    if (_twoStageMode)
      showPullTab();
    else
      _incomingViewController->prefetchImageUrls = true;
  }
  std::shared_ptr<viewkit::View> incoming = _incomingViewController->view();
  incoming->setFrame(contentRectFromThemeFile());
  // Going back, the page starts in its resting place, since the old one above it is what moves. In
  // other cases it starts beyond the edge.
  incoming->setTransform(transformForAnimation(kind == 4));
  const int orientation = PullTabOrientation();
  ZQSkinnedView* tab = orientation == 3 || orientation == 4 ? _landscapePullTabView.get()
                                                            : _portraitPullTabView.get();
  viewkit::View* shown = PageView();
  if (tab != nullptr) {
    if (kind == 4 && shown != nullptr && shown->superview() == tab)
      tab->insertSubviewBelow(incoming, shown);
    else
      tab->addSubview(incoming);
  }
  // The page was just added above the overlay images, so they are raised again.
  for (const auto& overlay : {_portraitOverlay, _landscapeOverlay})
    if (overlay != nullptr && overlay->superview() != nullptr)
      overlay->superview()->bringSubviewToFront(overlay.get());
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  // The handover is posted even when nothing is animated. popViewWithAnimation() uses both the
  // incoming and the primary page right after pushView() returns, so the swap must not happen
  // inside this call.
  auto endLater = [weak] {
    ZQPerformOnMainThread([weak] {
      if (auto self = weak.lock()) self->doEndAnimations();
    });
  };
  if (kind != 0) {
    Animations::Begin("incomingview");
    Animations::SetDuration(0.4);
    Animations::SetDidStop(weak, [weak, endLater](const std::string&, bool, void*) {
      if (auto self = weak.lock())
        if (self->_incomingViewController != nullptr) endLater();
    });
  }
  if (kind == 4) {
    if (shown != nullptr) shown->setTransform(transformForAnimation(false));
  } else {
    incoming->setTransform(transformForAnimation(true));
  }
  if (kind != 0)
    Animations::Commit();
  else
    endLater();
}

void ZQPullTabViewController::doEndAnimations() {
  // Two pushes close together can post two calls; the later one finds nothing waiting and returns,
  // leaving the page on show in place.
  if (_incomingViewController == nullptr) return;
  std::shared_ptr<ZQGenericTableViewController> incoming = std::move(_incomingViewController);
  _incomingViewController = nullptr;
  if (_primaryViewController != nullptr) removePrimaryView();
  _primaryViewController = std::move(incoming);
  _primaryViewController->flashScrollIndicators();
}

// Goes back by pushing the previous page anew. With three entries, the current one and the one
// before it are removed, leaving one, and pushView() adds the earlier page again, which makes two.
// With fewer than two entries there is nothing to go back to.
void ZQPullTabViewController::popViewWithAnimation(int kind) {
  const unsigned count = urlHistoryCount();
  if (count < 2) return;
  removeLastUrlHistoryItem();
  if (urlHistoryCount() == 1) setBackButtonDisabled(true, true);
  // Copied by value, because the entry it points to is removed from the history before its address
  // and row offset have been used up.
  const ZQViewUrlHistory previous = *lastUrlHistoryItem();
  std::shared_ptr<ZQUIDescription> page =
      PullTabPageData(previous._url ? previous._url->absoluteString() : std::string());
  removeLastUrlHistoryItem();
  pushView(page, std::nullopt, kind);
  RestoreRowOffset(_incomingViewController.get(), _primaryViewController.get(), previous);
  // Outside two stage mode, returning to a tab's first page also changes the panel's state. From
  // full this leads to the banner if the page's own back button was used, and to the strip
  // otherwise.
  if (!_twoStageMode && count == 2) changeState();
}

void ZQPullTabViewController::genericTableViewControllerGotBackNav() {
  // Set before the pop, because the changeState() call at the end of popViewWithAnimation() reads
  // it.
  _backButtonPressed = true;
  popViewWithAnimation(4);
}

void ZQPullTabViewController::genericTableViewControllerFailedToLoadPage(
    ZQGenericTableViewController&) {
  // A tablet goes back without animation and stays as it is when there is no earlier page. On a
  // phone, a failed first page closes the panel to the strip, and a later one slides back to the
  // page before it.
  if (PullTabIsTablet())
    popViewWithAnimation(0);
  else if (urlHistoryCount() < 2)
    changeStateFrom(_state, kPullTabTabVisible, 0.1, std::string("pull_contract"));
  else
    popViewWithAnimation(4);
}

void ZQPullTabViewController::prefetchUrlLoaded() {
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  ZQPerformOnMainThread([weak] {
    if (auto self = weak.lock()) self->showPullTab();
  });
}

void ZQPullTabViewController::loadUiDescription() {
  if (_currentUIDescription != nullptr)
    ZQFetchManager::sharedInstance().queueServerDataForFetchWithPriority(_currentUIDescription, 400,
                                                                         0);
}

void ZQPullTabViewController::listItemSelectedNotification(const Notification& notification) {
  if (!isIntendedRecipientOfNotification(notification)) return;
  const std::optional<std::string> link = PullTabString(&notification.userInfo, "url");
  // Links with these two prefixes leave the panel as it is; any other link opens it fully to make
  // room for the new page.
  if (link && link->rfind("lantrel-affiliate://", 0) != 0 && link->rfind("itms://", 0) != 0 &&
      _state != kPullTabFull)
    changeStateFrom(_state, kPullTabFull, 0.4, std::string("pull_expand_2"));
  size_t https = 0;
  if (link)
    for (size_t at = link->find("https:"); at != std::string::npos;
         at = link->find("https:", at + 1))
      ++https;
  // The tab parameter is added only when "https:" occurs exactly once. A link without it, or one
  // that carries a second link inside, is passed on unchanged.
  if (https != 1) {
    ZQNavControllerBase::listItemSelectedNotification(notification);
    return;
  }
  Notification changed = notification;
  if (std::optional<std::string> tabbed = urlStringUsingBaseUrl(*link, PullTabInTabbedView()))
    changed.userInfo.Set("url", PlatformValue::String(*tabbed));
  ZQNavControllerBase::listItemSelectedNotification(changed);
}

void ZQPullTabViewController::fetchUpdateNotification(const Notification& notification) {
  std::optional<std::string> url = PullTabString(&notification.userInfo, "url");
  // A notice without an address is taken to be about the current page.
  if (!url && _currentUIDescription != nullptr && _currentUIDescription->_url)
    url = _currentUIDescription->_url->absoluteString();
  if (!url) return;
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  // These notices concern requests other than the page on show, so they are tried before the
  // address is compared with the current page.
  if (answerEarnRedirectNotice(*url) || answerCreateSmsNotice(*url) ||
      answerStartChallengeNotice(*url))
    return;
  if (_currentUIDescription == nullptr || !_currentUIDescription->_url ||
      _currentUIDescription->_url->absoluteString() != *url)
    return;
  const PlatformValue* status = notification.userInfo.Find("status");
  // A notice without a status becomes -1, which matches neither the failure codes 0 and 3 nor the
  // arrival code 1, and so changes nothing.
  const int64_t code = status != nullptr ? status->IntegerValue() : -1;
  if (code == 0 || code == 3) {
    Record("pageFailed " + std::to_string(code));
    if (_twoStageMode) {
      changeStateFrom(_state, kPullTabFull, 0.4, std::string("pull_expand_2"));
    } else {
      std::weak_ptr<ZQPullTabViewController> weak =
          std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
      // The close is posted because this code runs inside the hub's delivery, and the teardown
      // removes the very observer being called.
      ZQPerformOnMainThread([weak] {
        if (auto self = weak.lock()) self->doDeactivation();
      });
    }
  } else if (code == 1) {
    auto arrived = std::dynamic_pointer_cast<ZQUIDescription>(fetch.serverDataForURL(*url));
    if (arrived == nullptr) return;
    _currentUIDescription = arrived;
    std::shared_ptr<PlatformValue> element;
    // The element is copied so that the tab views own their data and do not depend on how long the
    // fetched page lives.
    if (const PlatformValue* flat = arrived->flatUIElement())
      element = std::make_shared<PlatformValue>(*flat);
    for (ZQSkinnedView* tab : {_portraitPullTabView.get(), _landscapePullTabView.get()})
      if (tab != nullptr) {
        tab->updateWithUIElement(element, nullptr, true);
        tab->setNeedsDisplay();
      }
    // The page can still change how the panel will first appear. This matters while it is off
    // screen, since changeState() reads _initialState only there.
    if (_initialState == kPullTabTabVisible && arrived->isUIControlOpen())
      _initialState = _twoStageMode ? kPullTabFull : kPullTabBanner;
    else if (_initialState != kPullTabTabVisible && arrived->isUIControlClosed())
      _initialState = kPullTabTabVisible;
  }
}

// Navigation switches --------------------------------------------------------------------------

void ZQPullTabViewController::activateGlobalNavUiAsGuest(
    bool, const std::string& tabId, const std::optional<std::string>& urlString) {
  const std::string url = urlString.value_or("");
  std::shared_ptr<ZQUIDescription> page;
  if (std::optional<std::string> tabbed = urlStringUsingBaseUrl(url, PullTabInTabbedView()))
    page = std::dynamic_pointer_cast<ZQUIDescription>(
        ZQFetchManager::sharedInstance().serverDataForURL(*tabbed));
  if (page == nullptr) page = std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0, 2);
  pushView(page, tabId, 0, false);
}

void ZQPullTabViewController::activateGlobalNavUiAsGuest(bool guest, const std::string&) {
  std::optional<PlatformValue> first = findFirstTabUrlAndId();
  if (!first) return;
  const std::string url = PullTabPageBase() + PullTabString(&*first, "href").value_or("");
  // With an empty history the page becomes the tab's first one, and clearing its cache entry makes
  // sure that an old copy is not shown.
  emptyUrlHistory();
  ZQFetchManager::sharedInstance().clearUrlFromCache(url);
  activateGlobalNavUiAsGuest(guest, PullTabString(&*first, "id").value_or(""), url);
}

void ZQPullTabViewController::activateBasicNavUiWithTab(bool tab) {
  activateBasicNavUiWithTab(tab, PullTabPageBase() + "logout");
}

void ZQPullTabViewController::activateBasicNavUiWithTab(
    bool, const std::optional<std::string>& urlString) {
  std::optional<PlatformValue> first = findFirstTabUrlAndId();
  // The tab is looked up before anything is cleared, so a theme without tabs leaves the cache and
  // history untouched. After that all fetched data is dropped and running fetches are stopped, so
  // that pages from the previous login do not come up again.
  if (!first) return;
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  fetch.clearDataWithCompleteClean(true);
  fetch.stopFetching();
  ZQLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
  emptyUrlHistory();
  if (urlString) fetch.clearUrlFromCache(*urlString);
  activateGlobalNavUiAsGuest(false, PullTabString(&*first, "id").value_or(""), urlString);
}

// Reloads the selected tab, or the first one if none is selected, because its cached page belongs
// to the earlier sign-in state. The id and address are copied into the posted call, as the local
// tab data is gone by the time it runs.
void ZQPullTabViewController::userSignedInChange() {
  std::optional<PlatformValue> tab =
      _selectedTabId ? findTabUrlForId(_selectedTabId) : findFirstTabUrlAndId();
  if (!tab) return;
  const std::string url = PullTabPageBase() + PullTabString(&*tab, "href").value_or("");
  const std::string id = PullTabString(&*tab, "id").value_or("");
  emptyUrlHistory();
  ZQFetchManager::sharedInstance().clearUrlFromCache(url);
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  ZQPerformOnMainThread([weak, id, url] {
    if (auto self = weak.lock()) self->activateGlobalNavUiAsGuest(false, id, url);
  });
}

// Banner rotation ------------------------------------------------------------------------------

double ZQPullTabViewController::bannerItemDelay() const {
  if (_bannerOverrides && _bannerOverrides->IsArray())
    for (const PlatformValue& entry : _bannerOverrides->GetItems()) {
      const PlatformValue* index = entry.Find("elementIndex");
      const PlatformValue* delay = entry.Find("delay");
      if (index != nullptr && index->IntegerValue() == _currentBannerRow && delay != nullptr &&
          delay->NumberValue() != 0)
        return delay->NumberValue();
    }
  return 5.0;
}

bool ZQPullTabViewController::canDoScroll() const {
  if (_primaryViewController == nullptr) return false;
  const ZQGenericTableView* table = _primaryViewController->tableView();
  if (table == nullptr) return false;
  // The rotation waits while the user drags or touches the table. When user scrolling is switched
  // off, touches do not hold it up.
  return !(_userScrollEnabled && (_isDragging || table->isTouching()));
}

void ZQPullTabViewController::ScheduleBannerStep() {
  ZQCancelPerform(m_BannerStep);
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  m_BannerStep = ZQPerformAfterDelay(bannerItemDelay(), [weak] {
    if (auto self = weak.lock()) {
      self->m_BannerStep = 0;
      self->doBannerScroll();
    }
  });
}

void ZQPullTabViewController::doBannerScroll() {
  // Returning here without a new step is what ends the rotation once the panel has left the banner
  // state.
  if (_state != kPullTabBanner) return;
  if (canDoScroll()) {
    ZQGenericTableView* table = _primaryViewController->tableView();
    std::shared_ptr<ZQUIDescription> page = _primaryViewController->_currentUIDescription;
    const int rows = page != nullptr ? page->itemsInGroup(0) : 0;
    const std::vector<viewkit::IndexPath> visible = table->indexPathsForVisibleRows();
    // The count starts from the row actually at the top, since the user may have scrolled. With 3
    // rows and row 2 on top, the next index is 3, which wraps to 0. A page with no rows also gives
    // 0.
    if (!visible.empty()) _currentBannerRow = visible.front().row;
    if (++_currentBannerRow >= rows) _currentBannerRow = 0;
    ZQRecordCall(ZQFormat("ZQPullTabViewController.bannerRow %d", _currentBannerRow));
    if (page != nullptr && _currentBannerRow + 1 < rows)
      page->queuePrefetchImageUrlByRowIndex(_currentBannerRow + 1);
    // Rows can differ in height, so the page is resized and the strip slides by the difference.
    // Going from a row of 60 to one of 90, with a border and tab of 20, takes the offset from 80
    // to 110 and moves the views by 30.
    if (_primaryViewController->_rowReadyForDisplay) {
      setHeightAndTransformForBanner();
      table->scrollToRowAtIndexPath({0, _currentBannerRow}, viewkit::kScrollPositionTop, true);
      const Point target = offsetForState(kPullTabBanner);
      const Point change{target.x - _offset.x, target.y - _offset.y};
      Animations::Begin("resize");
      Animations::SetDuration(0.1);
      TranslateTabViews(-change.x, -change.y);
      Animations::Commit();
      _offset = target;
    }
  }
  // Scheduled even if nothing could be scrolled this time, so the rotation goes on once the user
  // lets go. It comes last so that the delay is that of the row now showing.
  ScheduleBannerStep();
}

// Only stops the old step and sizes the page for the current row. The caller has to schedule the
// first step itself.
void ZQPullTabViewController::initBannerScroll() {
  ZQCancelPerform(m_BannerStep);
  m_BannerStep = 0;
  setHeightAndTransformForBanner();
}

void ZQPullTabViewController::endBannerScroll() {
  ZQCancelPerform(m_BannerStep);
  m_BannerStep = 0;
}

void ZQPullTabViewController::disableNewsfeedScrolling() {
  // Acts on the page that is coming in, so pushView() calls it after creating that page and before
  // doEndAnimations() takes it over.
  if (_incomingViewController == nullptr) return;
  _userScrollEnabled = false;
  if (ZQGenericTableView* table = _incomingViewController->tableView())
    table->scrollEnabled = false;
}
