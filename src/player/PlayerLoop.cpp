/*
 * Runs the game one frame at a time: PlayerLoop refuses nested calls and hands over to RunFrame,
 * which drives managers, behaviour lists and frame hooks in a fixed order. A null hook or an empty
 * manager slot just skips its step. After the first frame, a picture is presented near the start
 * of the frame that follows it, and g_Timings is cleared right after that present. Stage switches
 * book the elapsed time for the frame profile separately from those timings.
 */
#include "player/PlayerLoop.h"

#include <algorithm>
#include <cmath>

#include "baseclasses/GameManager.h"
#include "core/FrameProfile.h"
#include "core/Logging.h"
#include "core/Ticks.h"
#include "gamecode/BehaviourManager.h"
#include "gamecode/CallDelayed.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "player/FrameHooks.h"
#include "player/GUIManager.h"
#include "script/MainThreadReleases.h"
#include "web/KorvaWebStream.h"

namespace {

constexpr int kMaximumFrameRate = 1000;
constexpr int kDefaultRefreshRate = 60;
constexpr float kZeroTimeScale = 1e-6f;

bool g_InPlayerLoop = false;
// While this is set there is no earlier picture, so RunFrame skips the present at the frame's
// start.
bool g_FirstFrame = true;
PlayerFrameTimings g_Timings = {};
uint32_t g_FontFrameCounter = 0;
// Zero or less means no target; GetFrameRateLimit then falls back to kMaximumFrameRate.
int g_TargetFrameRate = -1;

// Adds the ticks between its construction and destruction to one timing.
class TimedStep {
 public:
  // The field is added to, not set, so several scopes in one frame sum up; it must outlive this
  // object.
  explicit TimedStep(uint64_t& field) : m_Field(field), m_Start(GetTicks()) {}
  ~TimedStep() { m_Field += GetTicks() - m_Start; }
  TimedStep(const TimedStep&) = delete;
  TimedStep& operator=(const TimedStep&) = delete;

 private:
  uint64_t& m_Field;
  uint64_t m_Start;
};

void Call(void (*hook)()) {
  if (hook != nullptr) hook();
}

// The frame profile's stage from here on.
void Stage(FrameStage stage) { GetFrameProfile().Switch(stage); }

// The frame hooks of a manager slot; null while the slot is empty.
GameManager* ManagerAt(int slot) { return static_cast<GameManager*>(GetManagerFromContext(slot)); }
// Looked up again at each use, so a slot emptied in the middle of a frame gives null and not a
// stale pointer.
GameManager* Physics() { return ManagerAt(kPhysicsManagerSlot); }

// Without a hook the device counts as valid, so rendering goes ahead.
bool DeviceIsValid() {
  bool (*isValid)() = GetFrameHooks().device.isValidState;
  return isValid == nullptr || isValid();
}

void RunDelayedCalls(int modeMask) {
  if (DelayedCallManager* calls = GetDelayedCallManagerPtr()) calls->Update(modeMask);
}

// The cameras' culling counts to its own stage (the camera switches to it), the scripts' OnGUI
// to the scripts.
void RenderCamerasAndGUI() {
  const FrameHooks::Rendering& rendering = GetFrameHooks().rendering;
  Stage(kFrameStageRendering);
  Call(rendering.renderOffscreenCameras);
  Call(rendering.renderCameras);
  if (GUIManager* gui = GetGUIManagerPtr()) {
    Stage(kFrameStageScripts);
    gui->Repaint();
    Stage(kFrameStageRendering);
  }
  Call(rendering.renderOverlay);
}

// The edges count as inside: on an 800 by 600 screen the point (800, 600) still does. Without the
// size hooks both sizes are 0 and only (0, 0) is inside.
void UpdateMouseInsideScreen() {
  const FrameHooks::Screen& screen = GetFrameHooks().screen;
  const InputManager* input = GetInputManagerPtr();
  if (screen.setMouseInsideScreen == nullptr || input == nullptr) return;
  const float width = static_cast<float>(screen.getWidth != nullptr ? screen.getWidth() : 0);
  const float height = static_cast<float>(screen.getHeight != nullptr ? screen.getHeight() : 0);
  const float x = input->GetMousePositionX();
  const float y = input->GetMousePositionY();
  screen.setMouseInsideScreen(x >= 0.0f && x <= width && y >= 0.0f && y <= height);
}

// Runs as many steps as the time manager hands out, possibly none. AfterFixedSteps is called in
// either case, BeforeFixedSteps only when there is a first step.
void RunFixedSteps(TimeManager& time) {
  const FrameHooks::Simulation& simulation = GetFrameHooks().simulation;
  uint32_t n = 0;
  while (time.NextFixedStep()) {
    Stage(kFrameStagePhysics);
    if (n == 0)
      if (GameManager* physics = Physics()) physics->BeforeFixedSteps();
    Stage(kFrameStageAudio);
    Call(simulation.audioFixedUpdate);
    Stage(kFrameStageScripts);
    {
      TimedStep timed(g_Timings.fixedBehaviourTime);
      // Scripts come before animation and physics, so what they change is in place when this
      // step's FixedStep runs.
      GetFixedBehaviourManager().Update();
    }
    Stage(kFrameStageAnimation);
    {
      TimedStep timed(g_Timings.animationTime);
      Call(simulation.updateAnimation);
    }
    Stage(kFrameStagePhysics);
    if (GameManager* physics = Physics()) {
      TimedStep timed(g_Timings.physicsStepTime);
      physics->FixedStep();
    }
    Stage(kFrameStageScripts);
    {
      TimedStep timed(g_Timings.delayedCallTime);
      RunDelayedCalls(DelayedCallManager::FixedStep);
    }
    ++n;
  }
  // Written after the loop, so code running inside a step still reads the 0 of the cleared record.
  g_Timings.fixedStepCount = n;
  Stage(kFrameStagePhysics);
  if (GameManager* physics = Physics()) physics->AfterFixedSteps();
}

void RunFrame() {
  const FrameHooks& hooks = GetFrameHooks();
  Stage(kFrameStageInput);
  UpdateMouseInsideScreen();

  Stage(kFrameStagePresent);
  // The present comes before the clearing, so the hook receives the complete timings of the frame
  // whose picture it shows. Without the clearing, TimedStep would go on adding to the old sums.
  if (!g_FirstFrame) {
    if (hooks.device.presentFrame != nullptr) hooks.device.presentFrame(g_Timings);
    Call(hooks.device.resetFrameStats);
    g_Timings = PlayerFrameTimings();
  }
  Stage(kFrameStageRendering);
  Call(hooks.device.beginFrame);

  TimeManager* time = GetTimeManagerPtr();
  if (time != nullptr) {
    Stage(kFrameStageIdle);
    // Holding the frame back is booked as idle time and happens before Update, so the new frame's
    // time is taken after the wait.
    time->LimitFrameRate(GetFrameRateLimit());
    Stage(kFrameStageOther);
    time->Update();
  }
  Stage(kFrameStageOther);
  UpdateAllWebStreams();
  Call(hooks.services.updatePreloadManager);
  Call(hooks.rendering.sceneFrameStep);
  Call(hooks.rendering.releaseUnusedRenderBuffers);
  Call(hooks.services.releaseUnusedGUIText);
  InputManager* input = GetInputManagerPtr();
  Stage(kFrameStageInput);
  // Processed ahead of the delayed calls, fixed steps and updates, so all of them work with this
  // frame's input.
  if (input != nullptr) input->ProcessInput();
  Stage(kFrameStageScripts);
  {
    TimedStep timed(g_Timings.delayedCallTime);
    RunDelayedCalls(DelayedCallManager::FrameStart);
  }

  if (time != nullptr) {
    Stage(kFrameStagePhysics);
    // A scale within a millionth of zero, of either sign, counts as stopped. RunFixedSteps still
    // follows, so AfterFixedSteps is called then too.
    if (std::fabs(time->GetTimeScale()) < kZeroTimeScale)
      if (GameManager* physics = Physics()) physics->ZeroTimeScaleStep();
    RunFixedSteps(*time);
  }

  // Remembered before the GUI events and updates, which can move the focus; the end of the frame
  // compares it with the state by then.
  const bool textFieldAtStart = input != nullptr && input->GetTextFieldInput();
  Stage(kFrameStageScripts);
  if (GUIManager* gui = GetGUIManagerPtr()) gui->DoGUIEvents();
  Stage(kFrameStagePathSearch);
  Call(hooks.simulation.updateNavMesh);
  Stage(kFrameStageScripts);
  {
    TimedStep timed(g_Timings.behaviourTime);
    GetBehaviourManager().Update();
  }
  {
    TimedStep timed(g_Timings.delayedCallTime);
    RunDelayedCalls(DelayedCallManager::AfterUpdate);
  }
  Stage(kFrameStageAnimation);
  {
    TimedStep timed(g_Timings.animationTime);
    // This comes on top of the calls in the fixed steps: a frame with two steps updates animation
    // three times, all summed in animationTime.
    Call(hooks.simulation.updateAnimation);
  }
  Stage(kFrameStagePhysics);
  if (GameManager* physics = Physics()) physics->UpdateAfterScripts();
  Stage(kFrameStageOther);
  if (GameManager* network = ManagerAt(kNetworkManagerSlot)) network->NetworkUpdate();
  if (GameManager* master = ManagerAt(kMasterServerInterfaceSlot)) master->NetworkUpdate();
  Stage(kFrameStageAnimation);
  Call(hooks.simulation.updateParticleSystems);
  Stage(kFrameStageScripts);
  {
    TimedStep timed(g_Timings.behaviourTime);
    GetLateBehaviourManager().Update();
  }
  {
    TimedStep timed(g_Timings.delayedCallTime);
    // A second pass in the same mode, so calls left over or queued by the late updates get another
    // chance in this frame.
    RunDelayedCalls(DelayedCallManager::AfterUpdate);
  }
  Stage(kFrameStageAudio);
  Call(hooks.simulation.audioUpdate);
  Stage(kFrameStageAnimation);
  Call(hooks.simulation.updateParticleEmitters);

  Stage(kFrameStagePhysics);
  // The device is asked again before each step that depends on it, since its state can change
  // during the frame.
  if (DeviceIsValid())
    if (GameManager* physics = Physics()) physics->UpdateBeforeRendering();
  Stage(kFrameStageCulling);
  Call(hooks.rendering.updateAllRenderers);
  Stage(kFrameStageAnimation);
  if (DeviceIsValid()) {
    TimedStep timed(g_Timings.skinningTime);
    Call(hooks.rendering.skinMeshes);
  }
  Stage(kFrameStageScripts);
  Call(hooks.services.deliverSendMessages);
  // This list runs after skinning and before the cameras, and its time goes into none of the
  // record's timings.
  GetUpdateManager().Update();
  Stage(kFrameStageRendering);
  if (DeviceIsValid()) Call(hooks.rendering.updateVideoTextures);

  if (DeviceIsValid()) {
    TimedStep timed(g_Timings.renderTime);
    RenderCamerasAndGUI();
    Stage(kFrameStageScripts);
    // These calls run only in frames that draw. Their time counts as renderTime, not
    // delayedCallTime.
    RunDelayedCalls(DelayedCallManager::EndOfFrame);
    Stage(kFrameStageRendering);
    Call(hooks.rendering.sceneEndOfFrame);
  } else {
    LogInfo("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
    Call(hooks.device.handleInvalidState);
  }
  Stage(kFrameStageRendering);
  // Closes the beginFrame from the top of the frame, also when rendering was skipped.
  Call(hooks.device.endFrame);

  // The first picture is presented at once, and a second one is drawn for the next frame's
  // present.
  if (g_FirstFrame) {
    Stage(kFrameStagePresent);
    if (hooks.device.presentFrame != nullptr) hooks.device.presentFrame(g_Timings);
    Stage(kFrameStageRendering);
    Call(hooks.device.beginFrame);
    // This second drawing is outside the timings and runs no end-of-frame calls, so the next
    // present receives the first frame's values.
    if (DeviceIsValid()) RenderCamerasAndGUI();
    Call(hooks.device.endFrame);
    g_FirstFrame = false;
  }

  Stage(kFrameStageOther);
  // Applied after endFrame, so a requested screen change cannot fall in the middle of drawing.
  Call(hooks.screen.applyRequestedChanges);
  Stage(kFrameStageInput);
  if (input != nullptr) input->NewInput();
  ++g_FontFrameCounter;
  // Keys typed into a text field that took focus in this frame must not move game axes.
  if (input != nullptr && input->GetTextFieldInput() && !textFieldAtStart) input->ResetInputs();
  Stage(kFrameStageScripts);
  Call(hooks.services.deliverGameCenterCallback);
}

}  // namespace

void PlayerLoop() {
  if (g_InPlayerLoop) {
    LogError("PlayerLoop called recursively!");
    return;
  }
  // Set before anything that can run scripts, so a nested call from one of them ends at the check
  // above.
  g_InPlayerLoop = true;
  // A frame of the profile runs from here to the next frame's start: what the frame driver does
  // between two frames (its wait, the touches it hands over) is the frame's too.
  GetFrameProfile().BeginFrame(kFrameStageOther);
  // What script finalizers let go of since the last frame.
  RunPendingMainThreadReleases();
  RunFrame();
  // Until the frame driver says what it does next, it waits for the next frame.
  Stage(kFrameStageIdle);
  g_InPlayerLoop = false;
}

// The address stays the same for the whole run, but the contents start again from zero in every
// frame after the first.
PlayerFrameTimings* GetPlayerFrameTimings() { return &g_Timings; }

int GetFrameRateLimit() {
  int rate = g_TargetFrameRate;
  const FrameHooks& hooks = GetFrameHooks();
  if (hooks.services.getVSyncCount != nullptr) {
    const int vSyncCount = hooks.services.getVSyncCount();
    // A positive sync count overrides the target rate: a refresh of 60 with a count of 2 gives 30,
    // even when the target is 20.
    if (vSyncCount > 0) {
      int refresh = hooks.screen.getRefreshRate != nullptr ? hooks.screen.getRefreshRate() : 0;
      if (refresh <= 0) refresh = kDefaultRefreshRate;
      rate = refresh / vSyncCount;
    }
  }
  // Catches the default of -1 and also a quotient that the integer division rounds to 0, such as
  // 60 / 61.
  if (rate <= 0) return kMaximumFrameRate;
  return std::min(rate, kMaximumFrameRate);
}

int GetTargetFrameRate() { return g_TargetFrameRate; }

void SetTargetFrameRate(int rate) {
  g_TargetFrameRate = rate;
  // The hook gets the rate as it was set, -1 included, and not the value GetFrameRateLimit would
  // work out.
  if (auto* retime = GetFrameHooks().services.retimeFrameDriver) retime(rate);
}

uint32_t GetFontFrameCounter() { return g_FontFrameCounter; }

void ResetPlayerLoopState() {
  g_FirstFrame = true;
  GetFrameProfile().Reset();
  g_Timings = PlayerFrameTimings();
  g_FontFrameCounter = 0;
  g_TargetFrameRate = -1;
}
