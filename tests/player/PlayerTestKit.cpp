/*
 * Builds and tears down the small world in which the player tests run PlayerLoop: real time,
 * input, delayed-call and GUI managers, fake scripts, and frame hooks that write to the CallTrace.
 * PlayerFixture puts the managers into their context slots, MakeObject adds scripted objects, and
 * Frames moves the manual clock and runs the loop. Hooks and the sleep function cannot reach the
 * fixture directly, so the platform, the device state and the current GUI event are file-level
 * globals. Because of them only one fixture may be alive at a time, and its destructor puts these
 * globals and the loop state back.
 */
#include "PlayerTestKit.h"

#include <gtest/gtest.h>

#include "CallTrace.h"
#include "ObjectModelTestEnvironment.h"
#include "gamecode/BehaviourManager.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "input/InputClasses.h"
#include "player/FrameHooks.h"
#include "player/GUIManager.h"
#include "player/PlayerLoop.h"
#include "settings/SettingsClasses.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

IMPLEMENT_OBJECT_CLASS(RecordingManager, false)

void RecordingManager::Record(const char* hook) { CallTrace::Record(label + "." + hook); }

namespace {

void ReplaceClasses() {
  RegisterInputClasses();
  RegisterGameCodeClasses();
  RegisterGraphicsClasses();
  RegisterSettingsClasses();  // tests put real build and player settings in place
  RegisterTexturesClasses();  // the interface overlay's texture and the material it draws with
  RegisterShadersClasses();
  Object::RegisterClassCallbacks(RecordingManager::kClassID, &RecordingManager::RegisterClass,
                                 nullptr, nullptr);
}

// Runs during static initialization, before main, so the classes are registered by the time a test
// starts. The value itself is not read.
[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&ReplaceClasses);

bool g_DeviceValid = true;
InputEvent* g_DispatchedEvent = nullptr;
// The clock of the fixture now alive, or null between fixtures.
FakePlatform* g_Platform = nullptr;

// Moves the manual clock forward instead of waiting, so a sleep inside the loop costs no real time
// but still shows up in the next time reading.
void SleepOnManualClock(double seconds) {
  if (g_Platform != nullptr) g_Platform->AdvanceTime(seconds);
}

const char* EventTypeName(int type) {
  switch (type) {
    case InputEvent::kMouseDown:
      return "MouseDown";
    case InputEvent::kMouseUp:
      return "MouseUp";
    case InputEvent::kMouseMove:
      return "MouseMove";
    case InputEvent::kMouseDrag:
      return "MouseDrag";
    case InputEvent::kKeyDown:
      return "KeyDown";
    case InputEvent::kRepaint:
      return "Repaint";
    case InputEvent::kLayout:
      return "Layout";
    case InputEvent::kIgnore:
      return "Ignore";
    case InputEvent::kUsed:
      return "Used";
    default:
      return "?";
  }
}

// The lambda has no captures, so name must be a literal or something else usable without one.
#define RECORD(name) [] { CallTrace::Record(name); }

}  // namespace

void StartPlayerTests() { StartObjectModelForTests(&ReplaceClasses); }

void SetDeviceValid(bool valid) { g_DeviceValid = valid; }

InputEvent* GetDispatchedEvent() { return g_DispatchedEvent; }

// Also makes the device valid again, so a test that invalidated it does not affect the next one.
void ClearHooks() {
  GetFrameHooks() = FrameHooks();
  g_DeviceValid = true;
}

// Assigns only the slots listed here; others, such as getVSyncCount and retimeFrameDriver, keep
// what they held, and tests set them when needed.
void InstallRecordingHooks() {
  FrameHooks& hooks = GetFrameHooks();
  hooks.device.beginFrame = RECORD("Device.BeginFrame");
  hooks.device.endFrame = RECORD("Device.EndFrame");
  hooks.device.presentFrame = [](const PlayerFrameTimings&) {
    CallTrace::Record("Device.PresentFrame");
  };
  hooks.device.resetFrameStats = RECORD("Device.ResetFrameStats");
  // Reads the flag on each call, so SetDeviceValid takes effect in the middle of a test without
  // installing the hooks again.
  hooks.device.isValidState = [] { return g_DeviceValid; };
  hooks.device.handleInvalidState = RECORD("Device.HandleInvalidState");
  hooks.screen.getWidth = [] { return 480; };
  hooks.screen.getHeight = [] { return 320; };
  hooks.screen.getRefreshRate = [] { return 60; };
  hooks.screen.setMouseInsideScreen = [](bool inside) {
    CallTrace::Record(std::string("Screen.MouseInside ") + (inside ? "1" : "0"));
  };
  hooks.screen.applyRequestedChanges = RECORD("Screen.ApplyRequestedChanges");
  hooks.rendering.releaseUnusedRenderBuffers = RECORD("RenderBuffers.ReleaseUnused");
  hooks.rendering.updateVideoTextures = RECORD("Video.Update");
  hooks.rendering.sceneFrameStep = RECORD("Scene.FrameStep");
  hooks.rendering.sceneEndOfFrame = RECORD("Scene.EndOfFrame");
  hooks.rendering.updateAllRenderers = RECORD("Renderers.Update");
  hooks.rendering.renderOffscreenCameras = RECORD("Render.OffscreenCameras");
  hooks.rendering.renderCameras = RECORD("Render.Cameras");
  hooks.rendering.skinMeshes = RECORD("Skinning");
  // One hook serves both the fixed-step and the per-frame update; the time manager's current mode
  // tells the trace which of them is running.
  hooks.simulation.updateAnimation = [] {
    CallTrace::Record(GetTimeManager().IsUsingFixedTimeStep() ? "Animation.Fixed"
                                                              : "Animation.Frame");
  };
  hooks.simulation.updateParticleSystems = RECORD("Particles.Systems");
  hooks.simulation.updateParticleEmitters = RECORD("Particles.Emitters");
  hooks.simulation.audioFixedUpdate = RECORD("Audio.FixedUpdate");
  hooks.simulation.audioUpdate = RECORD("Audio.Update");
  hooks.simulation.updateNavMesh = RECORD("NavMesh.Update");
  hooks.services.updatePreloadManager = RECORD("Preload.Update");
  hooks.services.releaseUnusedGUIText = RECORD("GUIText.ReleaseUnused");
  hooks.services.deliverSendMessages = RECORD("SendMessages.Deliver");
  hooks.services.deliverGameCenterCallback = RECORD("GameCenter.Deliver");
  // The event type is recorded before the script runs, so the trace shows what was sent even if
  // the script then uses the event. The four numbers are joined without separators: 1, 0, 0, 1
  // becomes "1001". The cast requires that each behaviour given to this hook is a
  // FakeMonoBehaviour.
  hooks.gui.doGUI = [](Behaviour* behaviour, InputEvent& event, int a, int b, int c, int d) {
    auto* script = static_cast<FakeMonoBehaviour*>(behaviour);
    CallTrace::Record("DoGUI " + script->GetScript()->name + " " + EventTypeName(event.type) + " " +
                      std::to_string(a) + std::to_string(b) + std::to_string(c) +
                      std::to_string(d));
    // Keeps the outer event so that a nested dispatch gives it back afterwards; at the outermost
    // level this restores null.
    InputEvent* outer = g_DispatchedEvent;
    g_DispatchedEvent = &event;
    script->CallOnGUI();
    g_DispatchedEvent = outer;
    // Read after the callback, because a script marks the event as used by changing its type.
    return event.type == InputEvent::kUsed;
  };
  hooks.gui.beginTabControlSearch = RECORD("GUI.BeginTabControlSearch");
  hooks.gui.endTabControlSearch = [](int direction) {
    CallTrace::Record("GUI.EndTabControlSearch " + std::to_string(direction));
  };
  hooks.gui.setKeyboardControl = [](int id) {
    CallTrace::Record("GUI.SetKeyboardControl " + std::to_string(id));
  };
  hooks.gui.doWindows = [](InputEvent& event, int, bool) {
    CallTrace::Record(std::string("DoWindows ") + EventTypeName(event.type));
  };
}

// Resetting the loop state makes the next PlayerLoop call a first frame. Hooks are not installed
// here; a test does that itself once the fixture exists.
PlayerFixture::PlayerFixture() {
  g_Platform = &platform;
  TimeManager::SetSleepFunction(&SleepOnManualClock);
  ResetPlayerLoopState();
  time = NewObject<TimeManager>();
  SetManagerInContext(kTimeManagerSlot, time);
  input = NewObject<InputManager>();
  input->Reset();
  SetManagerInContext(kInputManagerSlot, input);
  calls = NewObject<DelayedCallManager>();
  SetManagerInContext(kDelayedCallManagerSlot, calls);
  InitializeGUIManager();
  // Needs the GUI manager from the line before, since the fake behaviours are given a pointer to a
  // list inside it.
  FakeMonoBehaviour::SetGUIHandlerList(&GetGUIManager().GetHandlerList());
}

PlayerFixture::~PlayerFixture() {
  // Takes objects down in reverse order of creation, while the managers and the GUI handler list
  // still exist for behaviours that leave them.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    Entry& entry = **it;
    // Skipped when a test has destroyed the behaviour itself and set the pointer to null.
    if (entry.behaviour != nullptr) {
      // A component is detached before it is destroyed, so the game object never holds a dangling
      // pointer. Its index is looked up at that moment, because removing a component can shift the
      // others.
      entry.gameObject->RemoveComponentAtIndex(
          entry.gameObject->GetComponentIndex(entry.behaviour));
      DestroyObjectNow(entry.behaviour);
    }
    entry.gameObject->RemoveComponentAtIndex(entry.gameObject->GetComponentIndex(entry.transform));
    DestroyObjectNow(entry.transform);
    DestroyObjectNow(entry.gameObject);
  }
  for (auto& [slot, manager] : recorders) {
    // The slot is emptied first, so the context never points to a destroyed manager. The same
    // order is kept for the three managers below.
    SetManagerInContext(slot, nullptr);
    DestroyObjectNow(manager);
  }
  // Drops the pointer into the GUI manager before that manager goes away.
  FakeMonoBehaviour::SetGUIHandlerList(nullptr);
  CleanupGUIManager();
  SetManagerInContext(kDelayedCallManagerSlot, nullptr);
  DestroyObjectNow(calls);
  SetManagerInContext(kInputManagerSlot, nullptr);
  DestroyObjectNow(input);
  SetManagerInContext(kTimeManagerSlot, nullptr);
  DestroyObjectNow(time);
  ClearHooks();
  ResetPlayerLoopState();
  TimeManager::SetSleepFunction(nullptr);
  g_Platform = nullptr;
}

PlayerFixture::Entry& PlayerFixture::MakeObject(const std::string& name, int executionOrder,
                                                const std::function<void(FakeScript&)>& configure) {
  // Entries are held by pointer so that their addresses survive growth of the vector: the
  // behaviour keeps the address of entry.script, and callers keep the returned reference.
  entries.push_back(std::make_unique<Entry>());
  Entry& entry = *entries.back();
  // Name and order are set before configure runs, so it can read them, as RecordFrameCallbacks
  // does with the name, or change them.
  entry.script.name = name;
  entry.script.executionOrder = executionOrder;
  // A configure function replaces the default recorders; one that wants them too must call
  // RecordFrameCallbacks itself.
  if (configure)
    configure(entry.script);
  else
    RecordFrameCallbacks(entry.script);
  entry.gameObject = static_cast<Korva::GameObject*>(Object::CreateObjectOfClass(
      Korva::GameObject::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
  entry.gameObject->SetName(name.c_str());
  entry.transform = static_cast<Transform*>(
      Object::CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
  entry.transform->Reset();
  entry.gameObject->AttachComponent(*entry.transform);
  entry.behaviour = static_cast<FakeMonoBehaviour*>(Object::CreateObjectOfClass(
      FakeMonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
  // The script must be in place before the behaviour is attached and activated, because its
  // callbacks have to be filled when the behaviour joins its lists.
  entry.behaviour->SetScript(&entry.script);
  entry.gameObject->AttachComponent(*entry.behaviour);
  // Comes last, so the object becomes active with both components already attached.
  entry.gameObject->Activate();
  return entry;
}

void PlayerFixture::RecordFrameCallbacks(FakeScript& script) {
  // Each lambda captures its own copy of the name, so later changes to script.name do not alter
  // what is recorded.
  const std::string name = script.name;
  script.update = [name](FakeMonoBehaviour&) { CallTrace::Record(name + ".Update"); };
  script.fixedUpdate = [name](FakeMonoBehaviour&) { CallTrace::Record(name + ".FixedUpdate"); };
  script.lateUpdate = [name](FakeMonoBehaviour&) { CallTrace::Record(name + ".LateUpdate"); };
}

// The fixture owns the manager: the destructor empties the slot and destroys it, so callers must
// not delete the returned pointer.
RecordingManager* PlayerFixture::PutRecordingManager(int slot, const std::string& label) {
  auto* manager = NewObject<RecordingManager>();
  manager->label = label;
  SetManagerInContext(slot, manager);
  recorders.emplace_back(slot, manager);
  return manager;
}

void PlayerFixture::Frames(int count, double seconds) {
  for (int i = 0; i < count; ++i) {
    // The clock moves before the loop runs, so each frame sees the new time. Frames(3, 0.02) gives
    // three frames 0.02 seconds apart, plus whatever the loop sleeps.
    platform.AdvanceTime(seconds);
    PlayerLoop();
  }
}
