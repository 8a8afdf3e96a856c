// The first milestone: three scene objects made in code run 120 frames of the player loop on
// the manual clock, with every subsystem not built yet answering through recording hooks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CallTrace.h"
#include "PlayerTestKit.h"
#include "player/GUIManager.h"
#include "player/PlayerLoop.h"

namespace {

typedef std::vector<std::string> Trace;

void RecordCall(Object*, void* userData) {
  CallTrace::Record(std::string("Call.") + static_cast<const char*>(userData));
}
// Runs in the first AfterUpdate pass and adds a call due at once, which waits for the second.
void ChainCall(Object* owner, void*) {
  CallTrace::Record("Call.Chain");
  CallDelayed(&RecordCall, owner, 0.0f, const_cast<char*>("AfterChain"), 0.0f, nullptr,
              DelayedCallManager::AfterUpdate);
}

// The trace of each frame, cut at the frame markers the demo records.
std::vector<Trace> SplitFrames(const Trace& trace) {
  std::vector<Trace> frames;
  for (const std::string& entry : trace) {
    if (entry.rfind("frame ", 0) == 0)
      frames.emplace_back();
    else
      frames.back().push_back(entry);
  }
  return frames;
}

int CountOf(const Trace& trace, const std::string& entry) {
  return static_cast<int>(std::count(trace.begin(), trace.end(), entry));
}

// What every frame's rendering records: the cameras, then the GUI repaint with its layout.
const Trace kRendering = {"Render.OffscreenCameras", "Render.Cameras",
                          "DoWindows Layout",        "DoGUI Middle Layout 1110",
                          "DoWindows Repaint",       "DoGUI Middle Repaint 1110"};

Trace Concat(std::initializer_list<Trace> parts) {
  Trace all;
  for (const Trace& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Trace FixedStep(bool first) {
  Trace step;
  if (first) step.push_back("Physics.BeforeFixedSteps");
  Trace rest = {"Audio.FixedUpdate", "Early.FixedUpdate", "Middle.FixedUpdate",
                "Late.FixedUpdate",  "Animation.Fixed",   "Physics.FixedStep"};
  step.insert(step.end(), rest.begin(), rest.end());
  return step;
}

const Trace kFrameStart = {"Device.BeginFrame", "Preload.Update", "Scene.FrameStep",
                           "RenderBuffers.ReleaseUnused", "GUIText.ReleaseUnused"};
const Trace kUpdates = {"Physics.AfterFixedSteps",
                        "NavMesh.Update",
                        "Early.Update",
                        "Middle.Update",
                        "Late.Update",
                        "Animation.Frame",
                        "Physics.UpdateAfterScripts",
                        "Network.NetworkUpdate",
                        "MasterServer.NetworkUpdate",
                        "Particles.Systems",
                        "Early.LateUpdate",
                        "Middle.LateUpdate",
                        "Late.LateUpdate",
                        "Audio.Update",
                        "Particles.Emitters",
                        "Physics.UpdateBeforeRendering",
                        "Renderers.Update",
                        "Skinning",
                        "SendMessages.Deliver",
                        "Video.Update"};
const Trace kFrameEnd = {"Screen.ApplyRequestedChanges", "GameCenter.Deliver"};

TEST(PlayerLoopDemo, ThreeScriptedObjectsRun120FramesOnTheManualClock) {
  PlayerFixture player;
  InstallRecordingHooks();
  player.PutRecordingManager(kPhysicsManagerSlot, "Physics");
  player.PutRecordingManager(kNetworkManagerSlot, "Network");
  player.PutRecordingManager(kMasterServerInterfaceSlot, "MasterServer");

  // Made out of execution order, so the lists' keys decide.
  PlayerFixture::Entry& late = player.MakeObject("Late", 10);
  PlayerFixture::Entry& middle = player.MakeObject("Middle", 0, [](FakeScript& script) {
    PlayerFixture::RecordFrameCallbacks(script);
    script.onGUI = [](FakeMonoBehaviour&) {};
  });
  PlayerFixture::Entry& early = player.MakeObject("Early", -5);
  for (PlayerFixture::Entry* entry : {&late, &middle, &early}) {
    ASSERT_EQ(entry->gameObject->GetComponentCount(), 2);
    EXPECT_EQ(&entry->gameObject->GetComponentAtIndex(0), entry->transform);
  }

  // In frame 10 Middle's Update schedules one call of each mode, all due at once.
  middle.script.update = [](FakeMonoBehaviour& behaviour) {
    CallTrace::Record("Middle.Update");
    if (GetTimeManager().GetFrameCount() != 10) return;
    for (auto [label, mode] : {std::pair{"FrameStart", int(DelayedCallManager::FrameStart)},
                               std::pair{"FixedStep", int(DelayedCallManager::FixedStep)},
                               std::pair{"AfterUpdate", int(DelayedCallManager::AfterUpdate)},
                               std::pair{"EndOfFrame", int(DelayedCallManager::EndOfFrame)}})
      CallDelayed(&RecordCall, &behaviour, 0.0f, const_cast<char*>(label), 0.0f, nullptr, mode);
    CallDelayed(&ChainCall, &behaviour, 0.0f, nullptr, 0.0f, nullptr,
                DelayedCallManager::AfterUpdate);
  };

  CallTrace trace;
  std::vector<int> fixedSteps;
  for (int frame = 1; frame <= 120; ++frame) {
    CallTrace::Record("frame " + std::to_string(frame));
    // A touch arrives before frame 2 and is handed to the GUI in that frame.
    if (frame == 2) {
      InputEvent down;
      down.type = InputEvent::kMouseDown;
      GetGUIManager().QueueEvent(down);
    }
    player.Frames(1, 0.0167);
    fixedSteps.push_back(static_cast<int>(GetPlayerFrameTimings()->fixedStepCount));
  }
  const std::vector<Trace> frames = SplitFrames(trace.Entries());
  ASSERT_EQ(frames.size(), 120u);

  // The first frame presents at its end and renders a second time; its fixed step is the
  // extra one at fixed time 0 that follows the time manager's restart.
  EXPECT_EQ(
      frames[0],
      Concat({{"Screen.MouseInside 1"},
              kFrameStart,
              FixedStep(true),
              kUpdates,
              kRendering,
              {"Scene.EndOfFrame", "Device.EndFrame", "Device.PresentFrame", "Device.BeginFrame"},
              kRendering,
              {"Device.EndFrame"},
              kFrameEnd}));
  // The second frame presents the first frame's second picture at its start, and hands the
  // queued touch to the GUI; nobody uses it, so keyboard control is dropped.
  EXPECT_EQ(
      frames[1],
      Concat({{"Screen.MouseInside 1", "Device.PresentFrame", "Device.ResetFrameStats"},
              kFrameStart,
              FixedStep(true),
              {"Physics.AfterFixedSteps", "DoWindows Layout", "DoGUI Middle Layout 1110",
               "DoWindows MouseDown", "DoGUI Middle MouseDown 1110", "GUI.SetKeyboardControl 0"},
              Trace(kUpdates.begin() + 1, kUpdates.end()),
              kRendering,
              {"Scene.EndOfFrame", "Device.EndFrame"},
              kFrameEnd}));
  // A frame whose time has not reached the next fixed step: AfterFixedSteps only.
  EXPECT_EQ(fixedSteps[2], 0);
  EXPECT_EQ(frames[2],
            Concat({{"Screen.MouseInside 1", "Device.PresentFrame", "Device.ResetFrameStats"},
                    kFrameStart,
                    kUpdates,
                    kRendering,
                    {"Scene.EndOfFrame", "Device.EndFrame"},
                    kFrameEnd}));

  // Fixed steps per frame: 0.02 s steps against 16.7 ms frames after the resume frame's 20 ms.
  EXPECT_EQ(std::vector<int>(fixedSteps.begin(), fixedSteps.begin() + 10),
            (std::vector<int>{1, 1, 0, 1, 1, 1, 1, 1, 0, 1}));
  int totalFixedSteps = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    totalFixedSteps += fixedSteps[i];
    EXPECT_EQ(CountOf(frames[i], "Physics.FixedStep"), fixedSteps[i]) << "frame " << i + 1;
    EXPECT_EQ(CountOf(frames[i], "Physics.BeforeFixedSteps"), fixedSteps[i] > 0 ? 1 : 0);
    EXPECT_EQ(CountOf(frames[i], "Physics.AfterFixedSteps"), 1);
  }
  // Fixed times 0, 0.02, ..., 1.98 lie within the last frame time, 0.02 + 118 x 0.0167.
  EXPECT_NEAR(player.time->GetFrameTime().m_CurTime, 0.02 + 118 * 0.0167, 1e-9);
  EXPECT_EQ(totalFixedSteps, 100);

  // Every behaviour ran once per frame and once per fixed step, by execution order.
  const Trace& all = trace.Entries();
  for (const char* name : {"Early", "Middle", "Late"}) {
    EXPECT_EQ(CountOf(all, std::string(name) + ".Update"), 120) << name;
    EXPECT_EQ(CountOf(all, std::string(name) + ".LateUpdate"), 120) << name;
    EXPECT_EQ(CountOf(all, std::string(name) + ".FixedUpdate"), totalFixedSteps) << name;
  }
  for (const Trace& frame : frames) {
    auto at = [&](const std::string& entry) {
      return std::find(frame.begin(), frame.end(), entry) - frame.begin();
    };
    EXPECT_LT(at("Early.Update"), at("Middle.Update"));
    EXPECT_LT(at("Middle.Update"), at("Late.Update"));
    EXPECT_LT(at("Late.Update"), at("Early.LateUpdate"));
    EXPECT_LT(at("Early.LateUpdate"), at("Middle.LateUpdate"));
    EXPECT_LT(at("Middle.LateUpdate"), at("Late.LateUpdate"));
  }

  // Delayed calls by mode: AfterUpdate right after the update list, a call added by it after
  // the late-update list, EndOfFrame after the GUI repaint; FrameStart and FixedStep in the
  // next frame, before and inside its fixed step.
  auto after = [](const Trace& frame, const std::string& entry) {
    auto it = std::find(frame.begin(), frame.end(), entry);
    return it == frame.end() || it + 1 == frame.end() ? std::string() : *(it + 1);
  };
  EXPECT_EQ(after(frames[9], "Late.Update"), "Call.AfterUpdate");
  EXPECT_EQ(after(frames[9], "Call.AfterUpdate"), "Call.Chain");
  EXPECT_EQ(after(frames[9], "Late.LateUpdate"), "Call.AfterChain");
  EXPECT_EQ(after(frames[9], "DoGUI Middle Repaint 1110"), "Call.EndOfFrame");
  EXPECT_EQ(CountOf(frames[9], "Call.FrameStart") + CountOf(frames[9], "Call.FixedStep"), 0);
  EXPECT_EQ(after(frames[10], "GUIText.ReleaseUnused"), "Call.FrameStart");
  EXPECT_EQ(after(frames[10], "Physics.FixedStep"), "Call.FixedStep");
  int calls = 0;
  for (const std::string& entry : all) calls += entry.rfind("Call.", 0) == 0;
  EXPECT_EQ(calls, 6);

  // A 2 s stall moves the game by the maximum timestep only, in as many fixed steps as that
  // takes: fixed times 2.00 ... 2.32.
  trace.Clear();
  player.Frames(1, 2.0);
  EXPECT_FLOAT_EQ(player.time->GetDeltaTime(), 1.0f / 3.0f);
  EXPECT_NEAR(player.time->GetCurTime(), 0.02 + 118 * 0.0167 + 1.0f / 3.0f, 1e-6);
  EXPECT_EQ(GetPlayerFrameTimings()->fixedStepCount, 17u);
  EXPECT_EQ(CountOf(trace.Entries(), "Middle.FixedUpdate"), 17);
  EXPECT_EQ(CountOf(trace.Entries(), "Middle.Update"), 1);
  EXPECT_EQ(GetFontFrameCounter(), 121u);

  // A restart (as level loading does) brings the extra step at fixed time 0 back, then the
  // 20 ms resume frame, then real time again.
  player.time->Restart();
  std::vector<int> afterRestart;
  for (int frame = 0; frame < 4; ++frame) {
    player.Frames(1, 0.0167);
    afterRestart.push_back(static_cast<int>(GetPlayerFrameTimings()->fixedStepCount));
  }
  EXPECT_EQ(afterRestart, (std::vector<int>{1, 1, 0, 1}));
  EXPECT_NEAR(player.time->GetFixedTime().m_CurTime, 0.04, 1e-6);
}

}  // namespace
