#include <gtest/gtest.h>

#include <vector>

#include "platform/ScreenManager.h"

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
  EXPECT_FALSE(screen.HasPendingResolution());

  screen.RequestResolution(640, 480, false, 60);
  screen.RequestSetFullscreen(true);
  screen.ApplyRequestedResolution();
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
  screen.SetAllowedOrientation(4, false);
  EXPECT_EQ(screen.GetAllowedOrientations(), 8);
}

TEST(ScreenManager, LinuxScreenRecordsTheResize) {
  InitScreenManager();
  ScreenManager& screen = GetScreenManager();
  screen.RequestResolution(800, 600, true, 75);
  screen.ApplyRequestedResolution();
  int w = 0, h = 0, rate = 0;
  screen.GetCurrentResolution(&w, &h, &rate);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(rate, 75);
  EXPECT_TRUE(screen.IsFullScreen());
  ReleaseScreenManager();
  EXPECT_EQ(GetScreenManagerPtr(), nullptr);
}
