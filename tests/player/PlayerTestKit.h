// What the player tests share: the object model started with the input, game-code and graphics
// classes; a scene of FakeScriptHost behaviours; frame hooks that record on the call trace; and
// a recording manager to put into the physics, network and master-server slots.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "FakeScriptHost.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "imgui/InputEvent.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"

// Records every frame hook it answers as "<label>.<hook>".
class RecordingManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(RecordingManager, GlobalGameManager, 220)
 public:
  RecordingManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

  void UpdateAfterScripts() override { Record("UpdateAfterScripts"); }
  void BeforeFixedSteps() override { Record("BeforeFixedSteps"); }
  void UpdateBeforeRendering() override { Record("UpdateBeforeRendering"); }
  void FixedStep() override { Record("FixedStep"); }
  void AfterFixedSteps() override { Record("AfterFixedSteps"); }
  void ZeroTimeScaleStep() override { Record("ZeroTimeScaleStep"); }
  void NetworkUpdate() override { Record("NetworkUpdate"); }

  std::string label;

 private:
  void Record(const char* hook);
};

// Starts the object model once per test binary.
void StartPlayerTests();

// Fills every frame hook with a stand-in that records its name on the active call trace
// ("Device.BeginFrame", "Rendering.RenderCameras", ...); the answering hooks give a 480 x 320
// screen at 60 Hz, a valid device unless SetDeviceValid(false), no vSync and no cursor lock.
// The GUI hooks record "DoGUI <script> <event type> <a><b><c><d>" and "DoWindows <type>".
void InstallRecordingHooks();
void ClearHooks();  // every slot empty
// The event the recording DoGUI hook is handing out now (null outside it); scripts' onGUI
// callbacks read and use it.
InputEvent* GetDispatchedEvent();
void SetDeviceValid(bool valid);

// The frame's managers on the manual clock, the behaviour lists, the GUI manager, and a
// scene of scene objects with a Transform and one FakeMonoBehaviour each.
class PlayerFixture {
 public:
  PlayerFixture();
  ~PlayerFixture();

  struct Entry {
    FakeScript script;
    Korva::GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    FakeMonoBehaviour* behaviour = nullptr;
  };
  // A scene object made in code, active, with its behaviour enabled. configure fills the
  // script before the behaviour joins its lists; without it the frame callbacks record.
  Entry& MakeObject(const std::string& name, int executionOrder,
                    const std::function<void(FakeScript&)>& configure = nullptr);
  // Fills the script's update, fixed-update and late-update callbacks with recorders.
  static void RecordFrameCallbacks(FakeScript& script);

  RecordingManager* PutRecordingManager(int slot, const std::string& label);
  void Frames(int count, double seconds = 0.0167);  // advance the clock, then PlayerLoop

  FakePlatform platform;
  FakeScriptHost host;
  TimeManager* time = nullptr;
  InputManager* input = nullptr;
  DelayedCallManager* calls = nullptr;
  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<std::pair<int, RecordingManager*>> recorders;
};
