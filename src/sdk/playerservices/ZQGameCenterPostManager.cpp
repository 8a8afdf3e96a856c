/*
 * Keeps score and achievement reports in a queue per player key, saves the queue in an archive
 * file and hands the signed-in player's reports to Game Center a few at a time. A report joins the
 * queue and the file first, is listed as in flight while its request runs, and leaves the queue
 * only when the service confirms it. A failed report stays queued but is passed over until a retry
 * or a reachability change forgets the failures. Answers are moved to the main thread before they
 * touch the lists, which have no lock. The saved queue is read on construction and written again
 * on destruction.
 */
#include "playerservices/ZQGameCenterPostManager.h"

#include <algorithm>

#include "platform/PlatformServices.h"
#include "platform/linux/FakeGameKit.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQPrivateSession.h"

namespace {

// Limits one pass, not the number in flight. With A to E queued, the first pass hands over A and
// B; when A succeeds, the next pass skips B, still in flight, and hands over C and D.
constexpr int kGameCenterPostsPerPass = 2;
constexpr double kGameCenterSaveDelay = 0.5;

// Reports are compared as shared pointers, so two reports with equal contents are still different
// entries. A key without a list counts as not held.
bool ListHolds(const ZQGameCenterPostManager::Queues& lists, const std::string& key,
               const ZQGameCenterPostManager::Report& report) {
  auto found = lists.find(key);
  return found != lists.end() &&
         std::find(found->second.begin(), found->second.end(), report) != found->second.end();
}

// Removes every entry holding this same report object and does nothing when the key is absent. The
// key stays even if its list ends up empty, so a caller that wants it gone must erase it.
void ListRemove(ZQGameCenterPostManager::Queues& lists, const std::string& key,
                const ZQGameCenterPostManager::Report& report) {
  auto found = lists.find(key);
  if (found == lists.end()) return;
  found->second.erase(std::remove(found->second.begin(), found->second.end(), report),
                      found->second.end());
}

}  // namespace

// Reports --------------------------------------------------------------------------------------

std::shared_ptr<ZQGameCenterReport> ZQGameCenterReport::Score(std::string category, int64_t value) {
  auto report = std::make_shared<ZQGameCenterReport>();
  report->kind = kScore;
  report->identifier = std::move(category);
  report->value = value;
  return report;
}

std::shared_ptr<ZQGameCenterReport> ZQGameCenterReport::Achievement(std::string identifier,
                                                                    double percent) {
  auto report = std::make_shared<ZQGameCenterReport>();
  report->kind = kAchievement;
  report->identifier = std::move(identifier);
  report->percentComplete = percent;
  return report;
}

// The object's class name records the kind, and Decode relies on it to choose the fields. A key
// renamed here must be renamed there too, or saved reports will no longer load.
PlatformValue ZQGameCenterReport::Encode() const {
  if (kind == kScore)
    return PlatformValue::Object("GKScore", {{"category", PlatformValue::String(identifier)},
                                             {"value", PlatformValue::Integer(value)}});
  return PlatformValue::Object("GKAchievement",
                               {{"identifier", PlatformValue::String(identifier)},
                                {"percentComplete", PlatformValue::Number(percentComplete)}});
}

// Answers null for an unknown class, a missing field or a field of the wrong type, so the reader
// can drop one damaged report and keep the others.
std::shared_ptr<ZQGameCenterReport> ZQGameCenterReport::Decode(const PlatformValue& coded) {
  const PlatformValue* name = nullptr;
  if (coded.IsObjectOf("GKScore")) {
    name = coded.Find("category");
    const PlatformValue* value = coded.Find("value");
    if (name == nullptr || !name->IsString() || value == nullptr || !value->IsNumber())
      return nullptr;
    return Score(name->StringValue(), value->IntegerValue());
  }
  if (coded.IsObjectOf("GKAchievement")) {
    name = coded.Find("identifier");
    const PlatformValue* percent = coded.Find("percentComplete");
    if (name == nullptr || !name->IsString() || percent == nullptr || !percent->IsNumber())
      return nullptr;
    return Achievement(name->StringValue(), percent->NumberValue());
  }
  return nullptr;
}

// The manager ----------------------------------------------------------------------------------

std::string ZQGameCenterPostManager::saveFilePath() {
  return GetPersistentDataFolder() + "/GCPostManager";
}

// The saved queue is loaded before the observer is added, so a reachability change finds it in
// place. m_Alive is the handle that delayed callbacks hold weakly instead of a bare this.
ZQGameCenterPostManager::ZQGameCenterPostManager()
    : m_Alive(std::make_shared<ZQGameCenterPostManager*>(this)) {
  readFromFile();
  GetNotificationHub().AddObserver(this, kReachabilityChangedNotification, nullptr,
                                   [this](const Notification&) { reachabilityChanged(); });
}

// The handle is emptied first, so an answer or timer that runs later finds no manager and returns.
// The last write picks up changes that were only marked dirty.
ZQGameCenterPostManager::~ZQGameCenterPostManager() {
  *m_Alive = nullptr;
  ZQCancelPerform(m_SaveTimer);
  m_SaveTimer = 0;
  writeToFile();
  GetNotificationHub().RemoveObserver(this);
}

void ZQGameCenterPostManager::readFromFile() {
  std::optional<PlatformValue> root = ReadKeyedArchiveFile(saveFilePath());
  if (!root) return;  // missing or unreadable: no queue
  auto decodeList = [](const PlatformValue& list) {
    std::vector<Report> reports;
    for (const PlatformValue& coded : list.GetItems())
      if (Report report = ZQGameCenterReport::Decode(coded)) reports.push_back(std::move(report));
    return reports;
  };
  // The file holds a dictionary of player key to report array, which replaces the queue as a
  // whole. Entries that are not arrays are skipped.
  if (root->IsDictionary()) {
    Queues queues;
    for (const auto& [key, list] : root->GetEntries())
      if (list.IsArray()) queues[key] = decodeList(list);
    m_Queue = std::move(queues);
  } else if (root->IsArray()) {
    // A queue saved before players were told apart: the reports of no player.
    if (!m_Queue) m_Queue.emplace();
    (*m_Queue)["none"] = decodeList(*root);
  }
}

// Writes the whole queue, not just the changes. Without a queue it answers false and leaves the
// file alone, while a queue that exists but is empty is written as an empty dictionary.
bool ZQGameCenterPostManager::writeToFile() {
  if (!m_Queue) return false;
  m_Dirty = false;
  // This write already includes what the delayed save was waiting for, so the timer is dropped.
  ZQCancelPerform(m_SaveTimer);
  m_SaveTimer = 0;
  PlatformValue root = PlatformValue::Dictionary();
  for (const auto& [key, reports] : *m_Queue) {
    PlatformValue list = PlatformValue::Array();
    for (const Report& report : reports) list.Append(report->Encode());
    root.Set(key, std::move(list));
  }
  return WriteKeyedArchiveFile(saveFilePath(), root);
}

void ZQGameCenterPostManager::scheduleDataForPost(const Report& report,
                                                  const std::string& userKey) {
  if (report == nullptr) return;
  if (!m_Queue) m_Queue.emplace();
  (*m_Queue)[userKey].push_back(report);
  m_Dirty = true;
  if (m_IsPosting) processOutstandingData();
  writeToFile();  // a new report is on disk before the caller goes on
}

// Removes both scores and achievements with this identifier, but only for the given player. A
// request already in flight is not recalled; its answer simply finds nothing to remove from the
// queue. The file catches up at a later write.
void ZQGameCenterPostManager::clearPostQueueWithGameCenterId(const std::string& identifier,
                                                             const std::string& userKey) {
  if (!m_Queue) return;
  auto found = m_Queue->find(userKey);
  if (found == m_Queue->end()) return;
  std::vector<Report>& reports = found->second;
  reports.erase(std::remove_if(reports.begin(), reports.end(),
                               [&](const Report& r) { return r->identifier == identifier; }),
                reports.end());
  m_Dirty = true;
}

void ZQGameCenterPostManager::startPosting() {
  ZQRecordCall("ZQGameCenterPostManager.startPosting");
  m_IsPosting = true;
  processOutstandingData();
}

void ZQGameCenterPostManager::clearData() {
  stopPosting();
  // The queue is emptied rather than reset, so the next write replaces the saved reports with an
  // empty dictionary.
  if (m_Queue) m_Queue->clear();
  m_Dirty = true;
}

void ZQGameCenterPostManager::retryAllPosts() {
  ZQRecordCall("ZQGameCenterPostManager.retryAllPosts");
  if (m_Dirty) writeToFile();
  // Failed reports never left the queue, so forgetting the failures is enough to make them
  // eligible for the pass that follows.
  m_Failed.clear();
  processOutstandingData();
}

void ZQGameCenterPostManager::reachabilityChanged() {
  m_Failed.clear();
  processOutstandingData();
}

// Reports kept under "none" go to the player now signed in, after that player's own: with A and B
// under "none" and C under the player, the player's list becomes C, A, B. Nothing changes while no
// player is known.
void ZQGameCenterPostManager::convertNullUserDataToUseCurrentGameCenterUser() {
  if (!m_Queue || m_Queue->empty()) return;
  const std::optional<std::string>& player = GetGameKit().playerID;
  if (!player) return;
  auto none = m_Queue->find("none");
  if (none == m_Queue->end() || none->second.empty()) return;
  std::vector<Report> moved = std::move(none->second);
  m_Queue->erase(none);
  std::vector<Report>& target = (*m_Queue)[*player];
  target.insert(target.end(), moved.begin(), moved.end());
  m_Dirty = true;
  writeToFile();
}

void ZQGameCenterPostManager::processOutstandingData() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr || session->isSettingOn(2)) return;
  if (m_Dirty && m_SaveTimer == 0) writeToFile();  // a pending save covers the pass
  if (!m_Queue || m_Queue->empty()) return;
  // Started before the Game Center checks, so that a queue which cannot be sent yet gets another
  // pass when reachability changes.
  if (Reachability* reachability = session->getReachability()) reachability->StartNotifier();
  if (!session->isGameCenterSupportEnabled() || !session->isLocalPlayerAuthenticated()) return;
  const std::string player = *GetGameKit().playerID;
  auto found = m_Queue->find(player);
  if (found == m_Queue->end() || found->second.empty()) return;
  // A copy: a report that completes at once changes the queue inside the walk.
  const std::vector<Report> reports = found->second;
  int handed = 0;
  for (const Report& report : reports) {
    if (handed >= kGameCenterPostsPerPass) break;
    // Skipped reports do not count towards the limit, so failed ones at the front do not block
    // those behind them.
    if (isItemBeingPosted(report, player) || hasItemBeenPostedAndFailed(report, player)) continue;
    doGameCenterPost(report, player);
    ++handed;
  }
}

bool ZQGameCenterPostManager::isItemBeingPosted(const Report& report,
                                                const std::string& userKey) const {
  return ListHolds(m_InFlight, userKey, report);
}

bool ZQGameCenterPostManager::hasItemBeenPostedAndFailed(const Report& report,
                                                         const std::string& userKey) const {
  return ListHolds(m_Failed, userKey, report);
}

void ZQGameCenterPostManager::doGameCenterPost(const Report& report, const std::string& userKey) {
  // Must come before the request: an answer that arrives at once has to find the in-flight entry
  // to remove. Added afterwards, the entry would stay and the report would be skipped in later
  // passes.
  postItemRequested(report, userKey);
  std::weak_ptr<ZQGameCenterPostManager*> alive = m_Alive;
  const bool score = report->kind == ZQGameCenterReport::kScore;
  // The service answers on a thread of its choice: the manager is told on the main thread.
  auto completion = [alive, report, userKey, score](const std::optional<PlatformError>& error) {
    ZQPerformOnMainThread([alive, report, userKey, score, error] {
      // The manager may be gone by the time the answer arrives, so the handle is checked before
      // any member is used.
      std::shared_ptr<ZQGameCenterPostManager*> manager = alive.lock();
      if (manager == nullptr || *manager == nullptr) return;
      ZQGameCenterPostManager* self = *manager;
      if (error) {
        ZQLog(score ? "An error occured posting to the game center leaderboards"
                    : "An error occured when posting Game Center acheivement");
        ZQLog("Error: " + error->localizedDescription.value_or(error->domain));
        self->postItemFinished(report, userKey, false);
        return;
      }
      self->postItemFinished(report, userKey, true);
      // Each success starts another pass, which is how a queue longer than one pass drains. A
      // failure starts none. The pass runs from a timer, outside the current call and any walk of
      // the queue it may be in.
      ZQPerformAfterDelay(0, [alive] {
        std::shared_ptr<ZQGameCenterPostManager*> again = alive.lock();
        if (again != nullptr && *again != nullptr) (*again)->processOutstandingData();
      });
    });
  };
  if (score) {
    GameKitScore out;
    out.category = report->identifier;
    out.value = report->value;
    GetGameKit().ReportScore(out, completion);
  } else {
    GameKitAchievement out;
    out.identifier = report->identifier;
    out.percentComplete = report->percentComplete;
    GetGameKit().ReportAchievement(out, completion);
  }
}

void ZQGameCenterPostManager::postItemRequested(const Report& report, const std::string& userKey) {
  m_InFlight[userKey].push_back(report);
}

// Either way the report stops being in flight. What differs is whether it leaves the queue or
// joins the failures.
void ZQGameCenterPostManager::postItemFinished(const Report& report, const std::string& userKey,
                                               bool success) {
  if (success)
    postItemSucceeded(report, userKey);
  else
    postItemFailed(report, userKey);
  ListRemove(m_InFlight, userKey, report);
}

void ZQGameCenterPostManager::postItemSucceeded(const Report& report, const std::string& userKey) {
  if (m_Queue) {
    ListRemove(*m_Queue, userKey, report);
    auto found = m_Queue->find(userKey);
    // An emptied list is erased with its key, so a fully confirmed queue becomes empty and later
    // passes return early.
    if (found != m_Queue->end() && found->second.empty()) m_Queue->erase(found);
  }
  // Confirmed reports leave the file together, once a burst of answers has come in: a report
  // confirmed but still on disk after a crash is only sent again, never lost.
  m_Dirty = true;
  ScheduleSave();
}

void ZQGameCenterPostManager::ScheduleSave() {
  // A running timer is not extended. Answers at 0, 0.2 and 0.4 seconds share the write at 0.5, and
  // one at 0.6 starts a new timer.
  if (m_SaveTimer != 0) return;
  std::weak_ptr<ZQGameCenterPostManager*> alive = m_Alive;
  m_SaveTimer = ZQPerformAfterDelay(kGameCenterSaveDelay, [alive] {
    std::shared_ptr<ZQGameCenterPostManager*> manager = alive.lock();
    if (manager == nullptr || *manager == nullptr) return;
    (*manager)->m_SaveTimer = 0;
    // Another write may have saved the changes in the meantime, in which case there is nothing
    // left to do.
    if ((*manager)->m_Dirty) (*manager)->writeToFile();
  });
  if (m_SaveTimer == 0) writeToFile();  // no main loop: at once
}

// Failures are kept in memory only, so after a restart the report, still in the saved queue, is
// tried again.
void ZQGameCenterPostManager::postItemFailed(const Report& report, const std::string& userKey) {
  m_Failed[userKey].push_back(report);
}
