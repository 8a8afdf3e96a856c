/*
 * Fetches server objects over the network and caches the results, with the permanent part of the
 * cache kept on disk between runs. Objects sit in three lists (permanent, temporary, queue), and a
 * lazily rebuilt index maps each absolute URL to the first object in each list. Queueing calls run
 * processOutstandingFetches, which sorts the queue and starts requests. Their completions return
 * through serverDataFinishedNetworkOpWithStatus, which refiles the data, posts a notification
 * named after the URL and usually runs the next pass. The lists have no lock; the save thread
 * receives finished bytes and shares only the save mark, its epoch and a running flag.
 */
#include "playerservices/ZQFetchManager.h"

#include <algorithm>

#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/CookieStorage.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ServiceStandIns.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQTheming.h"

namespace {

// Places per pass. Requests already running take a place too, so this limits what is in flight,
// not just what a pass starts.
constexpr int kFetchBudget = 6;
// Priorities up to and including this one ignore the budget. A lower number is more urgent.
constexpr uint32_t kUrgentPriority = 10;
constexpr int kMaxFetchAttempts = 2;
constexpr double kFetchSaveDelaySeconds = 3.0;
constexpr uint32_t kPrefetchPriority = 100;
constexpr size_t kInitialCapacity = 15;
// Beyond this many removals at once the index is rebuilt rather than mended slot by slot.
constexpr size_t kIndexMendLimit = 8;

// Guards only the pointer below, not the manager's contents. The constructor runs while it is
// held, so nothing called from there may ask for the shared instance.
std::mutex g_FetchManagerMutex;
std::unique_ptr<ZQFetchManager> g_FetchManager;

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The URL itself, or one of its query or fragment variants: "page.cuid?tab=2" goes with
// "page.cuid", "page.cuid2" and "page.cuid/more" do not.
bool SameUrlOrVariant(const std::string& candidate, const std::string& url) {
  // A candidate shorter than url fails here, so reading the character at url.size() below stays in
  // range.
  if (candidate.compare(0, url.size(), url) != 0) return false;
  return candidate.size() == url.size() || candidate[url.size()] == '?' ||
         candidate[url.size()] == '#';
}

}  // namespace

// Whichever accessor runs first decides whether the saved cache is read. Later calls through
// either one return that same instance unchanged.
ZQFetchManager& ZQFetchManager::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_FetchManagerMutex);
  if (!g_FetchManager) g_FetchManager = std::make_unique<ZQFetchManager>(true);
  return *g_FetchManager;
}

// Starts with empty lists instead of deleting the file, which stays on disk until a save replaces
// it. If an instance already exists, it is returned with its data.
ZQFetchManager& ZQFetchManager::sharedInstanceWithClearDataOnStart() {
  std::lock_guard<std::mutex> lock(g_FetchManagerMutex);
  if (!g_FetchManager) g_FetchManager = std::make_unique<ZQFetchManager>(false);
  return *g_FetchManager;
}

void ZQFetchManager::releaseSharedInstance() {
  // Declared outside the locked block so that the destructor, which joins the save thread and
  // writes the file, runs after the mutex is free.
  std::unique_ptr<ZQFetchManager> released;
  {
    std::lock_guard<std::mutex> lock(g_FetchManagerMutex);
    released = std::move(g_FetchManager);
  }
  if (released) {
    released->m_Released = true;
    released->stopFetching();
    released->cancelWriteToFileTimer();
  }
}

std::string ZQFetchManager::saveFilePath() { return GetPersistentDataFolder() + "/FetchManager"; }

ZQFetchManager::ZQFetchManager(bool readFile) {
  // The callback captures a bare this, so the destructor has to remove the observer.
  GetNotificationHub().AddObserver(this, kReachabilityChangedNotification, nullptr,
                                   [this](const Notification&) { reachabilityChanged(); });
  for (List& list : m_Lists) list.reserve(kInitialCapacity);
  if (readFile) readFromFile();
}

// The order matters: the timer callback and the save thread both hold this, so both end first.
// Joining before the last write also keeps an older snapshot from landing over the newer one. This
// write ignores the save mark and happens even when nothing changed.
ZQFetchManager::~ZQFetchManager() {
  GetNotificationHub().RemoveObserver(this);
  cancelWriteToFileTimer();
  waitForSave();
  doDoWriteToFile(Snapshot());
  removeFetchQueueDelegates();
}

// m_IsFetching does not gate requests, which processOutstandingFetches starts either way. It
// decides how writeToFile saves: at once while fetching, after a delay otherwise.
void ZQFetchManager::startFetching() {
  m_IsFetching = true;
  processOutstandingFetches();
}

void ZQFetchManager::stopFetching() {
  ZQRecordCall("ZQFetchManager.stopFetching");
  m_IsFetching = false;
  // Walks the queue, so it has to come before the queue is emptied.
  removeFetchQueueDelegates();
  EraseIf(kQueue, [](const ZQAbstractServerData&) { return true; });
  cancelWriteToFileTimer();
}

// A URL already queued is not queued twice: the queued object takes the new priority and a fresh
// set of attempts, and the passed object is not listed. The status is read after the pass, so it
// reflects a request that finished inside its own start.
int ZQFetchManager::queueServerDataForFetchWithPriority(
    const std::shared_ptr<ZQAbstractServerData>& data, uint32_t priority, uint32_t subPriority) {
  const uint32_t effective = priority + subPriority;
  ZQAbstractServerData* queued = nullptr;
  if (data->_url)
    if (const Slots* slots = Lookup(*data->_url)) queued = slots->first[kQueue];
  if (queued != nullptr) {
    queued->_fetchPriority = effective;
    queued->_networkOpAttemptCount = 0;
    // queued is a bare pointer and is not used after this call, which may drop the object from the
    // queue.
    processOutstandingFetches();
    return statusForURL(data->_url);
  }
  return AppendAndProcess(data, effective);
}

// Posts are never merged by URL, since two posts to one address may carry different bodies. This
// is one way the queue comes to hold a URL twice. The urgent priority exempts them from the
// budget.
int ZQFetchManager::queueServerDataForPost(const std::shared_ptr<ZQAbstractServerData>& data) {
  return AppendAndProcess(data, kUrgentPriority);
}

int ZQFetchManager::AppendAndProcess(std::shared_ptr<ZQAbstractServerData> data,
                                     uint32_t priority) {
  data->_fetchPriority = priority;
  data->_networkOpAttemptCount = 0;
  data->_networkOpInProgress = false;
  Append(kQueue, data);
  // Held (data is a copy): a request that fails at once may take the object out of the queue
  // while it runs.
  processOutstandingFetches();
  return statusForURL(data->_url);
}

// 0 means not cached, even if a request is queued; 1 means cached; 2 means cached with a request
// still queued. A Slots entry can outlive its objects with all three pointers null, which also
// gives 0.
int ZQFetchManager::Status(const Slots* slots) {
  if (slots == nullptr ||
      (slots->first[kPermanent] == nullptr && slots->first[kTemporary] == nullptr))
    return 0;
  return slots->first[kQueue] != nullptr ? 2 : 1;
}

// Prefers a cached object to a queued one, the permanent cache first. The index holds bare
// pointers, so the result is turned into an owning one before it leaves.
std::shared_ptr<ZQAbstractServerData> ZQFetchManager::First(const Slots* slots) {
  if (slots == nullptr) return nullptr;
  for (int which = kPermanent; which <= kQueue; ++which)
    if (ZQAbstractServerData* data = slots->first[which]) return data->shared_from_this();
  return nullptr;
}

int ZQFetchManager::statusForURL(const std::optional<URL>& url) {
  return url ? Status(Lookup(*url)) : 0;
}

int ZQFetchManager::statusForURL(const std::string& url) { return Status(LookupText(url)); }

std::shared_ptr<ZQAbstractServerData> ZQFetchManager::serverDataForURL(
    const std::optional<URL>& url) {
  return url ? First(Lookup(*url)) : nullptr;
}

std::shared_ptr<ZQAbstractServerData> ZQFetchManager::serverDataForURL(const std::string& url) {
  return First(LookupText(url));
}

// A cached copy not yet confirmed in this session is queued as the same object, so it sits in a
// cache list and the queue together and its status becomes 2. A fresh one is left alone.
void ZQFetchManager::prefetchURL(const std::string& url) {
  std::shared_ptr<ZQAbstractServerData> known = serverDataForURL(url);
  if (!known)
    known = std::make_shared<ZQUIDescription>(URL::Parse(url), kPrefetchPriority, 0);
  else if (known->_freshThisSession)
    return;
  queueServerDataForFetchWithPriority(known, kPrefetchPriority, 0);
}

void ZQFetchManager::attemptToPrefetchTabs() {
  // Page names are appended to this text as it stands; no separator is added.
  const std::string base = GetIntegrationSettings().pageBaseUrl;
  ZQFetchManager& shared = sharedInstance();
  for (const char* page : {"profile.cuid", "leaderboard.cuid", "achievements.cuid"})
    shared.prefetchURL(base + page);
  // An empty capability string is a theme that declares none: every tab is offered.
  const std::string capabilities = ZQTheming::sharedInstance().themeCapsString().value_or("");
  // A theme that names only "challengestab" gets four pages: the three above and this one.
  if (capabilities.empty() || Contains(capabilities, "challengestab"))
    shared.prefetchURL(base + "challenges.cuid");
  if (capabilities.empty() || Contains(capabilities, "giftingtab"))
    shared.prefetchURL(base + "gifts_and_market.cuid");
}

void ZQFetchManager::clearUrlFromCache(const std::string& url) {
  ZQRecordCall("ZQFetchManager.clearUrlFromCache " + url);
  // A listed object keeps its URL, except a redirected page, which the transport renames right
  // after this call: the index learns it anew.
  m_IndexValid = false;
  const std::optional<URL> parsed = URL::Parse(url);
  ClearUrl(parsed, kPermanent);
  ClearUrl(parsed, kTemporary);
  ForceNextSave();
}

// Needs no forced save, because the queue is never written to the file.
void ZQFetchManager::clearUrlFromFetchQueue(const std::string& url) {
  ClearUrl(URL::Parse(url), kQueue);
}

// Objects without a URL are removed whatever url is passed, and when url is empty they are the
// only ones removed. Otherwise the URL and its query and fragment variants go.
void ZQFetchManager::ClearUrl(const std::optional<URL>& url, Which which) {
  const std::string prefix = url ? url->absoluteString() : std::string();
  EraseIf(which, [&](ZQAbstractServerData& data) {
    if (data._url && !(url && SameUrlOrVariant(data._url->absoluteString(), prefix))) return false;
    data.clearDelegate();
    return true;
  });
}

void ZQFetchManager::clearDataWithCompleteClean(bool complete) {
  ZQRecordCall(std::string("ZQFetchManager.clearDataWithCompleteClean ") +
               (complete ? "YES" : "NO"));
  if (complete) {
    for (Which which : {kPermanent, kTemporary}) {
      // Erasing before the swap keeps the index in step; the swap alone would leave its bare
      // pointers to dead objects. The swap then gives back the list's memory.
      EraseIf(which, [](ZQAbstractServerData&) { return true; });
      List().swap(m_Lists[which]);
    }
  } else {
    ClearUnwantedItems(kPermanent);
    ClearUnwantedItems(kTemporary);
  }
  ForceNextSave();
}

// Keeps pages marked as initial, with or without a URL, and anything whose URL names the global
// advert image or the splash page. Everything else goes.
void ZQFetchManager::ClearUnwantedItems(Which which) {
  EraseIf(which, [](ZQAbstractServerData& data) {
    const auto* page = dynamic_cast<const ZQUIDescription*>(&data);
    if (page != nullptr && page->isCacheControlInitial()) return false;
    if (!data._url) return true;
    const std::string& url = data._url->absoluteString();
    return !Contains(url, "advert_global.img") && !Contains(url, "splash.cuid");
  });
}

// The flag alone is not enough: an image with a URL must also be the global advert. A flagged
// image without a URL qualifies.
bool ZQFetchManager::imageDataShouldBeInPermanentCache(const ZQAbstractServerData& image) {
  return image._placeInPermanentCache &&
         (!image._url || Contains(image._url->absoluteString(), "advert_global.img"));
}

// Also false when the page base URL does not parse.
bool ZQFetchManager::cookiesDefinedForServer() const {
  const std::optional<URL> base = URL::Parse(GetIntegrationSettings().pageBaseUrl);
  return base && !GetSharedCookieStorage().CookiesForURL(*base).empty();
}

void ZQFetchManager::sortFetchQueue() {
  List& queue = m_Lists[kQueue];
  // Stable, so objects that compare equal keep the order in which they were queued. Index slots
  // hold pointers rather than positions, so moving entries does not upset them.
  std::stable_sort(queue.begin(), queue.end(),
                   [](const auto& a, const auto& b) { return a->fetchComparator(*b) < 0; });
  // The first queued object of a URL changes only where the queue holds the URL twice.
  if (m_QueueHasDuplicates) m_IndexValid = false;
}

void ZQFetchManager::removeFetchQueueDelegates() {
  for (const auto& data : m_Lists[kQueue]) data->clearDelegate();
}

// Can be entered again from within itself, because a request may complete inside its start and the
// completion calls back here. The save check comes first, so it happens even with an empty queue.
void ZQFetchManager::processOutstandingFetches() {
  writeToFile();
  if (m_Lists[kQueue].empty()) return;
  sortFetchQueue();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return;
  // Comes before the readiness test: when the network is not ready, the reachability notification
  // is what brings control back here.
  if (Reachability* reachability = session->getReachability()) reachability->StartNotifier();
  if (!session->isReadyForNetworkTransfers()) return;
  // The walk picks first and starts afterwards: a request that fails at once completes, and
  // changes the queue, inside its start.
  List starting;
  // With 4 urgent objects and 5 at priority 100, none running, the urgent ones bring the budget
  // from 6 to 2, two others start, and the next one ends the walk. With 8 urgent objects all 8
  // start and the budget ends at -2.
  int budget = kFetchBudget;
  for (const std::shared_ptr<ZQAbstractServerData>& data : m_Lists[kQueue]) {
    // Sorted: past the budget, the first object that is not urgent ends the urgent ones.
    if (budget <= 0 && data->_fetchPriority > kUrgentPriority) break;
    // An object out of attempts stays queued but costs no budget. Queueing its URL again or a
    // reachability change makes it eligible once more.
    if (data->_networkOpAttemptCount >= kMaxFetchAttempts) continue;
    --budget;
    if (!data->_networkOpInProgress) starting.push_back(data);
  }
  for (const std::shared_ptr<ZQAbstractServerData>& data : starting) {
    const List& queue = m_Lists[kQueue];
    // Everything is checked again because an earlier start in this loop may have run a nested pass
    // that started this object, used up its attempts or removed it.
    if (data->_networkOpInProgress || data->_networkOpAttemptCount >= kMaxFetchAttempts ||
        std::find(queue.begin(), queue.end(), data) == queue.end())
      continue;
    if (data->_postData)
      data->initiatePostWithDelegate(this);
    else
      data->initiateGetWithDelegate(this);
  }
}

// fromBody is true for an object built from a new response body, false for a completed object kept
// as it is; in the latter case only pages and images are cached. The last test compares type
// numbers as a range, so the number given to a new data type decides whether it is cached.
ZQFetchManager::Which ZQFetchManager::CacheFor(const ZQAbstractServerData& data,
                                               bool fromBody) const {
  if (const auto* page = dynamic_cast<const ZQUIDescription*>(&data)) {
    if (page->doNotCache()) return kNone;
    return page->isCacheControlInitial() ? kPermanent : kTemporary;
  }
  if (data._dataType == ZQImageData::kDataType) {
    if (!fromBody) return kTemporary;
    return imageDataShouldBeInPermanentCache(data) ? kPermanent : kTemporary;
  }
  // Leaderboards, player data, achievements, affiliates, configurations, cloud stores,
  // messages and social data live for this run; records, tokens and null posts are not kept.
  if (fromBody && data._dataType >= ZQLeaderboardData::kDataType &&
      data._dataType <= ZQSocialNeighboursData::kDataType)
    return kTemporary;
  return kNone;
}

// The URL itself is the notification name, so an observer subscribes to one address. The same text
// goes into the info under "url".
void ZQFetchManager::Announce(const std::string& name, PlatformValue info) {
  info.Set("url", PlatformValue::String(name));
  GetNotificationHub().Post(name, this, std::move(info));
}

// Before the last attempt a failure is silent: the object stays queued and the pass below may try
// it again. After it, observers get the cache status: 0 when there is nothing to show, 2 when an
// older copy exists, as the failed object is still queued.
void ZQFetchManager::Failed(ZQAbstractServerData& data) {
  if (data._networkOpAttemptCount >= kMaxFetchAttempts) data.logGaveUp();
  if (data._networkOpAttemptCount >= kMaxFetchAttempts && data._url) {
    PlatformValue info = PlatformValue::Dictionary();
    info.Set("url", PlatformValue::String(data._url->absoluteString()));
    info.Set("status", PlatformValue::Integer(statusForURL(data._url)));
    Announce(data._url->absoluteString(), std::move(info));
  }
  processOutstandingFetches();
}

void ZQFetchManager::serverDataFinishedNetworkOpWithStatus(ZQAbstractServerData& data, int status) {
  // Held: leaving the queue must not end the object inside its own completion, and the shared
  // instance may be released by an observer of the notification.
  std::shared_ptr<ZQAbstractServerData> keep = data.weak_from_this().lock();
  const std::string url = data._url ? data._url->absoluteString() : std::string();
  auto stillShared = [this] { return !m_Released; };

  if (status == ZQNetworkOpBadRequest) {
    data.logGaveUp();
    PlatformValue info = PlatformValue::Dictionary();
    info.Set("url", PlatformValue::String(url));
    // Lies outside the 0 to 2 that Status returns, so observers can tell a refused request from a
    // cache state.
    info.Set("status", PlatformValue::Integer(3));
    if (data._url) Announce(url, std::move(info));
    return;
  }
  // Must be tested before the general case below, which would purge the URL. Here the answer's
  // body is kept for this run and announced as available.
  if (status == ZQNetworkOpGone && Contains(url, "/challenge_start?challengeID=")) {
    if (data.updatedDataAvailable()) {
      std::shared_ptr<ZQAbstractServerData> result = data.serverDataFromUpdatedData();
      if (result && result.get() != &data) Append(kTemporary, result);
    }
    PlatformValue info = PlatformValue::Dictionary();
    info.Set("url", PlatformValue::String(url));
    info.Set("status", PlatformValue::Integer(1));
    Announce(url, std::move(info));
    return;
  }
  if (status == ZQNetworkOpGone) {
    if (!stillShared()) return;
    // The request itself is among the objects removed from the queue; keep holds it, so data and
    // its URL stay valid through the loop.
    for (Which which : {kPermanent, kTemporary, kQueue}) ClearUrl(data._url, which);
    ForceNextSave();
    processOutstandingFetches();
    return;
  }
  if (status != ZQNetworkOpSuccess) {
    if (stillShared()) Failed(data);
    return;
  }

  // Runs at most once, on the first success, and before the new result is listed, so that result
  // survives the clearing.
  if (stillShared() && !m_HaveClearedOnInitialConnection && m_ShouldClearOnInitialConnection) {
    clearDataWithCompleteClean(true);
    m_ShouldClearOnInitialConnection = false;
    m_HaveClearedOnInitialConnection = true;
  }
  std::optional<std::string> name;
  if (data.updatedDataAvailable()) {
    std::shared_ptr<ZQAbstractServerData> result = data.serverDataFromUpdatedData();
    // A body that is not an envelope (a captive portal's page, a cut answer) is a failed
    // attempt, not a page: the copy cached before it stays.
    if (!result || (result.get() == &data && data._dataType != ZQImageData::kDataType)) {
      data._lastFailureReason = "bad JSON (the body is not an envelope)";
      if (stillShared()) Failed(data);
      return;
    }
    result->_sourceUrl = data._sourceUrl;
    result->_freshThisSession = true;
    if (stillShared()) {
      // With 5 pages saved, replacing one goes 5, 4, 5 and ends equal to the save mark. The drop
      // to 4 is what shows here that a save must be forced.
      const size_t permanentBefore = m_Lists[kPermanent].size();
      ClearUrl(data._url, kPermanent);
      ClearUrl(data._url, kTemporary);
      const Which cache = CacheFor(*result, true);
      // A replaced permanent page keeps the count the same: the next save must still write it.
      if (cache == kPermanent || m_Lists[kPermanent].size() != permanentBefore) ForceNextSave();
      if (cache != kNone) Append(cache, result);
    }
    if (result->_url) name = result->_url->absoluteString();
    writeToFile();
  } else if (data.dataAvailable()) {
    // No new body came, but the object still holds data, so it counts as confirmed and prefetchURL
    // will not queue it again this session.
    data._freshThisSession = true;
    if (stillShared()) {
      const Which cache = CacheFor(data, false);
      // An object cached already (a stale page queued again) is not listed twice.
      if (cache != kNone &&
          std::find(m_Lists[cache].begin(), m_Lists[cache].end(), keep) == m_Lists[cache].end())
        Append(cache, keep);
    }
    if (data._url) name = url;
  }
  const std::optional<std::string> finalUrl =
      data._urlResponse ? std::optional<std::string>(data._urlResponse->url.absoluteString())
                        : std::nullopt;
  // The completed object itself, and equal objects for the same URL: an object without data
  // equals nothing, and equal data for another URL is another request.
  EraseIf(kQueue, [&](ZQAbstractServerData& queued) {
    if (&queued == &data) return true;
    if (!queued.isEqual(data) || queued._url != data._url) return false;
    queued.clearDelegate();
    return true;
  });
  if (name) {
    PlatformValue info = PlatformValue::Dictionary();
    info.Set("url", PlatformValue::String(*name));
    info.Set("status", PlatformValue::Integer(statusForURL(data._url)));
    if (data._postData) info.Set("waspost", PlatformValue::String("YES"));
    if (finalUrl && *finalUrl != *name) info.Set("redirecturl", PlatformValue::String(*finalUrl));
    Announce(*name, std::move(info));
  }
  if (stillShared()) processOutstandingFetches();
}

// Failures under the old connection no longer count, so requests that had given up get a full set
// of attempts.
void ZQFetchManager::reachabilityChanged() {
  for (const auto& data : m_Lists[kQueue]) data->_networkOpAttemptCount = 0;
  processOutstandingFetches();
}

// Saving.

void ZQFetchManager::writeToFile() {
  // The mark is the number of permanent objects in the last successful save. Only counts are
  // compared, so a change that leaves the count equal must call ForceNextSave.
  if (static_cast<int>(m_Lists[kPermanent].size()) == m_CacheHighWaterMark.load()) return;
  // Also true while the timer is pending, whose snapshot will include changes made until it fires.
  // Changes made during a running write wait for a later call.
  if (m_BackgroundThreadRunning.load()) return;
  if (!m_IsFetching) {
    m_BackgroundThreadRunning = true;
    m_WriteToFileTimer =
        ZQPerformAfterDelay(kFetchSaveDelaySeconds, [this] { doWriteToFileFromTimer(); });
    if (m_WriteToFileTimer != 0) return;
    // No run loop to wait on: the save is made now.
  }
  doDoWriteToFile(Snapshot());
}

void ZQFetchManager::doWriteToFileFromTimer() {
  // The timer has fired, so its id is cleared to keep a later cancel from acting on it.
  m_WriteToFileTimer = 0;
  // The snapshot is taken here, on the main thread; only the copy goes to the background.
  CacheSnapshot snapshot = Snapshot();
  // The earlier thread must be joined first: assigning to a std::thread that is still joinable
  // terminates the process.
  waitForSave();
  m_SaveThread = std::thread([this, snapshot = std::move(snapshot)] { doDoWriteToFile(snapshot); });
}

// Runs on the save thread or directly on the caller's. A failed write leaves the mark as it was,
// so a later writeToFile tries again.
void ZQFetchManager::doDoWriteToFile(const CacheSnapshot& snapshot) {
  if (WriteFileAtomically(saveFilePath(), snapshot.bytes)) {
    std::lock_guard<std::mutex> lock(m_MarkMutex);
    // A save forced after the snapshot was taken stays forced.
    if (m_ForceEpoch == snapshot.epoch) m_CacheHighWaterMark = snapshot.count;
  }
  m_BackgroundThreadRunning = false;
}

void ZQFetchManager::ForceNextSave() {
  std::lock_guard<std::mutex> lock(m_MarkMutex);
  // No list size equals -1, so the count test in writeToFile cannot skip the save.
  m_CacheHighWaterMark = -1;
  ++m_ForceEpoch;
}

void ZQFetchManager::cancelWriteToFileTimer() {
  // With no timer pending the running flag is left alone, since it may belong to a save thread
  // still at work.
  if (m_WriteToFileTimer == 0) return;
  ZQCancelPerform(m_WriteToFileTimer);
  m_WriteToFileTimer = 0;
  // The cancelled save was the one pending: later saves of this run are not held back by it.
  m_BackgroundThreadRunning = false;
}

void ZQFetchManager::waitForSave() {
  if (m_SaveThread.joinable()) m_SaveThread.join();
}

ZQFetchManager::CacheSnapshot ZQFetchManager::Snapshot() {
  CacheSnapshot snapshot;
  {
    // The epoch is read before the list, so a save forced from here on makes the epochs differ and
    // is not lost.
    std::lock_guard<std::mutex> lock(m_MarkMutex);
    snapshot.epoch = m_ForceEpoch;
  }
  PlatformValue cache = PlatformValue::Array();
  // Objects are encoded here, so the save thread never touches a live one.
  for (const auto& data : m_Lists[kPermanent]) cache.Append(data->encodeWithCoder());
  snapshot.bytes = EncodeKeyedArchive(cache);
  snapshot.count = static_cast<int>(m_Lists[kPermanent].size());
  return snapshot;
}

void ZQFetchManager::readFromFile() {
  std::optional<PlatformValue> cache = ReadKeyedArchiveFile(saveFilePath());
  // With no readable archive the lists stay as they are.
  if (!cache || !cache->IsArray()) return;
  EraseIf(kPermanent, [](ZQAbstractServerData&) { return true; });
  for (const PlatformValue& coded : cache->GetItems()) {
    std::shared_ptr<ZQAbstractServerData> data = ZQAbstractServerData::initWithCoder(coded);
    // Entries that decode to type 0 are dropped.
    if (data->_dataType != 0) Append(kPermanent, std::move(data));
  }
  ForceNextSave();
}

// The lists and their index.

void ZQFetchManager::Append(Which which, std::shared_ptr<ZQAbstractServerData> data) {
  // An invalid index is left alone, since the next lookup rebuilds it from the lists. A filled
  // slot is not overwritten: it stands for the earliest object, as in RebuildIndex.
  if (m_IndexValid && data->_url) {
    Slots& slots = m_Index[data->_url->absoluteString()];
    if (slots.first[which] == nullptr)
      slots.first[which] = data.get();
    else if (which == kQueue)
      m_QueueHasDuplicates = true;
  }
  m_Lists[which].push_back(std::move(data));
}

// std::stable_partition calls pred exactly once per object and keeps the order of the rest, so a
// pred may have side effects such as clearing a delegate. The removed objects live until the
// function returns, because mending the index still needs their URLs and addresses.
template <class Pred>
void ZQFetchManager::EraseIf(Which which, Pred pred) {
  List& list = m_Lists[which];
  List removed;
  auto kept = std::stable_partition(list.begin(), list.end(),
                                    [&](const auto& data) { return !pred(*data); });
  removed.assign(std::make_move_iterator(kept), std::make_move_iterator(list.end()));
  list.erase(kept, list.end());
  if (!m_IndexValid || removed.empty()) return;
  if (removed.size() > kIndexMendLimit) {
    m_IndexValid = false;
    return;
  }
  for (const auto& gone : removed) {
    if (!gone->_url) continue;
    auto entry = m_Index.find(gone->_url->absoluteString());
    // If the slot points to another object, the removed one was not the first of its URL and the
    // slot is still right.
    if (entry == m_Index.end() || entry->second.first[which] != gone.get()) continue;
    ZQAbstractServerData*& slot = entry->second.first[which];
    slot = nullptr;
    // The next object of the same URL takes the slot: with A1 and A2 queued for one URL, erasing
    // A1 leaves A2 there. If both go, the slot stays null.
    for (const auto& data : list)
      if (data->_url && *data->_url == *gone->_url) {
        slot = data.get();
        break;
      }
  }
}

void ZQFetchManager::RebuildIndex() {
  m_Index.clear();
  // Tracked for the queue alone, because it is the only list that gets sorted.
  m_QueueHasDuplicates = false;
  for (int which = kPermanent; which <= kQueue; ++which)
    for (const auto& data : m_Lists[which]) {
      if (!data->_url) continue;
      Slots& slots = m_Index[data->_url->absoluteString()];
      if (slots.first[which] == nullptr)
        slots.first[which] = data.get();
      else if (which == kQueue)
        m_QueueHasDuplicates = true;
    }
  m_IndexValid = true;
}

const ZQFetchManager::Slots* ZQFetchManager::Lookup(const URL& url) {
  return LookupAbsolute(url.absoluteString());
}

// The pointer returned lasts until the next rebuild, which clears the map, so callers use it at
// once and do not store it.
const ZQFetchManager::Slots* ZQFetchManager::LookupAbsolute(const std::string& absolute) {
  if (!m_IndexValid) RebuildIndex();
  auto entry = m_Index.find(absolute);
  return entry != m_Index.end() ? &entry->second : nullptr;
}

const ZQFetchManager::Slots* ZQFetchManager::LookupText(const std::string& url) {
  // Every indexed key is an absolute string: text found as it is needs no parsing.
  if (const Slots* slots = LookupAbsolute(url)) return slots;
  const std::optional<URL> parsed = URL::Parse(url);
  // When parsing gives back the same text, a second lookup would miss just as the first did.
  if (!parsed || parsed->absoluteString() == url) return nullptr;
  return Lookup(*parsed);
}
