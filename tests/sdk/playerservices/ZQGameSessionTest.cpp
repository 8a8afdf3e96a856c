// The game session: the daily configuration download and its notice, the game's hand-over, the
// keychain copy, the usage log and the one-time installation event; and a configuration
// downloaded from the local server.
#include <gtest/gtest.h>

#include "ServicesServerTest.h"
#include "platform/linux/Keychain.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQGameSession.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQKeychainWrapper.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQServerDataClasses.h"

namespace {

// Every configuration notice as "YES name" / "NO -".
class ConfigurationNotices {
 public:
  // Each notice must carry "success", which is read without a check; "config" may be missing and
  // then shows as "-". The callback captures this object, so the destructor has to unsubscribe it.
  ConfigurationNotices() {
    GetNotificationHub().AddObserver(
        this, kZQGameSessionConfigurationUpdate, nullptr, [this](const Notification& notice) {
          const PlatformValue* config = notice.userInfo.Find("config");
          lines.push_back(std::string(notice.userInfo.Find("success")->BoolValue() ? "YES" : "NO") +
                          " " + (config ? config->Find("name")->StringValue() : "-"));
        });
  }
  ~ConfigurationNotices() { GetNotificationHub().RemoveObserver(this); }
  // Hands over the lines and empties the list, so each expectation covers only the notices since
  // the last call. Waiting loops look at the lines directly in order not to consume them.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  std::vector<std::string> lines;
};

// The notices member subscribes before the constructor body starts the session, so nothing
// announced during the start is missed.
class GameSessionTest : public SdkTest {
 protected:
  GameSessionTest() { StartSession(); }
  // Looked up on each call and not kept, because several tests release the shared instance in the
  // middle and go on with a new one.
  ZQGameSession& Game() { return ZQGameSession::sharedInstance(); }
  ConfigurationNotices notices;
};

TEST_F(GameSessionTest, AtMostOneDownloadADay) {
  const double now = WallClock::SecondsSince1970();
  // The expected address uses the same signature function as the session, so this pins the layout
  // of the address and the inputs of the signature, not the signature's own value.
  const std::string url = GetIntegrationSettings().pageBaseUrl + "abconfigurations/request?sig=" +
                          ZQConfigurationSignature("1234567890", "abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(ZQGameSession::urlForConfigurationData()->absoluteString(), url);
  // Downloads off (this edition's default): nothing, not even a notice.
  Game().setGameConfigDownloadedTimeStamp(0);
  // A stamp of 0 makes a download long overdue, so only the disabled setting can be holding it
  // back.
  Game().downloadConfiguration();
  EXPECT_TRUE(notices.Take().empty());
  EXPECT_TRUE(ZQFetchManager::sharedInstance().fetchQueue().empty());

  ZQPrivateSession::sharedInstance()->activateLantrelSetting(10, PlatformValue::String("YES"));
  EXPECT_TRUE(Game().downloadConfigurationsEnabled());
  // The notices listed are those of the download call alone; fetched tells whether a request must
  // stand in the queue afterwards.
  struct Case {
    double hoursAgo;
    bool held;
    std::vector<std::string> notices;
    bool fetched;
  };
  // The limit lies between 23 and 25 hours in either direction. Within it the notice only reports
  // whether a configuration is held: "YES default" with one, "NO -" without.
  const Case cases[] = {
      {23, false, {"NO -"}, false},
      {23, true, {"YES default"}, false},
      // Fetched: the outside host is refused at once here, so the failure's notice follows.
      {25, false, {"NO -"}, true},
      {-25, false, {"NO -"}, true},  // a clock a day in the future
      {-23, false, {"NO -"}, false},
  };
  for (const Case& c : cases) {
    // A configuration held by the previous case would change the notice, and its queued request
    // would spoil the size check, so both are dropped first.
    ZQGameSession::releaseSharedInstance();
    ZQFetchManager::sharedInstance().stopFetching();
    // 25 hours ago is now - 90000 s; -25 puts the stamp 90000 s ahead of the clock, which also
    // counts as out of date.
    Game().setGameConfigDownloadedTimeStamp(now - c.hoursAgo * 3600.0);
    if (c.held) Game().initialiseConfigurationWithDataString("{}", "json");
    // Handing in a configuration announces itself, so that notice is discarded before the call
    // under test.
    notices.Take();
    Game().downloadConfiguration();
    EXPECT_EQ(notices.Take(), c.notices) << c.hoursAgo;
    const auto& queue = ZQFetchManager::sharedInstance().fetchQueue();
    ASSERT_EQ(queue.size(), c.fetched ? 1u : 0u) << c.hoursAgo;
    if (!c.fetched) continue;
    EXPECT_EQ(queue[0]->_url->absoluteString(), url);
    EXPECT_EQ(queue[0]->_fetchPriority, 700u);
    EXPECT_EQ(queue[0]->_dataType, ZQConfigurationData::kDataType);
    // The time stamp written is still the old one.
    EXPECT_EQ(ZQDataStore::sharedInstance()
                  .objectForKey(ZQDataStoreKey::kGameConfigTimestamp)
                  ->NumberValue(),
              now - c.hoursAgo * 3600.0);
  }
  // The last case leaves nothing queued, but this still stops the fetching the test set off.
  ZQFetchManager::sharedInstance().stopFetching();
}

TEST_F(GameSessionTest, TheGameHandsInAConfigurationOnlyWhenNoneIsHeld) {
  PlatformValue object = *ZQJSONRead(R"({"speed":3})");
  Game().initialiseConfigurationWithData(object, "xml");
  EXPECT_EQ(Game().gameSessionAnalytics().Find("configuration")->StringValue(), "none");
  Game().initialiseConfigurationWithData(object, "json");
  Game().initialiseConfigurationWithData(*ZQJSONRead(R"({"speed":4})"), "json");
  Game().initialiseConfigurationWithDataString("{}", "json");
  // One notice per call: "xml" is refused with nothing held, the first "json" is taken, and the
  // two later ones are refused while naming the configuration that stays.
  EXPECT_EQ(notices.Take(),
            (std::vector<std::string>{"NO -", "YES default", "NO default", "NO default"}));
  // Speed 3 and not 4: the first accepted configuration wins, whether a later one comes as an
  // object or as a string.
  EXPECT_EQ(Game().gameConfig()->configData(), "{\"speed\":3}");
  EXPECT_EQ(Game().gameConfig()->configDataType(), "json");
  EXPECT_EQ(ZQJSONWrite(Game().gameSessionAnalytics()), "{\"configuration\":\"default\"}");
}

TEST_F(GameSessionTest, TheKeychainKeepsTheConfigurationAcrossLaunches) {
  Game().setEnableKeychainAccess(true);
  Game().initialiseConfigurationWithDataString("{\"a\":1}", "json");
  // A second wrapper on the same item reads back what the session stored, independently of the
  // session's own copy.
  ZQKeychainWrapper item("brevantix", "gameconfig");
  EXPECT_EQ(item.myObjectForKey("gameconfigname")->StringValue(), "default");
  EXPECT_EQ(item.myObjectForKey("gameconfigdata")->StringValue(), "{\"a\":1}");
  notices.Take();
  // The next launch: read from the keychain, announced on the main thread afterwards.
  ZQGameSession::releaseSharedInstance();
  // Access is a setting of the instance, so the new one has to be given it again before it reads
  // the item.
  Game().setEnableKeychainAccess(true);
  EXPECT_EQ(Game().gameConfig()->configName(), "default");
  // The configuration is there at once, but its notice waits for the next turn, which lets a
  // caller subscribe after switching access on.
  EXPECT_TRUE(notices.Take().empty());
  Turn();
  EXPECT_EQ(notices.Take(), std::vector<std::string>{"YES default"});
  // Without keychain access a launch has the time stamp only.
  Game().setEnableKeychainAccess(false);
  EXPECT_FALSE(Game().hasKeychainItem());
  ZQGameSession::releaseSharedInstance();
  // With access off the item is gone from the session, and the instance made afterwards starts
  // without a configuration.
  EXPECT_EQ(Game().gameConfig(), nullptr);
}

TEST_F(GameSessionTest, TheUsageLogAndTheInstallEvent) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // A non-zero offset makes the stamp check below fail if an entry were stamped with the plain
  // clock.
  store.setAnalyticTimeOffset(30.0);
  Game().logUsageForId(std::string("LEVEL_START"), *ZQJSONRead(R"({"level":2})"));
  Game().logUsageForId(std::string(""), std::nullopt);
  Game().logUsageForId(std::nullopt, std::nullopt);
  Game().logUsageForId(std::string(300, 'e'), std::nullopt);
  Game().logUsageForId(std::string(254, 'a') + "\xC3\xA9\xC3\xA9", std::nullopt);
  const PlatformValue log = *store.objectForKey(ZQDataStoreKey::kGameUsage);
  // Five calls leave three entries, since the empty and the missing identifier are not logged. An
  // entry is an array of time, identifier and data, with null where no data was given.
  ASSERT_EQ(log.GetItems().size(), 3u);
  const PlatformValue& first = log.GetItems()[0];
  EXPECT_EQ(first.GetItems()[0].NumberValue(), store.intervalSince1970WithAnalyticOffset());
  EXPECT_EQ(ZQJSONWrite(first.GetItems()[1]) + ZQJSONWrite(first.GetItems()[2]),
            "\"LEVEL_START\"{\"level\":2}");
  EXPECT_EQ(log.GetItems()[1].GetItems()[1].StringValue(), std::string(255, 'e'));
  EXPECT_TRUE(log.GetItems()[1].GetItems()[2].IsNull());
  // Identifiers are cut at 255 characters, not bytes: 254 letters and two accented ones make 256
  // characters, and the 255 kept take 256 bytes. A cut by bytes could split a character.
  EXPECT_EQ(log.GetItems()[2].GetItems()[1].StringValue(), std::string(254, 'a') + "\xC3\xA9");

  // Installation: once over two launches.
  store.removeObject(ZQDataStoreKey::kGameUsage);
  Game().logApplicationInstallEvent();
  // Releasing the services stands for the end of a launch, so what prevents a second event must
  // have been stored. The store is then looked up again instead of through the earlier reference.
  ReleasePlayerServices();
  ZQGameSession::sharedInstance().logApplicationInstallEvent();
  const PlatformValue events =
      *ZQDataStore::sharedInstance().objectForKey(ZQDataStoreKey::kGameUsage);
  ASSERT_EQ(events.GetItems().size(), 1u);
  EXPECT_EQ(events.GetItems()[0].GetItems()[1].StringValue(), "GAME_APP_INSTALL");
}

class GameSessionServerTest : public ServicesServerTest {};

TEST_F(GameSessionServerTest, AConfigurationIsDownloadedAndAFailureTriesAgain) {
  ConfigurationNotices notices;
  // Fetching runs before downloads are enabled, because enabling them starts the request by itself
  // when no stamp exists.
  ZQFetchManager::sharedInstance().startFetching();
  ZQGameSession& game = ZQGameSession::sharedInstance();
  game.setDownloadConfigurationsEnabled(true);  // never downloaded: at once
  RunUntil([&] { return !notices.lines.empty(); });
  EXPECT_EQ(notices.Take(), std::vector<std::string>{"YES variant-b"});
  // Both sides are parsed, so spacing in the downloaded text does not matter.
  EXPECT_EQ(*ZQJSONRead(*game.gameConfig()->configData()),
            *ZQJSONRead(R"({"speed":2,"levels":[1,2]})"));
  const double stamp = game.gameConfigDownloadedTimeStamp();
  EXPECT_EQ(stamp, WallClock::SecondsSince1970());
  const std::vector<ServicesServer::Request> received = Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].path, "/lite/abconfigurations/request");

  // A day and more later the server fails: the notice says NO, the stamp stays, and the next
  // call downloads again at once.
  s_Server->SetScenarios(R"({"/lite/abconfigurations/request": {"status": 500}})");
  // 90000 s is 25 hours, past the daily limit, so the next call does fetch.
  WallClock::AdvanceManual(90000.0);
  game.downloadConfiguration();
  RunUntil([&] { return !notices.lines.empty(); });
  EXPECT_EQ(notices.Take(), std::vector<std::string>{"NO variant-b"});
  // The stamp moves on success only. That is why the call below can download again without any
  // further advance of the clock.
  EXPECT_EQ(game.gameConfigDownloadedTimeStamp(), stamp);
  s_Server->SetScenarios("{}");
  game.downloadConfiguration();
  RunUntil([&] { return !notices.lines.empty(); });
  EXPECT_EQ(notices.Take(), std::vector<std::string>{"YES variant-b"});
  EXPECT_EQ(game.gameConfigDownloadedTimeStamp(), WallClock::SecondsSince1970());
}

}  // namespace
