/*
 * Runs whole player frames on a manual clock and checks what PlayerLoop did by reading back the
 * ordered strings left by the recording hooks, managers and fake scripts. SetUp fills the hook
 * table; a test then adds objects or managers, opens a CallTrace, calls player.Frames and counts
 * entries or compares their order. The first frame after a reset renders twice, so several tests
 * run a few frames before they open the trace. Values that hook lambdas share with a test sit in
 * static locals, because those lambdas capture nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CallTrace.h"
#include "LogCapture.h"
#include "PlayerTestKit.h"
#include "player/FrameHooks.h"
#include "player/GUIManager.h"
#include "player/PlayerLoop.h"

namespace {

typedef std::vector<std::string> Trace;

// Entries match as whole strings, so "A.Update" does not count "A.UpdateX". The cast lets the
// result be compared with plain int literals.
int CountOf(const Trace& trace, const std::string& entry) {
  return static_cast<int>(std::count(trace.begin(), trace.end(), entry));
}
bool Has(const Trace& trace, const std::string& entry) { return CountOf(trace, entry) > 0; }

// A delayed-call callback: userData must point to a C string that outlives the call, which is why
// the test passes a literal.
void RecordCall(Object*, void* userData) {
  CallTrace::Record(std::string("Call.") + static_cast<const char*>(userData));
}

// gtest builds a new fixture object for each test, so the PlayerFixture constructor has reset the
// loop state before SetUp installs the hooks, and each test starts at a first frame.
class PlayerLoopTest : public testing::Test {
 protected:
  void SetUp() override { InstallRecordingHooks(); }
  PlayerFixture player;
};

TEST_F(PlayerLoopTest, ARecursiveCallIsRefusedAndTheRunningFrameGoesOn) {
  player.MakeObject("Reentrant", 0, [](FakeScript& script) {
    PlayerFixture::RecordFrameCallbacks(script);
    script.update = [](FakeMonoBehaviour&) {
      CallTrace::Record("Reentrant.Update");
      PlayerLoop();
    };
  });
  LogCapture log;
  CallTrace trace;
  player.Frames(2);
  // Update runs once in each of the two frames, so there is one refusal per frame. ASSERT stops
  // the test here if the log is empty, before Records()[0] is read.
  ASSERT_EQ(log.Count("PlayerLoop called recursively!"), 2);
  EXPECT_EQ(log.Records()[0].mode, kLogModeError);
  EXPECT_NE(log.Records()[0].file.find("PlayerLoop.cpp"), std::string::npos);
  EXPECT_EQ(CountOf(trace.Entries(), "Reentrant.LateUpdate"), 2);
  // The first frame begins the device twice and the second once, 2 + 1 = 3; a nested frame would
  // raise the count.
  EXPECT_EQ(CountOf(trace.Entries(), "Device.BeginFrame"), 3);  // no frame began inside
  EXPECT_EQ(player.time->GetFrameCount(), 2);
}

TEST_F(PlayerLoopTest, TimingsAreZeroedAtTheStartOfEveryFrameButTheFirst) {
  // A value far above any time a test frame can add: still at or above it means the field was
  // kept, below it means the field was cleared.
  constexpr uint64_t kSentinel = uint64_t(1) << 60;
  PlayerFrameTimings& timings = *GetPlayerFrameTimings();
  timings.renderTime = kSentinel;
  timings.fixedStepCount = 7;
  player.Frames(1);
  EXPECT_GE(timings.renderTime, kSentinel);  // the first frame keeps adding
  EXPECT_EQ(timings.fixedStepCount, 1u);     // but counts its own steps
  timings.renderTime = kSentinel;
  timings.behaviourTime = kSentinel;
  player.Frames(1);
  EXPECT_LT(timings.renderTime, kSentinel);
  EXPECT_LT(timings.behaviourTime, kSentinel);
  EXPECT_EQ(timings.fixedStepCount, 1u);
  // At 0.0167 seconds a frame, the fixed-step clock is already far enough ahead after two frames
  // with one step each that the third takes none. The 0 also shows that the count is not carried
  // over.
  player.Frames(1);
  EXPECT_EQ(timings.fixedStepCount, 0u);
}

TEST_F(PlayerLoopTest, ZeroTimeScaleStepsTheZeroLengthHookAndStopsTime) {
  player.MakeObject("A", 0);
  player.PutRecordingManager(kPhysicsManagerSlot, "Physics");
  // Gets the first frame out of the way, so the counts below come from ordinary frames.
  player.Frames(3);
  const double before = player.time->GetCurTime();
  player.time->SetTimeScale(0.0f);
  CallTrace trace;
  player.Frames(5);
  EXPECT_EQ(CountOf(trace.Entries(), "Physics.ZeroTimeScaleStep"), 5);
  EXPECT_EQ(CountOf(trace.Entries(), "Physics.FixedStep"), 0);
  EXPECT_EQ(CountOf(trace.Entries(), "A.FixedUpdate"), 0);
  EXPECT_EQ(CountOf(trace.Entries(), "A.Update"), 5);
  EXPECT_DOUBLE_EQ(player.time->GetCurTime(), before);
  // The zero-length step comes before the fixed-step loop's AfterFixedSteps.
  auto at = [&](const std::string& entry) {
    // Gives the index of the first match, or the trace's size when there is none. The count above
    // has already shown that the zero-length step was recorded, so a low index here is a real one.
    return std::find(trace.Entries().begin(), trace.Entries().end(), entry) -
           trace.Entries().begin();
  };
  EXPECT_LT(at("Physics.ZeroTimeScaleStep"), at("Physics.AfterFixedSteps"));

  // The hook depends on a scale of exactly zero; a tiny positive scale must take the normal path.
  player.time->SetTimeScale(1e-5f);  // small but not zero
  trace.Clear();
  player.Frames(1);
  EXPECT_FALSE(Has(trace.Entries(), "Physics.ZeroTimeScaleStep"));
}

TEST_F(PlayerLoopTest, HooksOfEmptyManagerSlotsAreSkipped) {
  player.MakeObject("A", 0);
  struct Case {
    int slot;
    const char* label;
    const char* hook;
  };
  // First shows that each hook is called while its slot is filled, so that its absence further
  // down means something. Managers from earlier cases stay in their slots.
  for (const Case& c :
       {Case{kPhysicsManagerSlot, "Physics", "Physics.FixedStep"},
        Case{kNetworkManagerSlot, "Network", "Network.NetworkUpdate"},
        Case{kMasterServerInterfaceSlot, "MasterServer", "MasterServer.NetworkUpdate"}}) {
    player.PutRecordingManager(c.slot, c.label);
    CallTrace trace;
    player.Frames(2, 0.02);
    EXPECT_TRUE(Has(trace.Entries(), c.hook)) << c.label;
  }
  // Empties the slots but keeps the recorders list, which still owns the managers and is needed to
  // put them back.
  for (auto& [slot, manager] : player.recorders) SetManagerInContext(slot, nullptr);
  CallTrace trace;
  player.Frames(3, 0.02);
  for (const std::string& entry : trace.Entries()) {
    // rfind with position 0 can only match at the start, so it returns 0 exactly when the entry
    // has this prefix.
    EXPECT_NE(entry.rfind("Physics.", 0), 0u) << entry;
    EXPECT_NE(entry.rfind("Network.", 0), 0u) << entry;
    EXPECT_NE(entry.rfind("MasterServer.", 0), 0u) << entry;
  }
  EXPECT_EQ(CountOf(trace.Entries(), "A.Update"), 3);
  EXPECT_GE(CountOf(trace.Entries(), "A.FixedUpdate"), 2);
  for (auto& [slot, manager] : player.recorders) SetManagerInContext(slot, manager);
}

TEST_F(PlayerLoopTest, AnInvalidDeviceSkipsRenderingButTimeAndBehavioursGoOn) {
  player.MakeObject("A", 0);
  player.PutRecordingManager(kPhysicsManagerSlot, "Physics");
  player.Frames(2);
  SetDeviceValid(false);
  // Due at once, but rendering is skipped: it waits for a frame that renders.
  CallDelayed(&RecordCall, player.entries[0]->behaviour, 0.0f, const_cast<char*>("EndOfFrame"),
              0.0f, nullptr, DelayedCallManager::EndOfFrame);
  LogCapture log;
  CallTrace trace;
  player.Frames(3);
  const Trace& entries = trace.Entries();
  for (const char* skipped :
       {"Physics.UpdateBeforeRendering", "Skinning", "Video.Update", "Render.OffscreenCameras",
        "Render.Cameras", "Scene.EndOfFrame", "Call.EndOfFrame"})
    EXPECT_FALSE(Has(entries, skipped)) << skipped;
  for (const char* kept : {"Renderers.Update", "SendMessages.Deliver", "Device.PresentFrame",
                           "Device.EndFrame", "Device.HandleInvalidState"})
    EXPECT_EQ(CountOf(entries, kept), 3) << kept;
  EXPECT_EQ(CountOf(entries, "A.Update"), 3);
  // Two frames with a valid device and three without: 2 + 3 = 5, so skipped rendering does not
  // hold back the frame count.
  EXPECT_EQ(player.time->GetFrameCount(), 5);
  const char* kMessage =
      "Skipped rendering frame because GfxDevice is in invalid state (device lost)";
  ASSERT_EQ(log.Count(kMessage), 3);
  for (const LogRecord& record : log.Records()) EXPECT_EQ(record.mode, kLogModeLog);
  trace.Clear();
  // With the device valid again, the call queued during the skipped frames runs in the next frame,
  // and the log count must stay at 3.
  SetDeviceValid(true);
  player.Frames(1);
  EXPECT_TRUE(Has(trace.Entries(), "Call.EndOfFrame"));
  EXPECT_EQ(log.Count(kMessage), 3);
}

TEST_F(PlayerLoopTest, TheFirstFrameWithAnInvalidDevicePresentsButDoesNotRenderAgain) {
  SetDeviceValid(false);
  CallTrace trace;
  LogCapture log;
  player.Frames(1);
  const Trace& entries = trace.Entries();
  // Finds the first EndFrame; everything from there to the end of the trace is compared exactly,
  // so an extra render or present in the tail would fail the test.
  auto end = std::find(entries.begin(), entries.end(), "Device.EndFrame");
  ASSERT_NE(end, entries.end());
  EXPECT_EQ(Trace(end, entries.end()),
            (Trace{"Device.EndFrame", "Device.PresentFrame", "Device.BeginFrame", "Device.EndFrame",
                   "Screen.ApplyRequestedChanges", "GameCenter.Deliver"}));
  EXPECT_FALSE(Has(entries, "Render.Cameras"));
}

TEST_F(PlayerLoopTest, LaterFramesPresentOnceAtTheirStart) {
  CallTrace trace;
  player.Frames(4);
  // The first frame presents once after its own EndFrame and the other three once each, 1 + 3 = 4,
  // while frame statistics are reset in the three later frames only.
  EXPECT_EQ(CountOf(trace.Entries(), "Device.PresentFrame"), 4);
  EXPECT_EQ(CountOf(trace.Entries(), "Device.ResetFrameStats"), 3);
  EXPECT_EQ(CountOf(trace.Entries(), "Render.Cameras"), 5);  // the first frame twice
  EXPECT_EQ(GetFontFrameCounter(), 4u);
}

// A text field that takes focus while the GUI draws resets the game's input at that frame's
// end; while it keeps focus, later frames do not.
TEST_F(PlayerLoopTest, TextFieldTakingFocusResetsInputOnce) {
  static bool focused = false;
  // A static keeps its value if the test is run again in the same process, so it is set
  // explicitly.
  focused = false;
  player.MakeObject("Field", 0, [](FakeScript& script) {
    script.onGUI = [](FakeMonoBehaviour&) {
      if (focused) GetInputManager().SetTextFieldInput(true);
    };
  });
  const int key = StringToKey("up");
  player.Frames(2);
  player.input->SetKeyState(key, true);
  player.Frames(1);
  EXPECT_TRUE(player.input->GetKey(key));  // no focus: held keys persist

  focused = true;
  player.Frames(1);
  EXPECT_TRUE(player.input->GetTextFieldInput());
  EXPECT_FALSE(player.input->GetKey(key));  // reset at the frame's end

  // The reset released the key, so it is pressed again to see whether a frame that starts with
  // focus leaves it alone.
  player.input->SetKeyState(key, true);
  player.Frames(2);
  EXPECT_TRUE(player.input->GetKey(key));  // focus held since the frame's start

  // A field that lost focus: the repaint clears the flag and nothing is reset.
  focused = false;
  player.Frames(1);
  EXPECT_FALSE(player.input->GetTextFieldInput());
  EXPECT_TRUE(player.input->GetKey(key));
}

TEST_F(PlayerLoopTest, FrameRateLimit) {
  struct Case {
    int target;
    int vSyncCount;  // -1: no quality settings
    int refresh;
    int expected;
  };
  static Case current;
  // With a vSync count above 0 the target is ignored and the limit is refresh / count in whole
  // numbers: 100 / 3 gives 33. A refresh of 0 or less counts as 60, so 60 / 7 gives 8. Without
  // vSync the target applies, and 0 or -1 means the ceiling of 1000, which also caps 5000 and
  // 2400.
  for (const Case& c : {Case{-1, -1, 60, 1000}, Case{0, -1, 60, 1000}, Case{30, -1, 60, 30},
                        Case{5000, -1, 60, 1000}, Case{30, 0, 60, 30}, Case{30, 1, 60, 60},
                        Case{30, 2, 60, 30}, Case{-1, 3, 100, 33}, Case{30, 2, 0, 30},
                        Case{30, 2, -5, 30}, Case{30, 7, 0, 8}, Case{-1, 1, 2400, 1000}}) {
    current = c;
    ResetPlayerLoopState();
    SetTargetFrameRate(c.target);
    // The plus sign turns the lambda into a function pointer, so that both arms of the conditional
    // have a common type with nullptr.
    GetFrameHooks().services.getVSyncCount =
        c.vSyncCount < 0 ? nullptr : +[] { return current.vSyncCount; };
    GetFrameHooks().screen.getRefreshRate = [] { return current.refresh; };
    EXPECT_EQ(GetFrameRateLimit(), c.expected)
        << c.target << " " << c.vSyncCount << " " << c.refresh;
  }
  ResetPlayerLoopState();
  EXPECT_EQ(GetTargetFrameRate(), -1);
}

TEST_F(PlayerLoopTest, SettingTheTargetRateRetimesTheFrameDriver) {
  static std::vector<int> retimed;
  retimed.clear();
  GetFrameHooks().services.retimeFrameDriver = [](int rate) { retimed.push_back(rate); };
  SetTargetFrameRate(30);
  // Zero is stored and passed on as it is, although GetFrameRateLimit treats it as no limit.
  SetTargetFrameRate(0);
  EXPECT_EQ(GetTargetFrameRate(), 0);
  EXPECT_EQ(retimed, (std::vector<int>{30, 0}));
}

TEST_F(PlayerLoopTest, MouseInsideTheScreenIncludesBothEdges) {
  struct Case {
    float x, y;
    bool inside;
  };
  // The recording hooks report a 480 x 320 screen, so x = 480 and y = 320 are inside while 480.5
  // and 320.25 are not.
  for (const Case& c :
       {Case{0, 0, true}, Case{480, 320, true}, Case{240, 100, true}, Case{-0.5f, 10, false},
        Case{480.5f, 10, false}, Case{10, 320.25f, false}, Case{10, -1, false}}) {
    player.input->SetMousePosition(c.x, c.y);
    CallTrace trace;
    player.Frames(1);
    ASSERT_FALSE(trace.Entries().empty());
    // The mouse test is the first hook a frame calls, in the first frame as well as later ones, so
    // entry 0 belongs to it.
    EXPECT_EQ(trace.Entries()[0], std::string("Screen.MouseInside ") + (c.inside ? "1" : "0"))
        << c.x << "," << c.y;
  }
}

TEST_F(PlayerLoopTest, RunsWithoutAnyHookInstalled) {
  // Undoes what SetUp installed; the loop must check each hook slot before calling it.
  ClearHooks();
  player.MakeObject("A", 0);
  CallTrace trace;
  player.Frames(3);
  EXPECT_EQ(CountOf(trace.Entries(), "A.Update"), 3);
  EXPECT_EQ(player.time->GetFrameCount(), 3);
}

}  // namespace
