// The session core: creation and session start in order, the two validation failures, no session
// without a reachability monitor, the settings table, orientation tracking, device queries and
// the push-token post.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "SdkTestFixture.h"
#include "platform/linux/ApplicationState.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/PersonalData.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/ViewModels.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ui/ZQTheming.h"

using SessionTest = SdkTest;

// Checks the trace in three slices: the first 18 entries written at creation, the entries from the
// activation on, and what the next turn of the main loop adds. Inserting, removing or moving a
// traced step in creation or start means changing the matching list here.
TEST_F(SessionTest, CreationAndSessionStartRunTheirStepsInOrder) {
  StartSession();
  // An assert rather than an expect, because the next statement forms begin() + 18, which is
  // undefined when the trace is shorter than that.
  ASSERT_GE(trace.Entries().size(), 18u);
  EXPECT_EQ(
      std::vector<std::string>(trace.Entries().begin(), trace.Entries().begin() + 18),
      (std::vector<std::string>{
          "edition.init", "session.init", "session.init background tasks",
          "session.init service managers", "session.init observe fetch manager",
          "session.init reachability", "session.init orientation 0", "session.init url cache 0",
          "session.init lock list 3,4,1,2", "session.init pop-up queue",
          "session.init observe UIApplicationSignificantTimeChangeNotification",
          "session.init observe UIApplicationDidEnterBackgroundNotification",
          "session.init observe UIApplicationWillEnterForegroundNotification",
          "session.init observe UIApplicationDidBecomeActiveNotification",
          "session.init observe UIApplicationWillResignActiveNotification",
          "session.init observe UIApplicationWillTerminateNotification",
          "session.init queue postInitialisation", "session.initialiseUserIdUsingDataStore"}));
  // The order matters to the other tests: the theme is set before validateSession looks for it,
  // and the steps that follow validation (first run, post managers, install date) are the ones a
  // failed activation must leave out.
  const std::vector<std::string> start = {"session.sessionActivated",
                                          "session.start store parameters",
                                          "session.start banner",
                                          "session.start clear fetch manager on startup",
                                          "ZQTheming.setCurrentTheme lantreltheme",
                                          "session.start validateSession",
                                          "ZQTheming.validateTheme",
                                          "session.start queue prepareAnalyticsDataForPosting",
                                          "session.start firstrun YES",
                                          "ZQAsyncPostManager.startPosting",
                                          "gamecenter.startGameCenterPostManager",
                                          "ZQGameCenterPostManager.startPosting",
                                          "session.start install date",
                                          "edition.setting 9 YES"};
  std::vector<std::string> after;
  // The flag is raised before the push, so the activation entry itself is kept. From there on
  // everything is copied, so the comparison below also fails on an extra step at the end, not just
  // on a missing one.
  bool started = false;
  for (const std::string& call : trace.Entries()) {
    started = started || call == "session.sessionActivated";
    if (started) after.push_back(call);
  }
  EXPECT_EQ(after, start);
  EXPECT_TRUE(log.Contains(
      "*** appId 1234567890 version 1.000000 theme lantreltheme lantrel-zorbane 0.3 build 77 ***"));
  EXPECT_FALSE(log.Contains("abcdefghijklmnopqrstuvwxyz0123", true));  // the secret key

  // The next turn: postInitialisation, then the queued analytics preparation, which on a first
  // launch reports the unknown previous session ("-1") at once.
  trace.Clear();
  Turn();
  // Creation queued postInitialisation before the start queued prepareAnalyticsDataForPosting, and
  // the turn runs them in that order. The new analytics session begins inside postInitialisation,
  // between its first trace line and the one for lastviewedtime, so it exists by the time its data
  // is prepared for posting.
  EXPECT_EQ(
      trace.Entries(),
      (std::vector<std::string>{
          "session.postInitialisation", "analytics.initialiseAnalyticsDataAndBeginNewSession YES",
          "session.postInitialisation lastviewedtime stored",
          "session.postInitialisation news delay -1.0", "analytics.prepareAnalyticsDataForPosting",
          "gamecenter.startGameCenterPostManager", "ZQGameCenterPostManager.startPosting",
          "ZQAsyncPostManager.scheduleDataForPost analytic "
          "https://telemetry.lantrel.example/analytics/index.php?sig=" +
              ZQAnalyticsSignature("1234567890")}));
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  EXPECT_EQ(session->newstabActivationDelay(), -1.0);
  EXPECT_EQ(ZQDataStore::sharedInstance().objectForKey("lastviewedtime")->NumberValue(),
            1767225600.0);
  EXPECT_EQ(*ZQDataStore::sharedInstance().objectForKey("firstrun"), PlatformValue::String("YES"));
  EXPECT_TRUE(ZQDataStore::sharedInstance().objectForKey("appinstalldate")->IsDate());
  // Follows from the last step of the start, which switched setting 9 to "YES".
  EXPECT_TRUE(session->isSettingOn(9));
  EXPECT_EQ(GetApplicationState().urlCacheDiskCapacity, 0);
  // The order of the list is part of the contract: its first entry is the fallback when the status
  // bar's orientation is not in the list.
  EXPECT_EQ(session->deviceOrientationLockList(), (std::vector<int>{3, 4, 1, 2}));

  // Application notices reach the analytics handlers.
  trace.Clear();
  // No turn of the loop comes between the post and the check, so the handler has to run inside
  // Post itself.
  GetNotificationHub().Post("UIApplicationWillResignActiveNotification", nullptr);
  EXPECT_EQ(trace.Entries(), std::vector<std::string>{"analytics.analyticsWillResignActive"});
}

// Runs three failing starts one after another. Each must log its reason, give the same failure
// when validateSession is called directly, and leave no trace of the steps that come after
// validation.
TEST_F(SessionTest, ActivationFailsWithoutAnIdOrATheme) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the first start looks up a message. Only the theme text has an entry: the third case
  // logs the bundle's wording, while the first two show the text used when there is no entry.
  std::ofstream(platform.GetAppBundlePath() + "/Localizable.strings")
      << "\"The theme is not setup\" = \"The theme is not set up (bundle)\";\n";
  struct Case {
    const char* appId;
    const char* theme;
    int code;
    const char* line;
  };
  // A null id and an empty id both count as unset. The second case lacks the theme as well and
  // still gives code 1, which shows that the id is checked before the theme; code 2 needs a valid
  // id.
  const Case cases[] = {
      {nullptr, "lantreltheme", 1,
       "Lantrel Error:  Session activation failed - The application ID is unset"},
      {"", nullptr, 1, "Lantrel Error:  Session activation failed - The application ID is unset"},
      {"1234567890", nullptr, 2,
       "Lantrel Error:  Session activation failed - The theme is not set up (bundle)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StartSession(c.appId, c.theme);
    EXPECT_TRUE(log.Contains(c.line));
    PlatformError error;
    EXPECT_FALSE(ZQPrivateSession::sharedInstance()->validateSession(&error));
    EXPECT_EQ(error.domain, "LantrelSession");
    EXPECT_EQ(error.code, c.code);
    EXPECT_TRUE(Calls("ZQAsyncPostManager").empty());
    EXPECT_TRUE(Calls("session.start install date").empty());
    // Neither value may be stored by a start that failed, so the install date and the first-run
    // mark are still open for a later start that succeeds.
    EXPECT_FALSE(ZQDataStore::sharedInstance().objectForKey("appinstalldate"));
    EXPECT_FALSE(ZQDataStore::sharedInstance().objectForKey("firstrun"));
    // A failed start leaves this pointer null, so code that reaches for the post manager cannot
    // assume that an existing session has one.
    EXPECT_EQ(ZQPrivateSession::sharedInstance()->postManager(), nullptr);
    trace.Clear();
    // The first two cases expect the same line. Without clearing the log, the second would pass on
    // the line left by the first.
    log.Clear();
    // A theme once set stays set when a later start names none: each case starts afresh.
    ZQTheming::releaseSharedInstance();
  }
}

TEST_F(SessionTest, NoReachabilityMonitorMeansNoSession) {
  Reachability::SetCreationAllowed(false);
  ZQFetchManager::sharedInstance();  // observes reachability itself, with or without a session
  // The baseline is taken once the fetch manager exists. Session creation gets to the fetch
  // manager before the reachability step, so a manager first made there would add its own observer
  // and look like one left behind by the failed session.
  const size_t observers = GetNotificationHub().GetObserverCount();
  EXPECT_EQ(ZQPrivateSession::sharedInstance(), nullptr);
  EXPECT_TRUE(log.Contains("Failed to create reachability object", true));
  // Creation starts observing the fetch manager before it finds out that there is no monitor, so
  // the failure path has to take its observers off again.
  EXPECT_EQ(GetNotificationHub().GetObserverCount(), observers);
  Reachability::SetCreationAllowed(true);
  // The failure is not remembered: the next call tries again and gets a session.
  EXPECT_NE(ZQPrivateSession::sharedInstance(), nullptr);
}

// The rows run in order on one session, so each starts from what the earlier ones stored. The
// nullopt row for 10, for example, comes after a stored boolean and must leave no value behind.
TEST_F(SessionTest, Settings) {
  StartSession();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  struct Case {
    int setting;
    std::optional<PlatformValue> value;
    bool on;                         // isSettingOn afterwards
    std::vector<std::string> calls;  // recorded post-manager and identity calls
    int debugLog;                    // -1 unchanged, 0 off, 1 on
  };
  const std::vector<std::string> identityYes = {"identity.forget signature",
                                                "identity.delete sign-in cookies 0"};
  const std::vector<std::string> identityNo = {"identity.forget signature"};
  const std::vector<std::string> both = {"ZQAsyncPostManager.startPosting",
                                         "ZQGameCenterPostManager.startPosting"};
  // A setting is on just for the exact string "YES"; "yes" and a boolean true are off. For 2, the
  // exact string "NO" starts both post managers, even when it was "NO" already, while "no" starts
  // nothing. Setting 8 works in reverse on the debug log: "YES" turns it off, the integer leaves
  // it off, "NO" turns it on, and "yes" does not turn it off again.
  const Case cases[] = {
      {10, PlatformValue::String("YES"), true, {}, -1},
      {10, PlatformValue::String("yes"), false, {}, -1},
      {10, PlatformValue::Bool(true), false, {}, -1},
      {10, std::nullopt, false, {}, -1},
      {2, PlatformValue::String("NO"), false, both, -1},
      {2, PlatformValue::String("NO"), false, both, -1},  // already "NO": starts them again
      {2, PlatformValue::String("no"), false, {}, -1},
      {2, PlatformValue::String("YES"), true, {}, -1},
      {-1001, PlatformValue::String("udid"), false, identityYes, -1},
      {-1002, PlatformValue::String("uuid"), false, identityYes, -1},
      {-1005, PlatformValue::String("user"), false, identityYes, -1},
      {-1003, PlatformValue::String("YES"), true, identityNo, -1},
      {-1004, PlatformValue::String("NO"), false, identityNo, -1},
      {8, PlatformValue::String("YES"), true, {}, 0},
      {8, PlatformValue::Integer(0), false, {}, 0},  // not a string: unchanged
      {8, PlatformValue::String("NO"), false, {}, 1},
      {8, PlatformValue::String("yes"), false, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    trace.Clear();
    // Read before the call, because a row with debugLog -1 is compared with the state it found
    // rather than with a fixed one.
    const bool debugBefore = ZQDebugLogIsOn();
    session->activateLantrelSetting(c.setting, c.value);
    EXPECT_EQ(session->isSettingOn(c.setting), c.on);
    EXPECT_EQ(session->valueForWorkaroundSetting(c.setting).has_value(), c.value.has_value());
    std::vector<std::string> calls;
    // Keeps the post-manager and identity calls and drops the other trace entries a setting may
    // leave. Calling rfind with position 0 is a starts-with test.
    for (const std::string& call : trace.Entries())
      if (call.rfind("ZQAsyncPost", 0) == 0 || call.rfind("ZQGameCenterPost", 0) == 0 ||
          call == "identity.forget signature" || call.rfind("identity.delete", 0) == 0)
        calls.push_back(call);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(ZQDebugLogIsOn(), c.debugLog < 0 ? debugBefore : c.debugLog == 1);
  }
  // Reads the identity rows back through the data store: the string "udid" given for -1001, and
  // the two flags after "YES" for -1003 and "NO" for -1004.
  EXPECT_EQ(ZQDataStore::sharedInstance().spoofUdid(), "udid");
  EXPECT_TRUE(ZQDataStore::sharedInstance().UDIDEnabled());
  EXPECT_FALSE(ZQDataStore::sharedInstance().UUIDEnabled());
  // Opening an interface turns a stored "YES" for 2 into "NO", which starts posting.
  trace.Clear();
  // Relies on the table above, whose last row for setting 2 stored "YES".
  session->disableAvoidBackgroundActivity();
  EXPECT_EQ(*session->valueForWorkaroundSetting(2), PlatformValue::String("NO"));
  EXPECT_EQ(trace.Entries(), both);
  trace.Clear();
  // Differs from activating setting 2 with "NO", which starts the managers every time: here the
  // stored value is looked at first, and with "NO" in place nothing is called.
  session->disableAvoidBackgroundActivity();  // "NO" stays
  EXPECT_TRUE(trace.Entries().empty());
}

TEST_F(SessionTest, OrientationFollowsAcceptedRotationsOnly) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  std::vector<std::string> notices;
  GetNotificationHub().AddObserver(&notices, "", session,
                                   [&](const Notification& n) { notices.push_back(n.name); });
  // The status bar answers first; outside the lock list the first entry is taken.
  session->lockToOrientationList({3, 4});
  GetApplicationState().statusBarOrientation = 1;
  EXPECT_EQ(session->currentDeviceOrientation(), 3);
  // For a will step, orientation is the one being turned to; for a did step it is the one turned
  // from. The other fields are the state and the notices expected after that call.
  struct Step {
    bool will;
    int orientation;
    int current;
    int interface;
    std::vector<std::string> notices;
  };
  // The steps share state. Refused will-rotates leave nothing pending, so the did-rotates after
  // them are silent. The accepted turn to 4 changes the current orientation at once, from 3 to 4,
  // and allows exactly one did notice; the second did-rotate from 3 finds nothing pending.
  const Step steps[] = {
      {true, 5, 3, 3, {}},   // face up: not in the lock list
      {false, 3, 3, 3, {}},  // no accepted will-rotate before it
      {true, 3, 3, 3, {}},   // the current one
      {false, 5, 3, 3, {}},
      {true, 4, 4, 4, {"ZQOrientationWillChangeNotification"}},
      {false, 3, 4, 4, {"ZQOrientationDidChangeNotification"}},
      {false, 3, 4, 4, {}},  // consumed
      {true, 1, 4, 4, {}},   // portrait is not locked
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.orientation);
    notices.clear();
    if (step.will)
      session->willRotateToInterfaceOrientation(step.orientation, 0.0);
    else
      session->didRotateFromInterfaceOrientation(step.orientation);
    EXPECT_EQ(session->currentDeviceOrientation(), step.current);
    EXPECT_EQ(session->currentInterfaceOrientation(), step.interface);
    EXPECT_EQ(notices, step.notices);
  }
  // The observer's lambda holds a reference to the local vector, so it must be taken off before
  // the vector goes out of scope. The address given here is the key it was registered under.
  GetNotificationHub().RemoveObserver(&notices);

  struct Transform {
    int orientation;
    int interface;
    float angle;
  };
  const float pi = 3.14159265358979323846f;
  // Device orientations 5 and 6 have no interface orientation of their own and are treated as 1,
  // without rotation. 3 and 4 turn a quarter in opposite directions.
  const Transform transforms[] = {{0, 1, 0.0f},    {1, 1, 0.0f}, {2, 2, pi},  {3, 3, pi / 2},
                                  {4, 4, -pi / 2}, {5, 1, 0.0f}, {6, 1, 0.0f}};
  for (const Transform& t : transforms) {
    SCOPED_TRACE(t.orientation);
    session->setCurrentDeviceOrientation(t.orientation);
    // 0 is "not yet determined": it is answered from the status bar again.
    GetApplicationState().statusBarOrientation = 1;
    // Replaces the {3, 4} list from the first half. With that list, the status bar's 1 in the row
    // for 0 would again give way to the first entry, 3.
    session->lockToOrientationList({1, 2, 3, 4});
    if (t.orientation == 0) {
      EXPECT_EQ(session->currentInterfaceOrientation(), 1);
      session->setCurrentDeviceOrientation(0);
      continue;
    }
    EXPECT_EQ(session->currentInterfaceOrientation(), t.interface);
    const ZQAffineTransform m = session->workaroundTransformForCurrentDeviceOrientation();
    // The comparison is exact, so the expected values are computed from the same float angle
    // instead of being written as 0 or 1: the cosine of the float pi / 2 is about -4.4e-8, not 0.
    // For orientation 3 this makes b 1 and c -1, for orientation 4 the reverse.
    EXPECT_EQ(m.a, std::cos(t.angle));
    EXPECT_EQ(m.b, std::sin(t.angle));
    EXPECT_EQ(m.c, -std::sin(t.angle));
    EXPECT_EQ(m.d, std::cos(t.angle));
  }
  // Locking to one orientation replaces the whole list rather than adding to it.
  session->lockToOrientation(4);
  EXPECT_EQ(session->deviceOrientationLockList(), std::vector<int>{4});
}

TEST_F(SessionTest, DeviceQueries) {
  struct Case {
    const char* version;
    bool tablet;
    bool v2, v3, v4;
  };
  // "41.0" guards the version test: it begins with a 4 but is not 4.x, so looking at the first
  // character alone would be wrong. It must not count as older than 5 either.
  const Case cases[] = {{"2.2", false, true, false, false},
                        {"3.1.3", false, false, true, false},
                        {"4.3", true, false, false, true},
                        {"5.1", true, false, false, false},
                        {"41.0", false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The session keeps its device answers, so each case needs a new one, and the profile has to
    // be changed before that session is created.
    ZQPrivateSession::releaseSharedInstance();
    GetDevice().profile.systemVersion = c.version;
    GetDevice().profile.isTablet = c.tablet;
    ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
    EXPECT_EQ(session->is2dotXOSVersion(), c.v2);
    EXPECT_EQ(session->is3dotXOSVersion(), c.v3);
    EXPECT_EQ(session->is4dotXOSVersion(), c.v4);
    EXPECT_EQ(session->isOnPreiOS5(), c.v2 || c.v3 || c.v4);
    EXPECT_EQ(session->isRunningOniPad(), c.tablet);
    GetDevice().profile.isTablet = !c.tablet;  // the answer is cached
    EXPECT_EQ(session->isRunningOniPad(), c.tablet);
  }
  // The loop leaves the last case's version and a flipped tablet flag in the profile. The session
  // is not released here, so it keeps the device answers of that case; the checks below do not ask
  // for them.
  GetDevice().profile = DeviceProfile();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  EXPECT_TRUE(session->supportsMultitasking());
  // Unlike the tablet answer, this one is not cached: the same session follows the change at once.
  GetApplicationState().answersMultitasking = false;
  EXPECT_FALSE(session->supportsMultitasking());

  EXPECT_EQ(session->getTopApplicationWindow(), nullptr);
  ShellWindow first, key;
  GetApplicationState().windows = {&first, &key};
  GetApplicationState().keyWindow = &key;
  // The first window in the list is returned even though another one is the key window.
  EXPECT_EQ(session->getTopApplicationWindow(), &first);

  GetPersonalData().canSendText = true;
  EXPECT_TRUE(session->isSMSMessagingSupported());
  EXPECT_FALSE(session->locationServicesAvailable());  // no location manager yet
  GetPersonalData().locationServicesEnabled = true;
  session->startLocationManager();
  EXPECT_TRUE(session->locationServicesAvailable());
}

TEST_F(SessionTest, PushTokenPosts) {
  StartSession();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  trace.Clear();
  const std::vector<uint8_t> token = {1, 2, 3};
  session->postDeviceToken(token, true);
  session->postDeviceToken(token, false);
  session->postDeviceToken(std::nullopt, true);
  // Just the first call, with a token and push on, carries the token to the registration address.
  // Push off, or no token at all even with push on, goes to the switch-off address without the
  // token.
  EXPECT_EQ(
      Calls("ZQAsyncPostManager.schedule"),
      (std::vector<std::string>{"ZQAsyncPostManager.scheduleDataForPost ZQDeviceToken(token) "
                                "https://services.lantrel.example/lantrel/apns_device_token.apns",
                                "ZQAsyncPostManager.scheduleDataForPost ZQDeviceToken "
                                "https://services.lantrel.example/lantrel/apns_off.apns",
                                "ZQAsyncPostManager.scheduleDataForPost ZQDeviceToken "
                                "https://services.lantrel.example/lantrel/apns_off.apns"}));
  EXPECT_TRUE(
      log.Contains("[ZQPrivateSession] posting for push turned off with "
                   "https://services.lantrel.example/lantrel/apns_off.apns"));
  ZQSetDebugLog(false);
  // The switch-off line checked above is still in the log and begins with "[ZQ", so without this
  // the loop below would fail on it.
  log.Clear();
  session->postDeviceToken(token, true);
  // Only the post queue's line for the post it gave up on (this host is not reachable).
  for (const LogRecord& record : log.Records())
    EXPECT_EQ(record.message.find("[ZQ"), std::string::npos) << record.message;
}

TEST_F(SessionTest, SigningInToTheGameServiceWhileSupportIsOffAnswersAtOnce) {
  StartSession();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  ASSERT_FALSE(session->isGameCenterSupportEnabled());  // setting 5 is not "YES"
  // Collecting optionals in a vector tells the outcomes apart: an empty vector means no answer, an
  // empty optional an answer without an error.
  std::vector<std::optional<PlatformError>> answers;
  session->authenticateGameCenterLocalPlayer(
      [&](const std::optional<PlatformError>& error) { answers.push_back(error); });
  // Nothing turns the loop before this check, so the answer must come within the call, and only
  // once. The assert also protects the indexing that follows.
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->domain, "lantrel");
  EXPECT_EQ(answers[0]->code, -1);
}
