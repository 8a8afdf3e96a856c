// The analytics sessions: the first launch's report of the unknown previous session, the
// minute clock's rules, the record's fields, and a scenario on the virtual clock (ticks, stays
// in the background of 200 s and 400 s, comebacks) whose records the local server receives.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ServicesServerTest.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/BackgroundTasks.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQServerDataClasses.h"

namespace {

namespace Key = ZQDataStoreKey;

// Moves the virtual clock on by seconds, turning the main loop.
void RunLoopFor(RunLoop& loop, double seconds) {
  const double end = TimeSource::GetTimeSinceStartup() + seconds;
  for (int turn = 0; turn < 100000 && TimeSource::GetTimeSinceStartup() < end - 1e-9; ++turn)
    loop.RunOnce(end - TimeSource::GetTimeSinceStartup());
}

std::optional<PlatformValue> Stored(const char* key) {
  return ZQDataStore::sharedInstance().objectForKey(key);
}

class AnalyticsTest : public SdkTest {
 protected:
  AnalyticsTest() {
    StartSession();
    Turn();
    session = ZQPrivateSession::sharedInstance();
  }
  // The records on the post queue (the outside telemetry host is refused here: they stay).
  std::vector<PlatformValue> Records() const {
    std::vector<PlatformValue> records;
    for (const auto& data : session->postManager()->serverDataArray())
      if (data->_dataType == ZQAnalyticData::kDataType)
        records.push_back(*data->_mainDataDictionary);
    return records;
  }
  ZQPrivateSession* session = nullptr;
};

TEST_F(AnalyticsTest, TheFirstLaunchReportsTheUnknownPreviousSession) {
  std::vector<PlatformValue> records = Records();
  ASSERT_EQ(records.size(), 1u);
  const PlatformValue& first = records[0];
  EXPECT_EQ(first.Find("clientsessionid")->StringValue(), "-1");
  EXPECT_TRUE(first.Find("extrasessiondata")->Find("clientSessionFinalPost")->BoolValue());
  // The installation event was logged when the session id was made, and travels with it.
  ASSERT_NE(first.Find("gameusage"), nullptr);
  EXPECT_EQ(first.Find("gameusage")->GetItems()[0].GetItems()[1].StringValue(), "GAME_APP_INSTALL");
  EXPECT_FALSE(Stored(Key::kReadyGameUsage));
  EXPECT_EQ(Stored(Key::kSessionCount)->IntegerValue(), 1);
  const std::string id = *session->analyticsSessionId();
  EXPECT_EQ(id.size(), 36u);
  for (char c : id) EXPECT_FALSE(c >= 'a' && c <= 'z');
  // What a start without a final post leaves for the next launch.
  EXPECT_EQ(Stored(Key::kLastAnalyticsSessionId)->StringValue(), id);
  EXPECT_EQ(Stored(Key::kAnalyticsPrevSessionInterval)->IntegerValue(), -1);
  EXPECT_EQ(Stored(Key::kAnalyticsPreviousSessionMins)->IntegerValue(), -1);
  EXPECT_EQ(Stored(Key::kLastSessionStartTime)->NumberValue(),
            session->analyticsSessionStartTimestamp());
  EXPECT_EQ(Stored(Key::kAnalyticsSessionIdx)->NumberValue(), 0.0);

  // The first minute tick posts the new session's first record.
  RunLoopFor(loop, 60.0);
  records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].Find("clientsessionid")->StringValue(), id);
  EXPECT_FALSE(records[1].Find("extrasessiondata")->Find("clientSessionFinalPost")->BoolValue());
  EXPECT_EQ(Stored(Key::kCurrentSessionMins)->IntegerValue(), 1);
  EXPECT_EQ(Stored(Key::kAnalyticsSessionIdx)->NumberValue(), 1.0);

  // The next launch after being killed reports this session as the previous, final one.
  ZQPrivateSession::releaseSharedInstance();
  session = ZQPrivateSession::sharedInstance();
  session->initialiseAnalyticsDataAndBeginNewSession(true);
  EXPECT_EQ(session->analyticsSessionId(), id);
  EXPECT_TRUE(session->analyticsIsFinalSessionPost());
  EXPECT_EQ(session->analyticsSessionDuration(), 1);  // its clocked minutes
}

TEST_F(AnalyticsTest, WhenTheMinuteClockPostsARecord) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  RunLoopFor(loop, 60.0);  // the first tick's record
  struct Case {
    const char* what;
    std::optional<double> lastRecordMinutesAgo;  // nothing: no record was ever posted
    bool usageWaiting, interfaceActive, posts;
  };
  const Case cases[] = {
      {"never posted, no usage", std::nullopt, false, false, true},
      {"never posted, interface open", std::nullopt, false, true, false},
      {"31 min, usage waiting", 31, true, false, true},
      {"31 min, no usage", 31, false, false, false},
      {"29 min, usage waiting", 29, true, false, false},
      {"40 min, usage waiting, interface open", 40, true, true, false},
  };
  for (const Case& c : cases) {
    const size_t before = Records().size();
    if (c.lastRecordMinutesAgo)
      store.setObject(Key::kLastSessionDataInterval,
                      PlatformValue::Number(store.intervalSince1970WithAnalyticOffset() -
                                            *c.lastRecordMinutesAgo * 60.0));
    else
      store.removeObject(Key::kLastSessionDataInterval);
    store.removeObject(Key::kCurrentUsage);
    if (c.usageWaiting) store.logUsageDataForTabActivated("news");
    session->setLantrelInterfaceActive(c.interfaceActive);
    session->everyMinuteMethod();
    EXPECT_EQ(Records().size() - before, c.posts ? 1u : 0u) << c.what;
    // Closing the interface, or a clock change, makes one due at the next tick.
    if (c.interfaceActive) {
      session->setLantrelInterfaceActive(false);
      session->everyMinuteMethod();
      EXPECT_EQ(Records().size() - before, 1u) << c.what << ", then closed";
    }
  }
  const size_t before = Records().size();
  GetNotificationHub().Post(kApplicationSignificantTimeChangeNotification);
  session->everyMinuteMethod();
  EXPECT_EQ(Records().size() - before, 1u);

  // Ceiling for the last record, truncation for the last tick.
  const double now = store.intervalSince1970WithAnalyticOffset();
  store.setObject(Key::kLastSessionDataInterval, PlatformValue::Number(now - 61.0));
  store.setObject(Key::kLastSessionInterval,
                  PlatformValue::Number(WallClock::SecondsSince1970() - 61.0));
  EXPECT_EQ(session->analyticsMinutesSinceLastSessionData(), 2);
  EXPECT_EQ(session->analyticsMinutesSinceLastStoredData(), 1);
  store.setObject(Key::kLastSessionInterval, PlatformValue::String("x"));
  EXPECT_EQ(session->analyticsMinutesSinceLastStoredData(), -1);

  // Setting 2 "YES": no record at all, and one stays due at every tick.
  session->activateLantrelSetting(2, PlatformValue::String("YES"));
  store.removeObject(Key::kLastSessionDataInterval);
  const size_t quiet = Records().size();
  for (int i = 0; i < 3; ++i) session->everyMinuteMethod();
  EXPECT_EQ(Records().size(), quiet);
  EXPECT_FALSE(Stored(Key::kLastSessionDataInterval));
}

TEST_F(AnalyticsTest, TheRecordCarriesEveryField) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setLastUserLevel(std::string("7"));
  store.logUsageDataForTabActivated("news");
  store.logImpressionData(
      PlatformValue::Array({PlatformValue::String("lite_banner"), PlatformValue::String("b1"),
                            PlatformValue::Integer(0), PlatformValue(),
                            PlatformValue::String("home")}),
      "lite_banner", false);
  session->setGameCenterPlayer(std::string("G:1"), std::string("ada"));
  session->activateLantrelSetting(5, PlatformValue::String("YES"));
  WallClock::AdvanceManual(125.0);
  session->postCurrentSessionAnalyticsData();
  const PlatformValue record = Records().back();
  std::vector<std::string> keys;
  for (const auto& entry : record.GetEntries()) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"osversion", "devicemodel", "deviceuname",
                                            "preferredlang", "clientsessionid", "extrasessiondata",
                                            "analyticsversion", "appid", "appversion",
                                            "lastsessionlength", "minssincelast", "gamesession",
                                            "connection", "usage", "impression", "gkplayerid"}));
  EXPECT_EQ(ZQJSONWrite(*record.Find("gamesession")), "{\"configuration\":\"none\"}");
  EXPECT_EQ(record.Find("analyticsversion")->IntegerValue(), 3);
  EXPECT_EQ(record.Find("connection")->StringValue(), "wifi");
  EXPECT_EQ(record.Find("deviceuname")->StringValue(), "iPhone4,1");
  EXPECT_EQ(record.Find("gkplayerid")->StringValue(), "G:1");
  const PlatformValue& extra = *record.Find("extrasessiondata");
  std::vector<std::string> extraKeys;
  for (const auto& entry : extra.GetEntries()) extraKeys.push_back(entry.first);
  EXPECT_EQ(extraKeys,
            (std::vector<std::string>{"clientSessionPostIndex", "clientSessionTimestamp",
                                      "currentSessionDuration", "minsSinceLastSessionDataPosted",
                                      "clientSessionStartTimestamp", "minsSinceClientSessionStart",
                                      "clientSessionFinalPost", "sdkVersion", "lastUserLevel"}));
  EXPECT_EQ(extra.Find("minsSinceClientSessionStart")->IntegerValue(), 2);
  EXPECT_EQ(extra.Find("minsSinceLastSessionDataPosted")->IntegerValue(), 3);  // ceiling
  EXPECT_EQ(extra.Find("sdkVersion")->StringValue(), "0.3 build 77");
  EXPECT_EQ(extra.Find("lastUserLevel")->StringValue(), "7");
  // The waiting data left the store when the record was queued.
  EXPECT_FALSE(Stored(Key::kReadyUsage));
  EXPECT_FALSE(Stored(Key::kReadyImpression));
  EXPECT_EQ(Records().back().Find("usage")->GetItems().size(), 1u);
}

TEST_F(AnalyticsTest, ComebacksAndTheWaysABackgroundTaskEnds) {
  RunLoopFor(loop, 60.0);  // a tick stores its time
  const std::string first = *session->analyticsSessionId();
  const size_t before = Records().size();
  // Back after 6 minutes: a new session, the previous one reported as final.
  GetNotificationHub().Post(kApplicationWillResignActiveNotification);
  WallClock::AdvanceManual(360.0);
  GetNotificationHub().Post(kApplicationDidBecomeActiveNotification);
  EXPECT_NE(session->analyticsSessionId(), first);
  std::vector<PlatformValue> records = Records();
  ASSERT_EQ(records.size(), before + 1);
  EXPECT_EQ(records.back().Find("clientsessionid")->StringValue(), first);
  EXPECT_TRUE(records.back().Find("extrasessiondata")->Find("clientSessionFinalPost")->BoolValue());

  // The grant runs out: the expiry handler ends the task on the main thread.
  BackgroundTasks& tasks = BackgroundTasks::Shared();
  tasks.SetInBackground(true);
  GetNotificationHub().Post(kApplicationDidEnterBackgroundNotification);
  EXPECT_EQ(tasks.RunningCount(), 1u);
  tasks.ExpireAll();
  EXPECT_EQ(tasks.RunningCount(), 1u);
  Turn();
  EXPECT_EQ(tasks.RunningCount(), 0u);
  EXPECT_EQ(session->backgroundTaskId(), BackgroundTasks::kInvalidTask);
  session->JoinBackgroundLoop();
  // Termination without a final post ends the running task on the main thread too.
  GetNotificationHub().Post(kApplicationDidEnterBackgroundNotification);
  EXPECT_EQ(tasks.RunningCount(), 1u);
  GetNotificationHub().Post(kApplicationWillTerminateNotification);
  Turn();
  EXPECT_EQ(tasks.RunningCount(), 0u);
  session->JoinBackgroundLoop();
}

// The scenario against the local server, on the virtual clock: the main loop is turned in
// millisecond steps while the server answers over real sockets.
class AnalyticsServerTest : public ServicesServerTest {
 protected:
  AnalyticsServerTest() { TimeSource::UseVirtualClock(true); }
  void Spin(const std::function<bool()>& done, int turns = 20000) {
    for (int turn = 0; turn < turns && !done(); ++turn) {
      loop.RunOnce(0.001);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  // The records the telemetry listener received: "session-id final post-index".
  std::vector<std::string> Records() const {
    std::vector<std::string> lines;
    for (const ServicesServer::Request& request : ReceivedTelemetry()) {
      const std::optional<PlatformValue> envelope = ZQJSONRead(request.body);
      if (!envelope) continue;
      const PlatformValue& data = *envelope->Find("data");
      const std::string id = data.Find("clientsessionid")->StringValue();
      const PlatformValue& extra = *data.Find("extrasessiondata");
      lines.push_back(
          (id == "-1"    ? "-1"
           : id == first ? "S1"
                         : "S2") +
          std::string(extra.Find("clientSessionFinalPost")->BoolValue() ? " final" : " running") +
          " " + std::to_string(extra.Find("clientSessionPostIndex")->IntegerValue()));
    }
    return lines;
  }
  void Notice(const char* name) { GetNotificationHub().Post(name); }
  // A minute of play: the wall clock and the loop's clock move together.
  void Tick() {
    WallClock::AdvanceManual(60.0);
    RunLoopFor(loop, 60.0);
  }
  void Away(double seconds, bool background) {
    Notice(kApplicationWillResignActiveNotification);
    if (background) {
      BackgroundTasks::Shared().SetInBackground(true);
      Notice(kApplicationDidEnterBackgroundNotification);
    }
    WallClock::AdvanceManual(seconds);
    RunLoopFor(loop, seconds);
  }
  void Back() {
    BackgroundTasks::Shared().SetInBackground(false);
    Notice(kApplicationWillEnterForegroundNotification);
    Notice(kApplicationDidBecomeActiveNotification);
  }
  std::string first;
};

TEST_F(AnalyticsServerTest, TicksStaysAndComebacksReachTheServerInOrder) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  auto received = [&](size_t count) { return [&, count] { return Records().size() >= count; }; };
  Spin([&] { return session->analyticsSessionId().has_value() && !ReceivedTelemetry().empty(); });
  first = *session->analyticsSessionId();
  Tick();
  Spin(received(2));
  EXPECT_EQ(Records(), (std::vector<std::string>{"-1 final 0", "S1 running 0"}));
  const ServicesServer::Request post = ReceivedTelemetry()[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.path, "/analytics/index.php");
  EXPECT_EQ(post.query, "sig=" + ZQAnalyticsSignature(ServicesServer::kAppId));

  // Resigned: the clock stops. Back after 4 minutes: the session goes on, no record.
  const int minutes = session->currentSessionMinutes();
  Away(240.0, false);
  EXPECT_EQ(session->currentSessionMinutes(), minutes);
  Back();
  EXPECT_EQ(session->analyticsSessionId(), first);
  Tick();  // the clock goes on (no usage waiting: no record)
  // 200 s in the background: nothing posted; the task ends on the way back.
  Away(200.0, true);
  EXPECT_EQ(BackgroundTasks::Shared().RunningCount(), 1u);
  Back();
  EXPECT_EQ(BackgroundTasks::Shared().RunningCount(), 0u);
  session->JoinBackgroundLoop();
  EXPECT_EQ(session->analyticsSessionId(), first);
  Tick();
  Spin([] { return false; }, 400);  // time for anything that should not arrive
  EXPECT_EQ(Records().size(), 2u);

  // 400 s in the background: one final post, then the task ends once the post queue is empty.
  Away(400.0, true);
  Spin([] { return BackgroundTasks::Shared().RunningCount() == 0; });
  EXPECT_EQ(BackgroundTasks::Shared().RunningCount(), 0u);
  EXPECT_EQ(Stored(Key::kPostedFinalSessionDataOnExit)->StringValue(), "YES");
  EXPECT_FALSE(Stored(Key::kLastAnalyticsSessionId));
  EXPECT_TRUE(log.Contains("Clearing old analytics data"));
  EXPECT_FALSE(session->postManager()->isWaitingForResponsesFromServer());
  // Back: a new session, whose first tick posts.
  Back();
  EXPECT_NE(session->analyticsSessionId(), first);
  Tick();
  Spin(received(4));
  EXPECT_EQ(Records(),
            (std::vector<std::string>{"-1 final 0", "S1 running 0", "S1 final 1", "S2 running 0"}));
  int successLines = 0;
  for (const std::string& line : LogLines())
    successLines += line.find("VNK Initialisation Successful") != std::string::npos ? 1 : 0;
  EXPECT_EQ(successLines, 1);
}

}  // namespace
