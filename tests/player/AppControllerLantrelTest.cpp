// The player-services integration of the application delegate: rotations forwarded from the
// device model, pause and resume around resign and become active, and the native entry points
// reaching the public API while the integration lives.
#include <gtest/gtest.h>

#include "CallTrace.h"
#include "FakePlatform.h"
#include "LogCapture.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/NotificationHub.h"
#include "player/shell/AppController.h"
#include "player/shell/AppControllerLantrel.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "script/ScriptModuleRegistration.h"

namespace {

// Builds a live integration and session around a fake platform for each test, and clears the
// shared player services on both sides of it.
class LantrelIntegrationTest : public ::testing::Test {
 protected:
  LantrelIntegrationTest() {
    ResetPlayerServicesForTests();
    ZQSetCallRecorder([](const std::string& call) { CallTrace::Record(call); });
    IntegrationSettings settings;
    settings.appId = "1234567890";
    settings.theme = "lantreltheme";
    lantrel = std::make_unique<AppControllerLantrel>(controller, host, settings);
    // The session is given a plain pointer, while the fixture's unique_ptr keeps ownership of the
    // integration.
    LantrelZorbaneSession::initWithAppID(settings.appId, lantrel.get(), 1.0, settings.theme,
                                         std::nullopt);
    // Only 3 and 4 are allowed from here on, which is why device orientations 0, 5 and 6 leave the
    // session's orientation alone in the rotation test.
    LantrelZorbaneSession::lockToOrientationList({3, 4});
  }
  ~LantrelIntegrationTest() override {
    // The integration goes first, while the recorder, the services and the host are still in
    // place. The device is shared between tests, so it is put back to 1 at the end.
    lantrel.reset();
    ZQSetCallRecorder(nullptr);
    ResetPlayerServicesForTests();
    GetDevice().SetOrientation(1);
  }

  FakePlatform platform;
  CallTrace trace;
  LogCapture log;
  AppHost host;
  AppController controller{host, ShellOptions()};
  // Declared last because it is built from the controller and the host. A test may reset it early;
  // the destructor's second reset then does nothing.
  std::unique_ptr<AppControllerLantrel> lantrel;
};

}  // namespace

TEST_F(LantrelIntegrationTest, RotationsPassDeviceOrientationsUnchanged) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  std::vector<std::string> notices;
  // The empty name lets one registration receive both the "will" and the "did" notice. The
  // vector's address is the key by which the observer is removed later.
  GetNotificationHub().AddObserver(&notices, "", session,
                                   [&](const Notification& n) { notices.push_back(n.name); });
  struct Step {
    int device;
    int current;  // the session's orientation afterwards
    bool changed;
  };
  // The session starts at 3. Device orientation 5 is logged as "to 5, from 3" but the session
  // stays at 3; then 4 is logged as "from 5" and moves the session to 4. Repeating 3 sends no
  // notices.
  const Step steps[] = {{5, 3, false}, {4, 4, true}, {0, 4, false},
                        {6, 4, false}, {3, 3, true}, {3, 3, false}};
  int previous = 3;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.device);
    notices.clear();
    log.Clear();
    GetDevice().SetOrientation(step.device);
    lantrel->didRotate();
    EXPECT_TRUE(log.Contains(
        ZQFormat("--> willRotateToInterfaceOrientation: [to %d][duration 0.000000]", step.device)));
    EXPECT_TRUE(
        log.Contains(ZQFormat("--> didRotateFromInterfaceOrientation: [from %d]", previous)));
    EXPECT_EQ(session->currentDeviceOrientation(), step.current);
    const std::vector<std::string> changed = {"ZQOrientationWillChangeNotification",
                                              "ZQOrientationDidChangeNotification"};
    EXPECT_EQ(notices, step.changed ? changed : std::vector<std::string>());
    EXPECT_EQ(lantrel->GetPreviousDeviceOrientation(), step.device);
    // Follows the raw device orientation, not the session's, so a refused value such as 5 still
    // appears as the next "from".
    previous = step.device;
  }
  GetNotificationHub().RemoveObserver(&notices);
}

TEST_F(LantrelIntegrationTest, OnlyAResignedEngineResumes) {
  // Taken as a baseline, so the checks count only the syncs made by the calls below.
  const int syncs = platform.GetSyncCount();
  // Nothing was paused, so this call is logged but makes no sync.
  lantrel->applicationDidBecomeActive();  // the first activation after launch
  EXPECT_FALSE(lantrel->IsEnginePaused());
  EXPECT_EQ(platform.GetSyncCount(), syncs);
  lantrel->applicationWillResignActive();
  EXPECT_TRUE(lantrel->IsEnginePaused());
  EXPECT_EQ(platform.GetSyncCount(), syncs + 1);  // the preferences were flushed
  lantrel->applicationWillResignActive();         // always pauses
  EXPECT_EQ(platform.GetSyncCount(), syncs + 2);
  // One activation undoes both resigns, so pauses are not counted. It syncs once more, making
  // three in all.
  lantrel->applicationDidBecomeActive();
  EXPECT_FALSE(lantrel->IsEnginePaused());
  EXPECT_EQ(platform.GetSyncCount(), syncs + 3);
  EXPECT_EQ(log.Count("[LantrelZorbane] applicationWillResignActive\n"), 2);
  EXPECT_EQ(log.Count("[LantrelZorbane] applicationDidBecomeActive\n"), 2);
}

TEST_F(LantrelIntegrationTest, EntryPointsReachThePublicApiWhileTheIntegrationLives) {
  trace.Clear();
  activateLantrelUI();
  deactivateLantrelUI();
  EXPECT_EQ(isLantrelUIActive(), 0);
  closeLantrelSession();
  // Only the activate and deactivate calls leave an entry; asking for the state and closing the
  // session add none.
  EXPECT_EQ(trace.Entries(), (std::vector<std::string>{
                                 "session.activateLantrelPullTabOn lantrelzorbane edge 0 closed 0",
                                 "session.deactivateLantrelPullTab"}));
  // With the integration gone the same entry point must do nothing, rather than reach a destroyed
  // object.
  lantrel.reset();
  trace.Clear();
  activateLantrelUI();
  EXPECT_TRUE(trace.Entries().empty());
}
