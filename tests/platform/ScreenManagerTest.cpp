/*
 * Checks how a screen manager gathers requests and acts on them later, and how an orientation
 * change lays out the size. Requests only record what is wanted; ApplyRequestedResolution then
 * passes it to SetResolutionImmediate, which a recording subclass overrides to list the calls. The
 * player's screen is driven directly instead, and its effects are read from the window callback
 * and the stored preferences. The global manager and the callback outlive a test, so each is reset
 * by the test that sets it.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "FakePlatform.h"
#include "platform/ScreenManager.h"
#include "platform/ScreenManagerIPhone.h"
#include "platform/linux/DeviceModel.h"

namespace {

// Records the platform resizes the requests lead to.
class RecordingScreen : public ScreenManager {
 public:
  struct Call {
    int width, height;
    bool fullScreen;
    int refreshRate;
  };
  bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override {
    calls.push_back({width, height, fullScreen, refreshRate});
    // The new state is taken over as a real screen would do it: a later full-screen request reuses
    // this size, and asking for the mode already in force leads to no call.
    m_FullScreen = fullScreen;
    SetWidthHeight(width, height);
    return true;
  }
  std::vector<Call> calls;
};

}  // namespace

TEST(ScreenManager, RequestsWaitForBothSidesAndResolutionComesFirst) {
  RecordingScreen screen;
  EXPECT_EQ(screen.GetScreenOrientation(), 1);
  EXPECT_EQ(screen.GetAllowedOrientations(), 0);
  screen.ApplyRequestedResolution();
  EXPECT_TRUE(screen.calls.empty());

  screen.RequestResolution(640, -1, false, 60);
  screen.ApplyRequestedResolution();
  EXPECT_TRUE(screen.calls.empty());  // still pending
  // With one side still -1 the request does not count as pending and is not applied.
  EXPECT_FALSE(screen.HasPendingResolution());

  screen.RequestResolution(640, 480, false, 60);
  screen.RequestSetFullscreen(true);
  screen.ApplyRequestedResolution();
  // Two calls: first the resolution with its own windowed flag and rate, then the switch to full
  // screen, which takes the 640 just set and a rate of 0.
  ASSERT_EQ(screen.calls.size(), 2u);
  EXPECT_EQ(screen.calls[0].width, 640);
  EXPECT_FALSE(screen.calls[0].fullScreen);
  EXPECT_EQ(screen.calls[0].refreshRate, 60);
  EXPECT_TRUE(screen.calls[1].fullScreen);
  EXPECT_EQ(screen.calls[1].width, 640);
  EXPECT_EQ(screen.calls[1].refreshRate, 0);
  screen.ApplyRequestedResolution();
  EXPECT_EQ(screen.calls.size(), 2u);

  // Already full screen: nothing to do.
  screen.SetIsFullscreenImmediate(true);
  EXPECT_EQ(screen.calls.size(), 2u);

  screen.SetAllowedOrientation(4 | 8, true);
  // Orientations are bits: 4 | 8 gives 12, and clearing 4 leaves 8.
  screen.SetAllowedOrientation(4, false);
  EXPECT_EQ(screen.GetAllowedOrientations(), 8);
}

TEST(ScreenManager, LinuxScreenRecordsTheResize) {
  ScreenManagerLinux screen;
  screen.RequestResolution(800, 600, true, 75);
  screen.ApplyRequestedResolution();
  int w = 0, h = 0, rate = 0;
  screen.GetCurrentResolution(&w, &h, &rate);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(rate, 75);
  EXPECT_TRUE(screen.IsFullScreen());
  InitScreenManager();
  EXPECT_NE(dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr()), nullptr);
  ReleaseScreenManager();
  EXPECT_EQ(GetScreenManagerPtr(), nullptr);
}

TEST(ScreenManager, PlayerScreenLaysTheSizeOutForItsOrientationAndKeepsIt) {
  FakePlatform platform;
  GetDevice().profile = DeviceProfile();  // a phone at scale 2
  ScreenManagerIPhone screen;
  // Static because a lambda without captures cannot reach an ordinary local; cleared because it
  // would keep its entries if the test ran again in one process.
  static std::vector<std::pair<int, int>> windows;
  windows.clear();
  ScreenManager::SetWindowRectangleFunc(
      [](int width, int height) { windows.emplace_back(width, height); });
  screen.SetWidthHeight(640, 960);
  screen.SetScreenOrientation(3);
  // Only the orientation change moves the window; setting the size to 640 by 960 before it
  // reported nothing.
  EXPECT_EQ(windows, (std::vector<std::pair<int, int>>{{960, 640}})) << "the window follows";
  EXPECT_EQ(screen.GetScreenOrientation(), 3);
  EXPECT_EQ(screen.GetWidth(), 960);
  EXPECT_EQ(screen.GetHeight(), 640);
  EXPECT_EQ(platform.GetPreferenceInt("Screenmanager Resolution Width", 0), 960);
  EXPECT_EQ(platform.GetPreferenceInt("Screenmanager Resolution Height", 0), 640);
  EXPECT_TRUE(platform.HasPreferenceKey("Screenmanager Is Fullscreen mode"));

  // The current orientation again, or a code without a layout, changes nothing.
  platform.DeleteAllPreferences();
  for (int orientation : {3, 0, 5, 6, -1}) {
    screen.SetScreenOrientation(orientation);
    EXPECT_EQ(screen.GetScreenOrientation(), 3) << orientation;
  }
  EXPECT_FALSE(platform.HasPreferenceKey("Screenmanager Resolution Width"));
  screen.SetScreenOrientation(1);
  EXPECT_EQ(screen.GetWidth(), 640);
  EXPECT_EQ(screen.GetHeight(), 960);
  EXPECT_EQ(windows.back(), std::make_pair(640, 960));
  ScreenManager::SetWindowRectangleFunc(nullptr);

  int w = 0, h = 0, rate = 0;
  screen.GetCurrentResolution(&w, &h, &rate);
  EXPECT_EQ(rate, 60);
  screen.GetResolution(&w, &h, &rate);
  EXPECT_EQ(w, 0);  // no list of resolutions
  EXPECT_EQ(screen.GetPlatformQuery(), 320);

  screen.SetSetting3(-1);
  EXPECT_EQ(screen.GetSetting3(), -1);
  screen.SetSetting3(0);
  // -1 is kept as given, but 0 is turned into 15.
  EXPECT_EQ(screen.GetSetting3(), 15);
}
