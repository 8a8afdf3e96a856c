// The headless player. Brings up what the engine has so far for real: an OpenGL ES 2.0 context
// through Mesa's surfaceless EGL and the Mono runtime, says what it found, then boots the
// bundle's Data folder, loads the first level and runs the player loop for a few hundred frames.

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "baseclasses/GameObject.h"
#include "core/MemoryManager.h"
#include "core/Ticks.h"
#include "gfx/EglHeadlessContext.h"
#include "input/TimeManager.h"
#include "platform/LinuxPlatform.h"
#include "player/FrameHooks.h"
#include "player/PlayerLoop.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "script/MonoManager.h"
#include "script/ScriptModuleRegistration.h"

namespace {

constexpr int kHeadlessFrames = 300;

int Usage() {
  std::fprintf(stderr,
               "usage: korva-player [--headless] [--frames N] [--bundle] [bundle folder]\n");
  return 2;
}

// Plays the part of a game's scripts on the levels korva-mkdata writes: the first level-0
// object is kept across loads; frame 100 loads level 1 by name, frame 200 adds it again
// additively; the pause goes to 2 and back to 0 on the last frame.
Korva::GameObject* FindGameObject(const std::string& name) {
  std::vector<Object*> objects;
  Object::FindObjectsOfType(Korva::GameObject::kClassID, &objects, true);
  for (Object* object : objects)
    if (name == object->GetName()) return static_cast<Korva::GameObject*>(object);
  return nullptr;
}

int CountGameObjects() {
  std::vector<SInt32> ids;
  return Object::FindAllDerivedObjects(Korva::GameObject::kClassID, &ids, false);
}

void ScriptedStandIn(int frame, int frames) {
  static SInt32 kept = 0;
  if (frame == 0) {
    if (Korva::GameObject* object = FindGameObject("Level0 Object 0")) {
      DontDestroyOnLoad(object);
      kept = object->GetInstanceID();
    }
  }
  if (frame == 100 || frame == 200) {
    const bool additive = frame == 200;
    if (PreloadLevelOperation* operation = LoadLevelAsync("Level1", -1, additive, false)) {
      while (!operation->IsDone()) GetPreloadManager().Update();
      operation->Release();
      std::printf("%s level 1: loaded level %d, %d scene objects, kept object %s\n",
                  additive ? "Added" : "Loaded", GetLoadedLevelIndex(), CountGameObjects(),
                  Object::LookupInstanceID(kept) != nullptr ? "alive" : "gone");
    }
  }
  if (frame == frames - 1) {
    SetPlayerPause(kPlayerPausedInactive);
    SetPlayerPause(kPlayerRunning);
  }
}

// Runs the frames and prints what they did on one line.
void RunHeadlessFrames(int frames) {
  GetFrameHooks().services.updatePreloadManager = [] { GetPreloadManager().Update(); };
  uint64_t fixedSteps = 0;
  uint64_t behaviourTicks = 0;
  uint64_t renderTicks = 0;
  const uint64_t start = GetTicks();
  for (int i = 0; i < frames; ++i) {
    ScriptedStandIn(i, frames);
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
  int frames = kHeadlessFrames;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0 || std::strcmp(argv[i], "--bundle") == 0) continue;
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
      continue;
    }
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

  const std::string data = GetAppBundlePath() + "/Data";
  if (!PlayerInitEngineNoGraphics(data, GetAppBundlePath()) || !PlayerInitEngineGraphics()) {
    std::fprintf(stderr, "korva-player: the engine could not start\n");
    CleanupMono();
    gl.Destroy();
    return 1;
  }
  PlayerLoadFirstLevel();
  RunHeadlessFrames(frames);
  PlayerQuit();  // shuts the script runtime down too
  gl.Destroy();
  return 0;
}
