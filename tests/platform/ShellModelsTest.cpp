// The platform layer's models of the application shell: the time source, the run loop on the
// virtual clock, the display link and the application host.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/linux/AppHost.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"

namespace {

// Scope guard for the process-wide time source. Because the destructor restores the real clock, a
// test that leaves early through a failed ASSERT cannot pass virtual time on to the next one.
class VirtualClock {
 public:
  VirtualClock() {
    TimeSource::UseVirtualClock(true);
    // Starts away from zero, so expectations on raw ticks must count from 1000.
    TimeSource::SetVirtual(1000);
  }
  ~VirtualClock() {
    TimeSource::UseVirtualClock(false);
    TimeSource::ResetForTests(nullptr);
  }
};

// Reports failure and leaves both outputs unwritten, so the caller has no scale to work with.
bool NoTimebase(uint32_t*, uint32_t*) { return false; }
// One tick is 125/3 ns, a ratio that is not a whole number: 3000000 ticks make 125000000 ns, or
// 0.125 s.
bool SlowTimebase(uint32_t* numerator, uint32_t* denominator) {
  *numerator = 125;
  *denominator = 3;
  return true;
}

}  // namespace

TEST(TimeSourceTest, StartsAtZeroScalesByTheTimebaseAndNeverGoesBack) {
  VirtualClock clock;
  TimeSource::ResetForTests(nullptr);
  EXPECT_EQ(TimeSource::GetTimeSinceStartup(), 0.0);
  TimeSource::Advance(1500000000);
  EXPECT_DOUBLE_EQ(TimeSource::GetTimeSinceStartup(), 1.5);

  // The virtual clock has already moved 1.5 s, yet the next reading must be 0.0: a reset starts
  // the count afresh as well as replacing the scale.
  TimeSource::ResetForTests(&SlowTimebase);
  EXPECT_EQ(TimeSource::GetTimeSinceStartup(), 0.0);
  TimeSource::Advance(3000000);
  EXPECT_DOUBLE_EQ(TimeSource::GetTimeSinceStartup(), 3000000 * (125 * 1e-9 / 3));

  // Without a timebase the time stays at 0.0 however many ticks pass, both after 5 and after a
  // further 1000000000.
  TimeSource::ResetForTests(&NoTimebase);
  TimeSource::Advance(5);
  EXPECT_EQ(TimeSource::GetTimeSinceStartup(), 0.0);
  TimeSource::Advance(1000000000);
  EXPECT_EQ(TimeSource::GetTimeSinceStartup(), 0.0);

  // The last part needs the real clock, since virtual time would stand still through the loop.
  // Equal neighbouring readings are allowed; only a step backwards fails.
  TimeSource::UseVirtualClock(false);
  TimeSource::ResetForTests(nullptr);
  double last = TimeSource::GetTimeSinceStartup();
  for (int i = 0; i < 1000; ++i) {
    const double now = TimeSource::GetTimeSinceStartup();
    ASSERT_GE(now, last);
    last = now;
  }
}

// The timers are added out of due order. "b" and "b2" share a due time, so they must run in one
// pass and in the order they were added.
TEST(RunLoopTest, TimersRunInDueOrderOnTheVirtualClock) {
  VirtualClock clock;
  RunLoop loop;
  std::vector<std::string> ran;
  loop.PerformAfter(0.1, [&] { ran.push_back("b"); });
  loop.PerformAfter(0.05, [&] { ran.push_back("a"); });
  // Due between "a" and "b", so a cancel that did not work would show up in the second one-second
  // pass.
  const uint64_t cancelled = loop.PerformAfter(0.07, [&] { ran.push_back("cancelled"); });
  loop.PerformAfter(0.1, [&] { ran.push_back("b2"); });
  loop.CancelTimer(cancelled);
  EXPECT_FALSE(loop.RunOnce(0.01)) << "nothing due within the timeout";
  EXPECT_TRUE(ran.empty());
  // The timeout covers all the timers, but one pass runs only those at the nearest due time: 0.05
  // s first, then both at 0.1 s.
  EXPECT_TRUE(loop.RunOnce(1.0));
  EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(loop.RunOnce(1.0));
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "b2"}));
  // 0.1 s is 100000000 ticks after the starting 1000. The clock stops at the due time and does not
  // go on to the end of the timeout.
  EXPECT_EQ(TimeSource::GetTicks(), 1000u + 100000000u) << "the clock jumped to the timer";
  EXPECT_FALSE(loop.RunOnce(0.0));
}

TEST(RunLoopTest, PostedTasksWakeTheLoopAndDescriptorsReport) {
  RunLoop loop;
  // The post may land before or after Run starts waiting, and must end it either way. Stop's
  // argument becomes Run's result, and the join keeps the loop alive until the poster is done.
  std::thread poster([&] { loop.Post([&] { loop.Stop(7); }); });
  EXPECT_EQ(loop.Run(), 7);
  poster.join();

  RunLoop second;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int reads = 0;
  // Reading the byte empties the pipe, which would otherwise stay readable and be reported again.
  // The ASSERT inside ends only this callback, not the test.
  second.AddFdSource(fds[0], POLLIN, [&](short) {
    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    ++reads;
  });
  EXPECT_FALSE(second.RunOnce(0.0));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(second.RunOnce(1.0));
  EXPECT_EQ(reads, 1);
  // Removed before the close, so the loop is not left watching a descriptor number that the system
  // may hand out again.
  second.RemoveFdSource(fds[0]);
  close(fds[0]);
  close(fds[1]);
}

// By hand first: 6 vsyncs at interval 2 fire 3 times, 4 paused ones add nothing, and 2 at interval
// 1 bring the total to 5.
TEST(DisplayLinkTest, FiresEveryIntervalUnlessPaused) {
  int fired = 0;
  DisplayLink link([&] { ++fired; });
  link.SetFrameInterval(2);
  link.TickVsync(6);
  EXPECT_EQ(fired, 3);
  link.SetPaused(true);
  link.TickVsync(4);
  EXPECT_EQ(fired, 3);
  link.SetPaused(false);
  // An interval of 0 is raised to 1, so the link fires on each vsync.
  link.SetFrameInterval(0);
  EXPECT_EQ(link.GetFrameInterval(), 1);
  link.TickVsync(2);
  EXPECT_EQ(fired, 5);

  VirtualClock clock;
  RunLoop loop;
  int onLoop = 0;
  // Declared after the loop it is added to, so it is destroyed while that loop still exists.
  DisplayLink scheduled([&] { ++onLoop; });
  scheduled.SetFrameInterval(2);
  scheduled.AddToRunLoop(loop);
  // Each pass jumps the virtual clock to the next vsync and delivers one, so 60 passes give 60
  // vsyncs and, at interval 2, 30 calls.
  for (int i = 0; i < 60; ++i) loop.RunOnce(1.0);
  EXPECT_EQ(scheduled.GetVsyncCount(), 60u);
  EXPECT_EQ(onLoop, 30);
  // A sixtieth of a second is not a whole number of nanoseconds, so the sum may miss 1e9 by the
  // rounding of each step.
  EXPECT_NEAR(static_cast<double>(TimeSource::GetTicks() - 1000), 1e9, 1e3) << "60 vsyncs a second";
}

namespace {

// Records each callback and also drives the run from inside them: the launch queues the first
// events, and a later resign asks for the end. It keeps a reference to the host, which must
// outlive it.
class RecordingDelegate : public AppDelegate {
 public:
  explicit RecordingDelegate(AppHost& host) : m_Host(host) {}
  bool DidFinishLaunching() override {
    events.push_back("launch");
    m_Host.Post(AppEvent::kResignActive);
    m_Host.Post(AppEvent::kBecomeActive);
    // Raised from a loop task, so the signal arrives while the loop is running. It is expected to
    // appear as a second resign, after the posted pair.
    m_Host.GetRunLoop().Post([] { raise(SIGUSR1); });
    return true;
  }
  void WillResignActive() override {
    events.push_back("resign");
    // The first resign makes the list 2 long and the second makes it 4, so SIGTERM is raised only
    // once the whole sequence has been seen.
    if (events.size() == 4) raise(SIGTERM);
  }
  void DidBecomeActive() override { events.push_back("active"); }
  void WillTerminate() override { events.push_back("terminate"); }
  std::vector<std::string> events;

 private:
  AppHost& m_Host;
};

}  // namespace

TEST(AppHostTest, LaunchesThenDeliversEventsAndSignalsUntilTerminate) {
  AppHost host;
  RecordingDelegate delegate(host);
  EXPECT_EQ(host.Run(delegate, true), 0);
  EXPECT_EQ(delegate.events,
            (std::vector<std::string>{"launch", "resign", "active", "resign", "terminate"}));
  // The host object still exists here, so this holds as soon as Run has returned and does not wait
  // for the destructor.
  EXPECT_EQ(AppHost::Current(), nullptr);
}

// A profile's numbers are whole numbers and make a screen a surface can be made for: "480x" was
// read as 480, and a screen under one pixel or past a surface's size played on broken or failed
// later as an unnamed graphics fault.
TEST(DeviceModelTest, ProfileNumbersAndScreenSizesOutsideWhatASurfaceTakesAreRefused) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: accepted
  };
  // Keys left out keep their defaults, which the messages show: a width of 1000000 alone is
  // reported with height 480 and scale 2, hence 2e+06 x 960. The limit applies to pixels: 8192 at
  // scale 2 is exactly 16384 and passes, while 8193 gives 16386 and is refused.
  const Case cases[] = {
      {"screen_width 480\nscreen_height 320\nscale 2\n", nullptr},
      {"screen_width 8192\nscreen_height 8192\nscale 2\n", nullptr},
      {"screen_width 480x\n", "bad value \"480x\""},
      {"screen_width inf\n", "bad value \"inf\""},
      {"scale nan\n", "bad value \"nan\""},
      {"scale\n", "bad value \"\""},
      {"screen_width -3\n", "must be positive"},
      {"screen_width 0.01\nscreen_height 0.01\n", "is 0 x 0 pixels"},
      {"scale 0.0001\n", "each side must be 1 to 16384"},
      {"screen_width 1000000\n", "a screen of 1e+06 x 480 points at scale 2 is 2e+06 x 960"},
      {"screen_width 8193\nscreen_height 100\nscale 2\n", "is 16386 x 200 pixels"},
  };
  const std::string path = ::testing::TempDir() + "/odd.profile";
  for (const Case& c : cases) {
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(c.text, file);
    std::fclose(file);
    // A new profile for each case, so values read from one text cannot stand in for keys missing
    // from the next.
    DeviceProfile profile;
    std::string error;
    const bool loaded = profile.LoadFromFile(path, &error);
    EXPECT_EQ(loaded, c.error == nullptr) << c.text << error;
    if (c.error != nullptr) EXPECT_NE(error.find(c.error), std::string::npos) << c.text << error;
  }
}

TEST(DeviceModelTest, ProfileFilesAreCheckedAndOrientationChangesNotify) {
  const std::string path = ::testing::TempDir() + "/profile.txt";
  FILE* file = std::fopen(path.c_str(), "w");
  std::fputs(
      "# iPad\nscreen_width 768\nscreen_height 1024\nscale 1\ntablet 1\n"
      "orientations UIInterfaceOrientationPortrait,UIInterfaceOrientationLandscapeLeft\n",
      file);
  std::fclose(file);
  DeviceProfile profile;
  std::string error;
  ASSERT_TRUE(profile.LoadFromFile(path, &error)) << error;
  EXPECT_EQ(profile.screenWidthPoints, 768.0f);
  EXPECT_TRUE(profile.isTablet);
  EXPECT_EQ(profile.supportedInterfaceOrientations.size(), 2u);
  file = std::fopen(path.c_str(), "w");
  std::fputs("scale two\n", file);
  std::fclose(file);
  EXPECT_FALSE(profile.LoadFromFile(path, &error));
  EXPECT_NE(error.find("bad value \"two\""), std::string::npos) << error;

  DeviceModel device;
  int posted = 0;
  // The notification centre is shared and the callback refers to a local counter, so the observer
  // has to be removed before the test returns.
  const int token = GetNotificationCenter().AddObserver(kDeviceOrientationDidChangeNotification,
                                                        [&](const std::string&) { ++posted; });
  device.SetOrientation(3);
  EXPECT_EQ(posted, 0) << "notifications are off until turned on";
  device.generatesOrientationNotifications = true;
  // Turning notifications on does not replay the earlier change to 3; only this one is counted.
  device.SetOrientation(4);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(device.GetOrientation(), 4);
  GetNotificationCenter().RemoveObserver(token);
}
