#include "player/PlayerLoop.h"

#include <algorithm>
#include <cmath>

#include "baseclasses/GameManager.h"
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
bool g_FirstFrame = true;
PlayerFrameTimings g_Timings = {};
uint32_t g_FontFrameCounter = 0;
int g_TargetFrameRate = -1;

// Adds the ticks between its construction and destruction to one timing.
class TimedStep {
 public:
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

// The frame hooks of a manager slot; null while the slot is empty.
GameManager* ManagerAt(int slot) { return static_cast<GameManager*>(GetManagerFromContext(slot)); }
GameManager* Physics() { return ManagerAt(kPhysicsManagerSlot); }

bool DeviceIsValid() {
  bool (*isValid)() = GetFrameHooks().device.isValidState;
  return isValid == nullptr || isValid();
}

void RunDelayedCalls(int modeMask) {
  if (DelayedCallManager* calls = GetDelayedCallManagerPtr()) calls->Update(modeMask);
}

void RenderCamerasAndGUI() {
  const FrameHooks::Rendering& rendering = GetFrameHooks().rendering;
  Call(rendering.renderOffscreenCameras);
  Call(rendering.renderCameras);
  if (GUIManager* gui = GetGUIManagerPtr()) gui->Repaint();
  Call(rendering.renderOverlay);
}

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

void RunFixedSteps(TimeManager& time) {
  const FrameHooks::Simulation& simulation = GetFrameHooks().simulation;
  uint32_t n = 0;
  while (time.NextFixedStep()) {
    if (n == 0)
      if (GameManager* physics = Physics()) physics->BeforeFixedSteps();
    Call(simulation.audioFixedUpdate);
    {
      TimedStep timed(g_Timings.fixedBehaviourTime);
      GetFixedBehaviourManager().Update();
    }
    {
      TimedStep timed(g_Timings.animationTime);
      Call(simulation.updateAnimation);
    }
    if (GameManager* physics = Physics()) {
      TimedStep timed(g_Timings.physicsStepTime);
      physics->FixedStep();
    }
    {
      TimedStep timed(g_Timings.delayedCallTime);
      RunDelayedCalls(DelayedCallManager::FixedStep);
    }
    ++n;
  }
  g_Timings.fixedStepCount = n;
  if (GameManager* physics = Physics()) physics->AfterFixedSteps();
}

void RunFrame() {
  const FrameHooks& hooks = GetFrameHooks();
  UpdateMouseInsideScreen();

  if (!g_FirstFrame) {
    if (hooks.device.presentFrame != nullptr) hooks.device.presentFrame(g_Timings);
    Call(hooks.device.resetFrameStats);
    g_Timings = PlayerFrameTimings();
  }
  Call(hooks.device.beginFrame);

  TimeManager* time = GetTimeManagerPtr();
  if (time != nullptr) {
    time->LimitFrameRate(GetFrameRateLimit());
    time->Update();
  }
  UpdateAllWebStreams();
  Call(hooks.services.updatePreloadManager);
  Call(hooks.rendering.sceneFrameStep);
  Call(hooks.rendering.releaseUnusedRenderBuffers);
  Call(hooks.services.releaseUnusedGUIText);
  InputManager* input = GetInputManagerPtr();
  if (input != nullptr) input->ProcessInput();
  {
    TimedStep timed(g_Timings.delayedCallTime);
    RunDelayedCalls(DelayedCallManager::FrameStart);
  }

  if (time != nullptr) {
    if (std::fabs(time->GetTimeScale()) < kZeroTimeScale)
      if (GameManager* physics = Physics()) physics->ZeroTimeScaleStep();
    RunFixedSteps(*time);
  }

  const bool textFieldAtStart = input != nullptr && input->GetTextFieldInput();
  if (GUIManager* gui = GetGUIManagerPtr()) gui->DoGUIEvents();
  Call(hooks.simulation.updateNavMesh);
  {
    TimedStep timed(g_Timings.behaviourTime);
    GetBehaviourManager().Update();
  }
  {
    TimedStep timed(g_Timings.delayedCallTime);
    RunDelayedCalls(DelayedCallManager::AfterUpdate);
  }
  {
    TimedStep timed(g_Timings.animationTime);
    Call(hooks.simulation.updateAnimation);
  }
  if (GameManager* physics = Physics()) physics->UpdateAfterScripts();
  if (GameManager* network = ManagerAt(kNetworkManagerSlot)) network->NetworkUpdate();
  if (GameManager* master = ManagerAt(kMasterServerInterfaceSlot)) master->NetworkUpdate();
  Call(hooks.simulation.updateParticleSystems);
  {
    TimedStep timed(g_Timings.behaviourTime);
    GetLateBehaviourManager().Update();
  }
  {
    TimedStep timed(g_Timings.delayedCallTime);
    RunDelayedCalls(DelayedCallManager::AfterUpdate);
  }
  Call(hooks.simulation.audioUpdate);
  Call(hooks.simulation.updateParticleEmitters);

  if (DeviceIsValid())
    if (GameManager* physics = Physics()) physics->UpdateBeforeRendering();
  Call(hooks.rendering.updateAllRenderers);
  if (DeviceIsValid()) {
    TimedStep timed(g_Timings.skinningTime);
    Call(hooks.rendering.skinMeshes);
  }
  Call(hooks.services.deliverSendMessages);
  GetUpdateManager().Update();
  if (DeviceIsValid()) Call(hooks.rendering.updateVideoTextures);

  if (DeviceIsValid()) {
    TimedStep timed(g_Timings.renderTime);
    RenderCamerasAndGUI();
    RunDelayedCalls(DelayedCallManager::EndOfFrame);
    Call(hooks.rendering.sceneEndOfFrame);
  } else {
    LogInfo("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
    Call(hooks.device.handleInvalidState);
  }
  Call(hooks.device.endFrame);

  // The first picture is presented at once, and a second one is drawn for the next frame's
  // present.
  if (g_FirstFrame) {
    if (hooks.device.presentFrame != nullptr) hooks.device.presentFrame(g_Timings);
    Call(hooks.device.beginFrame);
    if (DeviceIsValid()) RenderCamerasAndGUI();
    Call(hooks.device.endFrame);
    g_FirstFrame = false;
  }

  Call(hooks.screen.applyRequestedChanges);
  if (input != nullptr) input->NewInput();
  ++g_FontFrameCounter;
  // Keys typed into a text field that took focus in this frame must not move game axes.
  if (input != nullptr && input->GetTextFieldInput() && !textFieldAtStart) input->ResetInputs();
  Call(hooks.services.deliverGameCenterCallback);
}

}  // namespace

void PlayerLoop() {
  if (g_InPlayerLoop) {
    LogError("PlayerLoop called recursively!");
    return;
  }
  g_InPlayerLoop = true;
  // What script finalizers let go of since the last frame.
  RunPendingMainThreadReleases();
  RunFrame();
  g_InPlayerLoop = false;
}

PlayerFrameTimings* GetPlayerFrameTimings() { return &g_Timings; }

int GetFrameRateLimit() {
  int rate = g_TargetFrameRate;
  const FrameHooks& hooks = GetFrameHooks();
  if (hooks.services.getVSyncCount != nullptr) {
    const int vSyncCount = hooks.services.getVSyncCount();
    if (vSyncCount > 0) {
      int refresh = hooks.screen.getRefreshRate != nullptr ? hooks.screen.getRefreshRate() : 0;
      if (refresh <= 0) refresh = kDefaultRefreshRate;
      rate = refresh / vSyncCount;
    }
  }
  if (rate <= 0) return kMaximumFrameRate;
  return std::min(rate, kMaximumFrameRate);
}

int GetTargetFrameRate() { return g_TargetFrameRate; }

void SetTargetFrameRate(int rate) {
  g_TargetFrameRate = rate;
  if (auto* retime = GetFrameHooks().services.retimeFrameDriver) retime(rate);
}

uint32_t GetFontFrameCounter() { return g_FontFrameCounter; }

void ResetPlayerLoopState() {
  g_FirstFrame = true;
  g_Timings = PlayerFrameTimings();
  g_FontFrameCounter = 0;
  g_TargetFrameRate = -1;
}
