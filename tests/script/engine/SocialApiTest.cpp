// The social platform API end to end: managed GameCenterPlatform requests through the bridge to
// the stand-in service, whose answers arrive on its own worker thread and reach the scripts'
// callbacks on the main thread, one queued callback per frame.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <deque>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/FakeGameKit.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "script/social/GameCenterBridge.h"

namespace {

// A 3 x 2 RGBA picture.
const std::vector<uint8_t> kPhoto = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d,
    0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0,
    0xb9, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class SocialApiTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    GetGameKit().ResetForTests();
    ResetGameCenterBridgeForTests();
    GetDevice().profile = DeviceProfile();  // system "5.1"
  }
  void TearDown() override {
    Frames(4);
    GetGameKit().ResetForTests();
    ResetGameCenterBridgeForTests();
    GetDevice().profile = DeviceProfile();
    ScriptEngineTest::TearDown();
  }
  // Frames of the player loop's delivery step, each after the service went quiet.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      GetGameKit().WaitUntilIdle();
      DeliverQueuedGameCenterCallback();
    }
  }
  void Call(const char* method, std::initializer_list<void*> arguments = {}) {
    CallStatic("SocialApi", method, arguments);
  }
  // Argument storage that lives as long as the test.
  double* Number(double value) { return &m_Numbers.emplace_back(value); }
  int64_t* Long(int64_t value) { return &m_Longs.emplace_back(value); }
  std::string Text(const char* method) { return CallStaticText("SocialApi", method, {}); }
  void SignIn() {
    FakeGameKit& kit = GetGameKit();
    kit.alias = "Ava";
    kit.playerID = "G:1";
    kit.localPhotoPNG = kPhoto;
    Call("Authenticate");
    Frames(3);
    ASSERT_EQ(Trace(), "auth True");
  }
  std::deque<double> m_Numbers;
  std::deque<int64_t> m_Longs;
};

}  // namespace

TEST_F(SocialApiTest, RecordsHaveTheManagedLayout) {
  const CommonScriptingClasses& classes = GetMonoManager()->GetCommonClasses();
  EXPECT_EQ(mono_class_value_size(classes.gcAchievementData, nullptr),
            static_cast<int32_t>(sizeof(GcAchievementData)));
  EXPECT_EQ(mono_class_value_size(classes.gcAchievementDescriptionData, nullptr),
            static_cast<int32_t>(sizeof(GcAchievementDescriptionData)));
  EXPECT_EQ(mono_class_value_size(classes.gcScoreData, nullptr),
            static_cast<int32_t>(sizeof(GcScoreData)));
  EXPECT_EQ(mono_class_value_size(classes.gcUserProfileData, nullptr),
            static_cast<int32_t>(sizeof(GcUserProfileData)));
  // x86_64 sizes (pointers and 64-bit dates at their natural alignment).
  EXPECT_EQ(sizeof(GcAchievementData), 32u);
  EXPECT_EQ(sizeof(GcAchievementDescriptionData), 48u);
  EXPECT_EQ(sizeof(GcScoreData), 48u);
  EXPECT_EQ(sizeof(GcUserProfileData), 32u);
  EXPECT_EQ(CompareSystemVersions("4.10", "4.9"), 1);
  EXPECT_EQ(CompareSystemVersions("5.0", "5"), 0);
  EXPECT_EQ(CompareSystemVersions("4.0.2", "4.1"), -1);
}

TEST_F(SocialApiTest, AuthenticationAndTheLocalUser) {
  {
    // Too old a system: refused at once, and requests answer without the service.
    GetDevice().profile.systemVersion = "4.0";
    LogCapture log;
    Call("Authenticate");
    EXPECT_EQ(Trace(), "auth False");
    EXPECT_NE(log.Console().find("Warning, GameCenter is not supported on this device\n"),
              std::string::npos);
    Call("LoadAchievements", {MonoStringNew("A")});
    EXPECT_EQ(Trace(), "A 0");
    EXPECT_EQ(GetGameKit().authenticationRequests, 0);
  }
  ResetGameCenterBridgeForTests();
  GetDevice().profile.systemVersion = "5.1";
  SignIn();
  EXPECT_EQ(Text("LocalUser"), "True|Ava|G:1|False|3x2|True");
  // Signed in already: answered at once, without asking the service again.
  Call("Authenticate");
  EXPECT_EQ(Trace(), "auth True");
  EXPECT_EQ(GetGameKit().authenticationRequests, 1);
}

TEST_F(SocialApiTest, FriendsAndUsersArriveWithTheirPictures) {
  Call("LoadFriends");  // not signed in: the friends callback hears false at once
  EXPECT_EQ(Trace(), "friends False 0");
  SignIn();
  FakeGameKit& kit = GetGameKit();
  kit.players["G:2"] = GameKitPlayer{std::string("Bo"), std::string("G:2"), true, kPhoto};
  kit.players["G:3"] = GameKitPlayer{std::string("Cy"), std::string("G:3"), true, {}};
  kit.friendIDs = {"G:2", "G:3"};
  Call("LoadFriends");
  Frames(4);
  EXPECT_EQ(Trace(), "friends True 2 Bo:G:2:True:3x2 Cy:G:3:True:76x76");

  // Older systems: blank pictures in the records, no photo requests.
  GetDevice().profile.systemVersion = "4.3";
  MonoArray* ids = mono_array_new(mono_domain_get(), mono_get_string_class(), 1);
  mono_array_setref(ids, 0, MonoStringNew("G:2"));
  Call("LoadUsers", {ids});
  Frames(3);
  EXPECT_EQ(Trace(), "users 1 Bo:G:2:True:76x76");

  // A failed profile load is a failure, not a friends list.
  kit.failures["players"] = PlatformError{"GKErrorDomain", 2, "offline", std::nullopt};
  Call("LoadFriends");
  Frames(3);
  EXPECT_EQ(Trace().substr(0, 13), "friends False");
}

TEST_F(SocialApiTest, AchievementProgressIsReportedOnlyWhenItRises) {
  SignIn();
  FakeGameKit& kit = GetGameKit();
  GameKitAchievement half;
  half.identifier = "half";
  half.percentComplete = 50;
  half.lastReportedDate = 4102444800;  // 2100-01-01: past the 32-bit end of time
  GameKitAchievement done;
  done.identifier = "done";
  done.percentComplete = 100;
  done.completed = true;
  kit.achievements = {half, done};

  // The first report fills the cache from the service, then finds "half" at 50: nothing sent.
  Call("ReportProgress", {MonoStringNew("half"), Number(50.0)});
  Frames(3);
  EXPECT_EQ(Trace(), "progress False");
  EXPECT_TRUE(kit.reportedAchievements.empty());
  // A completed one stays completed; answering from inside the callback does not deadlock.
  Call("ReportProgressTwice", {MonoStringNew("done"), Number(60.0)});
  Frames(3);
  EXPECT_EQ(Trace(), "progress False again False");
  // A rise and a new one are sent; the new one carries the completion-banner choice.
  Call("ReportProgress", {MonoStringNew("half"), Number(75.0)});
  Frames(2);
  EXPECT_EQ(Trace(), "progress True");
  Call("ReportProgress", {MonoStringNew("fresh"), Number(10.0)});
  Frames(2);
  EXPECT_EQ(Trace(), "progress True");
  ASSERT_EQ(kit.reportedAchievements.size(), 2u);
  EXPECT_EQ(kit.reportedAchievements[0].percentComplete, 75.0);
  EXPECT_EQ(*kit.reportedAchievements[1].identifier, "fresh");

  // A second load before the first answers replaces the callback: only "B" hears, twice.
  Call("LoadAchievements", {MonoStringNew("A")});
  Call("LoadAchievements", {MonoStringNew("B")});
  Frames(2);
  EXPECT_EQ(Trace(),
            "B 2 half:50:False:2100 done:100:True:1970 B 2 half:50:False:2100 "
            "done:100:True:1970");

  // A cache that cannot be filled answers false instead of never.
  ResetGameCenterBridgeForTests();
  kit.failures["achievements"] = PlatformError{"GKErrorDomain", 2, "offline", std::nullopt};
  Call("ReportProgress", {MonoStringNew("half"), Number(90.0)});
  Frames(3);
  EXPECT_EQ(Trace(), "progress False");
}

TEST_F(SocialApiTest, DescriptionsScoresLeaderboardsAndReset) {
  SignIn();
  FakeGameKit& kit = GetGameKit();
  // No descriptions: cleared at once, the trigger on a later frame.
  Call("LoadDescriptions");
  Frames(3);
  EXPECT_EQ(Trace(), "descriptions 0");
  GameKitAchievementDescription first, second;
  first.title = "First";
  first.maximumPoints = 10;
  first.imagePNG = kPhoto;
  second.title = "Second";
  second.maximumPoints = 20;  // its image fails: counted, not set
  kit.descriptions = {first, second};
  Call("LoadDescriptions");
  Frames(4);
  EXPECT_EQ(Trace(), "descriptions 2 First:10:3x2 Second:20:null");

  Call("ReportScore", {Long(1234), MonoStringNew("hi")});
  Frames(2);
  EXPECT_EQ(Trace(), "score True");
  ASSERT_EQ(kit.reportedScores.size(), 1u);
  EXPECT_EQ(kit.reportedScores[0].value, 1234);

  GameKitScore top;
  top.category = "hi";
  top.value = 99;
  top.playerID = "G:9";
  top.date = 4102444800.0;
  GameKitLeaderboardReply reply;
  reply.scores = {top, top};
  reply.localPlayerScore = top;
  reply.maxRange = 100;
  reply.title = "Highs";
  kit.leaderboards["hi"] = reply;

  // The platform-level load asks for the one top all-time score.
  Call("LoadScores", {MonoStringNew("hi")});
  Frames(2);
  EXPECT_EQ(Trace(), "scores 2 99:G:9:2100 99:G:9:2100");
  ASSERT_EQ(kit.leaderboardRequests.size(), 1u);
  EXPECT_EQ(kit.leaderboardRequests[0].timeScope, 2);
  EXPECT_EQ(kit.leaderboardRequests[0].rangeLocation, 1);
  EXPECT_EQ(kit.leaderboardRequests[0].rangeLength, 1);

  // A new leaderboard asks for ranks 1 to 10, all time, global; asking again reuses its
  // native leaderboard.
  EXPECT_EQ(Text("Loading"), "False|False");
  Call("LoadBoard", {MonoStringNew("hi")});
  Frames(2);
  EXPECT_EQ(Trace(), "board True 2 Highs 100 99");
  Call("LoadBoard", {MonoStringNew("hi")});
  Frames(2);
  EXPECT_EQ(Trace(), "board True 2 Highs 100 99");
  EXPECT_EQ(CallStaticText("SocialApi", "NativeBoards", {}), "1");
  ASSERT_EQ(kit.leaderboardRequests.size(), 3u);
  const GameKitLeaderboardRequest& request = kit.leaderboardRequests[1];
  EXPECT_EQ(request.rangeLocation, 1);
  EXPECT_EQ(request.rangeLength, 10);
  EXPECT_EQ(request.timeScope, 2);
  EXPECT_EQ(request.playerScope, 0);
  EXPECT_EQ(Text("Loading"), "False|False");

  kit.failures["scores"] = PlatformError{"GKErrorDomain", 2, "offline", std::nullopt};
  Call("LoadBoard", {MonoStringNew("hi")});
  Frames(2);
  EXPECT_EQ(Trace().substr(0, 11), "board False");

  Call("ResetAchievements");
  Frames(2);
  EXPECT_EQ(Trace(), "reset True");
}

// Queued callbacks made in one frame come out on consecutive frames, in order.
TEST_F(SocialApiTest, OneQueuedCallbackPerFrame) {
  SignIn();
  Call("ReportScore", {Long(1), MonoStringNew("a")});
  Call("ReportScore", {Long(2), MonoStringNew("a")});
  GetGameKit().WaitUntilIdle();
  DeliverQueuedGameCenterCallback();
  EXPECT_EQ(Trace(), "score True");
  DeliverQueuedGameCenterCallback();
  EXPECT_EQ(Trace(), "score True");
  DeliverQueuedGameCenterCallback();
  EXPECT_EQ(Trace(), "");
}
