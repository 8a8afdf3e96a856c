// The achievement, leaderboard and offer buffers and the session's game-service integration,
// switched on explicitly (setupBuffers, setting 5 "YES"), on the manual wall clock, with the
// service stand-in completing on the calling thread.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PageTestSupport.h"
#include "SdkTestFixture.h"
#include "platform/linux/CookieStorage.h"
#include "platform/linux/FakeGameKit.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQAsyncPostManager.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQUIDescription.h"

namespace {

// 2026-12-17 12:00 UTC, 04:00 in Los Angeles.
constexpr double kNoon = 1797508800.0;

// The lower-case hex MD5 of text by `openssl dgst -md5`, fed through a pipe.
std::string DigestThroughOpenssl(const std::string& text) {
  // One pipe carries the text to the child's standard input, the other brings the digest back. A
  // failed pipe returns an empty string, which no caller can mistake for a digest.
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    // The child must drop its copy of the write end of its own input. While openssl itself held a
    // writer open, it would never see the end of the text and would wait for ever.
    close(in[1]);
    close(out[0]);
    execl("/usr/bin/openssl", "openssl", "dgst", "-md5", "-r", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the forked copy without running the test process's
    // exit handlers or flushing its buffers a second time; the parent then reads nothing and
    // returns an empty string.
    _exit(127);
  }
  close(in[0]);
  // With this write end left open in the parent, the read loop below would never get the 0 that
  // ends it.
  close(out[1]);
  // The text is written whole before anything is read. That cannot deadlock here, because openssl
  // prints its one short line only after the end of its input.
  const ssize_t written = write(in[1], text.data(), text.size());
  EXPECT_EQ(written, static_cast<ssize_t>(text.size()));
  // Closing the last writer is what tells openssl that the text is complete, so it has to come
  // before the first read.
  close(in[1]);
  std::string answer;
  char chunk[256];
  for (ssize_t n; (n = read(out[0], chunk, sizeof(chunk))) > 0;) answer.append(chunk, n);
  close(out[0]);
  int status = 0;
  // Reaps the child so that it does not stay behind as a zombie for the rest of the test run.
  waitpid(pid, &status, 0);
  return answer.substr(0, answer.find(' '));  // "-r": "<digest> *stdin"
}

// Fixture with a started session, a post manager that queues but does not send, and fresh buffers.
// The game service stays off until a test calls GameServiceOn, because one test checks the answers
// given while it is off.
class BufferTest : public SdkTest {
 protected:
  BufferTest() {
    // The clock is fixed before the session starts, so that times taken during the start already
    // count from kNoon.
    WallClock::SetManual(kNoon);
    GetGameKit().ResetForTests();
    GetGameKit().completeOnWorkerThread = false;
    StartSession();
    Turn();
    session().startPostManager();
    session().postManager()->stopPosting();  // the queue is what is looked at
    session().setupBuffers();
  }
  ~BufferTest() override {
    GetGameKit().ResetForTests();
    WallClock::ClearManual();
  }
  static ZQPrivateSession& session() { return *ZQPrivateSession::sharedInstance(); }
  static void GameServiceOn() {
    session().activateLantrelSetting(5, PlatformValue::String("YES"));
    GetGameKit().playerID = "G:1";
    GetGameKit().alias = "Ada";
    GetGameKit().authenticated = true;
  }
  // The queued service posts whose URL contains part.
  static std::vector<std::string> Posts(const std::string& part) {
    // The match is a plain substring search, so callers end an id with "&": "achievementID=a1"
    // alone would also find "achievementID=a10". Entries without a URL are skipped.
    std::vector<std::string> urls;
    for (const auto& data : session().postManager()->serverDataArray())
      if (data->_url && data->_url->absoluteString().find(part) != std::string::npos)
        urls.push_back(data->_url->absoluteString());
    return urls;
  }
  std::string Base() const { return GetIntegrationSettings().pageBaseUrl; }
  ZQAchievementBuffer& buffer() { return *session().achievementBuffer(); }
};

}  // namespace

TEST_F(BufferTest, AchievementsPostOnlyChanges) {
  EXPECT_TRUE(buffer().postAchievement("a1", true, "", false, ""));
  // The same value again adds nothing, which is why the list below holds exactly one URL.
  buffer().postAchievement("a1", true, "", false, "");
  EXPECT_EQ(Posts("achievementID=a1&"),
            std::vector<std::string>{
                Base() + "achievement_obtained?achievementID=a1&value=1&sig=" +
                ZQAchievementSignature(1, "1234567890", "abcdefghijklmnopqrstuvwxyz0123")});
  // Not obtained afterwards: a new post, which replaces the queued one of the same id.
  buffer().postAchievement("a1", false, "", false, "");
  ASSERT_EQ(Posts("achievementID=a1&").size(), 1u);
  EXPECT_NE(Posts("achievementID=a1&")[0].find("value=0"), std::string::npos);
  // The saved state outlives the buffer.
  session().clearBuffers();
  EXPECT_EQ(buffer().previousValueDict(), PlatformValue::Dictionary());
}

TEST_F(BufferTest, AchievementPopups) {
  struct Step {
    const char* id;
    bool obtained;
    const char* description;
    bool always;
    bool answer;
    bool popup;
  };
  // The rows run in order against one buffer and depend on those before them. For p2, the
  // one-character text answers true without a popup, and the real text that follows answers false
  // because the first report has already been recorded.
  const Step steps[] = {
      {"p1", true, "First blood", false, true, true},
      {"p1", true, "First blood", false, false, false},  // shown once
      {"p1", true, "First blood", true, true, true},     // always: shown again
      {"p2", true, "x", false, true, false},             // one character never pops up
      {"p2", true, "Second", false, false, false},       // ... and used up the record
      {"p3", false, "Third", false, true, false},        // not obtained: no longer due
      {"p3", true, "Third", false, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.id) + " " + s.description);
    // A new popup may be shown at once or wait in the queue, so both places are counted. From an
    // idle start the first popup takes the sum from 0 to 1 whichever way it goes.
    const size_t before = session().popupInfoQueue().size() + (session().popupIsActive() ? 1 : 0);
    EXPECT_EQ(buffer().postAchievement(s.id, s.obtained, s.description, s.always, ""), s.answer);
    const size_t after = session().popupInfoQueue().size() + (session().popupIsActive() ? 1 : 0);
    EXPECT_EQ(after > before, s.popup);
  }
}

TEST_F(BufferTest, ReportsOfOneIdNeverDropThoseOfAnotherSharingItsStart) {
  // The longer ids go first on purpose. Reporting "a1" replaces queued posts of the same id, and
  // if that went by the bare start of the id it would take "a10" with it.
  buffer().postAchievement("a10", true, "", false, "");
  buffer().postLeaderboardResult(5, "b10", false, "", false);
  buffer().postAchievement("a1", true, "", false, "");
  buffer().postLeaderboardResult(5, "b1", false, "", false);
  EXPECT_EQ(Posts("achievementID=a10&").size(), 1u);
  EXPECT_EQ(Posts("leaderboardID=b10&").size(), 1u);
  EXPECT_EQ(Posts("achievementID=a1&").size(), 1u);
}

TEST_F(BufferTest, AnIdCannotAddOrOverrideFieldsOfItsSignedPost) {
  buffer().postAchievement("a&value=0#x", true, "", false, "");
  buffer().postLeaderboardResult(5, "b?sig=1+2%", false, "", false);
  // The id's own "&", "=" and "#" arrive as %26, %3D and %23, so the real value=1 and sig fields
  // still follow it. An unescaped "#" would turn the rest of the URL into a fragment.
  EXPECT_EQ(Posts("achievementID=a%26value%3D0%23x&value=1&sig=").size(), 1u);
  EXPECT_EQ(Posts("leaderboardID=b%3Fsig%3D1%2B2%25&value=").size(), 1u);
}

TEST_F(BufferTest, AReportThatFormsNoUrlIsLoggedAndNotTakenAsSent) {
  buffer().postAchievement("has space", true, "", false, "");
  EXPECT_TRUE(Posts("achievement_obtained").empty());
  // A value recorded here would make a later report of the same state look like a repeat, and it
  // would be dropped.
  EXPECT_EQ(buffer().previousValueDict().Find("has space"), nullptr);
  EXPECT_EQ(log.Count("Lantrel Error:  The achievement post for 'has space' forms no URL"), 1);
  buffer().postLeaderboardResult(3, "bad id", false, "", false);
  // With higher results being better, 2 is no improvement on 3. It gets as far as the second log
  // line only because the failed 3 was not stored as the best.
  buffer().postLeaderboardResult(2, "bad id", false, "", false);
  EXPECT_EQ(log.Count("Lantrel Error:  The leaderboard post for 'bad id' forms no URL"), 2);
}

TEST_F(BufferTest, LeaderboardsPostOnlyImprovements) {
  struct Case {
    bool lowerIsBetter;
    double value;
    bool sent;
  };
  // Equal results are not improvements: 12.5 is refused the second time. 0.1 has no exact binary
  // form, so its repeat also checks the stored best, since one that came back slightly larger
  // would let it through.
  const Case lower[] = {{true, 13.0, true},  {true, 12.5, true}, {true, 13.5, false},
                        {true, 12.5, false}, {true, 0.1, true},  {true, 0.1, false}};
  const Case higher[] = {
      {false, 13.0, true}, {false, 12.5, false}, {false, 13.5, true}, {false, 13.5, false}};
  for (const auto& [board, cases] :
       {std::pair<const char*, std::vector<Case>>{"low", {std::begin(lower), std::end(lower)}},
        std::pair<const char*, std::vector<Case>>{"high",
                                                  {std::begin(higher), std::end(higher)}}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(board) + " " + std::to_string(c.value));
      const std::string expected =
          "leaderboardID=" + std::string(board) + "&value=" + ZQFormatDecimal(c.value) + "&";
      // Emptying the queue makes the count below speak for this report alone. The best result
      // lives in the buffer, not in the queue, so the cases still build on each other.
      session().postManager()->clearData();
      buffer().postLeaderboardResult(c.value, board, c.lowerIsBetter, "", false);
      EXPECT_EQ(Posts(expected).size(), c.sent ? 1u : 0u);
    }
  }
}

TEST_F(BufferTest, TimeBasedBoardsSendTheFirstResultOfEachPacificDay) {
  buffer().postLeaderboardResult(10, "daily", true, "", true);
  // The stored best survives a new launch; the first result of a launch is sent though worse.
  session().releaseSharedInstance();
  // The same steps as in the fixture's constructor, since the released session took its post
  // manager and buffers with it. session() looks up the shared instance on each call and so finds
  // the new one.
  StartSession();
  Turn();
  session().startPostManager();
  session().postManager()->stopPosting();
  session().setupBuffers();
  session().postManager()->clearData();
  // Lower is better on this board, so 20 loses to the stored 10 and can be sent only as the first
  // result of the launch.
  buffer().postLeaderboardResult(20, "daily", true, "", true);
  EXPECT_EQ(Posts("leaderboardID=daily&value=20.000000").size(), 1u);
  buffer().postLeaderboardResult(25, "daily", true, "", true);  // worse, same day
  EXPECT_TRUE(Posts("leaderboardID=daily&value=25.000000").empty());
  // 23:59 in Los Angeles (07:59 UTC on the 18th), then midnight there.
  WallClock::SetManual(kNoon + 19 * 3600 + 59 * 60);
  // The UTC date changed almost eight hours earlier, yet nothing is sent: the day that counts is
  // the Pacific one.
  buffer().postLeaderboardResult(26, "daily", true, "", true);
  EXPECT_TRUE(Posts("leaderboardID=daily&value=26.000000").empty());
  // Twenty hours after 04:00 is 00:00 in Los Angeles. 30 is worse than every result before it and
  // goes out purely because a new day has begun.
  WallClock::SetManual(kNoon + 20 * 3600);
  buffer().postLeaderboardResult(30, "daily", true, "", true);
  EXPECT_EQ(Posts("leaderboardID=daily&value=30.000000").size(), 1u);
}

TEST_F(BufferTest, PacificDatesFromTheZoneData) {
  struct Case {
    double utc;
    int day, hour, minute;
  };
  // The two pairs around a clock change lie 60 seconds apart. In March 01:59 is followed by 03:00,
  // in November by 01:00 again, so no fixed offset from UTC could satisfy all the rows.
  const Case cases[] = {
      {1797508800.0, 17, 4, 0},  // 2026-12-17 12:00 UTC, standard time
      {1772963940.0, 8, 1, 59},  // 2026-03-08 09:59 UTC: just before the change
      {1772964000.0, 8, 3, 0},   // 10:00 UTC: summer time
      {1793523540.0, 1, 1, 59},  // 2026-11-01 08:59 UTC, summer time
      {1793523600.0, 1, 1, 0},   // 09:00 UTC: standard time again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utc);
    int day = 0, hour = 0, minute = 0;
    ZQPacificDateComponents(c.utc, &day, &hour, &minute);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
  }
}

TEST_F(BufferTest, GameServiceScoresAndAchievementsGoToThePlayersQueue) {
  GameServiceOn();
  buffer().postLeaderboardResult(99.9, "b", false, "gc.board", false);
  buffer().postAchievement("a", true, "", false, "gc.ach");
  for (int i = 0; i < 5; ++i) Turn();
  ASSERT_EQ(GetGameKit().reportedScores.size(), 1u);
  // The fraction is cut off, not rounded: 99.9 becomes 99.
  EXPECT_EQ(GetGameKit().reportedScores[0].value, 99);
  EXPECT_EQ(GetGameKit().reportedScores[0].category, std::optional<std::string>("gc.board"));
  ASSERT_EQ(GetGameKit().reportedAchievements.size(), 1u);
  EXPECT_EQ(GetGameKit().reportedAchievements[0].percentComplete, 100.0);
  // Progress short of 100 goes only to the game service; 100 counts as obtained.
  session().postAchievementProgressWithLantrelId("c", "gc.c", 99.9, "Nearly");
  EXPECT_TRUE(Posts("achievementID=c&").empty());
  session().postAchievementProgressWithLantrelId("c", "gc.c", 100.0, "Done");
  EXPECT_EQ(Posts("achievementID=c&").size(), 1u);
}

TEST_F(BufferTest, OffersArePostedOnceUntilCleared) {
  session().postOffer("o1");
  session().postOffer("o1");
  const std::vector<std::string> posts = Posts("post_app_install");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0], Base() + "post_app_install?offerID=o1&sig=" +
                          ZQOfferSignature("1234567890", "abcdefghijklmnopqrstuvwxyz0123"));
  // Clearing the buffers forgets which offers were sent, so the next call posts o1 again. As the
  // queue still holds one post either way, the last check looks at the new record in the buffer.
  session().clearBuffers();
  session().postOffer("o1");
  EXPECT_EQ(Posts("post_app_install").size(), 1u);  // the queued one replaced
  EXPECT_NE(session().offerBuffer()->offersDict().Find("o1"), nullptr);
}

TEST_F(BufferTest, GameServicePlayerAndSyncRules) {
  // Support off: no player, under age.
  GetGameKit().playerID = "G:1";
  GetGameKit().authenticated = true;
  EXPECT_FALSE(session().getGameCenterLocalPlayerID());
  EXPECT_TRUE(session().isGameCenterLocalPlayerUnderAge());
  GameServiceOn();
  EXPECT_EQ(session().getGameCenterLocalPlayerID(), std::optional<std::string>("G:1"));
  EXPECT_FALSE(session().isGameCenterLocalPlayerUnderAge());
  // The id and the secret are taken over by this call, not by the sign-in itself; the same call
  // after a sign-out clears both.
  session().doGameCenterLocalPlayerAuthenticationChanged();
  EXPECT_EQ(session().gameCenterPlayerId(), std::optional<std::string>("G:1"));
  ASSERT_TRUE(session().gameCenterSecret());
  // 32 characters are the length of an MD5 digest in hex.
  EXPECT_EQ(session().gameCenterSecret()->size(), 32u);
  GetGameKit().authenticated = false;
  session().doGameCenterLocalPlayerAuthenticationChanged();
  EXPECT_FALSE(session().gameCenterPlayerId());
  EXPECT_FALSE(session().gameCenterSecret());

  // One sync an hour.
  EXPECT_TRUE(session().canSyncGameCenterData());
  // This sync sets the time from which the hour is counted. Exactly 3600 seconds later is still
  // too early; 3601 is enough.
  session().doGameCenterSync();
  WallClock::SetManual(kNoon + 3600);
  EXPECT_FALSE(session().canSyncGameCenterData());
  session().doGameCenterSync();
  EXPECT_EQ(session().popupIsActive() ? 1 : 0, 1);
  ASSERT_TRUE(session().popupIsActive());
  WallClock::SetManual(kNoon + 3601);
  EXPECT_TRUE(session().canSyncGameCenterData());

  // The screens over the interface.
  session().displayGKLeaderboardViewControllerWithCategory(std::string("weekly"));
  // The second screen is dropped, not kept for later: after the leaderboard is dismissed, the list
  // of screens shows no achievements being presented.
  session().displayGKAchievementViewController();  // one screen at a time
  session().leaderboardViewControllerDidFinish();
  EXPECT_EQ(GetGameKit().screens,
            (std::vector<std::string>{"present leaderboard weekly", "dismiss leaderboard"}));
}

TEST_F(BufferTest, HistoricDataGoesToTheGameServiceOnce) {
  GameServiceOn();
  // The session counts as signed in through this cookie, so it must match the host of the page
  // URL. Its expiry is reckoned from the manual clock, an hour after kNoon.
  HttpCookie remember{"SPRING_SECURITY_REMEMBER_ME_COOKIE",
                      "r",
                      URL::Parse(Base())->host(),
                      "/",
                      WallClock::SecondsSince1970() + 3600,
                      true,
                      false};
  GetSharedCookieStorage().SetCookie(remember);
  ASSERT_TRUE(session().isUserSignedIn());
  session().requestHistoricLeaderboardAndAchievementData();
  const std::string boards = Base() + "game_center_leaderboards";
  const std::string achievements = Base() + "game_center_achievements";
  std::shared_ptr<ZQAbstractServerData> boardFetch = Queued(boards);
  std::shared_ptr<ZQAbstractServerData> achievementFetch = Queued(achievements);
  ASSERT_NE(boardFetch, nullptr);
  ASSERT_NE(achievementFetch, nullptr);
  EXPECT_EQ(boardFetch->_fetchPriority, 500u);
  EXPECT_TRUE(session().popupIsActive());  // "Syncronising with Game Center"
  // Of the three entries only gc.b1 becomes a score. The key "meta" is passed over although its
  // value is a number, and "12" is passed over because it is a string.
  CompleteFetch(boardFetch, ZQNetworkOpSuccess,
                R"({"meta": {"type": "gkleaderboard", "timestamp": 5},
                    "data": {"meta": 3, "gc.b1": 1250, "gc.b2": "12"}})");
  // Achievement values come as strings. "1" is reported as obtained, while "0.5" is not reported
  // at all.
  CompleteFetch(achievementFetch, ZQNetworkOpSuccess,
                R"({"meta": {"type": "gkachievement", "timestamp": 5},
                    "data": {"gc.a1": "1", "gc.a2": "0.5"}})");
  for (int i = 0; i < 5; ++i) Turn();
  ASSERT_EQ(GetGameKit().reportedScores.size(), 1u);
  EXPECT_EQ(GetGameKit().reportedScores[0].value, 1250);
  ASSERT_EQ(GetGameKit().reportedAchievements.size(), 1u);
  EXPECT_EQ(GetGameKit().reportedAchievements[0].identifier, std::optional<std::string>("gc.a1"));
  // These stored marks are what makes the repeated request below queue nothing.
  EXPECT_EQ(
      ZQDataStore::sharedInstance().objectForKey("postedhistoricleaderboarddata")->StringValue(),
      "YES");
  EXPECT_EQ(
      ZQDataStore::sharedInstance().objectForKey("postedhistoricachievementdata")->StringValue(),
      "YES");
  // Asked again: nothing more is fetched.
  session().requestHistoricLeaderboardAndAchievementData();
  EXPECT_EQ(Queued(boards), nullptr);
}

TEST_F(BufferTest, ReportsClearTheCachedListsTheyMakeStale) {
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  // Nothing may go out to the network, because the lambda below finishes each fetch by hand.
  fetch.stopFetching();
  // Cached as the fetch of each URL would cache it: by the envelope's type.
  auto cache = [&](const std::string& name, const char* type) {
    auto data = std::make_shared<ZQUIDescription>(URL::Parse(Base() + name), 10, 0);
    // The description is queued first so that the manager knows it when its completion is
    // reported, as it would with a real fetch.
    fetch.queueServerDataForFetchWithPriority(data, 10, 0);
    data->clearDelegate();
    const std::string body =
        std::string(R"({"meta":{"type":")") + type + R"(","timestamp":5},"data":{}})";
    data->_receivedData = std::vector<uint8_t>(body.begin(), body.end());
    fetch.serverDataFinishedNetworkOpWithStatus(*data, ZQNetworkOpSuccess);
  };
  cache("achievements.cuid?page=1", "achievement");
  cache("achievements.cuid?page=2", "achievement");
  cache("leaderboard.cuid?gameConfigID=b1", "leaderboard");
  cache("leaderboard.cuid?gameConfigID=b1&range=week", "leaderboard");
  cache("leaderboard.cuid?gameConfigID=b10", "leaderboard");
  cache("friends.cuid?gameConfigID=b1", "achievement");
  auto cached = [&] {
    std::vector<std::string> names;
    // Names are listed in cache order and without the base URL, so the comparisons below check the
    // order as well as the contents.
    for (const auto& data : fetch.temporaryDataCache())
      names.push_back(data->_url->absoluteString().substr(Base().size()));
    return names;
  };
  ASSERT_EQ(cached().size(), 6u);
  // A score drops every list of its board, and only of its board.
  buffer().postLeaderboardResult(7, "b1", false, "", false);
  // The board id is compared whole, so b10 stays when b1 is reported. The friends page stays too,
  // although it carries the same gameConfigID.
  EXPECT_EQ(cached(), (std::vector<std::string>{
                          "achievements.cuid?page=1", "achievements.cuid?page=2",
                          "leaderboard.cuid?gameConfigID=b10", "friends.cuid?gameConfigID=b1"}));
  // An achievement drops the first achievement list.
  buffer().postAchievement("a1", true, "First", false, "");
  // Just one list goes: page 2 and the friends page were cached with the type "achievement" as
  // well, and both remain.
  EXPECT_EQ(cached(), (std::vector<std::string>{"achievements.cuid?page=2",
                                                "leaderboard.cuid?gameConfigID=b10",
                                                "friends.cuid?gameConfigID=b1"}));
}

TEST_F(BufferTest, ThePlayersSecretIsTheDigestOfItsRecipeAndNeverWrittenOut) {
  // The salts have to be in place before the authentication change, which is when the secret is
  // computed. Their capitals make the lower-casing of the recipe matter.
  GetIntegrationSettings().salt1 = "Qwertyuiopa";
  GetIntegrationSettings().salt2 = "Ab3!cd";
  GameServiceOn();
  session().doGameCenterLocalPlayerAuthenticationChanged();
  ASSERT_TRUE(session().gameCenterSecret());
  const IntegrationSettings& settings = GetIntegrationSettings();
  std::string recipe = "G:1" + session().identity() + "1234567890" +
                       "abcdefghijklmnopqrstuvwxyz0123" + settings.salt1 + settings.salt2;
  // The whole recipe is lower-cased before hashing, the player id included, so "G:1" goes in as
  // "g:1". The cast is needed because tolower is undefined for negative char values.
  for (char& c : recipe) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  // openssl reads the recipe from a pipe: it never lands in a file.
  std::string digest = DigestThroughOpenssl(recipe);
  EXPECT_EQ(*session().gameCenterSecret(), digest);
  // Writes the store out now, so that the check below reads a file that already reflects the new
  // secret.
  ZQDataStore::sharedInstance().writeToFile();
  EXPECT_FALSE(DataStoreFileContains(digest));
  for (const std::string& line : LogLines()) {
    EXPECT_EQ(line.find(digest), std::string::npos) << line;
    EXPECT_EQ(line.find("abcdefghijklmnopqrstuvwxyz0123"), std::string::npos) << line;
  }
}
