// The shell's periphery services: the notification store fed through the application host, and
// the ad delegates (errors, attaching a banner, pausing, the layout across orientation changes).
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "platform/linux/AdViews.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/DeviceModel.h"
#include "player/PlayerStartup.h"
#include "player/shell/AdDelegates.h"
#include "player/shell/AppController.h"
#include "player/shell/GlesSurface.h"
#include "player/shell/NotificationStore.h"
#include "player/shell/ShellScreenState.h"
#include "settings/BuildSettings.h"

namespace {

// Wraps the entries under the "aps" key, the shape the parser reads notification fields from. Keys
// meant as custom data have to be built without this helper, since everything passed here ends up
// inside "aps".
PlatformValue Aps(std::vector<PlatformValue::Entry> entries) {
  return PlatformValue::Dictionary({{"aps", PlatformValue::Dictionary(std::move(entries))}});
}

}  // namespace

TEST(NotificationStoreTest, RemotePayloadsBecomeRecords) {
  using V = PlatformValue;
  {
    // An alert given as a plain string becomes the body, and the action stays on because nothing
    // turns it off. There is no key beside "aps", so userInfo stays null rather than becoming an
    // empty dictionary.
    const RemoteNotificationRecord r = NotificationStore::ParseRemotePayload(
        Aps({{"alert", V::String("Hello")}, {"badge", V::Integer(3)}, {"sound", V::String("s")}}));
    EXPECT_EQ(r.alertBody, "Hello");
    EXPECT_TRUE(r.hasAction);
    EXPECT_EQ(r.badgeNumber, 3);
    EXPECT_EQ(r.soundName, "s");
    EXPECT_EQ(r.userInfo, nullptr);
  }
  {
    // In the dictionary form the text comes from "body", and "show-view" set to false is what
    // clears hasAction.
    const RemoteNotificationRecord r = NotificationStore::ParseRemotePayload(
        Aps({{"alert", V::Dictionary({{"body", V::String("B")}, {"show-view", V::Bool(false)}})}}));
    EXPECT_EQ(r.alertBody, "B");
    EXPECT_FALSE(r.hasAction);
  }
  {
    // Without "aps" the notification fields keep their defaults, with hasAction true, and the
    // custom keys are collected into userInfo in payload order: "level" first, "map" second.
    const RemoteNotificationRecord r = NotificationStore::ParseRemotePayload(
        V::Dictionary({{"level", V::Integer(4)}, {"map", V::String("dunes")}}));
    EXPECT_EQ(r.alertBody, "");
    EXPECT_TRUE(r.hasAction);
    EXPECT_EQ(r.badgeNumber, 0);
    ASSERT_NE(r.userInfo, nullptr);
    ASSERT_EQ(r.userInfo->GetEntries().size(), 2u);
    EXPECT_EQ(r.userInfo->GetEntries()[0].first, "level");
    EXPECT_EQ(r.userInfo->GetEntries()[1].second.StringValue(), "dunes");
  }
  {
    // Hostile shapes: aps of the wrong kind, an alert that is a number, a sound that is a
    // dictionary, a badge far outside the int range.
    RemoteNotificationRecord r =
        NotificationStore::ParseRemotePayload(V::Dictionary({{"aps", V::String("junk")}}));
    EXPECT_EQ(r.alertBody, "");
    EXPECT_EQ(r.userInfo, nullptr);
    r = NotificationStore::ParseRemotePayload(Aps({{"alert", V::Integer(5)},
                                                   {"sound", V::Dictionary()},
                                                   {"badge", V::String("99999999999")}}));
    // A field of the wrong kind falls back to its default without spoiling the rest of the record.
    // The badge may come as a string: "99999999999" is read as a number and clamped to the int
    // maximum instead of wrapping.
    EXPECT_EQ(r.alertBody, "");
    EXPECT_EQ(r.soundName, "");
    EXPECT_EQ(r.badgeNumber, std::numeric_limits<int>::max());
  }
}

// Events posted from another thread reach the delegate on the main loop and land in the store.
TEST(NotificationStoreTest, HostDeliversNotificationsTokensAndErrorsToTheStore) {
  // The store is global to the process, so the test clears it at both ends to keep its records
  // away from other tests.
  NotificationStore& store = GetNotificationStore();
  store.ClearForTests();
  class Delegate : public AppDelegate {
   public:
    bool DidFinishLaunching() override { return true; }
    void DidReceiveLocalNotification(const LocalNotification& n) override {
      GetNotificationStore().AddLocalNotification(n);
    }
    void DidReceiveRemoteNotification(const PlatformValue& p) override {
      GetNotificationStore().AddRemoteNotification(p);
    }
    void DidRegisterForRemoteNotifications(const std::vector<uint8_t>& t) override {
      GetNotificationStore().SetDeviceToken(t);
    }
    // Doubles as the end marker: quitting from here ends Run, so the registration failure has to
    // be the last event the sender posts.
    void DidFailToRegisterForRemoteNotifications(const PlatformError& e) override {
      GetNotificationStore().SetRegistrationError(e);
      AppHost::Current()->Quit(0);
    }
  } delegate;
  AppHost host;
  // The thread starts before Run, so some events may be posted before the loop is running. They
  // still have to be delivered, and in posting order, or the quit would overtake the earlier ones.
  std::thread sender([&] {
    LocalNotification local;
    local.alertBody = "Wake up";
    host.PostLocalNotification(local);
    // A payload that is no dictionary adds no record, which is why a single remote notification is
    // expected below.
    host.PostRemoteNotification(PlatformValue::String("not a dictionary"));
    host.PostRemoteNotification(Aps({{"alert", PlatformValue::String("Hi")}}));
    host.PostDeviceToken({1, 2, 3});
    // A later token replaces the earlier one, so only {9} remains in the store.
    host.PostDeviceToken({9});
    // The error carries no description, so the store falls back to the text "unknown error".
    host.PostRegistrationFailure(PlatformError{});
  });
  // Blocks until the delegate quits and returns the code given to Quit. The join follows, because
  // the thread uses the host by reference.
  EXPECT_EQ(host.Run(delegate, false), 0);
  sender.join();
  ASSERT_EQ(store.GetLocalNotifications().size(), 1u);
  EXPECT_EQ(store.GetLocalNotifications()[0].alertBody, "Wake up");
  ASSERT_EQ(store.GetRemoteNotifications().size(), 1u);
  EXPECT_EQ(store.GetRemoteNotifications()[0].alertBody, "Hi");
  EXPECT_EQ(store.GetDeviceToken(), std::vector<uint8_t>{9});
  EXPECT_EQ(store.GetRegistrationError(), "unknown error");
  PlatformError described;
  described.localizedDescription = "no network";
  store.SetRegistrationError(described);
  EXPECT_EQ(store.GetRegistrationError(), "no network");
  store.ClearForTests();
}

// The ad code keeps its state in globals: device profile, screen state, ad framework, status bar,
// the cached size identifiers and the player's pause state. Both ends of each test put them back,
// so no test depends on the order of running.
class AdDelegatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDevice().profile = DeviceProfile();
    GetShellScreenState() = ShellScreenState();
    GetAdFramework() = AdFramework();
    GetStatusBar() = StatusBarModel();
    ResetBannerContentSizeIdentifiersForTests();
    SetPlayerPause(kPlayerRunning);
  }
  void TearDown() override {
    // The controller was built with a reference to the host, so it goes first, while the host and
    // the globals are still in place.
    m_Controller.reset();
    SetPlayerPause(kPlayerRunning);
    GetShellScreenState() = ShellScreenState();
    GetAdFramework() = AdFramework();
    GetStatusBar() = StatusBarModel();
    ResetBannerContentSizeIdentifiersForTests();
  }
  AppHost m_Host;
  std::unique_ptr<AppController> m_Controller;
};

TEST_F(AdDelegatesTest, ContentSizeIdentifiersAreChosenOnceByWhatTheSystemProvides) {
  GetAdFramework().hasOrientationIdentifiers = false;
  EXPECT_EQ(*GetBannerContentSizeIdentifier(1), kADBannerContentSizeIdentifier320x50);
  EXPECT_EQ(*GetBannerContentSizeIdentifier(2), kADBannerContentSizeIdentifier480x32);
  // Kinds other than 1 and 2 have no identifier; the result is a null pointer, so callers must
  // check before dereferencing.
  EXPECT_EQ(GetBannerContentSizeIdentifier(3), nullptr);
  GetAdFramework().hasOrientationIdentifiers = true;  // too late: the choice is made
  EXPECT_EQ(*GetBannerContentSizeIdentifier(1), kADBannerContentSizeIdentifier320x50);

  // Dropping the cached choice lets the flag set above take effect, so kind 2 now maps to the
  // landscape identifier instead of 480x32.
  ResetBannerContentSizeIdentifiersForTests();
  AdBannerView banner;
  SetBannerKind(banner, 2);
  EXPECT_EQ(banner.currentContentSizeIdentifier, kADBannerContentSizeIdentifierLandscape);
  EXPECT_EQ(GetBannerKind(banner), 2);
  EXPECT_EQ(GetBannerSize(2).height, 32.0f);
  // An identifier that matches neither kind reads back as kind 0.
  banner.currentContentSizeIdentifier = "something else";
  EXPECT_EQ(GetBannerKind(banner), 0);
  // When the system has no banner class the size is zero, so a layout reserves no room for a
  // banner.
  GetAdFramework().bannerClassExists = false;
  EXPECT_EQ(GetBannerSize(1).height, 0.0f);
}

TEST_F(AdDelegatesTest, DelegatesRecordErrorsAttachBannersAndPauseThePlayer) {
  m_Controller = std::make_unique<AppController>(m_Host, ShellOptions());
  // Pausing needs the build settings in place.
  BuildSettings* settings = NewObject<BuildSettings>(kMemBaseObject);
  SetManagerInContext(kBuildSettingsSlot, settings);
  iPhoneADBannerViewDelegate delegate;
  AdBannerView banner;
  PlatformError error;
  error.code = 3;
  error.localizedDescription = "Ad inventory unavailable";
  delegate.BannerViewDidFailToReceiveAd(banner, error);
  // The delegate keeps the error until the next successful load. The failure reason was never set
  // on the platform error and comes through as an empty string.
  ASSERT_NE(delegate.GetError(), nullptr);
  EXPECT_EQ(delegate.GetError()->code, 3);
  EXPECT_EQ(delegate.GetError()->description, "Ad inventory unavailable");
  EXPECT_EQ(delegate.GetError()->failureReason, "");

  delegate.BannerViewDidLoadAd(banner);
  EXPECT_EQ(delegate.GetError(), nullptr);
  // A banner without a superview is attached to the controller's GL view, which is why this test
  // creates a controller first.
  EXPECT_EQ(banner.GetSuperview(), &m_Controller->GetGLView());
  ShellView other("other");
  other.AddSubview(&banner);
  delegate.BannerViewDidLoadAd(banner);  // already placed: stays where it is
  EXPECT_EQ(banner.GetSuperview(), &other);
  EXPECT_FALSE(m_Controller->GetGLView().HasSubview(&banner));

  // The second argument decides about pausing: with true the player keeps running, with false it
  // pauses until the action finishes. The action is allowed in both cases.
  EXPECT_TRUE(delegate.BannerViewActionShouldBegin(banner, true));
  EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
  EXPECT_TRUE(delegate.BannerViewActionShouldBegin(banner, false));
  EXPECT_EQ(GetPlayerPause(), kPlayerPausedInactive);
  delegate.BannerViewActionDidFinish(banner);
  EXPECT_EQ(GetPlayerPause(), kPlayerRunning);

  iPhoneADInterstitialAdDelegate interstitial;
  AdInterstitial ad;
  interstitial.InterstitialAdDidFail(ad, error);
  EXPECT_NE(interstitial.GetError(), nullptr);
  EXPECT_TRUE(interstitial.InterstitialAdActionShouldBegin(ad, false));
  // Unlike the banner delegate, the interstitial one does not pause when an action begins. The
  // pause is therefore set by hand below to show that unloading the ad resumes the player.
  EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
  interstitial.InterstitialAdDidLoad(ad);
  EXPECT_EQ(interstitial.GetError(), nullptr);
  SetPlayerPause(kPlayerPausedInactive);
  interstitial.InterstitialAdDidUnload(ad);
  EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
  // The slot is emptied before the object is destroyed, so the context never holds a dangling
  // manager.
  SetManagerInContext(kBuildSettingsSlot, nullptr);
  DestroyObjectNow(settings);
}

TEST_F(AdDelegatesTest, BannersAreHiddenDuringRotationAndPlacedForTheNewOrientation) {
  AdBannerView view;
  iPhoneADBannerView record;
  record.view = &view;
  record.automaticSize = true;
  record.placement = 2;
  ADBannerViewObserver observer(&record);
  EXPECT_TRUE(observer.IsVisible());

  ShellScreenState& screen = GetShellScreenState();
  // The screen state is in pixels while banner frames are in points. Multiplying by the content
  // scale gives a landscape screen of 480 x 320 points at any scale.
  screen.width = 480 * static_cast<int>(GetContentScale());
  screen.height = 320 * static_cast<int>(GetContentScale());
  observer.OrientationWillChange();
  EXPECT_TRUE(view.hidden);
  // The orientation changes between the two calls, as in a real rotation: the first call hides the
  // banner, the second picks size and position from the new value. Orientation 3 selects the
  // landscape kind 2.
  screen.currentOrientation = 3;
  observer.OrientationDidChange();
  EXPECT_FALSE(view.hidden);
  EXPECT_EQ(GetBannerKind(view), 2);
  // Placement 2 puts the banner at the bottom edge: 320 points of height less the 32 of the
  // landscape banner gives y = 288.
  EXPECT_FLOAT_EQ(view.bounds.y, 320.0f - 32.0f);

  // Top placement sits under the status bar: its height in portrait, its width in landscape.
  GetStatusBar().hidden = false;
  record.placement = 1;
  observer.OrientationWillChange();
  observer.OrientationDidChange();
  EXPECT_FLOAT_EQ(view.bounds.y, 20.0f);
  // Back in portrait the banner switches to kind 1.
  screen.currentOrientation = 1;
  observer.OrientationWillChange();
  observer.OrientationDidChange();
  EXPECT_EQ(GetBannerKind(view), 1);
  EXPECT_FLOAT_EQ(view.bounds.y, 20.0f);

  // A banner hidden before the change stays hidden after it; placement none keeps the frame.
  view.hidden = true;
  record.placement = 0;
  // An arbitrary position no placement computes here, so finding it unchanged shows that the frame
  // was left alone.
  view.bounds.y = 7.0f;
  // The first call has to remember that the banner was already hidden; otherwise the second would
  // reveal it, as it does for a visible one.
  observer.OrientationWillChange();
  observer.OrientationDidChange();
  EXPECT_TRUE(view.hidden);
  EXPECT_FLOAT_EQ(view.bounds.y, 7.0f);
}
