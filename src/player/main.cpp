// The headless player. Brings up what the engine has so far for real: an OpenGL ES 2.0 context
// through Mesa's surfaceless EGL and the Mono runtime, says what it found, then starts the
// object model with the frame's managers and runs the player loop for a few hundred frames.

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "baseclasses/GameManager.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/StubClassKit.h"
#include "core/MemoryManager.h"
#include "gamecode/CallDelayed.h"
#include "gamecode/GameCodeClasses.h"
#include "gfx/EglHeadlessContext.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "platform/LinuxPlatform.h"
#include "player/GUIManager.h"
#include "player/PlayerLoop.h"
#include "script/MonoManager.h"
#include "script/ScriptModuleRegistration.h"
#include "utilities/Ticks.h"

namespace {

constexpr int kHeadlessFrames = 300;

int Usage() {
  std::fprintf(stderr, "usage: korva-player [--headless] [bundle folder]\n");
  return 2;
}

// The managers the frame drives, each created with its defaults in its slot.
const struct {
  int slot;
  int classID;
} kFrameManagers[] = {
    {kTimeManagerSlot, TimeManager::kClassID},
    {kInputManagerSlot, InputManager::kClassID},
    {kDelayedCallManagerSlot, DelayedCallManager::kClassID},
};

// The object model with the classes built so far, and the frame's managers.
void StartEngineHeadless() {
  RegisterAllClasses();
  RegisterInputClasses();
  RegisterGameCodeClasses();
  RegisterScriptClasses();
  Object::InitializeAllClasses();
  GetMessageHandler().InitializeMessageIdentifiers();
  GetManagerContext().InitializeClassIDs();
  Object::CallInitializeClassCallbacks();
  InitializeGameObjectMessageHandlers();
  for (const auto& manager : kFrameManagers) {
    Object* object =
        Object::CreateObjectOfClass(manager.classID, 0, kMemBaseObject, kCreateObjectLocked);
    object->Reset();
    object->AwakeFromLoad(kAwakeCreatedAtRuntime);
    SetManagerInContext(manager.slot, object);
  }
  InitializeGUIManager();
}

void StopEngineHeadless() {
  CleanupGUIManager();
  for (const auto& manager : kFrameManagers) {
    Object* object = GetManagerFromContext(manager.slot);
    SetManagerInContext(manager.slot, nullptr);
    DestroyObjectNow(object);
  }
  Object::CleanupAllClasses();
}

// Runs the frames and prints what they did on one line.
void RunHeadlessFrames(int frames) {
  uint64_t fixedSteps = 0;
  uint64_t behaviourTicks = 0;
  uint64_t renderTicks = 0;
  const uint64_t start = GetTicks();
  for (int i = 0; i < frames; ++i) {
    PlayerLoop();
    const PlayerFrameTimings& timings = *GetPlayerFrameTimings();
    fixedSteps += timings.fixedStepCount;
    behaviourTicks += timings.behaviourTime;
    renderTicks += timings.renderTime;
  }
  const double wall = TicksToNanoseconds(GetTicks() - start) * 1e-9;
  const TimeManager& time = GetTimeManager();
  std::printf(
      "PlayerLoop: %d frames, %llu fixed steps, game time %.3f s, wall %.3f s, frame rate limit "
      "%d, behaviours %.3f ms, rendering %.3f ms\n",
      time.GetFrameCount(), static_cast<unsigned long long>(fixedSteps), time.GetCurTime(), wall,
      GetFrameRateLimit(), TicksToNanoseconds(behaviourTicks) * 1e-6,
      TicksToNanoseconds(renderTicks) * 1e-6);
}

}  // namespace

int main(int argc, char** argv) {
  MemoryManagerThreadInitialize(MemoryManager::kMainThreadTempSize);
  RegisterScriptModules();
  std::string bundle;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) continue;
    if (argv[i][0] == '-' || !bundle.empty()) return Usage();
    bundle = argv[i];
  }
  if (!bundle.empty()) GetLinuxPlatform().SetAppBundlePath(bundle);

  EglHeadlessContext gl;
  if (!gl.Create(2, 64, 64)) {
    std::fprintf(stderr, "korva-player: could not create an OpenGL ES 2.0 context: %s\n",
                 gl.GetError().c_str());
    return 1;
  }
  std::printf("GL_VERSION: %s\n", EglHeadlessContext::GetGLString(GL_VERSION).c_str());
  std::printf("GL_RENDERER: %s\n", EglHeadlessContext::GetGLString(GL_RENDERER).c_str());

  const std::string managed = GetAppBundlePath() + "/Data/Managed";
  if (!InitializeMono({managed}, managed)) {
    std::fprintf(stderr, "korva-player: could not start the Mono runtime\n");
    return 1;
  }
  std::printf("Mono: %s\n", GetMonoVersion().c_str());
  std::fflush(stdout);

  StartEngineHeadless();
  RunHeadlessFrames(kHeadlessFrames);
  StopEngineHeadless();

  CleanupMono();
  gl.Destroy();
  return 0;
}
