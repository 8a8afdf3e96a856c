// The fetch queue and page cache: the sorted walk with its budget of six and the urgent
// objects, cache placement, completions by status, the cleans and prefetches, the saves on the
// virtual clock and across a restart, and pages fetched from the local server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "LogCapture.h"
#include "ServicesServerTest.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ServiceStandIns.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQTheming.h"

namespace {

using Data = std::shared_ptr<ZQAbstractServerData>;

std::string Envelope(const char* type, const std::string& data = "{\"title\":\"t\"}",
                     const std::string& internal = "") {
  return std::string("{\"meta\":{\"type\":\"") + type + "\",\"timestamp\":5},\"data\":" + data +
         (internal.empty() ? "" : ",\"internal\":" + internal) + "}";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every announcement as "name status [waspost] [-> redirecturl]".
class Announcements {
 public:
  explicit Announcements(const void* sender) {
    GetNotificationHub().AddObserver(this, "", sender, [this](const Notification& notice) {
      std::string line =
          notice.name + " " + std::to_string(notice.userInfo.Find("status")->IntegerValue());
      EXPECT_EQ(notice.userInfo.Find("url")->StringValue(), notice.name);
      if (const PlatformValue* post = notice.userInfo.Find("waspost"))
        line += " " + post->StringValue();
      if (const PlatformValue* redirect = notice.userInfo.Find("redirecturl"))
        line += " -> " + redirect->StringValue();
      lines.push_back(line);
    });
  }
  ~Announcements() { GetNotificationHub().RemoveObserver(this); }
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  std::vector<std::string> lines;
};

class FetchQueueTest : public SdkTest {
 protected:
  FetchQueueTest() : manager(&ZQFetchManager::sharedInstance()), announced(manager) {
    StartSession();
  }

  // An object for a port where nothing listens: "in flight" until the loop turns.
  static std::string Url(const std::string& name) { return "https://localhost:1/lite/" + name; }
  static std::shared_ptr<ZQUIDescription> Page(const std::string& name) {
    return std::make_shared<ZQUIDescription>(URL::Parse(Url(name)), 0, 0);
  }
  static Data Image(const std::string& name) {
    return std::make_shared<ZQImageData>(URL::Parse(Url(name)));
  }
  // What the transport does at the end of a request: the body received, the final URL.
  void Complete(const Data& data, int status, const std::optional<std::string>& body = {},
                const std::optional<std::string>& finalUrl = {}) {
    data->clearDelegate();
    data->_networkOpInProgress = false;
    if (body) data->_receivedData = std::vector<uint8_t>(body->begin(), body->end());
    if (finalUrl) {
      data->_urlResponse.emplace();
      data->_urlResponse->url = *URL::Parse(*finalUrl);
    }
    manager->serverDataFinishedNetworkOpWithStatus(*data, status);
    data->_urlResponse.reset();
  }
  // Fetched and cached as the body says.
  Data Fetched(const Data& data, const std::string& body) {
    manager->queueServerDataForFetchWithPriority(data, 10, 0);
    Complete(data, ZQNetworkOpSuccess, body);
    return manager->serverDataForURL(data->_url);
  }
  // The queue in its order: P running, - waiting.
  std::string Flights() const {
    std::string flags;
    for (const Data& data : manager->fetchQueue()) flags += data->_networkOpInProgress ? 'P' : '-';
    return flags;
  }
  static std::vector<std::string> Names(const ZQFetchManager::List& list) {
    std::vector<std::string> names;
    for (const Data& data : list)
      names.push_back(data->_url ? data->_url->path().substr(6) : std::string("(none)"));
    return names;
  }
  // Moves the virtual clock on by seconds, turning the loop (the connections' timers too).
  void RunFor(double seconds) {
    const double end = TimeSource::GetTimeSinceStartup() + seconds;
    for (int turn = 0; turn < 10000 && TimeSource::GetTimeSinceStartup() < end - 1e-9; ++turn)
      loop.RunOnce(end - TimeSource::GetTimeSinceStartup());
  }
  void AbandonQueue() {
    for (const Data& data : manager->fetchQueue()) data->clearDelegate();
  }

  ZQFetchManager* manager;
  Announcements announced;
};

TEST_F(FetchQueueTest, SixAtATimeInPriorityOrderAndUrgentOnesAtOnce) {
  std::vector<Data> pages;
  for (int i = 0; i < 8; ++i) pages.push_back(Page("p" + std::to_string(i) + ".cuid"));
  Data image = Image("banner.png");
  for (const Data& page : pages) manager->queueServerDataForFetchWithPriority(page, 100, 0);
  manager->queueServerDataForFetchWithPriority(image, 400, 0);
  // Six pages start; the image waits at the end.
  EXPECT_EQ(Flights(), "PPPPPP---");
  EXPECT_EQ(manager->fetchQueue().back(), image);
  Complete(pages[0], ZQNetworkOpSuccess, Envelope("uidesc"));
  EXPECT_EQ(Flights(), "PPPPPP--");
  Complete(pages[1], ZQNetworkOpSuccess, Envelope("uidesc"));
  EXPECT_EQ(Flights(), "PPPPPP-");
  // A post at priority 10 starts while six run.
  auto post = Page("form.cuid");
  post->_postData = std::vector<uint8_t>{'a', '=', '1'};
  EXPECT_EQ(manager->queueServerDataForPost(post), 0);
  EXPECT_EQ(Flights(), "PPPPPPP-");
  EXPECT_EQ(manager->fetchQueue().front(), post);
  EXPECT_EQ(post->_fetchPriority, 10u);
  // So does a page at 10 (effective priority 4 + 6); one at 101 waits behind the pages.
  auto urgent = Page("urgent.cuid"), next = Page("next.cuid");
  manager->queueServerDataForFetchWithPriority(urgent, 4, 6);
  manager->queueServerDataForFetchWithPriority(next, 100, 1);
  EXPECT_TRUE(urgent->_networkOpInProgress);
  EXPECT_FALSE(next->_networkOpInProgress);
  EXPECT_EQ(next->_fetchPriority, 101u);
  AbandonQueue();
}

TEST_F(FetchQueueTest, QueueingAQueuedUrlRenewsItAndPrioritiesSortUnsigned) {
  // A cached copy of the page, then the page queued and failed twice.
  Fetched(Page("news.cuid"), Envelope("uidesc"));
  manager->stopFetching();
  manager->startFetching();
  auto first = Page("news.cuid");
  EXPECT_EQ(manager->queueServerDataForFetchWithPriority(first, 300, 0), 2);
  Complete(first, ZQNetworkOpFailed);
  Complete(first, ZQNetworkOpFailed);
  EXPECT_EQ(first->_networkOpAttemptCount, 2);
  EXPECT_FALSE(first->_networkOpInProgress);
  // A second object for the URL renews the first and is not added.
  auto second = Page("news.cuid");
  EXPECT_EQ(manager->queueServerDataForFetchWithPriority(second, 20, 3), 2);
  ASSERT_EQ(manager->fetchQueue().size(), 1u);
  EXPECT_EQ(manager->fetchQueue()[0], first);
  EXPECT_EQ(first->_fetchPriority, 23u);
  EXPECT_EQ(first->_networkOpAttemptCount, 1);  // renewed and started again
  EXPECT_TRUE(first->_networkOpInProgress);
  // 0xFFFFFFF0 + 0x20 wraps to 0x10; 0xFFFFFFF0 sorts after 400.
  Data wrapped = Page("wrapped.cuid"), high = Page("high.cuid"), image = Image("i.png");
  manager->queueServerDataForFetchWithPriority(high, 0xFFFFFFF0u, 0);
  manager->queueServerDataForFetchWithPriority(image, 400, 0);
  manager->queueServerDataForFetchWithPriority(wrapped, 0xFFFFFFF0u, 0x20);
  EXPECT_EQ(Names(manager->fetchQueue()),
            (std::vector<std::string>{"wrapped.cuid", "news.cuid", "i.png", "high.cuid"}));
  AbandonQueue();
}

TEST_F(FetchQueueTest, WhereResultsAreCached) {
  struct Case {
    std::string name;
    std::function<Data()> make;
    std::string body;
    char cache;  // P permanent, T temporary, - none
  };
  auto placed = [](const char* name) {
    Data image = std::make_shared<ZQImageData>(URL::Parse(Url(name)));
    image->_placeInPermanentCache = true;
    return image;
  };
  const Case cases[] = {
      {"base.cuid", [] { return Page("base.cuid"); },
       Envelope("uidesc", R"({"cache":"x,basedata"})"), 'P'},
      {"BASE.cuid", [] { return Page("BASE.cuid"); }, Envelope("uidesc", R"({"cache":"BaseData"})"),
       'T'},
      {"plain.cuid", [] { return Page("plain.cuid"); }, Envelope("uidesc"), 'T'},
      {"nocache.cuid", [] { return Page("nocache.cuid"); },
       Envelope("uidesc", R"({"cache":"basedata"})", R"({"nocache":true})"), '-'},
      {"advert_global.img", [&] { return placed("advert_global.img"); }, "bytes", 'P'},
      {"other.img", [&] { return placed("other.img"); }, "bytes", 'T'},
      {"advert_global.img2", [] { return Image("advert_global.img2"); }, "bytes", 'T'},
      {"board", [] { return Page("board"); }, Envelope("leaderboard"), 'T'},
      {"player", [] { return Page("player"); }, Envelope("playerdata"), 'T'},
      {"record", [] { return Page("record"); }, Envelope("analytic"), '-'},
      {"token", [] { return Page("token"); }, Envelope("token"), '-'},
      {"null", [] { return Page("null"); }, Envelope("nullpost"), '-'},
  };
  for (const Case& c : cases) {
    Data data = c.make();
    manager->queueServerDataForFetchWithPriority(data, 10, 0);
    Complete(data, ZQNetworkOpSuccess, c.body);
    const auto& permanent = manager->permanentDataCache();
    const auto& temporary = manager->temporaryDataCache();
    const std::vector<std::string> inPermanent = Names(permanent), inTemporary = Names(temporary);
    const bool p = std::find(inPermanent.begin(), inPermanent.end(), c.name) != inPermanent.end();
    const bool t = std::find(inTemporary.begin(), inTemporary.end(), c.name) != inTemporary.end();
    EXPECT_EQ(p ? 'P' : t ? 'T' : '-', c.cache) << c.name;
    EXPECT_EQ(manager->statusForURL(Url(c.name)), c.cache == '-' ? 0 : 1) << c.name;
  }
  EXPECT_TRUE(manager->fetchQueue().empty());
}

TEST_F(FetchQueueTest, ASuccessIsCachedFreshAndAnnounced) {
  auto page = Page("news.cuid");
  page->_sourceUrl = URL::Parse(Url("home.cuid"));
  auto post = Page("signin.cuid");
  post->_postData = std::vector<uint8_t>{'x'};
  manager->queueServerDataForFetchWithPriority(page, 100, 0);
  manager->queueServerDataForPost(post);
  Complete(page, ZQNetworkOpSuccess, Envelope("uidesc", R"({"title":"News"})"),
           Url("elsewhere/news.cuid"));
  Complete(post, ZQNetworkOpSuccess, Envelope("uidesc"));
  EXPECT_EQ(announced.Take(),
            (std::vector<std::string>{Url("news.cuid") + " 1 -> " + Url("elsewhere/news.cuid"),
                                      Url("signin.cuid") + " 1 YES"}));
  Data cached = manager->serverDataForURL(Url("news.cuid"));
  ASSERT_NE(cached, nullptr);
  EXPECT_NE(cached, page);  // the parsed result
  EXPECT_TRUE(cached->_freshThisSession);
  EXPECT_EQ(cached->_sourceUrl->absoluteString(), Url("home.cuid"));
  EXPECT_EQ(dynamic_cast<ZQUIDescription&>(*cached).viewTitle(), "News");
  EXPECT_TRUE(manager->fetchQueue().empty());

  // A body that is not an envelope is a failed attempt: the older copy stays and is announced
  // with "status" 2 at the second attempt.
  auto again = Page("news.cuid");
  manager->queueServerDataForFetchWithPriority(again, 100, 0);
  Complete(again, ZQNetworkOpSuccess, "<html>captive portal</html>");
  EXPECT_TRUE(announced.Take().empty());
  EXPECT_TRUE(again->_networkOpInProgress);  // started again at once
  Complete(again, ZQNetworkOpSuccess, "{\"no\":\"meta\"}");
  EXPECT_EQ(announced.Take(), std::vector<std::string>{Url("news.cuid") + " 2"});
  EXPECT_EQ(manager->serverDataForURL(Url("news.cuid")), cached);
  ASSERT_EQ(manager->fetchQueue().size(), 1u);

  // A success without a body re-caches an object that has data of its own, not one without.
  manager->stopFetching();
  manager->startFetching();
  auto known = Page("known.cuid");
  known->_mainDataDictionary = *ZQJSONRead(R"({"title":"K"})");
  manager->queueServerDataForFetchWithPriority(known, 10, 0);
  Complete(known, ZQNetworkOpSuccess);
  auto empty = Page("empty.cuid");
  manager->queueServerDataForFetchWithPriority(empty, 10, 0);
  Complete(empty, ZQNetworkOpSuccess);
  EXPECT_EQ(announced.Take(), std::vector<std::string>{Url("known.cuid") + " 1"});
  EXPECT_EQ(manager->serverDataForURL(Url("known.cuid")), known);
  EXPECT_TRUE(known->_freshThisSession);
  EXPECT_EQ(manager->statusForURL(Url("empty.cuid")), 0);
}

TEST_F(FetchQueueTest, FailuresGoneAndBadRequests) {
  Fetched(Page("old.cuid"), Envelope("uidesc"));
  announced.Take();
  // Failures: announced at the second attempt only, then held until the network changes.
  auto fresh = Page("fresh.cuid"), old = Page("old.cuid");
  manager->queueServerDataForFetchWithPriority(fresh, 100, 0);
  manager->queueServerDataForFetchWithPriority(old, 100, 0);
  for (int status : {ZQNetworkOpFailed, ZQNetworkOpServerError}) {
    Complete(fresh, status);
    Complete(old, status == ZQNetworkOpFailed ? ZQNetworkOpNotFound : ZQNetworkOpRedirected);
  }
  EXPECT_EQ(announced.Take(),
            (std::vector<std::string>{Url("fresh.cuid") + " 0", Url("old.cuid") + " 2"}));
  EXPECT_EQ(Flights(), "--");
  manager->processOutstandingFetches();
  EXPECT_EQ(Flights(), "--");
  ZQPrivateSession::sharedInstance()->getReachability()->SetStatus(1);
  EXPECT_EQ(Flights(), "PP");
  EXPECT_EQ(fresh->_networkOpAttemptCount, 1);
  AbandonQueue();
  manager->stopFetching();
  manager->startFetching();

  // A bad request: "status" 3 and the object stays queued.
  auto bad = Page("bad.cuid");
  manager->queueServerDataForFetchWithPriority(bad, 100, 0);
  Complete(bad, ZQNetworkOpBadRequest);
  EXPECT_EQ(announced.Take(), std::vector<std::string>{Url("bad.cuid") + " 3"});
  EXPECT_EQ(manager->fetchQueue().size(), 1u);
  manager->stopFetching();
  manager->clearDataWithCompleteClean(true);
  manager->startFetching();

  // A closed challenge: its page goes to the temporary cache, "status" 1, still queued.
  auto challenge =
      std::make_shared<ZQUIDescription>(URL::Parse(Url("challenge_start?challengeID=7")), 10, 0);
  manager->queueServerDataForFetchWithPriority(challenge, 10, 0);
  Complete(challenge, ZQNetworkOpGone, Envelope("uidesc", R"({"title":"Closed"})"));
  EXPECT_EQ(announced.Take(),
            std::vector<std::string>{Url("challenge_start?challengeID=7") + " 1"});
  EXPECT_EQ(manager->fetchQueue().size(), 1u);
  EXPECT_EQ(manager->temporaryDataCache().size(), 1u);
  manager->stopFetching();
  manager->clearDataWithCompleteClean(true);
  manager->startFetching();

  // Any other 410 removes the URL and its query variants everywhere, quietly; other URLs that
  // merely begin with it stay.
  for (const char* name : {"g.cuid", "g.cuid?tab=2", "g.cuid#top", "g.cuid2", "g.cuid/x"})
    Fetched(Page(name), Envelope("uidesc", R"({"cache":"basedata"})"));
  Fetched(Page("g.cuid?t=1"), Envelope("uidesc"));
  auto gone = Page("g.cuid"), queuedVariant = Page("g.cuid?q=1"), other = Page("h.cuid");
  for (const Data& data : {Data(gone), Data(queuedVariant), Data(other)})
    manager->queueServerDataForFetchWithPriority(data, 100, 0);
  announced.Take();
  Complete(gone, ZQNetworkOpGone);
  EXPECT_TRUE(announced.Take().empty());
  EXPECT_EQ(Names(manager->permanentDataCache()),
            (std::vector<std::string>{"g.cuid2", "g.cuid/x"}));
  EXPECT_TRUE(manager->temporaryDataCache().empty());
  EXPECT_EQ(Names(manager->fetchQueue()), std::vector<std::string>{"h.cuid"});
  AbandonQueue();
}

TEST_F(FetchQueueTest, CleansAndPrefetches) {
  // The first success after clearDataOnFirstConnection cleans everything once.
  Fetched(Page("kept.cuid"), Envelope("uidesc", R"({"cache":"basedata"})"));
  manager->clearDataOnFirstConnection();
  Fetched(Page("first.cuid"), Envelope("uidesc"));
  EXPECT_EQ(Names(manager->temporaryDataCache()), std::vector<std::string>{"first.cuid"});
  EXPECT_TRUE(manager->permanentDataCache().empty());
  manager->clearDataOnFirstConnection();
  Fetched(Page("second.cuid"), Envelope("uidesc"));
  EXPECT_EQ(manager->temporaryDataCache().size(), 2u);  // once per run

  // The partial clean keeps "basedata" pages, the global advert and the splash page.
  Data advert = std::make_shared<ZQImageData>(URL::Parse(Url("advert_global.img")));
  advert->_placeInPermanentCache = true;
  Fetched(advert, "png");
  Fetched(Page("base.cuid"), Envelope("uidesc", R"({"cache":"basedata"})"));
  Fetched(Page("splash.cuid"), Envelope("uidesc"));
  Fetched(Page("board"), Envelope("leaderboard"));
  manager->clearDataWithCompleteClean(false);
  EXPECT_EQ(Names(manager->permanentDataCache()),
            (std::vector<std::string>{"advert_global.img", "base.cuid"}));
  EXPECT_EQ(Names(manager->temporaryDataCache()), std::vector<std::string>{"splash.cuid"});

  // prefetchURL: an unknown URL as a new page at 100, a stale known one again, a fresh one not.
  manager->stopFetching();
  manager->startFetching();
  manager->permanentDataCache().back()->_freshThisSession = false;
  manager->prefetchURL(Url("unknown.cuid"));
  manager->prefetchURL(Url("base.cuid"));
  manager->prefetchURL(Url("splash.cuid"));
  EXPECT_EQ(Names(manager->fetchQueue()), (std::vector<std::string>{"unknown.cuid", "base.cuid"}));
  for (const Data& data : manager->fetchQueue()) EXPECT_EQ(data->_fetchPriority, 100u);
  EXPECT_NE(dynamic_cast<ZQUIDescription*>(manager->fetchQueue()[0].get()), nullptr);
  EXPECT_EQ(manager->fetchQueue()[1], manager->permanentDataCache().back());
  manager->stopFetching();

  // The standard tabs, by the theme's capabilities.
  GetIntegrationSettings().pageBaseUrl = Url("");
  struct Case {
    const char* capabilities;
    std::vector<std::string> pages;
  };
  const std::vector<std::string> three = {"profile.cuid", "leaderboard.cuid", "achievements.cuid"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> pages = three;
    pages.insert(pages.end(), more.begin(), more.end());
    return pages;
  };
  const Case cases[] = {
      {"", with({"challenges.cuid", "gifts_and_market.cuid"})},
      {"giftingtab", with({"gifts_and_market.cuid"})},
      {"challengestab,giftingtab", with({"challenges.cuid", "gifts_and_market.cuid"})},
      {"other", three},
  };
  for (const Case& c : cases) {
    ZQTheming::sharedInstance().SetCapsForTests(c.capabilities);
    manager->attemptToPrefetchTabs();
    EXPECT_EQ(Names(manager->fetchQueue()), c.pages) << c.capabilities;
    manager->stopFetching();
  }
}

TEST_F(FetchQueueTest, SavesOnTheVirtualClockAndAcrossARestart) {
  const std::string file = ZQFetchManager::saveFilePath();
  manager->stopFetching();  // not started: saves wait 3.0 s and run on a background thread
  loop.RunOnce(0.0);
  Fetched(Page("base.cuid"), Envelope("uidesc", R"({"title":"Kept","cache":"basedata"})"));
  Fetched(Page("run.cuid"), Envelope("uidesc"));
  EXPECT_TRUE(manager->isSavePending());
  Fetched(Page("base2.cuid"), Envelope("uidesc", R"({"cache":"basedata"})"));
  RunFor(2.9);
  EXPECT_FALSE(std::filesystem::exists(file));
  RunFor(0.2);
  manager->waitForSave();
  EXPECT_FALSE(manager->isSavePending());
  std::optional<PlatformValue> saved = ReadKeyedArchiveFile(file);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->GetItems().size(), 2u);
  EXPECT_EQ(manager->cacheHighWaterMark(), 2);
  // A standard tool reads the file.
  EXPECT_EQ(std::system(("/usr/bin/python3 -m json.tool " + file + " > /dev/null").c_str()), 0);

  // The count equals the mark: nothing to save; -1 forces one.
  manager->writeToFile();
  EXPECT_FALSE(manager->isSavePending());
  manager->clearUrlFromCache(Url("nothing.cuid"));
  manager->writeToFile();
  EXPECT_TRUE(manager->isSavePending());
  // A cancelled save does not hold back the next one.
  manager->stopFetching();
  EXPECT_FALSE(manager->isSavePending());
  manager->writeToFile();
  EXPECT_TRUE(manager->isSavePending());
  manager->stopFetching();
  // Started: the save is made at once, on this thread.
  std::filesystem::remove(file);
  manager->startFetching();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(manager->cacheHighWaterMark(), 2);

  // A replaced permanent page keeps the count but still reaches the file.
  auto renewed = Page("base2.cuid");
  Fetched(renewed, Envelope("uidesc", R"({"title":"Renewed","cache":"basedata"})"));
  EXPECT_NE(ReadFile(file).find("Renewed"), std::string::npos);

  // A restart: the "basedata" pages come from the file, the page of the run is gone.
  ZQFetchManager::releaseSharedInstance();
  ZQFetchManager& restarted = ZQFetchManager::sharedInstance();
  EXPECT_EQ(Names(restarted.permanentDataCache()),
            (std::vector<std::string>{"base.cuid", "base2.cuid"}));
  EXPECT_EQ(restarted.statusForURL(Url("base.cuid")), 1);
  EXPECT_EQ(restarted.serverDataForURL(Url("run.cuid")), nullptr);
  EXPECT_FALSE(restarted.serverDataForURL(Url("base.cuid"))->_freshThisSession);
  EXPECT_EQ(restarted.cacheHighWaterMark(), -1);
  // Without reading the file, and with an unreadable one.
  ZQFetchManager::releaseSharedInstance();
  EXPECT_TRUE(ZQFetchManager::sharedInstanceWithClearDataOnStart().permanentDataCache().empty());
  ZQFetchManager::releaseSharedInstance();
  std::filesystem::remove(file);
  std::ofstream(file) << "{\"$archive\": [damaged";
  EXPECT_TRUE(ZQFetchManager::sharedInstance().permanentDataCache().empty());
}

TEST_F(FetchQueueTest, LookupsFollowEveryChange) {
  // The index beside the lists: first match by list order, removal of the first of two, a
  // redirected page renamed.
  Fetched(Page("a.cuid"), Envelope("uidesc", R"({"cache":"basedata"})"));
  Fetched(Page("a.cuid"), Envelope("uidesc"));  // replaces the permanent copy
  EXPECT_TRUE(manager->temporaryDataCache().size() == 1u && manager->permanentDataCache().empty());
  auto post1 = Page("a.cuid"), post2 = Page("a.cuid");
  post1->_postData = post2->_postData = std::vector<uint8_t>{'p'};
  manager->queueServerDataForPost(post1);
  manager->queueServerDataForPost(post2);
  EXPECT_EQ(manager->statusForURL(Url("a.cuid")), 2);
  EXPECT_EQ(manager->serverDataForURL(Url("a.cuid")), manager->temporaryDataCache()[0]);
  manager->clearUrlFromCache(Url("a.cuid"));
  EXPECT_EQ(manager->serverDataForURL(Url("a.cuid")), post1);
  EXPECT_EQ(manager->statusForURL(Url("a.cuid")), 0);
  Complete(post1, ZQNetworkOpFailed);
  Complete(post1, ZQNetworkOpFailed);
  manager->clearUrlFromFetchQueue(Url("a.cuid"));
  EXPECT_EQ(manager->serverDataForURL(Url("a.cuid")), nullptr);
  // The transport renames a redirected page right after clearing its final URL.
  Data moved = Fetched(Page("b.cuid"), Envelope("uidesc"));
  manager->clearUrlFromCache(Url("c.cuid"));
  moved->_url = URL::Parse(Url("c.cuid"));
  EXPECT_EQ(manager->serverDataForURL(Url("b.cuid")), nullptr);
  EXPECT_EQ(manager->serverDataForURL(Url("c.cuid")), moved);
}

class FetchQueueServerTest : public ServicesServerTest {
 protected:
  ZQFetchManager& Manager() {
    ZQFetchManager& manager = ZQFetchManager::sharedInstance();
    manager.startFetching();
    return manager;
  }
};

TEST_F(FetchQueueServerTest, APageIsFetchedAnnouncedSavedAndServedAfterARestart) {
  s_Server->SetScenarios(R"({"/lite/home.cuid": {"status": 200,
      "body": "{\"meta\":{\"type\":\"uidesc\",\"timestamp\":1},\"data\":{\"title\":\"Home\",\"cache\":\"basedata\"}}"},
    "/lite/old.cuid": {"status": 302, "headers": {"Location": "/lite/older.cuid"}},
    "/lite/older.cuid": {"status": 301, "headers": {"Location": "/lite/new.cuid"}}})");
  ZQFetchManager& manager = Manager();
  Announcements announced(&manager);
  const std::string home = s_Server->Url("/lite/home.cuid");
  manager.queueServerDataForFetchWithPriority(
      std::make_shared<ZQUIDescription>(URL::Parse(home), 10, 0), 10, 0);
  manager.queueServerDataForFetchWithPriority(
      std::make_shared<ZQUIDescription>(At("/lite/old.cuid"), 10, 0), 10, 0);
  RunUntil([&] { return manager.fetchQueue().empty(); });
  std::sort(announced.lines.begin(), announced.lines.end());
  EXPECT_EQ(announced.lines,
            (std::vector<std::string>{home + " 1", s_Server->Url("/lite/old.cuid") + " 1 -> " +
                                                       s_Server->Url("/lite/new.cuid")}));
  const std::vector<ServicesServer::Request> received = Received();
  ASSERT_EQ(received.size(), 4u);  // home, and the chain of three
  for (const ServicesServer::Request& request : received)
    EXPECT_TRUE(request.Header("x-lantrel-secret")) << request.path;

  EXPECT_NE(ReadFile(ZQFetchManager::saveFilePath()).find("Home"), std::string::npos);
  ZQFetchManager::releaseSharedInstance();
  Data cached = ZQFetchManager::sharedInstance().serverDataForURL(home);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(dynamic_cast<ZQUIDescription&>(*cached).viewTitle(), "Home");
  EXPECT_EQ(ZQFetchManager::sharedInstance().serverDataForURL(s_Server->Url("/lite/old.cuid")),
            nullptr);  // a page of the run
}

// Each fetch the queue gives up on (after its two attempts) logs one line: the request, without
// its query (which carries the signature and the player), and why.
TEST_F(FetchQueueServerTest, AFetchGivenUpOnLogsOneLineWithTheRequestAndTheReason) {
  s_Server->SetScenarios(
      R"({"/lite/huge.cuid": {"status": 200, "body_size": 300000, "unsigned": true},
    "/lite/short.cuid": {"status": 200, "body": "abc", "content_length": 50, "unsigned": true},
    "/lite/portal.cuid": {"status": 200, "body": "<html>sign in</html>", "unsigned": true}})");
  GetIntegrationSettings().maxResponseBytes = 100000;
  ZQFetchManager& manager = Manager();
  LogCapture log;
  const std::pair<const char*, const char*> cases[] = {
      {"/lite/huge.cuid", "oversized body after HTTP status 200"},
      {"/lite/short.cuid", "body cut short after HTTP status 200"},
      {"/lite/portal.cuid", "bad JSON"}};
  for (const auto& [path, reason] : cases)
    manager.queueServerDataForFetchWithPriority(
        std::make_shared<ZQUIDescription>(
            URL::Parse(s_Server->Url(std::string(path) + "?uid=player-7&sig=0123abcd")), 10, 0),
        10, 0);
  auto linesWith = [&](const std::string& text) {
    int n = 0;
    for (const LogRecord& record : log.Records())
      n += record.message.find(text) != std::string::npos ? 1 : 0;
    return n;
  };
  RunUntil([&] { return linesWith("Gave up on ") == 3; });
  for (int i = 0; i < 3; ++i) loop.RunOnce(0.05);  // a second line would show
  EXPECT_EQ(linesWith("Gave up on "), 3) << log.Console();
  for (const auto& [path, reason] : cases)
    EXPECT_EQ(linesWith(std::string("Lantrel Error: Gave up on GET ") + s_Server->Url(path) + ": " +
                        reason),
              1)
        << path << "\n"
        << log.Console();
  EXPECT_EQ(linesWith("0123abcd"), 0);
  EXPECT_EQ(linesWith("player-7"), 0);
  EXPECT_EQ(Received().size(), 6u);  // two attempts each
}

TEST_F(FetchQueueServerTest, FiftyFetchesNeverRunMoreThanSixBesideTheUrgentOnes) {
  std::string scenarios = "{";
  for (int i = 0; i < 50; ++i)
    scenarios += std::string(i ? "," : "") + "\"/lite/p" + std::to_string(i) +
                 ".cuid\":{\"delay\":0.05,\"body\":" +
                 ZQJSONWrite(PlatformValue::String(Envelope("uidesc"))) + "}";
  s_Server->SetScenarios(scenarios + "}");
  ZQFetchManager& manager = Manager();
  int urgent = 0;
  for (int i = 0; i < 50; ++i) {
    const bool isImage = i % 5 == 0;
    const bool isUrgent = i % 10 == 3;
    urgent += isUrgent ? 1 : 0;
    const std::optional<URL> url = At("/lite/p" + std::to_string(i) + ".cuid");
    Data data = isImage ? Data(std::make_shared<ZQImageData>(url))
                        : Data(std::make_shared<ZQUIDescription>(url, 0, 0));
    manager.queueServerDataForFetchWithPriority(data, isUrgent ? 10 : isImage ? 400 : 100, 0);
  }
  RunUntil([&] { return manager.fetchQueue().empty(); });
  const std::vector<ServicesServer::Request> received = Received();
  EXPECT_EQ(received.size(), 50u);
  int most = 0;
  for (const ServicesServer::Request& request : received) most = std::max(most, request.inFlight);
  EXPECT_LE(most, 6 + urgent);
  EXPECT_GE(most, 2);
}

}  // namespace
