// The post queue: the walk with its budget of two and its eligibility rules, completions by
// status, the coalesced save and the reload, and the queue drained against the local server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "LogCapture.h"
#include "ServicesServerTest.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQAsyncPostManager.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"

namespace {

class PostQueueTest : public SdkTest {
 protected:
  PostQueueTest() {
    StartSession();
    Turn();  // the session start's own work (the first launch's analytics record)
    session = ZQPrivateSession::sharedInstance();
    manager = session->postManager();
    manager->clearData();
    manager->startPosting();
    GetNotificationHub().AddObserver(this, "", manager, [this](const Notification& notice) {
      announced.push_back(notice.name + " " +
                          std::to_string(notice.userInfo.Find("status")->IntegerValue()));
    });
  }
  ~PostQueueTest() override { GetNotificationHub().RemoveObserver(this); }

  // A post to a port where nothing listens: it stays "in flight" until the loop turns.
  template <class T = ZQPlayerData>
  std::shared_ptr<T> Post(const std::string& name, const char* data = "{\"a\":1}") {
    auto post = std::make_shared<T>();
    post->_url = URL::Parse("https://localhost:1/lite/" + name);
    if (data != nullptr) post->_mainDataDictionary = *ZQJSONRead(data);
    return post;
  }
  // What the transport does at the end of a request.
  void Complete(const std::shared_ptr<ZQAbstractServerData>& data, int status) {
    data->clearDelegate();
    data->_networkOpInProgress = false;
    manager->serverDataFinishedNetworkOpWithStatus(*data, status);
  }
  std::string Flights() const {
    std::string flags;
    for (const auto& data : manager->serverDataArray())
      flags += data->_networkOpInProgress ? 'P' : '-';
    return flags;
  }

  ZQPrivateSession* session = nullptr;
  ZQAsyncPostManager* manager = nullptr;
  std::vector<std::string> announced;
};

TEST_F(PostQueueTest, TwoAtATimeInQueueOrder) {
  auto a = Post("a"), b = Post("b"), c = Post("c");
  for (const auto& post : {a, b, c}) manager->scheduleDataForPost(post);
  EXPECT_EQ(Flights(), "PP-");
  EXPECT_TRUE(manager->isWaitingForResponsesFromServer());
  Complete(a, ZQNetworkOpSuccess);
  EXPECT_EQ(Flights(), "PP");
  EXPECT_EQ(announced, std::vector<std::string>{"https://localhost:1/lite/a 1"});
  EXPECT_EQ(c->_networkOpAttemptCount, 1);
}

TEST_F(PostQueueTest, WhoIsEligible) {
  const double now = WallClock::SecondsSince1970();
  struct Case {
    bool uiActivated, tosAccepted, alwaysAnalytics;
    double minutesSinceViewed;
    std::string flights;  // null post, analytics record, player data
  };
  const Case cases[] = {
      {false, false, false, 10, "--P"},   // neither the null post nor the record; budget left
      {true, false, false, 10, "P-P"},    // the interface was opened a while ago
      {true, false, false, 1441, "--P"},  // but more than a day ago
      {false, true, false, 10, "-PP"},    // terms accepted: the record goes
      {false, false, true, 10, "-PP"},    // setting 9
  };
  for (const Case& c : cases) {
    manager->clearData();
    ZQLoginHandler::sharedInstance().setActivatedUiProxy(c.uiActivated);
    ZQLoginHandler::sharedInstance().setTosAcceptedProxy(c.tosAccepted);
    session->activateLantrelSetting(9, PlatformValue::String(c.alwaysAnalytics ? "YES" : "NO"));
    session->updateLantrelLastViewedTimestamp();
    WallClock::SetManual(now + c.minutesSinceViewed * 60.0);
    manager->scheduleDataForPost(Post<ZQNullPost>("null", nullptr));
    manager->scheduleDataForPost(Post<ZQAnalyticData>("analytics"));
    manager->scheduleDataForPost(Post("player"));
    manager->startPosting();
    EXPECT_EQ(Flights(), c.flights)
        << c.uiActivated << c.tosAccepted << c.alwaysAnalytics << c.minutesSinceViewed;
    for (const auto& data : manager->serverDataArray()) data->clearDelegate();
    WallClock::SetManual(now);
  }
  // Setting 2 "YES" sends nothing and changes nothing.
  manager->clearData();
  session->activateLantrelSetting(2, PlatformValue::String("YES"));
  manager->scheduleDataForPost(Post("quiet"));
  manager->startPosting();
  EXPECT_EQ(Flights(), "-");
}

TEST_F(PostQueueTest, CompletionsByStatus) {
  // A first failure starts the post again at once; the second leaves it, announced once.
  auto failing = Post("fail");
  manager->scheduleDataForPost(failing);
  Complete(failing, ZQNetworkOpServerError);
  EXPECT_EQ(failing->_networkOpAttemptCount, 2);
  EXPECT_TRUE(failing->_networkOpInProgress);
  Complete(failing, ZQNetworkOpFailed);
  EXPECT_EQ(Flights(), "-");
  EXPECT_EQ(announced, std::vector<std::string>{"https://localhost:1/lite/fail 0"});
  // A reachability change (or a retry) sends it again.
  session->getReachability()->StartNotifier();
  session->getReachability()->SetStatus(1);
  EXPECT_EQ(Flights(), "P");
  EXPECT_EQ(failing->_networkOpAttemptCount, 1);
  manager->clearData();
  announced.clear();

  // Not found and redirected end the attempts at once; 410 removes every post to the URL.
  for (int status : {ZQNetworkOpNotFound, ZQNetworkOpRedirected}) {
    auto post = Post("end");
    manager->scheduleDataForPost(post);
    Complete(post, status);
    EXPECT_EQ(post->_networkOpAttemptCount, 2);
    manager->clearData();
  }
  EXPECT_EQ(announced, (std::vector<std::string>{"https://localhost:1/lite/end 0",
                                                 "https://localhost:1/lite/end 0"}));
  announced.clear();
  auto gone = Post("gone", "{\"n\":1}");
  manager->scheduleDataForPost(gone);
  manager->scheduleDataForPost(Post("gone", "{\"n\":2}"));
  manager->scheduleDataForPost(Post("kept", "{\"n\":3}"));
  Complete(gone, ZQNetworkOpGone);
  ASSERT_EQ(manager->serverDataArray().size(), 1u);
  EXPECT_EQ(manager->serverDataArray()[0]->_url->path(), "/lite/kept");
  EXPECT_TRUE(announced.empty());
  manager->clearData();
  manager->startPosting();

  // Success removes the post itself (also one without data) and equal posts to the same URL,
  // never an equal post to another URL.
  auto null = Post<ZQNullPost>("null", nullptr);
  ZQLoginHandler::sharedInstance().setActivatedUiProxy(true);
  session->updateLantrelLastViewedTimestamp();
  auto same = Post("score", "{\"v\":1}"), twin = Post("score", "{\"v\":1}"),
       other = Post("score2", "{\"v\":1}");
  manager->scheduleDataForPost(null);
  Complete(null, ZQNetworkOpSuccess);
  EXPECT_TRUE(manager->serverDataArray().empty());
  manager->stopPosting();
  for (const auto& post : {same, twin, other}) manager->scheduleDataForPost(post);
  manager->startPosting();
  Complete(same, ZQNetworkOpSuccess);
  ASSERT_EQ(manager->serverDataArray().size(), 1u);
  EXPECT_EQ(manager->serverDataArray()[0], other);
}

TEST_F(PostQueueTest, ChangesShareOneSaveAndAReloadDropsWhatIsNotKept) {
  Reachability::SetDefaultStatus(2);
  manager->stopPosting();
  loop.RunOnce(0.0);
  while (manager->isSavePending()) loop.RunOnce(10.0);  // the session start's own save
  manager->waitForSave();
  std::filesystem::remove(ZQAsyncPostManager::saveFilePath());
  auto token = std::make_shared<ZQDeviceToken>(ZQDeviceToken::DescriptionOfToken({1, 2}));
  token->_url = URL::Parse("https://localhost:1/lantrel/apns_device_token.apns");
  manager->scheduleDataForPost(token);
  for (int i = 0; i < 9; ++i) {
    manager->scheduleDataForPost(Post("p" + std::to_string(i)));
    loop.RunOnce(0.1);
  }
  EXPECT_FALSE(std::filesystem::exists(ZQAsyncPostManager::saveFilePath()));
  loop.RunOnce(2.0);  // 2.9 s after the first change
  manager->waitForSave();
  EXPECT_FALSE(std::filesystem::exists(ZQAsyncPostManager::saveFilePath()));
  loop.RunOnce(0.2);
  manager->waitForSave();
  std::optional<PlatformValue> saved = ReadKeyedArchiveFile(ZQAsyncPostManager::saveFilePath());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->GetItems().size(), 10u);
  EXPECT_FALSE(manager->isSavePending());
  // The profile page's notification is remembered in the data store.
  PlatformValue info = PlatformValue::Dictionary();
  info.Set("status", PlatformValue::Integer(1));
  GetNotificationHub().Post(GetIntegrationSettings().pageBaseUrl + "profile.cuid", nullptr, info);
  EXPECT_TRUE(manager->haveSeenGlobalNews());
  // A new run: the device token is not carried over.
  ZQAsyncPostManager reloaded;
  EXPECT_EQ(reloaded.serverDataArray().size(), 9u);
  EXPECT_TRUE(ZQDataStore::sharedInstance().objectForKey(ZQDataStoreKey::kHaveSeenGlobalNews));
  std::filesystem::remove(ZQAsyncPostManager::saveFilePath());
  std::ofstream(ZQAsyncPostManager::saveFilePath()) << "{damaged";
  EXPECT_TRUE(ZQAsyncPostManager().serverDataArray().empty());
}

// A post that times out twice is given up on with one line naming it (without its query) and
// the time-out.
TEST_F(PostQueueTest, APostGivenUpOnLogsOneLineWithTheRequestAndTheReason) {
  LogCapture log;
  auto post = Post("timing-out?sig=0123abcd");
  manager->scheduleDataForPost(post);
  ASSERT_TRUE(post->_networkOpInProgress);
  static URLConnectionDelegate idle;
  URLRequest request;
  request.url = *URL::Parse("https://localhost:1/");
  std::shared_ptr<URLConnection> connection = URLConnection::Start(request, &idle, &loop);
  connection->Cancel();
  const URLError timedOut{URLError::kTimedOut, "Operation timed out after 60000 milliseconds"};
  post->connectionDidFailWithError(*connection, timedOut);
  ASSERT_TRUE(post->_networkOpInProgress);  // started again at once
  EXPECT_FALSE(log.Contains("Gave up on", true));
  post->connectionDidFailWithError(*connection, timedOut);
  EXPECT_EQ(announced, std::vector<std::string>{post->_url->absoluteString() + " 0"});
  std::vector<std::string> lines;
  for (const LogRecord& record : log.Records())
    if (record.message.find("Gave up on") != std::string::npos) lines.push_back(record.message);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Lantrel Error: Gave up on POST https://localhost:1/lite/timing-out: timed "
                       "out (Operation timed out after 60000 milliseconds)"});
}

class PostQueueServerTest : public ServicesServerTest {};

// The service stores a post and its answer is cut short after the status 200 (the body ends
// before its length): the post counts as delivered, and neither this run nor the next sends it
// again. (A reset would not do: the client's system may drop the status line it has not read.)
TEST_F(PostQueueServerTest, APostStoredByTheServiceIsDeliveredOnceThoughItsAnswerIsCut) {
  s_Server->SetScenarios(R"({
    "/analytics/short.php": {"status": 200, "body": "ok", "content_length": 50, "unsigned": true},
    "/analytics/cut.php": {"status": 202, "body_size": 10, "content_length": 4000, "unsigned": true}})");
  const std::vector<std::string> paths = {"/analytics/short.php", "/analytics/cut.php"};
  ZQAsyncPostManager* manager = ZQPrivateSession::sharedInstance()->postManager();
  std::vector<std::string> announced;
  GetNotificationHub().AddObserver(this, "", manager, [&](const Notification& notice) {
    if (notice.name.find("/analytics/") != std::string::npos &&
        notice.name.find("index.php") == std::string::npos)
      announced.push_back(notice.name + " " +
                          std::to_string(notice.userInfo.Find("status")->IntegerValue()));
  });
  for (const std::string& path : paths) {
    auto record = std::make_shared<ZQAnalyticData>();
    record->_url = At(path);
    record->_mainDataDictionary->Set("event", PlatformValue::String(path));
    manager->scheduleDataForPost(record);
  }
  RunUntil([&] { return announced.size() == 2; });
  GetNotificationHub().RemoveObserver(this);
  std::sort(announced.begin(), announced.end());
  EXPECT_EQ(announced, (std::vector<std::string>{s_Server->Url(paths[1]) + " 1",
                                                 s_Server->Url(paths[0]) + " 1"}));
  // The next run starts from the queue as this one saved it.
  manager->stopPosting();
  manager->doWriteToFileFromTimer();
  manager->waitForSave();
  manager->clearData();
  {
    ZQAsyncPostManager next;
    next.startPosting();
    RunUntil([&] { return !next.isWaitingForResponsesFromServer(); });
    for (int i = 0; i < 20; ++i) loop.RunOnce(0.01);
  }
  std::map<std::string, int> stored;
  for (const ServicesServer::Request& request : Received())
    if (request.method == "POST") ++stored[request.path];
  EXPECT_EQ(stored, (std::map<std::string, int>{{paths[0], 1}, {paths[1], 1}}));
}

TEST_F(PostQueueServerTest, TwentyPostsDrainWithOneRetryEach) {
  std::string scenarios = "{";
  for (int i = 0; i < 20; ++i)
    scenarios += std::string(i ? "," : "") + "\"/lite/achievement_obtained" + std::to_string(i) +
                 "\":{\"fail_first\":1,\"unsigned\":true}";
  s_Server->SetScenarios(scenarios + "}");
  ZQAsyncPostManager* manager = ZQPrivateSession::sharedInstance()->postManager();
  int accepted = 0;
  GetNotificationHub().AddObserver(this, "", manager, [&](const Notification& notice) {
    if (notice.name.find("achievement_obtained") != std::string::npos)
      accepted += notice.userInfo.Find("status")->IntegerValue() == 1 ? 1 : 0;
  });
  for (int i = 0; i < 20; ++i)
    manager->scheduleDataForPost(
        std::make_shared<ZQAchievementData>(At("/lite/achievement_obtained" + std::to_string(i))));
  RunUntil([&] { return !manager->isWaitingForResponsesFromServer(); });
  GetNotificationHub().RemoveObserver(this);
  EXPECT_EQ(accepted, 20);
  const std::vector<ServicesServer::Request> received = Received();
  EXPECT_EQ(received.size(), 40u);
  for (const ServicesServer::Request& request : received) EXPECT_EQ(request.method, "POST");
}

}  // namespace
