/*
 * Holds the queue of posts and decides when each one is started, repeated, held or dropped.
 * Scheduling, a retry, a network change and each completion lead to processOutstandingData, which
 * walks the queue and hands eligible objects to initiatePostWithDelegate; their outcome comes back
 * through serverDataFinishedNetworkOpWithStatus, which edits the queue, announces the result and
 * walks again. Changes are saved through a delayed timer that gathers several into one write, done
 * by a background thread from an encoded copy. The queue itself has no lock, because m_SaveMutex
 * covers just the timer id, so the queue must stay on one thread.
 */
#include "playerservices/ZQAsyncPostManager.h"

#include <algorithm>

#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ServiceStandIns.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"

namespace {

// Spent per walk, by objects already under way as well as by those the walk starts.
constexpr int kPostBudget = 2;
// An object whose attempt count has reached this stays queued but is passed over until
// retryAllPosts or reachabilityChanged sets the count back to 0.
constexpr int kMaxAttempts = 2;
constexpr double kSaveDelaySeconds = 3.0;
// 24 hours; exactly 1440 minutes still passes the test.
constexpr double kNullPostMaxMinutesSinceViewed = 1440.0;

}  // namespace

std::string ZQAsyncPostManager::saveFilePath() {
  return GetPersistentDataFolder() + "/PostManager";
}

ZQAsyncPostManager::ZQAsyncPostManager() {
  // Has to come first: it loads m_HaveSeenGlobalNews, which decides below whether the profile page
  // is observed at all.
  readFromFile();
  GetNotificationHub().AddObserver(this, kReachabilityChangedNotification, nullptr,
                                   [this](const Notification&) { reachabilityChanged(); });
  if (!m_HaveSeenGlobalNews) {
    m_ProfileUrl = GetIntegrationSettings().pageBaseUrl + "profile.cuid";
    // Announce names its notifications after the posted URL, so a completed post to exactly this
    // address arrives here.
    GetNotificationHub().AddObserver(
        this, m_ProfileUrl, nullptr,
        [this](const Notification& notice) { fetchUpdateNotification(notice.userInfo); });
  }
}

// The order matters. Observers and the timer go first so that nothing schedules new work, then the
// running save is joined: it writes the same file and could otherwise put an older snapshot over
// this last one, and destroying a joinable std::thread ends the process. Objects that may outlive
// the manager lose their delegate, or a late completion would call into freed memory.
ZQAsyncPostManager::~ZQAsyncPostManager() {
  GetNotificationHub().RemoveObserver(this);
  if (m_WriteToFileTimer != 0) ZQCancelPerform(m_WriteToFileTimer);
  waitForSave();
  WriteSnapshot(Snapshot());
  for (const auto& data : m_ServerDataArray)
    if (data->_httpDelegate == this) data->clearDelegate();
}

void ZQAsyncPostManager::scheduleDataForPost(const std::shared_ptr<ZQAbstractServerData>& data) {
  ZQRecordCall("ZQAsyncPostManager.scheduleDataForPost " +
               std::string(data->_dataType == ZQDeviceToken::kDataType
                               ? (data->_postData ? "ZQDeviceToken(token)" : "ZQDeviceToken")
                               : ZQAbstractServerData::stringFromDataType(data->_dataType)) +
               " " + (data->_url ? data->_url->absoluteString() : std::string("(null)")));
  m_ServerDataArray.push_back(data);
  // m_IsPosting gates this walk alone; a completion, a retry or a network change walks the queue
  // without asking it.
  if (m_IsPosting) processOutstandingData();
  writeToFile();
}

void ZQAsyncPostManager::startPosting() {
  ZQRecordCall("ZQAsyncPostManager.startPosting");
  m_IsPosting = true;
  processOutstandingData();
}

void ZQAsyncPostManager::clearData() {
  stopPosting();
  m_ServerDataArray.clear();
}

// A plain substring test over the whole URL, so "id=a1" also drops posts of "a10", and an empty
// part matches every URL. Objects under way are spared; idle ones without a URL go too.
void ZQAsyncPostManager::clearPostsWithPartialUrlString(const std::string& part) {
  std::erase_if(m_ServerDataArray, [&](const std::shared_ptr<ZQAbstractServerData>& data) {
    if (data->_networkOpInProgress) return false;
    return !data->_url || data->_url->absoluteString().find(part) != std::string::npos;
  });
}

// Compares raw text, so a value that the URL carries percent-encoded must be passed encoded.
void ZQAsyncPostManager::clearPostsWithQueryItem(const std::string& name,
                                                 const std::string& value) {
  const std::string item = name + "=" + value;
  std::erase_if(m_ServerDataArray, [&](const std::shared_ptr<ZQAbstractServerData>& data) {
    if (data->_networkOpInProgress || !data->_url) return false;
    const std::string& url = data->_url->absoluteString();
    const size_t query = url.find('?');
    if (query == std::string::npos) return false;
    // A hit counts only when it is bounded on both sides. For the item "id=7", "?uid=7" fails
    // because 'u' stands before it and "?id=70" because '0' follows; the search then resumes one
    // character on, so "?uid=7&id=7" still matches at its second hit.
    for (size_t at = url.find(item, query); at != std::string::npos; at = url.find(item, at + 1)) {
      const char before = url[at - 1];
      const size_t end = at + item.size();
      if ((before == '?' || before == '&') &&
          (end == url.size() || url[end] == '&' || url[end] == '#'))
        return true;
    }
    return false;
  });
}

// Unlike the two clear methods above, this also takes out objects under way.
void ZQAsyncPostManager::removeServerDataFromManagerWithUrl(const URL& url) {
  std::erase_if(m_ServerDataArray, [&](const std::shared_ptr<ZQAbstractServerData>& data) {
    return data->_url && *data->_url == url;
  });
}

void ZQAsyncPostManager::retryAllPosts() {
  for (const auto& data : m_ServerDataArray) data->_networkOpAttemptCount = 0;
  writeToFile();
  processOutstandingData();
}

void ZQAsyncPostManager::reachabilityChanged() {
  for (const auto& data : m_ServerDataArray) data->_networkOpAttemptCount = 0;
  processOutstandingData();
}

// Each early return leaves the queue as it is, so the posts wait for the next call. Safe to enter
// again from a completion, since the walk runs over its own copy.
void ZQAsyncPostManager::processOutstandingData() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return;
  if (session->isSettingOn(2)) return;  // posting switched off
  if (!session->isReadyForNetworkTransfers()) return;
  writeToFile();
  if (m_ServerDataArray.empty()) return;
  // Started only once something is queued: its change notification is what gives held objects new
  // attempts.
  if (Reachability* reachability = session->getReachability()) reachability->StartNotifier();
  int budget = kPostBudget;
  ZQLoginHandler& login = ZQLoginHandler::sharedInstance();
  // A copy: a post that fails at once completes (and changes the queue) inside the walk.
  const std::vector<std::shared_ptr<ZQAbstractServerData>> queue = m_ServerDataArray;
  for (const std::shared_ptr<ZQAbstractServerData>& data : queue) {
    if (budget <= 0) break;
    if (data->_networkOpAttemptCount >= kMaxAttempts) continue;
    // A completion during this walk may have removed the object from the live queue; the copy
    // alone must not bring it back.
    if (std::find(m_ServerDataArray.begin(), m_ServerDataArray.end(), data) ==
        m_ServerDataArray.end())
      continue;
    // Skipping spends no budget, so waiting null posts do not block the objects behind them.
    if (data->_dataType == ZQNullPost::kDataType &&
        !(login.hasActivatedUI() &&
          session->minsSinceLantrelLastViewed() <= kNullPostMaxMinutesSinceViewed))
      continue;
    if (data->_dataType == ZQAnalyticData::kDataType && !login.isUserTOSAccepted() &&
        !session->alwaysPostAnalytics())
      continue;
    // With A under way and B and C idle, A takes one unit, B is started with the other, and C
    // waits for a later walk.
    --budget;
    if (!data->_networkOpInProgress) data->initiatePostWithDelegate(this);
  }
}

void ZQAsyncPostManager::Announce(const ZQAbstractServerData& data, int status) {
  if (!data._url) return;
  PlatformValue info = PlatformValue::Dictionary();
  info.Set("url", PlatformValue::String(data._url->absoluteString()));
  info.Set("status", PlatformValue::Integer(status));
  GetNotificationHub().Post(data._url->absoluteString(), this, std::move(info));
}

void ZQAsyncPostManager::serverDataFinishedNetworkOpWithStatus(ZQAbstractServerData& data,
                                                               int status) {
  // Held: removing it from the queue must not end it inside its own completion.
  std::shared_ptr<ZQAbstractServerData> keep = data.weak_from_this().lock();
  if (status == ZQNetworkOpFailed && data._acceptedBeforeFailure) {
    // The service answered 200, 201 or 202, so it has the post; only the rest of its answer
    // was lost. Sending it again would deliver it twice (and once more every run after).
    ZQDebugLog(ZQFormat("[ZQAsyncPostManager] %s was accepted before it failed: %s",
                        data.requestDescription().c_str(), data._lastFailureReason.c_str()));
    status = ZQNetworkOpSuccess;
  }
  if (status == ZQNetworkOpSuccess) {
    // The completed object itself, and the objects equal to it with the same URL: an object
    // without data equals nothing, and equal data sent to another URL is another post.
    std::erase_if(m_ServerDataArray, [&](const std::shared_ptr<ZQAbstractServerData>& queued) {
      if (queued.get() == &data) return true;
      if (!queued->isEqual(data) || queued->_url != data._url) return false;
      queued->clearDelegate();  // the same post still in flight ends quietly
      return true;
    });
    Announce(data, 1);
    processOutstandingData();
    return;
  }
  // Repeating the request at once would not help, so the remaining attempts are used up; the
  // object stays queued and is held.
  if (status == ZQNetworkOpNotFound || status == ZQNetworkOpRedirected) {
    data._networkOpAttemptCount = kMaxAttempts;
  } else if (status == ZQNetworkOpGone) {
    // Gone is final for the address: every queued object with this URL is dropped, not just the
    // one that reported it.
    if (data._url) removeServerDataFromManagerWithUrl(*data._url);
  }
  // Below the limit nothing is announced and the walk at the end may start the object again. At
  // the limit the failure is announced, and the object remains queued for a later reset of its
  // count.
  if (data._networkOpAttemptCount >= kMaxAttempts) {
    data.logGaveUp();
    Announce(data, 0);
  }
  processOutstandingData();
}

// Only status 1 counts; after a failure the observer stays and can still hear a later success. The
// flag is saved, so the next run does not observe the page again.
void ZQAsyncPostManager::fetchUpdateNotification(const PlatformValue& userInfo) {
  const PlatformValue* status = userInfo.Find("status");
  if (status == nullptr || status->IntegerValue() != 1) return;
  m_HaveSeenGlobalNews = true;
  writeToFile();
  GetNotificationHub().RemoveObserver(this, m_ProfileUrl);
  processOutstandingData();
}

void ZQAsyncPostManager::writeToFile() {
  std::lock_guard<std::mutex> lock(m_SaveMutex);
  // The timer id doubles as the "save pending" mark. Calls at 0, 1 and 2 seconds give one write at
  // 3 seconds that holds all three changes, because the snapshot is taken when the timer fires.
  if (m_WriteToFileTimer != 0) return;
  m_WriteToFileTimer = ZQPerformAfterDelay(kSaveDelaySeconds, [this] { doWriteToFileFromTimer(); });
}

void ZQAsyncPostManager::doWriteToFileFromTimer() {
  {
    std::lock_guard<std::mutex> lock(m_SaveMutex);
    // Cleared before the snapshot, so that a change made after it schedules a save of its own.
    m_WriteToFileTimer = 0;
  }
  // The snapshot is taken here, on the queue's thread; only the copy goes to the background.
  std::string bytes = Snapshot();
  // Assigning to a std::thread that is still joinable ends the process; the join also keeps the
  // writes in order. The calling thread blocks here while an earlier save is still running.
  waitForSave();
  m_SaveThread = std::thread([this, bytes = std::move(bytes)] { WriteSnapshot(bytes); });
}

void ZQAsyncPostManager::waitForSave() {
  if (m_SaveThread.joinable()) m_SaveThread.join();
}

std::string ZQAsyncPostManager::Snapshot() const {
  PlatformValue queue = PlatformValue::Array();
  // Everything queued is encoded, even objects not meant to be cached; readFromFile filters those
  // out.
  for (const auto& data : m_ServerDataArray) queue.Append(data->encodeWithCoder());
  return EncodeKeyedArchive(queue);
}

void ZQAsyncPostManager::WriteSnapshot(const std::string& bytes) const {
  WriteFileAtomically(saveFilePath(), bytes);
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setObject(ZQDataStoreKey::kHaveSeenGlobalNews, PlatformValue::Bool(m_HaveSeenGlobalNews));
  store.writeToFile();
}

void ZQAsyncPostManager::readFromFile() {
  std::optional<PlatformValue> queue = ReadKeyedArchiveFile(saveFilePath());
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // Read before the queue is checked, so the flag survives a missing or unreadable archive.
  if (std::optional<PlatformValue> seen = store.objectForKey(ZQDataStoreKey::kHaveSeenGlobalNews))
    m_HaveSeenGlobalNews = seen->BoolValue();
  if (!queue || !queue->IsArray()) return;
  m_ServerDataArray.clear();
  for (const PlatformValue& coded : queue->GetItems()) {
    std::shared_ptr<ZQAbstractServerData> data = ZQAbstractServerData::initWithCoder(coded);
    // Posted pages, device tokens and objects stored as not to be cached stay with their run.
    if (!data->doNotCache()) m_ServerDataArray.push_back(std::move(data));
  }
}
