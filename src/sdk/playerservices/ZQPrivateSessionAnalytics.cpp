// The session's analytics: sessions begun at start and after a break, clocked in whole minutes
// while the application is active, and reported to the telemetry host in records that travel
// through the post queue; the final record after five minutes in the background. The record's
// contents (ZQAnalyticData::populateWithCurrentData) are filled here too, from the session.
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "platform/linux/ApplicationState.h"
#include "platform/linux/BackgroundTasks.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQGameSession.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUniqueId.h"

namespace {

namespace Key = ZQDataStoreKey;

constexpr double kMinuteSeconds = 60.0;
// Compared with minutes rounded up, so usage waiting for 1800 seconds (30) is not yet due, while
// 1801 seconds (31) is.
constexpr int kRecordDueAfterMinutes = 30;
// Compared with whole minutes rounded down, so a break of 5 minutes 59 seconds counts as 5 and
// resumes the old session; 6 minutes begins a new one.
constexpr double kBreakMinutes = 5.0;
constexpr double kFinalPostAfterSeconds = 300.0;
constexpr double kLoopSliceSeconds = 0.1;
constexpr const char* kAnalyticsSdkVersion = "0.3 build 77";

// The number stored under key, or nothing for a missing or non-number entry.
std::optional<double> NumberFor(const char* key) {
  const std::optional<PlatformValue> value = ZQDataStore::sharedInstance().objectForKey(key);
  return value && value->IsNumber() ? std::optional<double>(value->NumberValue()) : std::nullopt;
}

// The entry under key, moved out of the store.
std::optional<PlatformValue> TakeFromStore(const char* key) {
  // The value is moved out before Remove, since the pointer refers into the dictionary and may not
  // be used once the entry is gone.
  return ZQDataStore::sharedInstance().withDictionary([key](PlatformValue& dictionary) {
    std::optional<PlatformValue> taken;
    if (PlatformValue* value = dictionary.FindMutable(key)) {
      taken = std::move(*value);
      dictionary.Remove(key);
    }
    return taken;
  });
}

double AnalyticsNow() {
  return ZQDataStore::sharedInstance().intervalSince1970WithAnalyticOffset();
}

// Runs task on the main thread and waits for it; gives up (answering false, and the task then
// does not run) when stop says so before the main thread got to it.
bool RunOnMainAndWait(std::function<void()> task, const std::function<bool()>& stop) {
  // The promise and the flag are shared because a caller that gives up returns while the queued
  // lambda still waits its turn on the main thread and will touch both later.
  auto done = std::make_shared<std::promise<void>>();
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  std::future<void> finished = done->get_future();
  ZQPerformOnMainThread([task = std::move(task), done, cancelled] {
    if (!cancelled->load()) task();
    // Set even for a cancelled task; a caller still waiting is then always released.
    done->set_value();
  });
  // Polling instead of a plain wait keeps the main thread free to join the calling thread: once
  // stop answers true the caller leaves, where a plain wait would leave the two threads waiting
  // for each other. A task already started when stop turns true still runs to its end although
  // false is returned, so it must own whatever it writes to.
  while (finished.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
    if (stop()) {
      cancelled->store(true);
      return false;
    }
  return true;
}

}  // namespace

// The record.

void ZQAnalyticData::populateWithCurrentData(ZQPrivateSession& session) {
  // Filling the record has side effects: it takes the ready usage out of the store and counts the
  // record as posted. Call it once per record, and only when the record is certain to be queued.
  ZQDataStore& store = ZQDataStore::sharedInstance();
  const DeviceProfile& profile = GetDevice().profile;
  PlatformValue data = PlatformValue::Dictionary();
  data.Set("osversion", PlatformValue::String(profile.systemVersion));
  data.Set("devicemodel", PlatformValue::String(profile.isTablet ? "iPad" : "iPhone"));
  data.Set("deviceuname", PlatformValue::String(profile.machine));
  const std::vector<std::string>& languages = GetApplicationState().preferredLanguages;
  if (!languages.empty()) data.Set("preferredlang", PlatformValue::String(languages.front()));
  // This and the session values below come from getters that pick the previous session while its
  // id is set, so the same code fills both kinds of record.
  data.Set("clientsessionid", PlatformValue::String(session.analyticsSessionId().value_or("")));
  PlatformValue extra = PlatformValue::Dictionary();
  extra.Set("clientSessionPostIndex", PlatformValue::Integer(session.analyticsSessionPostIndex()));
  extra.Set("clientSessionTimestamp",
            PlatformValue::Number(session.analyticsSessionCurrentTimestamp()));
  extra.Set("currentSessionDuration", PlatformValue::Integer(session.analyticsSessionDuration()));
  extra.Set("minsSinceLastSessionDataPosted",
            PlatformValue::Integer(session.analyticsMinutesSinceLastSessionData()));
  extra.Set("clientSessionStartTimestamp",
            PlatformValue::Number(session.analyticsSessionStartTimestamp()));
  extra.Set("minsSinceClientSessionStart",
            PlatformValue::Integer(session.analyticsSessionTimeSinceStart()));
  extra.Set("clientSessionFinalPost", PlatformValue::Bool(session.analyticsIsFinalSessionPost()));
  extra.Set("sdkVersion", PlatformValue::String(kAnalyticsSdkVersion));
  if (std::optional<std::string> level = store.lastUserLevel())
    extra.Set("lastUserLevel", PlatformValue::String(*level));
  data.Set("extrasessiondata", std::move(extra));
  data.Set("analyticsversion", PlatformValue::Integer(3));
  if (session.appId()) data.Set("appid", PlatformValue::String(*session.appId()));
  data.Set("appversion", PlatformValue::Number(session.version()));
  data.Set("lastsessionlength", PlatformValue::Integer(session.analyticsLastSessionDuration()));
  data.Set("minssincelast", PlatformValue::Integer(session.analyticsMinutesSinceLastSession()));
  data.Set("gamesession", ZQGameSession::sharedInstance().gameSessionAnalytics());
  // Without a reachability object the status counts as 0, and every status other than 1 and 2 is
  // reported as "none".
  const int status = session.getReachability() ? session.getReachability()->GetStatus() : 0;
  data.Set("connection", PlatformValue::String(status == 1   ? "cell"
                                               : status == 2 ? "wifi"
                                                             : "none"));
  // The waiting data moves into the record (the caller queues it at once).
  for (const auto& [field, key] :
       {std::pair{"usage", Key::kReadyUsage}, std::pair{"impression", Key::kReadyImpression},
        std::pair{"gameusage", Key::kReadyGameUsage}})
    if (std::optional<PlatformValue> waiting = TakeFromStore(key))
      data.Set(field, std::move(*waiting));
  if (session.isSettingOn(5) && session.gameCenterPlayerId())
    data.Set("gkplayerid", PlatformValue::String(*session.gameCenterPlayerId()));
  _mainDataDictionary = std::move(data);
  // Runs last because it stores the present time as the time of the last record; done earlier,
  // minsSinceLastSessionDataPosted would measure this record against itself.
  session.analyticsUpdateCurrentSessionDataForNextPost();
}

// Values for the record: the previous session's while one is still to be reported.

std::optional<std::string> ZQPrivateSession::analyticsSessionId() const {
  // The previous id acts as the switch for the getters below: while it is set they describe the
  // earlier session, and once postPreviousSessionAnalyticsData resets it they describe the current
  // one.
  return m_AnalyticsPreviousSessionId ? m_AnalyticsPreviousSessionId : m_AnalyticsCurrentSessionId;
}

int ZQPrivateSession::analyticsMinutesSinceLastSession() const {
  return m_AnalyticsPreviousSessionId ? m_PreviousSessionMinsSinceLastSession
                                      : m_CurrentSessionMinsSinceLastSession;
}

int ZQPrivateSession::analyticsLastSessionDuration() const {
  return m_AnalyticsPreviousSessionId ? m_PreviousSessionLastSessionMinutes
                                      : m_CurrentSessionLastSessionMinutes;
}

int ZQPrivateSession::analyticsSessionDuration() const {
  // Seen from the current session, the last session's minutes are the previous session's own
  // length. With 12 stored for the last session and 7 for the one before, the previous session's
  // record says duration 12 and last length 7; the current session's first says last length 12.
  return m_AnalyticsPreviousSessionId ? m_CurrentSessionLastSessionMinutes
                                      : m_CurrentSessionMinutes;
}

double ZQPrivateSession::analyticsSessionStartTimestamp() const {
  return m_AnalyticsPreviousSessionId ? m_PreviousSessionStartTimestamp
                                      : m_CurrentSessionStartTimestamp;
}

int ZQPrivateSession::analyticsSessionTimeSinceStart() const {
  // Wall time since the start, breaks included, unlike the session duration, which counts ticks.
  // Rounded down: 119 seconds give 1.
  return static_cast<int>(
      std::trunc((AnalyticsNow() - analyticsSessionStartTimestamp()) / kMinuteSeconds));
}

double ZQPrivateSession::analyticsSessionCurrentTimestamp() const {
  return WallClock::SecondsSince1970();
}

int ZQPrivateSession::analyticsMinutesSinceLastSessionData() const {
  const std::optional<double> last = NumberFor(Key::kLastSessionDataInterval);
  // -1 means that no record has been noted yet, which clockSessionMinutes takes as a reason to
  // post one.
  if (!last) return -1;
  // Rounded up, so a record made a moment ago already counts as 1 minute and 61 seconds count as
  // 2.
  return static_cast<int>(std::ceil((AnalyticsNow() - *last) / kMinuteSeconds));
}

int ZQPrivateSession::analyticsMinutesSinceLastStoredData() const {
  const std::optional<double> last = NumberFor(Key::kLastSessionInterval);
  // With no tick stored the answer is -1, which analyticsDidBecomeActive does not take for a
  // break.
  if (!last) return -1;
  return static_cast<int>(std::trunc((WallClock::SecondsSince1970() - *last) / kMinuteSeconds));
}

// Beginning and preparing.

void ZQPrivateSession::initialiseAnalyticsDataAndBeginNewSession(bool beginNewSession) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  const std::optional<PlatformValue> lastId = store.objectForKey(Key::kLastAnalyticsSessionId);
  // The id was stored by prepareAnalyticsDataForPosting when that session began. Finding it here
  // means the session has not had its final record, so it becomes the previous session to report.
  if (lastId && lastId->IsString()) {
    m_AnalyticsPreviousSessionId = lastId->StringValue();
  } else {
    const std::optional<PlatformValue> posted =
        store.objectForKey(Key::kPostedFinalSessionDataOnExit);
    // Without an id and without the final-post mark, as on a first start, the previous session is
    // reported under the id "-1". With the mark, no previous id is set here.
    if (!(posted && posted->IsString() && posted->StringValue() == "YES"))
      m_AnalyticsPreviousSessionId = "-1";
    // The mark answers for one beginning only; left in place, it would make a later return to the
    // application look like a fresh start.
    store.removeObject(Key::kPostedFinalSessionDataOnExit);
  }
  const double now = AnalyticsNow();
  auto minutesOr = [](std::optional<double> value) {
    return value ? static_cast<int>(*value) : -1;
  };
  m_PreviousSessionLastSessionMinutes = minutesOr(NumberFor(Key::kAnalyticsPreviousSessionMins));
  m_PreviousSessionMinsSinceLastSession = minutesOr(NumberFor(Key::kAnalyticsPrevSessionInterval));
  // The minutes stored by the last session's ticks. This read, like that of the last tick below,
  // must come before clockSessionMinutes(0), which overwrites both entries.
  m_CurrentSessionLastSessionMinutes = minutesOr(NumberFor(Key::kCurrentSessionMins));
  const std::optional<double> lastTick = NumberFor(Key::kLastSessionInterval);
  m_CurrentSessionMinsSinceLastSession =
      lastTick ? static_cast<int>(std::trunc((now - *lastTick) / kMinuteSeconds)) : -1;
  const std::optional<double> index = NumberFor(Key::kAnalyticsSessionIdx);
  // The count goes on from the stored value because the next record may still belong to the
  // previous session; postPreviousSessionAnalyticsData sets it back to 0 afterwards.
  m_CurrentSessionPostIndex = index ? static_cast<int>(*index) : 0;
  // Clearing the id makes the next initialiseAnalyticsSessionId create one for the new session.
  m_AnalyticsCurrentSessionId.reset();
  m_CurrentSessionStartTimestamp = now;
  if (const std::optional<double> start = NumberFor(Key::kLastSessionStartTime)) {
    m_PreviousSessionStartTimestamp = *start;
  } else {
    // With no stored start, it is worked out backwards from the time away and the minutes clocked.
    // A last tick 600 seconds ago and 12 clocked minutes make 10 + 12 = 22 minutes, so the start
    // is put 1320 seconds before now.
    const double away = lastTick ? (now - *lastTick) / kMinuteSeconds
                                 : static_cast<double>(m_CurrentSessionMinsSinceLastSession);
    m_PreviousSessionStartTimestamp =
        now - (away + m_CurrentSessionLastSessionMinutes) * kMinuteSeconds;
  }
  m_CurrentSessionMinutes = 0;
  m_PostCurrentSessionAnalytics = false;
  if (beginNewSession) {
    // Zero minutes with the flag still down post nothing and just store the fresh count and time.
    // The flag is raised afterwards, so the first record of the session goes out at the first
    // minute tick, when prepareAnalyticsDataForPosting has had time to give the session its id.
    clockSessionMinutes(0);
    setupAnalyticsTimer();
    m_PostCurrentSessionAnalytics = true;
  }
}

void ZQPrivateSession::initialiseAnalyticsSessionId() {
  // Returning early keeps the session count and the install event to one call per session id,
  // however often posting is prepared.
  if (m_AnalyticsCurrentSessionId) return;
  ZQUniqueId id;
  id.createUniqueId();
  m_AnalyticsCurrentSessionId = id.uid();
  ZQDataStore::sharedInstance().setAppSessionCount();
  ZQGameSession::sharedInstance().logApplicationInstallEvent();
}

// Must follow initialiseAnalyticsDataAndBeginNewSession, whose fields it uses. It reports the
// previous session if there is one, then stores the current one under the keys from which the next
// beginning reads its previous session.
void ZQPrivateSession::prepareAnalyticsDataForPosting() {
  initialiseAnalyticsSessionId();
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.moveUsageDataToReadyToGo();
  if (m_AnalyticsPreviousSessionId) postPreviousSessionAnalyticsData();
  // From here on the current session can be reported by a later start even if the process ends
  // without warning. The entries replace the previous session's, which the fields have already
  // taken over.
  store.setObject(Key::kLastAnalyticsSessionId,
                  PlatformValue::String(m_AnalyticsCurrentSessionId.value_or("")));
  store.setObject(Key::kAnalyticsPrevSessionInterval,
                  PlatformValue::Integer(m_CurrentSessionMinsSinceLastSession));
  store.setObject(Key::kAnalyticsPreviousSessionMins,
                  PlatformValue::Integer(m_CurrentSessionLastSessionMinutes));
  store.setObject(Key::kLastSessionStartTime,
                  PlatformValue::Number(m_CurrentSessionStartTimestamp));
  store.writeToFile();
}

// Makes a record due at the next minute tick; nothing is posted at once.
void ZQPrivateSession::analyticsSignificantTimeChange() { m_PostCurrentSessionAnalytics = true; }

void ZQPrivateSession::setLantrelInterfaceActive(bool active) {
  // Closing the interface makes a record due at the next tick.
  if (m_LantrelInterfaceActive && !active) m_PostCurrentSessionAnalytics = true;
  m_LantrelInterfaceActive = active;
}

// The minute clock.

void ZQPrivateSession::setupAnalyticsTimer() {
  // Cancelling first keeps a single chain of ticks. Two chains would count every minute twice.
  if (m_EveryMinuteTimer != 0) ZQCancelPerform(m_EveryMinuteTimer);
  ScheduleNextMinute();
}

void ZQPrivateSession::ScheduleNextMinute() {
  m_EveryMinuteTimer = ZQPerformAfterDelay(kMinuteSeconds, [this] {
    // The next tick is scheduled before the work of this one, so that stopping the timer during
    // the work cancels the next tick too, and the work does not push it back.
    ScheduleNextMinute();
    everyMinuteMethod();
  });
}

void ZQPrivateSession::stopAnalyticsTimer() {
  if (m_EveryMinuteTimer != 0) ZQCancelPerform(m_EveryMinuteTimer);
  m_EveryMinuteTimer = 0;
}

// Only completed minutes count. If the application turns inactive after 2 minutes 40 seconds, 2
// are clocked and the timer starts a full minute again on return.
void ZQPrivateSession::everyMinuteMethod() { clockSessionMinutes(++m_CurrentSessionMinutes); }

void ZQPrivateSession::clockSessionMinutes(int minutes) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // While the interface is open no record becomes due by age, but one already marked due still
  // goes out below. The check for minutes above 0 keeps the call at a session's beginning from
  // posting.
  if (!m_LantrelInterfaceActive && minutes > 0 && !m_PostCurrentSessionAnalytics) {
    const int sinceData = analyticsMinutesSinceLastSessionData();
    // Due when no record was ever noted, or when the last is more than 30 minutes old and there is
    // usage to send. Without usage an old record alone does not trigger a new one.
    if (sinceData < 0 || (sinceData > kRecordDueAfterMinutes && store.currentUsageData()))
      m_PostCurrentSessionAnalytics = true;
  }
  if (m_PostCurrentSessionAnalytics) {
    postCurrentSessionAnalyticsData();
    m_PostCurrentSessionAnalytics = false;
  }
  // Stored and written at each tick, so that after a sudden end the next start knows the session's
  // length to within the minute in progress, and when it was last alive.
  store.setObject(Key::kCurrentSessionMins, PlatformValue::Integer(minutes));
  store.setObject(Key::kLastSessionInterval, PlatformValue::Number(AnalyticsNow()));
  store.writeToFile();
}

// Posting.

std::string ZQPrivateSession::analyticsEndpoint() {
  return "https://" + GetIntegrationSettings().telemetryHost + "/analytics/index.php";
}

void ZQPrivateSession::postCurrentSessionAnalyticsData() {
  // Usage gathered so far has to be moved to the ready entries first, as the record takes just
  // those.
  ZQDataStore::sharedInstance().moveUsageDataToReadyToGo();
  postAnalyticSessionData();
}

void ZQPrivateSession::postPreviousSessionAnalyticsData() {
  // The post must come before the reset: the getters choose the previous session's values by this
  // id. The reset happens even when the post was suppressed, so a previous session is handled
  // once.
  postAnalyticSessionData();
  m_AnalyticsPreviousSessionId.reset();
  // Filling the record has raised the index; the current session's records start again from 0.
  m_CurrentSessionPostIndex = 0;
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setObject(Key::kAnalyticsSessionIdx, PlatformValue::Number(0.0));
  store.scheduleDeferredSave();
}

void ZQPrivateSession::postAnalyticSessionData() {
  // Leaves before any record is filled, so with setting 2 on the ready usage stays in the store.
  if (isSettingOn(2)) return;
  doPostAnalyticData(analyticsEndpoint());
}

void ZQPrivateSession::doPostAnalyticData(const std::string& url) {
  if (url.empty()) return;
  // Needed before the manager is used below, as the sender of the observed notification and as the
  // queue.
  startPostManager();
  auto record = std::make_shared<ZQAnalyticData>();
  record->_url = URL::Parse(url + "?sig=" + ZQAnalyticsSignature(m_AppId.value_or("")));
  if (!record->_url) return;
  // Filled only once nothing can stop it being queued: the waiting usage moves into it.
  record->populateWithCurrentData(*this);
  // The record's URL doubles as the notification name; analyticsPostUpdateNotification removes the
  // observer under the url it is told.
  const std::string name = record->_url->absoluteString();
  GetNotificationHub().AddObserver(
      &m_AnalyticsObserver, name, m_PostManager.get(),
      [this](const Notification& notice) { analyticsPostUpdateNotification(notice.userInfo); });
  const PlatformValue& data = *record->_mainDataDictionary;
  // Notes which parts the record really took, so that just the matching store entries are cleared
  // after queueing.
  const bool usage = data.Find("usage") != nullptr,
             impressions = data.Find("impression") != nullptr,
             gameUsage = data.Find("gameusage") != nullptr;
  m_PostManager->scheduleDataForPost(record);
  // Queued (and kept by the queue's file from now on): the store lets the data go.
  ZQDataStore& store = ZQDataStore::sharedInstance();
  if (usage) store.clearReadyToGoLantrelUsageData();
  if (impressions) store.clearReadyToGoImpressionData();
  if (gameUsage) store.clearReadyToGoGameUsageData();
}

// The outcome of a post. Status 1 is logged for the first success alone, while the observer is
// removed whatever the status, provided the url is given.
void ZQPrivateSession::analyticsPostUpdateNotification(const PlatformValue& userInfo) {
  const PlatformValue* status = userInfo.Find("status");
  if (status != nullptr && status->IntegerValue() == 1 && !m_HasPostedAnalyticDataThisSession) {
    ZQLog("VNK Initialisation Successful");
    m_HasPostedAnalyticDataThisSession = true;
  }
  if (const PlatformValue* url = userInfo.Find("url"))
    GetNotificationHub().RemoveObserver(&m_AnalyticsObserver, url->StringValue());
}

void ZQPrivateSession::analyticsUpdateCurrentSessionDataForNextPost() {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // Restarts the 30-minute wait that clockSessionMinutes measures.
  store.setObject(Key::kLastSessionDataInterval, PlatformValue::Number(AnalyticsNow()));
  ++m_CurrentSessionPostIndex;
  store.setObject(Key::kAnalyticsSessionIdx,
                  PlatformValue::Number(static_cast<double>(m_CurrentSessionPostIndex)));
  // Saved at the end of this turn with the rest of the record's changes: one write of the
  // store (waiting usage included) per record, not one per step.
  store.scheduleDeferredSave();
}

// Treats the running session as a finished one: reading the store back turns it into the previous
// session, whose record is then posted. It relies on prepareAnalyticsDataForPosting having stored
// the session's id.
void ZQPrivateSession::postCurrentSessionAnalyticsDataAsFinalData() {
  initialiseAnalyticsDataAndBeginNewSession(false);
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.moveUsageDataToReadyToGo();
  postPreviousSessionAnalyticsData();
  ZQDebugLog("Clearing old analytics data");
  // With these entries gone the next beginning finds no session to report again, and the mark
  // below keeps it from reporting one as "-1".
  for (const char* key : {Key::kLastAnalyticsSessionId, Key::kAnalyticsPrevSessionInterval,
                          Key::kAnalyticsPreviousSessionMins, Key::kLastSessionStartTime})
    store.removeObject(key);
  store.setObject(Key::kPostedFinalSessionDataOnExit, PlatformValue::String("YES"));
  // Written at once instead of deferred, because the process may be ended in the background at any
  // moment and the session would then be reported twice.
  store.writeToFile();
}

// The application's lifecycle.

void ZQPrivateSession::analyticsWillResignActive() { stopAnalyticsTimer(); }

void ZQPrivateSession::analyticsDidBecomeActive() {
  const int away = analyticsMinutesSinceLastStoredData();
  // Ending the task comes before the join: it makes the loop's stop condition true, so the main
  // thread does not wait out the rest of the background stay.
  EndBackgroundTask();
  JoinBackgroundLoop();
  const std::optional<PlatformValue> posted =
      ZQDataStore::sharedInstance().objectForKey(Key::kPostedFinalSessionDataOnExit);
  // Both facts are read before the new session begins, since that removes the mark and stores a
  // new tick time. A posted final record forces a new session whatever the length of the break.
  if ((posted && posted->IsString() && posted->StringValue() == "YES") || away > kBreakMinutes) {
    initialiseAnalyticsDataAndBeginNewSession(true);
    prepareAnalyticsDataForPosting();
  } else {
    setupAnalyticsTimer();
  }
}

void ZQPrivateSession::EndBackgroundTask() {
  if (!supportsMultitasking()) return;
  // The exchange hands the task to one caller: expiry, the loop's end and the return to the
  // application may all arrive here, and the later ones find the invalid value and end nothing.
  const unsigned task = m_BgTask.exchange(BackgroundTasks::kInvalidTask);
  if (task != BackgroundTasks::kInvalidTask) BackgroundTasks::Shared().End(task);
}

void ZQPrivateSession::JoinBackgroundLoop() {
  // A thread that has run to its end is still joinable, and assigning a new std::thread over it
  // would terminate the program.
  if (m_BackgroundLoop.joinable()) m_BackgroundLoop.join();
}

void ZQPrivateSession::analyticsDidEnterBackground() {
  if (!supportsMultitasking()) return;
  // A task still held means that a stay is already being watched by its own loop.
  if (m_BgTask.load() != BackgroundTasks::kInvalidTask) return;
  JoinBackgroundLoop();
  BackgroundTasks& tasks = BackgroundTasks::Shared();
  const unsigned task = tasks.Begin([this] {
    // The ending is left to the main thread, where IsLive is asked first because the session may
    // be gone by the time the lambda runs.
    ZQPerformOnMainThread([this] {
      if (IsLive(this)) EndBackgroundTask();
    });
  });
  m_BgTask = task;
  if (task == BackgroundTasks::kInvalidTask) return;
  // The loop only waits and turns its own run loop; the final record's bookkeeping (session
  // fields, data-store writes) and the post queue are the main thread's, which the loop asks and
  // waits for.
  const double t0 = tasks.TimeRemaining();  // noted as the stay begins
  m_BackgroundLoop = std::thread([this, task, t0] {
    BackgroundTasks& tasks = BackgroundTasks::Shared();
    RunLoop threadLoop;
    auto stop = [&] {
      // Leaves with a second to spare, when the application is active again, or when this task has
      // been ended elsewhere.
      return tasks.TimeRemaining() < 1.0 || tasks.IsActive() || !tasks.IsRunning(task);
    };
    bool posted = false;
    while (!stop()) {
      if (!posted) {
        // Time in the background is measured by how far the allowance has dropped: starting with
        // 600 seconds, the final record is asked for once fewer than 300 remain.
        if (t0 - tasks.TimeRemaining() > kFinalPostAfterSeconds) {
          if (!RunOnMainAndWait([this] { postCurrentSessionAnalyticsDataAsFinalData(); }, stop))
            break;
          posted = true;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        continue;
      }
      // On the virtual clock only the main loop moves time: this one turns without waiting.
      if (TimeSource::IsVirtual()) {
        threadLoop.RunOnce(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } else {
        threadLoop.RunOnce(kLoopSliceSeconds);
      }
      // Once the final record is queued the loop stays just as long as the queue awaits answers.
      // The flag is shared because the lambda can outlive this pass when the wait is given up.
      auto waiting = std::make_shared<std::atomic<bool>>(true);
      if (!RunOnMainAndWait(
              [this, waiting] {
                waiting->store(m_PostManager && m_PostManager->isWaitingForResponsesFromServer());
              },
              stop))
        break;
      if (!waiting->load()) break;
    }
    ZQPerformOnMainThread([this, task] {
      // The task is compared because a later stay may have begun another one by now, which must
      // not be ended from here.
      if (IsLive(this) && m_BgTask.load() == task) EndBackgroundTask();
    });
  });
}

void ZQPrivateSession::analyticsWillTerminate() {
  const std::optional<PlatformValue> posted =
      ZQDataStore::sharedInstance().objectForKey(Key::kPostedFinalSessionDataOnExit);
  // Posts nothing itself. A session without a final record keeps its id in the store, and the next
  // start reports it as the previous session.
  if (posted && posted->IsString() && posted->StringValue() == "YES") return;
  ZQPerformOnMainThread([this] {
    if (IsLive(this)) EndBackgroundTask();
  });
}
