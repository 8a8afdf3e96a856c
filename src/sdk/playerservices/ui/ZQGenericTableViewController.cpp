/*
 * Shows one server page as a table: the page description supplies groups and rows, the theme
 * supplies a skin for each row type, and the fetch manager brings in data that isn't there yet.
 * Creation builds the view first, then uses the data at hand or queues a fetch, whose result
 * returns through a notification named after the page's URL. Row taps, confirmed dialogs and
 * redirects meet in openUrlString, which writes to the shared form model and packs the link into a
 * notification for others to act on. Deferred work holds the page weakly, except the link timer,
 * which keeps it alive.
 */
#include "playerservices/ui/ZQGenericTableViewController.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/linux/Reachability.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQNavControllerBase.h"
#include "playerservices/ui/ZQOriginActivityIndicatorView.h"
#include "playerservices/ui/ZQPullTabViewController.h"
#include "playerservices/ui/ZQSkinnedTableViewCell.h"
#include "playerservices/ui/ZQTheming.h"

using viewkit::IndexPath;
using viewkit::Rect;

namespace {

// Guards the set of live pages; hold it just for a single lookup, insert or erase.
std::mutex g_LivePagesMutex;
// Addresses of the pages that exist now: added at creation, taken out first thing in the
// destructor. pageForObject uses it to tell a live page from a stale pointer.
std::set<const void*>& LivePages() {
  static std::set<const void*> pages;
  return pages;
}

// A missing value and a value of another type both give nullopt, so callers can pass the result of
// Find straight in.
std::optional<std::string> PageStringOf(const PlatformValue* value) {
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

// A substring test, so one flags string can carry several flags:
// "no_stack_push,stack_use_redirect" matches both names.
bool PageContains(const std::optional<std::string>& text, const char* part) {
  return text && text->find(part) != std::string::npos;
}

}  // namespace

// Creation and life cycle ---------------------------------------------------------------------

ZQGenericTableViewController* ZQGenericTableViewController::pageForObject(const void* object) {
  // The pointer is only compared with the set, not followed, so a stale one simply gives null. The
  // address must be that of the page object itself. The result doesn't keep the page alive once
  // the lock is released.
  std::lock_guard<std::mutex> lock(g_LivePagesMutex);
  if (object == nullptr || LivePages().count(object) == 0) return nullptr;
  return static_cast<ZQGenericTableViewController*>(const_cast<void*>(object));
}

// Needs a shared_ptr that already owns the page, as shared_from_this does, so it can't be used in
// the constructor or the destructor.
std::weak_ptr<ZQGenericTableViewController> ZQGenericTableViewController::Weak() {
  return std::static_pointer_cast<ZQGenericTableViewController>(shared_from_this());
}

void ZQGenericTableViewController::loadView() {
  // initWithNibName:bundle: without a nib: a fresh table view set up from the theme.
  ZQTheming& theme = ZQTheming::sharedInstance();
  // The table style is fixed here from the description, which is why the description must be set
  // before the view is first asked for.
  m_Table = viewkit::MakeView<ZQGenericTableView>(
      Rect(0, 0, 320, 480),
      _currentUIDescription != nullptr ? _currentUIDescription->uiTypeAsTableViewStyle() : 0);
  m_Table->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  m_Table->separatorStyle = theme.getMasterConfigTableSeparatorStyle();
  m_Table->separatorColor = theme.getMasterConfigTableItemSeparatorColor();
  // The table holds plain pointers back to the page, so the destructor has to clear all three in
  // case the table outlives it.
  m_Table->dataSource = this;
  m_Table->delegate = this;
  m_Table->scrollDelegate = this;
  setView(m_Table);
  setBackgroundForTableView();
}

ZQGenericTableView* ZQGenericTableViewController::tableView() {
  // Called for its side effect: it makes sure loadView has run, so that m_Table is set.
  view();
  return m_Table.get();
}

std::shared_ptr<ZQGenericTableViewController> ZQGenericTableViewController::initWithUIDescription(
    std::shared_ptr<ZQUIDescription> description, std::shared_ptr<PlatformValue> formModel,
    ZQMainNavControllerInterface* navController, std::optional<std::string> progressSkin,
    std::optional<std::string> progressSkinNoBack, bool backBar) {
  // The shared_ptr has to own the page from the start, because the refresh timer and the gesture
  // set-up below call Weak().
  std::shared_ptr<ZQGenericTableViewController> page(new ZQGenericTableViewController());
  {
    std::lock_guard<std::mutex> lock(g_LivePagesMutex);
    LivePages().insert(page.get());
  }
  page->title = "Shouldn't See This";
  page->_currentUIDescription = std::move(description);
  page->_formModel = std::move(formModel);
  page->_navController = navController;
  page->_progressSkin = std::move(progressSkin);
  page->_progressSkinNoBack = std::move(progressSkinNoBack);
  page->_shouldHaveBackBar = backBar;
  page->prefetchImageUrls = false;
  // Builds the table now, since the steps below use m_Table directly. The fields above must be
  // filled in first, as loadView reads the description.
  page->view();
  ZQUIDescription* current = page->_currentUIDescription.get();
  // Without a description the page stays an empty table of one section and no rows, with no
  // observer and no fetch.
  if (current == nullptr) return page;

  // Clears earlier registrations, so the page can't be told twice about the same fetch.
  GetNotificationHub().RemoveObserver(page.get());
  if (current->_url) {
    ZQGenericTableViewController* self = page.get();
    // The callback holds a plain pointer to the page; the RemoveObserver call in the destructor is
    // what ends its use.
    GetNotificationHub().AddObserver(
        self, current->_url->absoluteString(), nullptr,
        [self](const Notification& notification) { self->fetchUpdateNotification(notification); });
  }
  // The blocks queued below may run after the page is gone, so they hold it weakly and do nothing
  // then.
  std::weak_ptr<ZQGenericTableViewController> weak = page;
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const bool hasData = current->dataAvailable();
  if (hasData) {
    page->removeUnsupportedElementsFromUiDescription(*current);
    current->queuePrefetchItemsWithBasePriority(100);
    // After the controller has had its chance to allow image prefetching.
    ZQPerformOnMainThread([weak] {
      if (auto self = weak.lock()) self->doCheckPrefetchImageUrls();
    });
    if (backBar) ZQTheming::addBackButttonBarToUiDescription(current);
    if (current->isCacheControlUpdatePlayerData() && session != nullptr)
      session->sendUpdatePlayerNotification();
    if (current->isCacheControlSwitchedUser()) ZQLoginHandler::sharedInstance().userWasSwitched();
  }
  // Three cases: mutable data is shown at once and fetched again a second later, other data at
  // hand is shown without a fetch, and missing data is fetched now behind a progress indicator.
  if (hasData && current->isCacheControlMutable()) {
    page->startRefreshTimerForUIDescription(page->_currentUIDescription);
  } else if (!hasData) {
    page->showProgressIndicator();
    // The answer arrives in fetchUpdateNotification, so the observer above has to be in place
    // before the fetch is queued.
    ZQFetchManager::sharedInstance().queueServerDataForFetchWithPriority(
        page->_currentUIDescription, 10, 0);
  }
  if (std::optional<std::string> viewTitle = current->viewTitle()) page->title = *viewTitle;
  page->m_Table->indicatorStyle = ZQTheming::sharedInstance().getMasterConfigScrollIndicatorStyle();
  if (session != nullptr && session->isRunningOniPad()) page->initGestureHandling();
  // The element is copied because a fetch may replace the description before the block runs.
  // Waiting a turn lets the caller receive the page before its redirect link goes out.
  if (const PlatformValue* redirect = current->uiElementForRedirect()) {
    PlatformValue element = *redirect;
    ZQPerformOnMainThread([weak, element] {
      if (auto self = weak.lock()) self->handleRedirectElement(element);
    });
  }
  page->m_Table->reloadData();
  return page;
}

ZQGenericTableViewController::~ZQGenericTableViewController() {
  {
    // Comes first, so pageForObject stops handing out this page before the rest of it is taken
    // apart.
    std::lock_guard<std::mutex> lock(g_LivePagesMutex);
    LivePages().erase(this);
  }
  cancelRefreshTimer();
  GetNotificationHub().RemoveObserver(this);
  if (m_Table != nullptr) {
    m_Table->dataSource = nullptr;
    m_Table->delegate = nullptr;
    m_Table->scrollDelegate = nullptr;
    // Cells and their views can outlive the page. Only views that still point to this page are cut
    // off; a view with another delegate keeps it.
    for (viewkit::TableViewCell* cell : m_Table->visibleCells())
      if (auto* skinned = dynamic_cast<ZQSkinnedTableViewCell*>(cell))
        if (ZQSkinnedView* view = skinned->skinnedView();
            view != nullptr && view->delegate() == this)
          view->setDelegate(nullptr);
    m_Table->removeFromSuperview();
  }
  if (_tabLoadingView != nullptr) _tabLoadingView->removeFromSuperview();
  if (_progressIndicator != nullptr) {
    _progressIndicator->setDelegate(nullptr);
    _progressIndicator->removeFromSuperview();
  }
  if (_modalViewController != nullptr) {
    _modalViewController->setDelegate(nullptr);
    if (_modalViewController->isViewLoaded()) _modalViewController->view()->removeFromSuperview();
    // Passes ownership on for a later release, so the dialog isn't destroyed while one of its own
    // button callbacks may still be running.
    ZQReleaseAfterCurrentEvent(std::move(_modalViewController));
  }
}

// Cuts the page off from its surroundings while it still exists: the table, the row views and the
// nav controller. The data source and the scroll delegate stay set until the destructor.
void ZQGenericTableViewController::willDealloc() {
  if (m_Table != nullptr) {
    m_Table->delegate = nullptr;
    for (viewkit::TableViewCell* cell : m_Table->visibleCells())
      if (auto* skinned = dynamic_cast<ZQSkinnedTableViewCell*>(cell))
        if (ZQSkinnedView* view = skinned->skinnedView();
            view != nullptr && view->delegate() == this)
          view->setDelegate(nullptr);
  }
  // From here on the pointer is null, which is why the other methods test it before each use or go
  // through ControllerIsPullTab.
  _navController = nullptr;
}

void ZQGenericTableViewController::viewDidAppear(bool) {
  // Reports a page that had its data before it appeared. The same report also follows a fetch or a
  // new dialog, so the nav controller can get it several times for one page.
  if (_currentUIDescription != nullptr && _currentUIDescription->dataAvailable() &&
      _navController != nullptr)
    _navController->genericTableViewControllerLoadedPage(*this);
}

// A dynamic_cast of a null pointer gives null, so this is also false once willDealloc has run. The
// scroll callbacks rely on that, as they call the controller without a test of their own.
bool ZQGenericTableViewController::ControllerIsPullTab() const {
  return dynamic_cast<ZQPullTabViewController*>(_navController) != nullptr;
}

// Table data ----------------------------------------------------------------------------------

int ZQGenericTableViewController::numberOfSectionsInTableView(viewkit::TableView&) {
  if (_currentUIDescription == nullptr) return 1;
  // The table is told of at least one section, so a description without groups can still be asked
  // for the rows of section 0.
  const int groups = _currentUIDescription->numberOfGroups();
  return groups > 0 ? groups : 1;
}

int ZQGenericTableViewController::numberOfRowsInSection(viewkit::TableView&, int section) {
  if (_currentUIDescription == nullptr) return 0;
  return _currentUIDescription->itemsInGroup(section);
}

std::optional<std::string> ZQGenericTableViewController::titleForHeaderInSection(
    int section) const {
  if (_currentUIDescription == nullptr) return std::nullopt;
  return _currentUIDescription->titleForGroup(section);
}

const PlatformValue* ZQGenericTableViewController::ElementAt(IndexPath path) const {
  if (_currentUIDescription == nullptr || !_currentUIDescription->dataAvailable()) return nullptr;
  // The description takes the item first and the group second, the reverse of the section and row
  // order in an IndexPath. The pointer returned belongs to the description, so it mustn't be kept
  // across a change of it.
  const PlatformValue* element = _currentUIDescription->elementForItem(path.row, path.section);
  return element != nullptr && element->IsDictionary() ? element : nullptr;
}

std::shared_ptr<viewkit::TableViewCell> ZQGenericTableViewController::cellForRowAtIndexPath(
    viewkit::TableView& table, IndexPath path) {
  const PlatformValue* element = ElementAt(path);
  if (element == nullptr) return nullptr;
  // The element's type does two jobs: it names the skin in the theme and it is the reuse
  // identifier of the cell.
  const std::string type = PageStringOf(element->Find("type")).value_or("");
  const bool shouldCache = _currentUIDescription->isCacheControlInitial();
  // The cell gets its own copy, so it doesn't depend on a description that a later fetch may
  // replace or trim.
  auto copy = std::make_shared<PlatformValue>(*element);
  std::shared_ptr<viewkit::TableViewCell> reused = table.dequeueReusableCellWithIdentifier(type);
  std::shared_ptr<ZQSkinnedTableViewCell> cell =
      std::dynamic_pointer_cast<ZQSkinnedTableViewCell>(reused);
  if (cell != nullptr) {
    // A cell reused under the same type already wears the right skin, so only its content has to
    // change.
    cell->updateWithUIElement(copy, _formModel.get(), shouldCache);
  } else {
    ZQSkin skin = ZQTheming::sharedInstance().getSkinDescription(type, false);
    // An element whose type the theme has no skin for gets no row.
    if (skin == nullptr) return nullptr;
    cell = viewkit::MakeView<ZQSkinnedTableViewCell>(copy, skin, type, _formModel.get(),
                                                     shouldCache, this);
  }
  cell->setIndexPath(path);
  // The back bar is looked for in the very first row only. This runs for reused cells too, so the
  // delegate is set again each time that row is handed out.
  if (_shouldHaveBackBar && path.section == 0 && path.row == 0)
    addBackButtonObserverToCell(*cell, element);
  return cell;
}

// Makes the page the delegate of the back bar's view, so that a press ends up in
// skinnedViewButtonPressedWithId. Elements of another type are left alone.
void ZQGenericTableViewController::addBackButtonObserverToCell(viewkit::TableViewCell& cell,
                                                               const PlatformValue* element) {
  if (element == nullptr ||
      PageStringOf(element->Find("type")) != std::optional<std::string>("back_bar"))
    return;
  if (auto* skinned = dynamic_cast<ZQSkinnedTableViewCell*>(&cell))
    if (ZQSkinnedView* view = skinned->skinnedView()) view->setDelegate(this);
}

// Tries its sources in order: the measured text of a stretchy skin, the pull tab's override for a
// banner, then the height of the skin's background. The table's own rowHeight serves where the
// element, the skin or the background is missing.
float ZQGenericTableViewController::heightForRowAtIndexPath(viewkit::TableView& table,
                                                            IndexPath path) {
  const PlatformValue* element = ElementAt(path);
  if (element == nullptr) return table.rowHeight;
  const std::string type = PageStringOf(element->Find("type")).value_or("");
  ZQSkin skin = ZQTheming::sharedInstance().getSkinDescription(type, false);
  if (skin == nullptr) return table.rowHeight;
  if (ZQTheming::itemIsStretchy(skin.get())) {
    // A throw-away cell measures the row's text.
    ZQSkinnedTableViewCell measure(std::make_shared<PlatformValue>(*element), skin, "", nullptr,
                                   false, this);
    const float height = measure.determineHeightForRow();
    // A measured height of zero or less is no answer, so the row falls through to the fixed
    // heights below.
    if (height > 0) return height;
  }
  if (type == "lite_banner") {
    if (auto* pullTab = dynamic_cast<ZQPullTabViewController*>(_navController)) {
      if (pullTab->_bannerOverrides && pullTab->_bannerOverrides->IsArray()) {
        // An override with elementIndex 0 and height 75 makes a banner in row 0 75 high. An entry
        // with no height or a height of 0 is passed over, and if none fits the skin's background
        // decides.
        for (const PlatformValue& entry : pullTab->_bannerOverrides->GetItems()) {
          const PlatformValue* index = entry.Find("elementIndex");
          const PlatformValue* height = entry.Find("height");
          if (index != nullptr && index->IntegerValue() == path.row && height != nullptr &&
              height->NumberValue() != 0)
            return static_cast<float>(height->NumberValue());
        }
      }
    }
  }
  const PlatformValue* background = ZQTheming::itemForId("background", skin.get());
  if (background == nullptr) return table.rowHeight;
  return ZQTheming::dimensionsFromItem(background).size.height;
}

float ZQGenericTableViewController::heightForHeaderInSection(viewkit::TableView&, int section) {
  // Only a titled group has a header.
  if (!titleForHeaderInSection(section)) return 0;
  return static_cast<float>(ZQTheming::sharedInstance().getMasterConfigTableHeaderHeight());
}

// Selection and links -------------------------------------------------------------------------

void ZQGenericTableViewController::didSelectRowAtIndexPath(viewkit::TableView& table,
                                                           IndexPath path) {
  const PlatformValue* found = ElementAt(path);
  if (found == nullptr) return;
  const PlatformValue element = *found;  // the description may change under the steps below
  const std::optional<std::string> href = PageStringOf(element.Find("href"));
  const std::optional<std::string> confirm = PageStringOf(element.Find("yesnoconfirm"));
  const std::optional<std::string> flags = PageStringOf(element.Find("flags"));
  // Logged before the confirmation is asked, so a tap counts even when the answer is No.
  if (const PlatformValue* usage = element.Find("usage"); usage != nullptr && !usage->IsNull())
    ZQDataStore::sharedInstance().logUsageData(*usage, false);
  const Rect rowRect = table.rectForRowAtIndexPath(path);
  // With a question to ask, nothing opens yet: the link and its details wait in the _pending
  // fields until modalViewControllerButtonPressedWithId hears "button1".
  if (confirm) {
    ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
    std::shared_ptr<ZQUIDescription> dialog =
        ZQTheming::sharedInstance().uiDescriptionForTwoButtonDialogWithTitle("Confirmation",
                                                                             *confirm, "Yes", "No");
    // The old dialog's view is still in the page's view, so it must go before its controller is
    // replaced; otherwise two dialogs would be on screen.
    if (_modalViewController != nullptr && _modalViewController->isViewLoaded())
      _modalViewController->view()->removeFromSuperview();
    _modalViewController = ZQModalViewController::initWithUIDescription(
        dialog, view().get(), false, false, session != nullptr && session->isRunningOniPad());
    if (_modalViewController != nullptr) _modalViewController->setDelegate(this);
    // Overwrites whatever an earlier dialog left waiting. An element without an href stores
    // nullopt here, and then Yes opens nothing.
    _pendingConfirmedURLString = href;
    _pendingConfirmedUiElement = element;
    _pendingFlags = flags;
    _pendingRect = rowRect;
    // Reports the page again, now that the dialog may have raised totalHeight to 320.
    if (_navController != nullptr) _navController->genericTableViewControllerLoadedPage(*this);
    return;
  }
  if (href) openUrlString(*href, &element, flags, rowRect, m_Table.get());
}

// Used after the form model has changed, so that the cells read the new values. Waiting a turn
// keeps the table from being reloaded inside its own selection callback.
void ZQGenericTableViewController::ReloadOnNextTurn() {
  std::weak_ptr<ZQGenericTableViewController> weak = Weak();
  ZQPerformOnMainThread([weak] {
    if (auto self = weak.lock())
      if (self->m_Table != nullptr) self->m_Table->reloadData();
  });
}

void ZQGenericTableViewController::PostLinkAfterTimer(PlatformValue userInfo) {
  // The timer keeps the page until it fires, as a one-shot timer keeps its target.
  std::shared_ptr<ZQGenericTableViewController> self =
      std::static_pointer_cast<ZQGenericTableViewController>(shared_from_this());
  // The short delay lets the tap or callback that led here return before the link's observers act
  // on it.
  ZQPerformAfterDelay(0.01, [self, userInfo] { self->postLinkNotificationTimerMethod(userInfo); });
}

void ZQGenericTableViewController::postLinkNotificationTimerMethod(const PlatformValue& userInfo) {
  const PlatformValue* url = userInfo.Find("url");
  ZQRecordCall(std::string("ZQGenericTableViewController.tablelink ") +
               (url != nullptr && url->IsString() ? url->StringValue() : std::string()));
  // The page goes along as the sender, which tells observers whose link it is.
  GetNotificationHub().Post(kZQTableLinkNotification, this, userInfo);
}

// Turns a link and its element into one dictionary and posts it. Two links only change the form
// model and stop here; for the others, formid picks the extra entries, and publishinfo or
// templatetext count only when formid is none of the known ones. A row with formid "submit" posts
// url, sourceurl, rect, view, formsubmit and nostackpush.
void ZQGenericTableViewController::openUrlString(const std::string& link,
                                                 const PlatformValue* element,
                                                 const std::optional<std::string>& flags,
                                                 const Rect& rect, viewkit::View* view) {
  // Keeps a pending refresh from replacing the page while the link is being handled. Nothing in
  // this method starts the timer again.
  cancelRefreshTimer();
  // An empty dictionary takes the place of a missing element, so each Find below works without a
  // null test.
  const PlatformValue none = PlatformValue::Dictionary();
  const PlatformValue& e = element != nullptr ? *element : none;
  const std::optional<std::string> formId = PageStringOf(e.Find("formid"));
  const PlatformValue* publishInfo = e.Find("publishinfo");
  std::optional<std::string> smsText = PageStringOf(e.Find("sms-text"));
  const std::optional<std::string> templateText = PageStringOf(e.Find("templatetext"));
  // Only drops the row's highlight; the link itself still goes on to be posted.
  if (link == "lantrel://facebooklogin") clearSelection();
  // The element's own text wins; otherwise the page-wide "defaults" dictionary may supply one.
  if (!smsText && _currentUIDescription != nullptr && _currentUIDescription->_mainDataDictionary) {
    const PlatformValue* defaults = _currentUIDescription->_mainDataDictionary->Find("defaults");
    if (defaults != nullptr) smsText = PageStringOf(defaults->Find("sms-text"));
  }
  if (link == "lantrel://selectall") {
    setAllSwitchesToOn();
    return;
  }
  if (link == "lantrel://selectitem") {
    if (_formModel != nullptr && formId) {
      // Flips a switch between 0 and 1: a missing entry counts as 0 and becomes 1, and 1 becomes
      // 0.
      const PlatformValue* value = _formModel->Find(*formId);
      const int64_t current = value != nullptr ? value->IntegerValue() : 0;
      _formModel->Set(*formId, PlatformValue::Integer(1 - current));
    }
    clearSelection();
    // The cell shows the switch from the form model, so it has to be built again to show the flip.
    ReloadOnNextTurn();
    return;
  }
  const PlatformValue empty = PlatformValue::String("");
  PlatformValue info = PlatformValue::Dictionary({{"url", PlatformValue::String(link)}});
  if (_currentUIDescription != nullptr && _currentUIDescription->_url)
    info.Set("sourceurl", PlatformValue::String(_currentUIDescription->_url->absoluteString()));
  if (PageContains(flags, "no_stack_push")) info.Set("nostackpush", empty);
  if (PageContains(flags, "stack_use_redirect")) info.Set("stackuseredirect", empty);
  info.Set("rect", PlatformValue::String(rect.ToString()));
  // Carries the view's class name rather than a pointer, so the delayed notification can't refer
  // to a view that has gone.
  if (view != nullptr) info.Set("view", PlatformValue::Object(view->ClassName()));
  if (smsText) info.Set("sms-text", PlatformValue::String(*smsText));

  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // The address book goes only into forms posted to the player-services host over HTTPS.
  const bool mayShareContacts = ZQPrivateSession::isServiceHostUrl(link);
  // Writes to the form model only for an allowed host and a list that isn't empty. In the other
  // cases the link is still posted, just without a new contacts entry.
  auto putContacts = [&](const PlatformValue& contacts) {
    if (!mayShareContacts || _formModel == nullptr) return;
    if (contacts.IsArray() && !contacts.GetItems().empty()) _formModel->Set("contacts", contacts);
  };
  const std::string id = formId.value_or("");
  // Both plain submits also set nostackpush, whatever the element's flags say.
  if (id == "submit") {
    info.Set("formsubmit", empty);
    info.Set("nostackpush", empty);
  } else if (id == "submiturlencoded") {
    info.Set("formsubmiturlencoded", empty);
    info.Set("nostackpush", empty);
  } else if (id == "submitcontactsnumbers" || id == "submitcontactsextv2" ||
             id == "submitcontactsext" || id == "submitcontacts") {
    // The host is tested before the session is asked, so for another host the address book isn't
    // read at all.
    if (session != nullptr && mayShareContacts) {
      if (id == "submitcontactsnumbers")
        putContacts(session->getArrayOfContactsWith(13, 4));
      else if (id == "submitcontactsextv2")
        putContacts(session->getArrayOfContactsWith(15, 4));
      else if (id == "submitcontactsext")
        putContacts(session->getArrayOfAddressBookEmailAddressesNamesAndContactIDs());
      else
        putContacts(session->getArrayOfAddressBookEmailAddresses());
    }
    // Set even when no contacts were added. Unlike a plain submit, this doesn't add nostackpush,
    // so only the element's flags can ask for it.
    info.Set("formsubmit", empty);
  } else if (id == "getGameCenterFriends") {
    // Without Game Center the tap ends here and no link is posted.
    if (session == nullptr || !session->isGameCenterSupportEnabled()) return;
    std::weak_ptr<ZQGenericTableViewController> weak = Weak();
    // The list arrives later, so the block keeps its own copy of info and adds to that. If the
    // page has gone by then, the link is dropped.
    session->getGameCenterLocalPlayerFriendsListWithCompletionHandler(
        [weak, info](const std::vector<std::pair<std::string, std::string>>& friends,
                     const std::optional<PlatformError>& error) mutable {
          auto self = weak.lock();
          if (self == nullptr) return;
          // On an error the link is still posted, but without formsubmit and without a new friends
          // list.
          if (error) {
            ZQLog(error->localizedDescription.value_or(""));
          } else {
            // Friends are keyed by player id with the alias as the value, so two friends with the
            // same alias stay apart.
            PlatformValue players = PlatformValue::Dictionary();
            for (const auto& [playerId, alias] : friends)
              players.Set(playerId, PlatformValue::String(alias));
            if (self->_formModel != nullptr) self->_formModel->Set("gcfriends", std::move(players));
            info.Set("formsubmit", PlatformValue::String(""));
          }
          self->PostLinkAfterTimer(std::move(info));
        });
    // The block above posts the link itself; going on to the end of the method would post it a
    // second time.
    return;
  } else if (id == "imagesubmitlibrary" || id == "imagesubmitcamera" || id == "imagesubmitalbum") {
    // The formid itself becomes the key, so observers can tell library, camera and album apart.
    info.Set(id, empty);
    info.Set("nostackpush", empty);
  } else if (publishInfo != nullptr && !publishInfo->IsNull()) {
    info.Set("publishinfo", *publishInfo);
  } else if (templateText) {
    info.Set("invitetext", PlatformValue::String(*templateText));
  }
  PostLinkAfterTimer(std::move(info));
}

void ZQGenericTableViewController::setAllSwitchesToOn() {
  if (_formModel != nullptr && _formModel->IsDictionary()) {
    // The keys are gathered first because Set changes the same entries the loop walks through.
    // Only numbers count as switches: {a: 0, name: "x", b: 1} becomes {a: 1, name: "x", b: 1}.
    std::vector<std::string> keys;
    for (const PlatformValue::Entry& entry : _formModel->GetEntries())
      if (entry.second.IsNumber()) keys.push_back(entry.first);
    for (const std::string& key : keys) _formModel->Set(key, PlatformValue::Integer(1));
  }
  ReloadOnNextTurn();
}

void ZQGenericTableViewController::handleRedirectElement(const PlatformValue& element) {
  const std::optional<std::string> href = PageStringOf(element.Find("href"));
  if (!href) return;
  // No row was tapped, so the first row's rectangle goes along as the place the link came from.
  openUrlString(*href, &element, PageStringOf(element.Find("flags")),
                m_Table->rectForRowAtIndexPath({0, 0}), m_Table.get());
}

void ZQGenericTableViewController::displayDialogWithUiDescription(
    std::shared_ptr<ZQUIDescription> description, ZQModalViewDelegate* delegate) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (_modalViewController != nullptr && _modalViewController->isViewLoaded())
    _modalViewController->view()->removeFromSuperview();
  // Takes the same slot as the page's own dialogs, so only one is up at a time. Its buttons report
  // to the given delegate, not to this page, unless the caller passes the page itself.
  _modalViewController = ZQModalViewController::initWithUIDescription(
      std::move(description), view().get(), false, false,
      session != nullptr && session->isRunningOniPad());
  if (_modalViewController != nullptr) _modalViewController->setDelegate(delegate);
  if (_navController != nullptr) _navController->genericTableViewControllerLoadedPage(*this);
}

void ZQGenericTableViewController::modalViewControllerButtonPressedWithId(
    ZQModalViewController&, const std::string& buttonId) {
  // Keeps the page alive to the end of the method, since the nav controller may let go of it in
  // the calls below.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  clearSelection();
  // Tested before the button id, so any button of the no-connection dialog leaves the page. The
  // text is just a marker set by fetchUpdateNotification and is never opened as a link.
  if (_pendingConfirmedURLString == std::optional<std::string>("lantrel://goback")) {
    if (_navController != nullptr)
      _navController->genericTableViewControllerFailedToLoadPage(*this);
  } else if (buttonId == "button1" && _pendingConfirmedURLString) {
    // openUrlString reads the element through a pointer, so it gets a local copy that a change of
    // the pending fields can't touch.
    const std::optional<PlatformValue> element = _pendingConfirmedUiElement;
    openUrlString(*_pendingConfirmedURLString, element ? &*element : nullptr, _pendingFlags,
                  _pendingRect, m_Table.get());
  }
}

void ZQGenericTableViewController::alertViewClickedButtonAtIndex(int index) {
  // Index 1 is the answer that opens the link. There is no row to point to here, so the link goes
  // out with a null rectangle and no view entry.
  if (index != 1 || !_pendingConfirmedURLString) return;
  const std::optional<PlatformValue> element = _pendingConfirmedUiElement;
  openUrlString(*_pendingConfirmedURLString, element ? &*element : nullptr, _pendingFlags,
                Rect::Null(), nullptr);
}

// Loading views -------------------------------------------------------------------------------

void ZQGenericTableViewController::showTabLoadingView() {
  // Made once and used again; adding it a second time while it exists doesn't create another.
  if (_tabLoadingView == nullptr)
    _tabLoadingView = viewkit::MakeView<ZQTabLoadingView>(view()->bounds());
  view()->addSubview(_tabLoadingView);
}

void ZQGenericTableViewController::showProgressIndicator() {
  // A page without a progress skin gets the plain loading view; with one it gets a skinned view
  // that also offers a way back.
  if (!_progressSkin) {
    showTabLoadingView();
    return;
  }
  ZQTheming& theme = ZQTheming::sharedInstance();
  // The skin without a back button is used only when the page has no back bar and such a skin was
  // given; the other cases use the normal one.
  const std::string skinId =
      _shouldHaveBackBar || !_progressSkinNoBack ? *_progressSkin : *_progressSkinNoBack;
  ZQSkin skin = theme.getSkinDescription(skinId);
  const Rect frame = ZQTheming::dimensionsFromItem(ZQTheming::itemForId("background", skin.get()));
  if (_progressIndicator != nullptr) _progressIndicator->removeFromSuperview();
  // Dressed up as a back bar with the text "Back", so the user can leave the page before its data
  // has come.
  _progressIndicator = viewkit::MakeView<ZQSkinnedView>(
      std::make_shared<PlatformValue>(
          PlatformValue::Dictionary({{"type", PlatformValue::String("back_bar")},
                                     {"backtext", PlatformValue::String("Back")}})),
      skin, frame, nullptr, false);
  // Routes a press on "backbutton" to skinnedViewButtonPressedWithId, the same path the real back
  // bar takes.
  _progressIndicator->setDelegate(this);
  setBackgroundForTableView();
  view()->addSubview(_progressIndicator);
}

void ZQGenericTableViewController::removeProgressIndicator() {
  // Mirrors showProgressIndicator, which puts up the loading view only when there is no progress
  // skin.
  if (!_progressSkin && _tabLoadingView != nullptr) {
    _tabLoadingView->cleanup();
    _tabLoadingView->removeFromSuperview();
    _tabLoadingView = nullptr;
  }
  if (_progressIndicator != nullptr) {
    // Cleared before the view is let go, so a press still under way can't reach the page through
    // it.
    _progressIndicator->setDelegate(nullptr);
    _progressIndicator->removeFromSuperview();
    _progressIndicator = nullptr;
  }
}

void ZQGenericTableViewController::setBackgroundForTableView() {
  if (m_Table == nullptr) return;
  ZQTheming& theme = ZQTheming::sharedInstance();
  // Three outcomes: on an iPad the table draws the theme's image itself, elsewhere it is clear so
  // that what lies behind shows through, and without an image it gets a plain colour. Each branch
  // sets both properties, so nothing is left from an earlier call.
  if (theme.backgroundImageInTheme()) {
    ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
    if (session != nullptr && session->isRunningOniPad()) {
      m_Table->backgroundPattern = theme.getIPadBackgroundImageForTheme();
      m_Table->backgroundColor = std::nullopt;
    } else {
      m_Table->backgroundPattern = nullptr;
      m_Table->backgroundColor = viewkit::Color::Clear();
    }
  } else {
    m_Table->backgroundPattern = nullptr;
    m_Table->backgroundColor = theme.getMasterConfigTableBackgroundColour();
  }
}

// Sizes ---------------------------------------------------------------------------------------

void ZQGenericTableViewController::setContentSizeForTableView() {
  // Adds up the real header and row heights. A header of 23 and three rows of 44 give 23 + 132 =
  // 155, so the content size becomes 320 by 155.
  float height = 0;
  for (int s = 0; s < m_Table->numberOfSections(); ++s) {
    const Rect header = m_Table->rectForHeaderInSection(s);
    // A null rectangle means there is nothing to measure, so it adds no height.
    if (!header.IsNull()) height += header.size.height;
    for (int r = 0; r < m_Table->numberOfRowsInSection(s); ++r) {
      const Rect row = m_Table->rectForRowAtIndexPath({s, r});
      if (!row.IsNull()) height += row.size.height;
    }
  }
  m_Table->contentSize = {320, height};
}

float ZQGenericTableViewController::totalHeight() {
  float height = 0;
  if (_progressIndicator != nullptr) {
    // While the indicator is up it alone sets the height, as the rows aren't there yet.
    height = _progressIndicator->sizeThatFits({0, 0}).height;
  } else {
    // A size that is already set is trusted but raised to at least 45, so 30 becomes 45 and 500
    // stays 500. If both sides are 0 it is worked out from the rows.
    const viewkit::Size content = m_Table->contentSize;
    if (content.width != 0 || content.height != 0) {
      height = std::max(content.height, 45.0f);
    } else {
      setContentSizeForTableView();
      height = m_Table->contentSize.height;
    }
  }
  // Leaves room for a dialog: a page 155 high reports 320 while it holds one, and a page 500 high
  // still reports 500.
  if (_modalViewController != nullptr && height < 320) height = 320;
  return height;
}

// Other operations ----------------------------------------------------------------------------

void ZQGenericTableViewController::clearSelection() {
  if (m_Table == nullptr) return;
  if (std::optional<IndexPath> selected = m_Table->indexPathForSelectedRow())
    m_Table->deselectRowAtIndexPath(*selected, false);
}

void ZQGenericTableViewController::flashScrollIndicators() {
  if (m_Table != nullptr) m_Table->setNeedsDisplay();
}

void ZQGenericTableViewController::setDimAmount(float alpha) {
  // Zero takes the dimming away altogether, rather than leaving an invisible button that would go
  // on catching touches.
  if (alpha == 0) {
    if (_dimmingButton != nullptr) {
      _dimmingButton->removeFromSuperview();
      _dimmingButton = nullptr;
    }
    return;
  }
  if (_dimmingButton == nullptr) {
    // Far larger than the 320 by 480 table, so it still covers the page when the view grows or
    // turns.
    auto button = viewkit::MakeView<ZQEventButton>(Rect(0, 0, 3000, 3000));
    button->backgroundColor = viewkit::Color::Black();
    std::weak_ptr<ZQGenericTableViewController> weak = Weak();
    button->addTarget(viewkit::kControlEventTouchDown, [weak](viewkit::Control& sender) {
      if (auto self = weak.lock()) self->do_dimmingButton(static_cast<ZQEventButton&>(sender));
    });
    view()->addSubview(button);
    // Only a plain pointer: the superview owns the button, so the field has to be set to null
    // whenever the button is removed.
    _dimmingButton = button.get();
  }
  _dimmingButton->alpha = alpha;
  // Done on each call, because views added since, such as a dialog or the progress indicator,
  // would otherwise lie above the dimming.
  view()->bringSubviewToFront(_dimmingButton);
}

void ZQGenericTableViewController::do_dimmingButton(ZQEventButton& button) {
  clearSelection();
  if (_navController == nullptr || !_navController->respondsToGotTouchPoint()) return;
  const std::optional<std::vector<viewkit::Touch>>& began = button.lastBeganEvent();
  // Only a touch by one finger that began on the button itself is passed on; with more fingers
  // there is no single point to report.
  if (!began || began->size() != 1 || (*began)[0].view != &button) return;
  _navController->genericTableViewControllerGotTouchPoint((*began)[0].LocationInView(&button),
                                                          *this, button);
}

void ZQGenericTableViewController::skinnedViewButtonPressedWithId(
    ZQSkinnedView&, const std::string& itemId, const std::string&,
    const std::optional<std::string>&) {
  // Both the back bar row and the progress indicator report here; presses on other items are
  // ignored.
  if (itemId != "backbutton") return;
  if (_navController != nullptr && _navController->respondsToGotBackNav())
    _navController->genericTableViewControllerGotBackNav();
}

void ZQGenericTableViewController::scrollViewWillBeginDragging(viewkit::ScrollView& scroll) {
  // Dragging matters to the pull tab alone, so other nav controllers aren't told. The two methods
  // below follow the same rule.
  if (ControllerIsPullTab())
    _navController->genericTableViewControllerScrollViewWillBeginDragging(scroll);
}

void ZQGenericTableViewController::scrollViewDidEndDragging(viewkit::ScrollView& scroll,
                                                            bool willDecelerate) {
  if (ControllerIsPullTab())
    _navController->genericTableViewControllerScrollViewDidEndDragging(scroll, willDecelerate);
}

void ZQGenericTableViewController::scrollViewDidEndDecelerating(viewkit::ScrollView& scroll) {
  if (ControllerIsPullTab())
    _navController->genericTableViewControllerScrollViewDidEndDecelerating(scroll);
}

bool ZQGenericTableViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return ZQTheming::sharedInstance().shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}

void ZQGenericTableViewController::willRotateToInterfaceOrientation(int orientation,
                                                                    double duration) {
  // Only the dialog needs passing on; the table follows the view through its autoresizing mask.
  if (_modalViewController != nullptr)
    _modalViewController->willRotateToInterfaceOrientation(orientation, duration);
}

// Steps ---------------------------------------------------------------------------------------

void ZQGenericTableViewController::fetchUpdateNotification(const Notification& notification) {
  // The nav controller may drop the page in the calls below, so this reference keeps it alive
  // until the method ends.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  if (_currentUIDescription == nullptr || !_currentUIDescription->_url) return;
  const PlatformValue& info = notification.userInfo;
  // Taken before the description is replaced, so the tests below go by the URL that was fetched.
  const std::string own = _currentUIDescription->_url->absoluteString();
  // A notification without a url counts as meant for this page; one that names another URL is
  // ignored.
  const std::string url = PageStringOf(info.Find("url")).value_or(own);
  if (url != own) return;
  const PlatformValue* statusValue = info.Find("status");
  // A missing status becomes -1, which matches none of the branches, though the check at the end
  // of the method still runs.
  const int status = statusValue != nullptr ? static_cast<int>(statusValue->IntegerValue()) : -1;
  ZQFetchManager& fetches = ZQFetchManager::sharedInstance();
  if (status == 1) {
    // Noted now because removeProgressIndicator sets the pointer to null.
    const bool hadTabLoadingView = _tabLoadingView != nullptr;
    removeProgressIndicator();
    // If the fetched data is no page description, the old one stays in place and only the
    // indicator has gone.
    auto description = std::dynamic_pointer_cast<ZQUIDescription>(fetches.serverDataForURL(url));
    if (description != nullptr) {
      _currentUIDescription = description;
      const bool hasData = description->dataAvailable();
      if (hasData) {
        removeUnsupportedElementsFromUiDescription(*description);
        if (_shouldHaveBackBar) ZQTheming::addBackButttonBarToUiDescription(description.get());
      }
      // A redirecting page isn't shown: its link is followed and the title, the reload and the
      // loaded report are all skipped.
      if (const PlatformValue* redirect = description->uiElementForRedirect()) {
        handleRedirectElement(PlatformValue(*redirect));
      } else {
        if (std::optional<std::string> viewTitle = description->viewTitle()) title = *viewTitle;
        if (auto* pullTab = dynamic_cast<ZQPullTabViewController*>(_navController)) {
          std::optional<PlatformValue> overrides =
              pullTab->bannerOverridesFromCurrentUiDescription(*description);
          // Must come before reloadData, since heightForRowAtIndexPath reads the overrides. An
          // empty list leaves the earlier ones in force.
          if (overrides && overrides->IsArray() && !overrides->GetItems().empty())
            pullTab->set_bannerOverrides(std::move(overrides));
        }
        m_Table->reloadData();
        description->queuePrefetchItemsWithBasePriority(100);
        doCheckPrefetchImageUrls();
        if (description->isCacheControlUpdateGlobalNav() && _navController != nullptr)
          _navController->loadUiDescription();
        if (description->isCacheControlSwitchedUser())
          ZQLoginHandler::sharedInstance().userWasSwitched();
        if (description->hasEventDictionary())
          GetNotificationHub().Post(kLantrelEventNotification, this,
                                    *description->eventDictionary());
        if (hadTabLoadingView) flashScrollIndicators();
        if (_navController != nullptr) _navController->genericTableViewControllerLoadedPage(*this);
        // After a successful post, the values kept for the source page are dropped from the form
        // model, unless the answer asks to retain them.
        const PlatformValue* wasPost = info.Find("waspost");
        if (wasPost != nullptr && wasPost->BoolValue() && description->_sourceUrl &&
            !description->isCacheControlRetainPostData())
          if (auto* base = dynamic_cast<ZQNavControllerBase*>(_navController))
            base->removeUrlStringFromFormModel(description->_sourceUrl->absoluteString());
      }
    }
  } else if (status == 0) {
    if (_progressIndicator != nullptr) {
      _progressIndicator->setDelegate(nullptr);
      _progressIndicator->removeFromSuperview();
      _progressIndicator = nullptr;
    }
    ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
    // Shows the no-connection dialog in the slot shared with the other dialogs, so an unanswered
    // question is replaced by it.
    if (_modalViewController != nullptr && _modalViewController->isViewLoaded())
      _modalViewController->view()->removeFromSuperview();
    _modalViewController = ZQModalViewController::initWithUIDescription(
        ZQTheming::sharedInstance().uiDescriptionForNoConnection(), view().get(), false, false,
        session != nullptr && session->isRunningOniPad());
    if (_modalViewController != nullptr) _modalViewController->setDelegate(this);
    // Marks the dialog as one that leaves the page, so a link still waiting from a confirmation
    // can't be opened by its button.
    _pendingConfirmedURLString = "lantrel://goback";
    if (_navController != nullptr) _navController->genericTableViewControllerLoadedPage(*this);
  } else if (status == 3) {
    if (_navController != nullptr) {
      _navController->loadUiDescription();
      // Tested again because loadUiDescription may lead to willDealloc, which clears the pointer.
      if (_navController != nullptr)
        _navController->genericTableViewControllerFailedToLoadPage(*this);
    }
  }
  // Reached for each status, and looks at the new description if one has just been taken over.
  if (_currentUIDescription != nullptr && _currentUIDescription->containsActivateUi()) {
    ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
    Reachability* reach = session != nullptr ? session->getReachability() : nullptr;
    // With no session or no network there is nothing to gain from fetching the tabs, so both steps
    // are skipped.
    if (reach != nullptr && reach->GetStatus() != 0) {
      if (own.find("inbox.cuid") == std::string::npos) fetches.attemptToPrefetchTabs();
      if (_navController != nullptr) _navController->loadUiDescription();
    }
  }
}

void ZQGenericTableViewController::removeUnsupportedElementsFromUiDescription(
    ZQUIDescription& description) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const bool gameCenter = session != nullptr && session->isGameCenterSupportEnabled();
  const bool authenticated = session != nullptr && session->isLocalPlayerAuthenticated();
  // Says whether this device or login state can't serve a row. The image rows are settled by their
  // formid alone, while a contacts row that passes still has its href tested.
  auto mustGo = [&](const PlatformValue& element) {
    const std::optional<std::string> formId = PageStringOf(element.Find("formid"));
    const std::optional<std::string> href = PageStringOf(element.Find("href"));
    if (formId == std::optional<std::string>("imagesubmitlibrary"))
      return session == nullptr || !session->isImagePickerSourceTypeAvailable(0);
    if (formId == std::optional<std::string>("imagesubmitcamera"))
      return session == nullptr || !session->isImagePickerSourceTypeAvailable(1);
    if (formId == std::optional<std::string>("imagesubmitalbum"))
      return session == nullptr || !session->isImagePickerSourceTypeAvailable(2);
    if (formId == std::optional<std::string>("submitcontactsnumbers") &&
        (session == nullptr || !session->isSMSMessagingSupported()))
      return true;
    if (!href) return false;
    if (*href == "lantrel://twitterinvite") return !ZQTwitterServiceManager::canSendTweet();
    // The login row stays only while Game Center is on and the player isn't signed in; the rows
    // below need a signed-in player, so the two kinds don't appear together.
    if (*href == "lantrel://gamecenterlogin") return !(gameCenter && !authenticated);
    if (*href == "lantrel://gamecenterachievements" ||
        href->rfind("lantrel://gamecenterleaderboards", 0) == 0)
      return !gameCenter || !authenticated;
    return false;
  };
  // Removing an item shifts those after it, so each removal restarts the scan, which ends with a
  // pass that removes nothing. In A, X, B, Y with X and Y unsupported, the first pass drops X, the
  // second Y, and the third finds nothing.
  for (bool removed = true; removed && description.numberOfGroups() > 0;) {
    removed = false;
    for (int g = 0; g < description.numberOfGroups() && !removed; ++g) {
      for (int i = 0; i < description.itemsInGroup(g); ++i) {
        const PlatformValue* element = description.elementForItem(i, g);
        if (element != nullptr && element->IsDictionary() && mustGo(*element)) {
          description.removeElementForItem(i, g);
          removed = true;  // the scan starts again from the first group
          break;
        }
      }
    }
  }
}

void ZQGenericTableViewController::doCheckPrefetchImageUrls() {
  if (!prefetchImageUrls || _currentUIDescription == nullptr) return;
  const std::optional<std::vector<std::string>> urls =
      _currentUIDescription->queuePrefetchImageUrls();
  // With nothing to load no notification will come, so the nav controller is told at once instead
  // of waiting for one.
  if (!urls || urls->empty()) {
    if (_navController != nullptr && _navController->respondsToNoPrefetchUrlsToLoad())
      _navController->noPrefetchUrlsToLoad();
    return;
  }
  for (const std::string& url : *urls) {
    // This method runs at creation and again after a fetch. Without the list, a URL named both
    // times would be observed, and reported, twice.
    if (std::find(m_PrefetchObserved.begin(), m_PrefetchObserved.end(), url) !=
        m_PrefetchObserved.end())
      continue;
    m_PrefetchObserved.push_back(url);
    GetNotificationHub().AddObserver(this, url, nullptr, [this](const Notification& notification) {
      prefetchUpdateNotification(notification);
    });
  }
}

void ZQGenericTableViewController::prefetchUpdateNotification(const Notification& notification) {
  const PlatformValue* status = notification.userInfo.Find("status");
  // Only a finished image counts; a failed or unfinished one isn't reported to the nav controller.
  if (status == nullptr || status->IntegerValue() != 1) return;
  ZQRecordCall("ZQGenericTableViewController.prefetchLoaded " + notification.name);
  if (_navController != nullptr && _navController->respondsToPrefetchUrlLoaded())
    _navController->prefetchUrlLoaded();
}

void ZQGenericTableViewController::startRefreshTimerForUIDescription(
    std::shared_ptr<ZQUIDescription> description) {
  // Keeps at most one refresh pending per page.
  cancelRefreshTimer();
  std::weak_ptr<ZQGenericTableViewController> weak = Weak();
  m_RefreshTimer = ZQPerformAfterDelay(1.0, [weak, description] {
    auto self = weak.lock();
    if (self == nullptr) return;
    // The timer has fired, so its number is forgotten before anything could try to cancel it.
    self->m_RefreshTimer = 0;
    // The result comes back through fetchUpdateNotification, which doesn't start another timer, so
    // the page is refreshed once and not over and over.
    ZQFetchManager::sharedInstance().queueServerDataForFetchWithPriority(description, 10, 0);
  });
}

void ZQGenericTableViewController::cancelRefreshTimer() {
  ZQCancelPerform(m_RefreshTimer);
  // Zero means no timer is pending, so a second cancel has nothing left to stop.
  m_RefreshTimer = 0;
}

void ZQGenericTableViewController::initGestureHandling() {
  if (m_Table == nullptr) return;
  std::weak_ptr<ZQGenericTableViewController> weak = Weak();
  // One recognizer per direction; each is given to the table and also kept in a field.
  auto make = [&](int direction) {
    auto recognizer = std::make_shared<viewkit::SwipeGestureRecognizer>();
    recognizer->direction = direction;
    recognizer->addTarget([weak](viewkit::GestureRecognizer& r) {
      if (auto self = weak.lock())
        self->handleSwipeGesture(static_cast<viewkit::SwipeGestureRecognizer&>(r));
    });
    m_Table->addGestureRecognizer(recognizer);
    return recognizer;
  };
  _leftSwipeRecognizer = make(viewkit::kSwipeDirectionLeft);
  _rightSwipeRecognizer = make(viewkit::kSwipeDirectionRight);
}

void ZQGenericTableViewController::handleSwipeGesture(viewkit::SwipeGestureRecognizer& recognizer) {
  if (_navController == nullptr) return;
  // Both directions go back a page and differ only in the animation: 5 for a swipe to the left, 4
  // for one to the right.
  _navController->popViewWithAnimation(recognizer.direction == viewkit::kSwipeDirectionLeft ? 5
                                                                                            : 4);
}
