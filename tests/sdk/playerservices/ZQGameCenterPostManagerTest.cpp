// The game service's report queue against the scriptable service stand-in, completing on the
// calling thread, with support switched on explicitly (setting 5 "YES").
#include <gtest/gtest.h>

#include <filesystem>

#include "SdkTestFixture.h"
#include "platform/PlatformServices.h"
#include "platform/linux/FakeGameKit.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/Reachability.h"
#include "playerservices/ZQGameCenterPostManager.h"
#include "playerservices/ZQPrivateSession.h"

namespace {

class GameCenterPostManagerTest : public SdkTest {
 protected:
  GameCenterPostManagerTest() {
    GetGameKit().ResetForTests();
    GetGameKit().completeOnWorkerThread = false;
    StartSession();
    Turn();
    session().activateLantrelSetting(5, PlatformValue::String("YES"));
  }
  ~GameCenterPostManagerTest() override {
    manager.reset();
    GetGameKit().ResetForTests();
  }
  static ZQPrivateSession& session() { return *ZQPrivateSession::sharedInstance(); }
  static void SignIn(const char* player) {
    GetGameKit().playerID = player;
    GetGameKit().authenticated = true;
  }
  // Runs the queued completions and the passes they chain.
  void Settle() {
    // Ten turns are an upper bound, not an exact count: five scores need three passes, and each
    // chained pass takes a later turn.
    for (int i = 0; i < 10; ++i) Turn();
  }
  // Zero stands for three states: no dictionary, no entry for the key, or an empty queue. A test
  // that must tell them apart looks at the dictionary itself.
  size_t Queued(const std::string& key) const {
    const auto& queues = manager->serverDataDictionary();
    if (!queues) return 0;
    auto found = queues->find(key);
    return found == queues->end() ? 0 : found->second.size();
  }
  std::unique_ptr<ZQGameCenterPostManager> manager = std::make_unique<ZQGameCenterPostManager>();
};

}  // namespace

TEST_F(GameCenterPostManagerTest, FiveScoresDrainTwoThenTwoThenOne) {
  SignIn("G:1");
  manager->startPosting();
  // Scheduling while posting is on sends by itself, so posting is stopped until all five are
  // queued; otherwise the first pass would not find a full queue.
  manager->stopPosting();
  for (int i = 0; i < 5; ++i)
    manager->scheduleDataForPost(ZQGameCenterReport::Score("board", 10 + i), "G:1");
  // The first pass runs inside this call, which is why the next check needs no turn before it.
  manager->startPosting();
  EXPECT_EQ(GetGameKit().reportedScores.size(), 2u);  // the first pass: two
  // Each success chains a pass on a later turn: two more, then the last one.
  Settle();
  ASSERT_EQ(GetGameKit().reportedScores.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetGameKit().reportedScores[i].value, 10 + i);
  EXPECT_EQ(Queued("G:1"), 0u);
  // A drained queue loses its key as well, which the size check above cannot show.
  EXPECT_FALSE(manager->serverDataDictionary()->count("G:1"));
}

TEST_F(GameCenterPostManagerTest, AFailedReportWaitsForAReachabilityChange) {
  SignIn("G:1");
  GetGameKit().failures["report"] = PlatformError{"GKErrorDomain", 3, std::string("offline")};
  manager->scheduleDataForPost(ZQGameCenterReport::Achievement("ach", 100.0), "G:1");
  manager->startPosting();
  Settle();
  EXPECT_EQ(GetGameKit().reportedAchievements.size(), 1u);
  EXPECT_EQ(log.Count("An error occured when posting Game Center acheivement"), 1);
  EXPECT_EQ(log.Count("Error: offline"), 1);
  EXPECT_EQ(Queued("G:1"), 1u);
  // Passes skip it ...
  GetGameKit().failures.clear();
  // The service would accept the report now, yet the count stays at 1: a restart alone does not
  // release a report that failed.
  manager->startPosting();
  Settle();
  EXPECT_EQ(GetGameKit().reportedAchievements.size(), 1u);
  // ... until the network changes.
  manager->reachabilityChanged();
  Settle();
  EXPECT_EQ(GetGameKit().reportedAchievements.size(), 2u);
  EXPECT_EQ(Queued("G:1"), 0u);
  // A score's failure has its own line.
  GetGameKit().failures["score"] = PlatformError{"GKErrorDomain", 3, std::string("offline")};
  // Posting is still on from the earlier start, so scheduling is enough to send this score.
  manager->scheduleDataForPost(ZQGameCenterReport::Score("board", 1), "G:1");
  Settle();
  EXPECT_EQ(log.Count("An error occured posting to the game center leaderboards"), 1);
}

TEST_F(GameCenterPostManagerTest, ReportsOfNoPlayerWaitForASignInAndOthersAreNeverTouched) {
  manager->startPosting();
  manager->scheduleDataForPost(ZQGameCenterReport::Score("board", 7), "none");
  manager->scheduleDataForPost(ZQGameCenterReport::Score("board", 8), "G:other");
  Settle();
  EXPECT_TRUE(GetGameKit().reportedScores.empty());
  SignIn("G:1");
  // Moves the "none" queue under the signed-in player's key. Score 7 can then go out, while 8
  // stays with the player it was queued for.
  manager->convertNullUserDataToUseCurrentGameCenterUser();
  EXPECT_EQ(Queued("none"), 0u);
  EXPECT_EQ(Queued("G:1"), 1u);
  manager->startPosting();
  Settle();
  ASSERT_EQ(GetGameKit().reportedScores.size(), 1u);
  EXPECT_EQ(GetGameKit().reportedScores[0].value, 7);
  EXPECT_EQ(Queued("G:other"), 1u);
}

TEST_F(GameCenterPostManagerTest, TheFileKeepsTheQueuesAndAnArrayReadsAsNoPlayer) {
  manager->scheduleDataForPost(ZQGameCenterReport::Score("board", 3), "G:1");
  manager->scheduleDataForPost(ZQGameCenterReport::Achievement("ach", 50.0), "G:1");
  manager->scheduleDataForPost(ZQGameCenterReport::Score("ach", 4), "G:1");
  manager.reset();
  // Only the saved file can carry the three reports into this new manager, and their order with
  // it: index 1 is still the achievement.
  manager = std::make_unique<ZQGameCenterPostManager>();
  ASSERT_EQ(Queued("G:1"), 3u);
  EXPECT_EQ(manager->serverDataDictionary()->at("G:1")[1]->percentComplete, 50.0);
  // A score and an achievement that share the identifier go together.
  manager->clearPostQueueWithGameCenterId("ach", "G:1");
  // Three reports less the two named "ach" leaves the "board" score.
  EXPECT_EQ(Queued("G:1"), 1u);

  manager.reset();
  PlatformValue old = PlatformValue::Array(
      {PlatformValue::Object("GKScore", {{"category", PlatformValue::String("b")},
                                         {"value", PlatformValue::Integer(9)}}),
       PlatformValue::String("not a report")});
  // Written while no manager exists, so the next constructor reads exactly this array. Its string
  // item is skipped, leaving one report under "none".
  ASSERT_TRUE(WriteKeyedArchiveFile(ZQGameCenterPostManager::saveFilePath(), old));
  manager = std::make_unique<ZQGameCenterPostManager>();
  EXPECT_EQ(Queued("none"), 1u);
  // A damaged file: no queue.
  manager.reset();
  std::filesystem::resize_file(ZQGameCenterPostManager::saveFilePath(), 10);
  manager = std::make_unique<ZQGameCenterPostManager>();
  // Unreadable data gives no dictionary at all, not an empty one.
  EXPECT_FALSE(manager->serverDataDictionary());
}

TEST_F(GameCenterPostManagerTest, AvoidingBackgroundActivityStillSavesButSendsNothing) {
  SignIn("G:1");
  session().activateLantrelSetting(2, PlatformValue::String("YES"));
  manager->startPosting();
  manager->scheduleDataForPost(ZQGameCenterReport::Score("board", 1), "G:1");
  Settle();
  EXPECT_TRUE(GetGameKit().reportedScores.empty());
  EXPECT_TRUE(std::filesystem::exists(ZQGameCenterPostManager::saveFilePath()));
  // And without support nothing goes either.
  session().activateLantrelSetting(2, PlatformValue::String("NO"));
  // Setting 2 has just been switched off, so only the lack of support can hold the score back in
  // this second half.
  session().activateLantrelSetting(5, PlatformValue::String("NO"));
  manager->startPosting();
  Settle();
  EXPECT_TRUE(GetGameKit().reportedScores.empty());
}
