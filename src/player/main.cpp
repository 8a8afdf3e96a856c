// The player. Boots a bundle through the application shell's real start-up sequence, headless:
// an OpenGL ES context on Mesa's surfaceless EGL, the Mono runtime, the engine, the first level,
// then one player frame per display-link tick until the frame count is reached or the process
// is told to terminate (SIGTERM; SIGUSR1/SIGUSR2 resign and become active).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "baseclasses/GameObject.h"
#include "core/MemoryManager.h"
#include "core/Ticks.h"
#include "input/TimeManager.h"
#include "platform/LinuxPlatform.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/TimeSource.h"
#include "player/FrameHooks.h"
#include "player/PlayerLoop.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "player/shell/AppController.h"
#include "player/shell/TouchScript.h"
#include "script/ScriptModuleRegistration.h"

namespace {

constexpr int kDefaultFrames = 300;

const char kUsage[] =
    "usage: korva-player [--bundle] DIR [--frames N] [--capture DIR] [--virtual-time]\n"
    "                    [--profile FILE] [--api 1|2] [--emulate-msaa] [--no-display-link]\n"
    "                    [--touch-script FILE]\n"
    "  --frames N        play N frames (a positive integer), then quit; default 300\n"
    "  --capture DIR     write every presented frame to DIR/frame-NNNNN.png\n"
    "  --virtual-time    run on a virtual clock: frames come as fast as they are made\n"
    "  --profile FILE    device profile (screen size in points, scale, machine, ...)\n"
    "  --api 1|2         use only an OpenGL ES 1.1 or 2.0 context\n"
    "  --emulate-msaa    multisample the surface through OpenGL ES 3 when there is one\n"
    "  --no-display-link pace frames by timers instead of the display link\n"
    "  --touch-script FILE  play the finger events of FILE, one line each:\n"
    "                    FRAME FINGER began|moved|stationary|ended|canceled X Y [TAPS]\n";

int Usage(int status) {
  std::fputs(kUsage, status == 0 ? stdout : stderr);
  return status;
}

// A positive int in decimal and nothing else.
bool ParsePositive(const char* text, int* out) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || value <= 0 || value > 0x7fffffff) return false;
  *out = static_cast<int>(value);
  return true;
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

struct FrameSummary {
  uint64_t fixedSteps = 0;
  uint64_t behaviourTicks = 0;
  uint64_t renderTicks = 0;
  uint64_t start = 0;
};

void PrintSummary(const FrameSummary& summary) {
  const double wall = TicksToNanoseconds(GetTicks() - summary.start) * 1e-9;
  const TimeManager* time = GetTimeManagerPtr();
  if (time == nullptr) return;
  std::printf(
      "PlayerLoop: %d frames, %llu fixed steps, game time %.3f s, wall %.3f s, frame rate limit "
      "%d, behaviours %.3f ms, rendering %.3f ms\n",
      time->GetFrameCount(), static_cast<unsigned long long>(summary.fixedSteps),
      time->GetCurTime(), wall, GetFrameRateLimit(),
      TicksToNanoseconds(summary.behaviourTicks) * 1e-6,
      TicksToNanoseconds(summary.renderTicks) * 1e-6);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  MemoryManagerThreadInitialize(MemoryManager::kMainThreadTempSize);
  RegisterScriptModules();
  static const int kRegistrationMarker = 0;
  std::printf("-> registered mono modules %p\n", static_cast<const void*>(&kRegistrationMarker));

  ShellOptions options;
  options.frames = kDefaultFrames;
  std::string bundle;
  bool virtualTime = false;
  TouchScript touchScript;
  bool playTouches = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--help" || arg == "-h") return Usage(0);
    if (arg == "--headless") continue;
    if (arg == "--virtual-time") {
      virtualTime = true;
    } else if (arg == "--emulate-msaa") {
      options.emulateMultisample = true;
    } else if (arg == "--no-display-link") {
      options.displayLinkAvailable = false;
    } else if (arg == "--frames") {
      if (!ParsePositive(value, &options.frames)) return Usage(2);
      ++i;
    } else if (arg == "--api") {
      if (value == nullptr || (std::strcmp(value, "1") != 0 && std::strcmp(value, "2") != 0))
        return Usage(2);
      options.forceAPI = value[0] - '0';
      ++i;
    } else if (arg == "--capture") {
      if (value == nullptr) return Usage(2);
      options.captureFolder = value;
      ++i;
    } else if (arg == "--profile") {
      std::string error;
      if (value == nullptr) return Usage(2);
      if (!GetDevice().profile.LoadFromFile(value, &error)) {
        std::fprintf(stderr, "korva-player: %s\n", error.c_str());
        return 2;
      }
      ++i;
    } else if (arg == "--touch-script") {
      std::string error;
      if (value == nullptr) return Usage(2);
      if (!touchScript.LoadFromFile(value, &error)) {
        std::fprintf(stderr, "korva-player: %s\n", error.c_str());
        return 2;
      }
      playTouches = true;
      ++i;
    } else if (arg == "--bundle") {
      if (value == nullptr || !bundle.empty()) return Usage(2);
      bundle = value;
      ++i;
    } else if (arg[0] == '-' || !bundle.empty()) {
      return Usage(2);
    } else {
      bundle = arg;
    }
  }
  if (!bundle.empty()) GetLinuxPlatform().SetAppBundlePath(bundle);
  options.bundlePath = GetAppBundlePath();
  if (virtualTime) TimeSource::UseVirtualClock(true);
  if (!options.captureFolder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.captureFolder, error);
    if (error) {
      std::fprintf(stderr, "korva-player: cannot make %s: %s\n", options.captureFolder.c_str(),
                   error.message().c_str());
      return 2;
    }
  }

  AppHost host;
  AppController controller(host, options);
  FrameSummary summary;
  const int frames = options.frames;
  GetFrameHooks().services.updatePreloadManager = [] { GetPreloadManager().Update(); };
  controller.beforePlayerFrame = [&summary, frames](int frame) {
    if (frame == 0) summary.start = GetTicks();
    if (frame > 0) {
      const PlayerFrameTimings& timings = *GetPlayerFrameTimings();
      summary.fixedSteps += timings.fixedStepCount;
      summary.behaviourTicks += timings.behaviourTime;
      summary.renderTicks += timings.renderTime;
    }
    ScriptedStandIn(frame, frames);
  };
  int touchesBegan = 0, touchesEnded = 0;  // as scripts saw them
  if (playTouches) {
    // The file's events of a frame arrive as the platform's would: before its touch step.
    controller.advanceTouches = [&touchScript, &touchesBegan, &touchesEnded, step = 0]() mutable {
      TouchTracker& tracker = GetTouchTracker();
      touchScript.DeliverFrame(step++, TimeSource::GetTimeSinceStartup(),
                               [&tracker](const std::vector<const PlatformTouch*>& changed,
                                          const std::vector<const PlatformTouch*>& all) {
                                 tracker.UpdateTouches(changed, all);
                               });
      tracker.Advance();
      Touch touch;
      for (int i = 0; i < tracker.GetTouchCount(); ++i) {
        if (!tracker.GetTouch(i, &touch)) continue;
        touchesBegan += touch.phase == 0;
        touchesEnded += touch.phase == 3 || touch.phase == 4;
      }
    };
  }
  controller.beforeShutdown = [&] {
    PrintSummary(summary);
    if (playTouches)
      std::printf("Touch script: %d of %zu events played; scripts saw %d touches begin, %d end\n",
                  touchScript.GetDeliveredCount(), touchScript.GetEvents().size(), touchesBegan,
                  touchesEnded);
  };
  return host.Run(controller, true);
}
