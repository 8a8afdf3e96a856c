// The player. Boots a bundle through the application shell's real start-up sequence, headless
// (an OpenGL ES context on Mesa's surfaceless EGL) or in a desktop window (--window: the mouse
// is the finger, the keyboard types, focus and closing are the application's): the Mono runtime,
// the engine, the first level, then one player frame per display-link tick until the frame count
// is reached or the process is told to terminate (SIGTERM; SIGUSR1/SIGUSR2 resign and become
// active).

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audiokit/System.h"
#include "core/FrameProfile.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/Ticks.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "math/Rand.h"
#include "platform/LinuxPlatform.h"
#include "platform/UrlOpening.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/DesktopWindow.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/TimeSource.h"
#include "player/AudioPump.h"
#include "player/FrameHooks.h"
#include "player/PlayerJournal.h"
#include "player/PlayerLoop.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "player/shell/AppController.h"
#include "player/shell/DesktopInput.h"
#include "player/shell/GlesContext.h"
#include "player/shell/ShellScreenState.h"
#include "player/shell/TouchScript.h"
#include "script/ScriptModuleRegistration.h"

namespace {

constexpr int kDefaultFrames = 300;

bool g_FramesWaitForLoads = false;  // the virtual clock's frames wait for the loading thread

const char kUsage[] =
    "usage: korva-player [--bundle] DIR [--frames N] [--capture DIR] [--capture-frames LIST]\n"
    "                    [--virtual-time] [--seed N] [--audio-wav FILE] [--profile FILE]\n"
    "                    [--api 1|2] [--emulate-msaa] [--no-display-link] [--touch-script FILE]\n"
    "                    [--journal FILE] [--log-file FILE] [--window] [--frame-stats]\n"
    "  --window          play in a desktop window: the left mouse button is a finger, the right\n"
    "                    one (or Ctrl with the left) a second finger mirrored about the centre\n"
    "                    for pinching, keys type into an open text field, Escape is back;\n"
    "                    a phone in landscape unless --profile says otherwise; closing the\n"
    "                    window quits\n"
    "  --frames N        play N frames (a positive integer), then quit; default 300 (headless)\n"
    "                    or until the window is closed\n"
    "  --capture DIR     write every presented frame to DIR/frame-NNNNN.png\n"
    "  --capture-frames LIST  only the presented frames of LIST (with --capture), e.g. "
    "1,60,120-130\n"
    "  --seed N          seed the engine's and the scripts' random generators with N (0 to "
    "4294967295)\n"
    "  --audio-wav FILE  mix the audio into FILE (16-bit WAV) at the frames' pace\n"
    "  --virtual-time    run on a virtual clock: frames come as fast as they are made, a\n"
    "                    frame waits for a level load to finish and the audio is mixed at the\n"
    "                    frames' pace, heard only through --audio-wav (so recorded runs repeat)\n"
    "  --profile FILE    device profile (screen size in points, scale, machine, ...)\n"
    "  --api 1|2         use only an OpenGL ES 1.1 or 2.0 context\n"
    "  --emulate-msaa    multisample the surface through OpenGL ES 3 when there is one\n"
    "  --no-display-link pace frames by timers instead of the display link\n"
    "  --journal FILE    write the platform plug-ins' calls to FILE at the end, one a line:\n"
    "                    FRAME NAME [ARGUMENT]... separated by tabs\n"
    "  --touch-script FILE  play the finger events of FILE, one line each:\n"
    "                    FRAME FINGER began|moved|stationary|ended|canceled X Y [TAPS]\n"
    "  --log-file FILE   also write every logged message to FILE as it comes, one a line:\n"
    "                    error|assert|warning|log|exception, a tab, the message (its line\n"
    "                    breaks written as \\n)\n"
    "  --frame-stats     also print the frame profile (frame rate, frame-time percentiles, where\n"
    "                    the frames' time went) once a second, as it is printed at the end\n";

int Usage(int status) {
  std::fputs(kUsage, status == 0 ? stdout : stderr);
  return status;
}

// An unsigned decimal number up to max and nothing else.
bool ParseUnsigned(const char* text, unsigned long long max, unsigned long long* out) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > max) return false;
  *out = value;
  return true;
}

// A positive int in decimal and nothing else.
bool ParsePositive(const char* text, int* out) {
  unsigned long long value = 0;
  if (!ParseUnsigned(text, 0x7fffffff, &value) || value == 0) return false;
  *out = static_cast<int>(value);
  return true;
}

// "1,60,120-130": frame numbers (from 1) and inclusive ranges of them.
bool ParseFrameList(const std::string& text, std::vector<std::pair<uint64_t, uint64_t>>* out) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    const size_t dash = item.find('-');
    int first = 0, last = 0;
    if (!ParsePositive(item.substr(0, dash).c_str(), &first)) return false;
    last = first;
    if (dash != std::string::npos &&
        (!ParsePositive(item.substr(dash + 1).c_str(), &last) || last < first))
      return false;
    out->emplace_back(first, last);
    start = end + 1;
  }
  return true;
}

// A wrong argument: what it was and why, then where the usage is.
int ArgumentError(const std::string& argument, const std::string& why) {
  std::fprintf(stderr, "korva-player: %s: %s\n(korva-player --help lists the options)\n",
               argument.c_str(), why.c_str());
  return 2;
}

// Why the bundle folder cannot be played, naming the path looked at; "" when it holds
// Data/mainData. (The start-up then reports the missing file in its own words and ends.)
std::string BundleProblem(const std::string& bundle, bool given) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::absolute(bundle, error);
  const std::string shown = error ? bundle : folder.lexically_normal().string();
  if (fs::is_regular_file(folder / "Data" / "mainData", error)) return "";
  if (!given)
    return "no bundle folder given, and " + shown +
           " (the player's own folder) holds no Data/mainData";
  const fs::file_status status = fs::status(folder, error);
  if (!fs::exists(status)) return "the bundle folder " + shown + " does not exist";
  if (!fs::is_directory(status))
    return shown + " is a file, not a bundle folder (a folder holding Data/mainData)";
  if (fs::is_empty(folder, error)) return "the bundle folder " + shown + " is empty";
  return "the bundle folder " + shown + " holds no Data/mainData";
}

// The folder a file option (--audio-wav, --journal) writes into: made now, so that a path that
// cannot be written ends the player before it starts, not after the play. Empty when it is
// usable, else why not.
std::string OutputFileProblem(const std::string& file) {
  namespace fs = std::filesystem;
  const fs::path path(file);
  std::error_code error;
  if (fs::is_directory(path, error)) return file + " is a folder";
  const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  fs::create_directories(parent, error);
  if (error) return "cannot make the folder " + parent.string() + ": " + error.message();
  if (!fs::is_directory(parent, error)) return parent.string() + " is not a folder";
  if (::access(parent.c_str(), W_OK) != 0)
    return "cannot write in " + parent.string() + ": " + std::strerror(errno);
  if (fs::exists(path, error) && ::access(path.c_str(), W_OK) != 0)
    return "cannot write " + file + ": " + std::strerror(errno);
  return "";
}

// --log-file: each message the log front prints, with its type, so that a run's errors and
// warnings can be told from its other lines. Messages come from the loading thread too.
struct LogFile {
  std::mutex lock;
  FILE* file = nullptr;
};

void WriteLogRecord(const LogRecord& record, void* user) {
  static const char* const kTypeNames[] = {"error", "assert", "warning", "log", "exception"};
  auto& log = *static_cast<LogFile*>(user);
  std::string line = kTypeNames[LogModeToLogType(record.mode)];
  line += '\t';
  for (char c : record.message) {
    if (c == '\n')
      line += "\\n";
    else if (c != '\r')
      line += c;
  }
  line += '\n';
  std::lock_guard<std::mutex> guard(log.lock);
  std::fputs(line.c_str(), log.file);
  std::fflush(log.file);
}

// The last frame pauses the player and resumes it, as a device's interruption would.
void PauseOnLastFrame(int frame, int frames) {
  if (frame == frames - 1) {
    SetPlayerPause(kPlayerPausedInactive);
    SetPlayerPause(kPlayerRunning);
  }
}

// The window's events reach the shell as the device's would: touches through the GL view's touch
// methods (what the player-services interface takes never reaches the game), keys, and the
// application's events. The window is looked at a little more often than frames are made.
void ConnectDesktopWindow(DesktopWindow& window, DesktopInput& input, AppHost& host,
                          AppController& controller) {
  input.deliverTouches = [&controller](const std::vector<const PlatformTouch*>& changed,
                                       const std::vector<const PlatformTouch*>& all) {
    std::vector<const PlatformTouch*> gameChanged = changed, gameAll = all;
    controller.OfferTouchesToInterface(&gameChanged, &gameAll);
    if (!gameChanged.empty()) GetTouchTracker().UpdateTouches(gameChanged, gameAll);
  };
  input.postAppEvent = [&host](AppEvent event) { host.Post(event); };
  input.setKey = [](int key, bool down) {
    if (InputManager* manager = GetInputManagerPtr()) manager->SetKeyState(key, down);
  };
  input.geometry = [&window, &controller] {
    DesktopInput::Geometry geometry;
    window.GetSize(&geometry.windowWidth, &geometry.windowHeight);
    geometry.viewPixelWidth = static_cast<int>(controller.GetSurface().width);
    geometry.viewPixelHeight = static_cast<int>(controller.GetSurface().height);
    geometry.contentScale = GetContentScale();
    geometry.turn = GetShellScreenState().turn;
    return geometry;
  };
  // While the player is paused (the window lost its focus) no frame comes to draw the window
  // again: the last one is shown once more.
  input.redraw = [&controller] {
    GlesContext* context = controller.GetContext();
    if (context != nullptr && GetPlayerPause() != kPlayerRunning)
      context->ShowInWindowAgain(controller.GetSurface().framebuffer);
  };
  struct Pump {
    static void Schedule(DesktopWindow& window, DesktopInput& input, RunLoop& loop) {
      loop.PerformAfter(1.0 / 120.0, [&window, &input, &loop] {
        {
          FrameStageScope stage(kFrameStageInput);
          for (const DesktopEvent& event : window.PollEvents())
            input.Handle(event, TimeSource::GetTimeSinceStartup());
        }
        Schedule(window, input, loop);
      });
    }
  };
  Pump::Schedule(window, input, host.GetRunLoop());
}

// The frame profile's three lines (core/FrameProfile.h), each after the prefix.
void PrintFrameProfile(const FrameProfile::Figures& figures, const char* prefix) {
  char lines[1024];
  FrameProfile::Format(figures, prefix, lines, sizeof lines);
  std::fputs(lines, stdout);
  std::fflush(stdout);
}

// --frame-stats: the last second's profile, at the first frame start after the second is over.
void PrintFrameStatsEachSecond() {
  constexpr uint64_t kSecond = 1000000000;
  FrameProfile& profile = GetFrameProfile();
  if (TicksToNanoseconds(profile.GetIntervalAge()) < kSecond) return;
  const FrameStage stage = profile.Switch(kFrameStageOther);
  PrintFrameProfile(profile.GetInterval(), "Frame stats: ");
  profile.StartInterval();
  profile.Switch(stage);
}

struct FrameSummary {
  uint64_t fixedSteps = 0;
  uint64_t behaviourTicks = 0;
  uint64_t renderTicks = 0;
  uint64_t start = 0;
};

void PrintSummary(const FrameSummary& summary) {
  // No frame was played when the run ended before its first (a window closed at once).
  const double wall =
      summary.start == 0 ? 0.0 : TicksToNanoseconds(GetTicks() - summary.start) * 1e-9;
  const TimeManager* time = GetTimeManagerPtr();
  if (time == nullptr) return;
  std::printf(
      "PlayerLoop: %d frames, %llu fixed steps, game time %.3f s, wall %.3f s, frame rate limit "
      "%d, behaviours %.3f ms, rendering %.3f ms\n",
      time->GetFrameCount(), static_cast<unsigned long long>(summary.fixedSteps),
      time->GetCurTime(), wall, GetFrameRateLimit(),
      TicksToNanoseconds(summary.behaviourTicks) * 1e-6,
      TicksToNanoseconds(summary.renderTicks) * 1e-6);
  PrintFrameProfile(GetFrameProfile().GetTotal(), "PlayerLoop: ");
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
  bool seeded = false;
  unsigned long long seed = 0;
  std::string audioWav;
  std::string journalPath;
  std::string logPath;
  std::vector<std::pair<uint64_t, uint64_t>> captureFrames;
  bool windowed = false;
  bool framesGiven = false;
  bool profileGiven = false;
  bool frameStats = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--help" || arg == "-h") return Usage(0);
    if (arg == "--headless") continue;
    static const char* const kWithValue[] = {
        "--frames", "--api",  "--capture",   "--capture-frames", "--profile", "--touch-script",
        "--bundle", "--seed", "--audio-wav", "--journal",        "--log-file"};
    bool takesValue = false;
    for (const char* name : kWithValue) takesValue = takesValue || arg == name;
    if (takesValue && value == nullptr) return ArgumentError(arg, "needs a value");
    const std::string given = takesValue ? arg + " " + value : arg;
    if (arg == "--virtual-time") {
      virtualTime = true;
    } else if (arg == "--window") {
      windowed = true;
    } else if (arg == "--frame-stats") {
      frameStats = true;
    } else if (arg == "--emulate-msaa") {
      options.emulateMultisample = true;
    } else if (arg == "--no-display-link") {
      options.displayLinkAvailable = false;
    } else if (arg == "--frames") {
      if (!ParsePositive(value, &options.frames))
        return ArgumentError(given, "not a positive integer");
      framesGiven = true;
      ++i;
    } else if (arg == "--api") {
      if (std::strcmp(value, "1") != 0 && std::strcmp(value, "2") != 0)
        return ArgumentError(given, "not 1 or 2");
      options.forceAPI = value[0] - '0';
      ++i;
    } else if (arg == "--capture") {
      options.captureFolder = value;
      ++i;
    } else if (arg == "--capture-frames") {
      captureFrames.clear();
      if (!ParseFrameList(value, &captureFrames))
        return ArgumentError(given, "not a list of frame numbers and ranges (1,60,120-130)");
      ++i;
    } else if (arg == "--seed") {
      if (!ParseUnsigned(value, 0xffffffffull, &seed))
        return ArgumentError(given, "not an integer from 0 to 4294967295");
      seeded = true;
      ++i;
    } else if (arg == "--audio-wav") {
      if (*value == '\0') return ArgumentError(arg, "needs a file name");
      audioWav = value;
      ++i;
    } else if (arg == "--journal") {
      if (*value == '\0') return ArgumentError(arg, "needs a file name");
      journalPath = value;
      ++i;
    } else if (arg == "--log-file") {
      if (*value == '\0') return ArgumentError(arg, "needs a file name");
      logPath = value;
      ++i;
    } else if (arg == "--profile") {
      std::string error;
      if (!GetDevice().profile.LoadFromFile(value, &error)) return ArgumentError(given, error);
      profileGiven = true;
      ++i;
    } else if (arg == "--touch-script") {
      std::string error;
      if (!touchScript.LoadFromFile(value, &error)) {
        std::fprintf(stderr, "korva-player: %s\n", error.c_str());
        return 2;
      }
      playTouches = true;
      ++i;
    } else if (arg == "--bundle") {
      if (!bundle.empty()) return ArgumentError(given, "a second bundle");
      bundle = value;
      ++i;
    } else if (arg[0] == '-') {
      return ArgumentError(arg, "not an option");
    } else if (!bundle.empty()) {
      return ArgumentError(arg, "a second bundle");
    } else {
      bundle = arg;
    }
  }
  if (!captureFrames.empty() && options.captureFolder.empty())
    return ArgumentError("--capture-frames", "needs --capture DIR");
  const std::pair<const char*, std::string> outputFiles[] = {{"--audio-wav", audioWav},
                                                             {"--journal", journalPath}};
  for (const auto& [option, file] : outputFiles) {
    if (file.empty()) continue;
    const std::string problem = OutputFileProblem(file);
    if (!problem.empty()) return ArgumentError(std::string(option) + " " + file, problem);
  }
  // Opened before anything starts, so that the start-up's own messages are in it too.
  // It is never freed: messages may still come while the process exits.
  if (!logPath.empty()) {
    auto* logFile = new LogFile;
    logFile->file = std::fopen(logPath.c_str(), "w");
    if (logFile->file == nullptr)
      return ArgumentError("--log-file " + logPath, std::strerror(errno));
    SetLogObserver(WriteLogRecord, logFile);
  }
  if (!captureFrames.empty())
    SetCaptureFrameFilter([captureFrames](uint64_t frame) {
      for (const auto& [first, last] : captureFrames)
        if (frame >= first && frame <= last) return true;
      return false;
    });
  // Before anything draws: the scripts' generator is otherwise seeded from the calendar time.
  if (seeded) SeedRandomGenerators(static_cast<uint32_t>(seed));
  if (!audioWav.empty()) {
    FMOD::KitSettings& kit = FMOD::GetKitSettings();
    kit.output = FMOD_OUTPUTTYPE_WAVWRITER;
    kit.driverCount = 1;  // the file is the one output, so the engine keeps it
    kit.wavPath = audioWav;
    kit.wavFloat = false;
    kit.pumped = true;
  } else if (virtualTime) {
    // The mix follows the frames' clock, so that a sound ends on the same frame of every run
    // (scripts see it through isPlaying); frames come faster than a device would play them, so
    // the mix goes nowhere.
    FMOD::KitSettings& kit = FMOD::GetKitSettings();
    kit.output = FMOD_OUTPUTTYPE_NOSOUND;
    kit.pumped = true;
  } else if (windowed) {
    // A window is played to be heard: through the default playback device, with no
    // SDL_AUDIODRIVER needed to name one (headless runs stay silent without it).
    FMOD::GetKitSettings().defaultDevice = true;
  }
  if (!bundle.empty()) GetLinuxPlatform().SetAppBundlePath(bundle);
  options.bundlePath = GetAppBundlePath();
  if (const std::string problem = BundleProblem(options.bundlePath, !bundle.empty());
      !problem.empty()) {
    std::fprintf(stderr, "korva-player: %s\n", problem.c_str());
    Usage(2);
  }
  if (virtualTime) TimeSource::UseVirtualClock(true);
  // Scripts that time their work by the machine's clock (the path search's slices) learn whether
  // the frames run on the virtual clock, so that a virtual-time run does the same work per frame
  // however loaded the machine is.
  if (virtualTime)
    setenv(kVirtualTimeVariable, "1", 1);
  else
    unsetenv(kVirtualTimeVariable);
  if (!options.captureFolder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.captureFolder, error);
    if (error) {
      std::fprintf(stderr, "korva-player: cannot make %s: %s\n", options.captureFolder.c_str(),
                   error.message().c_str());
      return 2;
    }
  }

  // A window is played until it is closed, on a phone held in landscape unless a profile says
  // which device it is.
  DesktopWindow window;
  if (windowed) {
    options.window = &window;
    if (!framesGiven) options.frames = 0;
    if (!profileGiven) {
      DeviceProfile& profile = GetDevice().profile;
      std::swap(profile.screenWidthPoints, profile.screenHeightPoints);
      profile.supportedInterfaceOrientations = {"UIInterfaceOrientationLandscapeRight",
                                                "UIInterfaceOrientationLandscapeLeft"};
    }
  }

  AppHost host;
  AppController controller(host, options);
  DesktopInput desktopInput;
  if (windowed) ConnectDesktopWindow(window, desktopInput, host, controller);
  FrameSummary summary;
  const int frames = options.frames;
  // On the virtual clock a frame waits for the loading thread, so that a level load finishes in
  // the same frame of every run (and a recorded run repeats); otherwise loads run beside the
  // frames and are integrated a step per frame.
  g_FramesWaitForLoads = virtualTime;
  GetFrameHooks().services.updatePreloadManager = [] {
    PreloadManager& preload = GetPreloadManager();
    if (g_FramesWaitForLoads && preload.IsBusy())
      preload.WaitForAll();
    else
      preload.Update();
  };
  uint64_t mixedAudioFrames = 0;
  const bool pumpAudio = !audioWav.empty() || virtualTime;
  controller.beforePlayerFrame = [&summary, frames, pumpAudio, &mixedAudioFrames,
                                  frameStats](int frame) {
    if (frame == 0) summary.start = GetTicks();
    if (frame > 0) {
      const PlayerFrameTimings& timings = *GetPlayerFrameTimings();
      summary.fixedSteps += timings.fixedStepCount;
      summary.behaviourTicks += timings.behaviourTime;
      summary.renderTicks += timings.renderTime;
    }
    if (pumpAudio) {
      FrameStageScope stage(kFrameStageAudio);
      PumpAudio(&mixedAudioFrames);
    }
    if (frameStats) PrintFrameStatsEachSecond();
    PauseOnLastFrame(frame, frames);
  };
  int touchesBegan = 0, touchesEnded = 0;  // as scripts saw them
  if (playTouches) {
    // The file's events of a frame arrive as the platform's would: before its touch step.
    controller.advanceTouches = [&controller, &touchScript, &touchesBegan, &touchesEnded,
                                 step = 0]() mutable {
      TouchTracker& tracker = GetTouchTracker();
      touchScript.DeliverFrame(
          step++, TimeSource::GetTimeSinceStartup(),
          [&controller, &tracker](const std::vector<const PlatformTouch*>& changed,
                                  const std::vector<const PlatformTouch*>& all) {
            // What the player-services interface takes never reaches the game.
            std::vector<const PlatformTouch*> gameChanged = changed, gameAll = all;
            controller.OfferTouchesToInterface(&gameChanged, &gameAll);
            if (!gameChanged.empty()) tracker.UpdateTouches(gameChanged, gameAll);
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
    // A load the last frame started ends before the quit, not at whatever point of it the
    // loading thread reaches.
    if (g_FramesWaitForLoads) GetPreloadManager().WaitForAll();
    PrintSummary(summary);
    // This player opens no browser: the addresses scripts asked for are reported instead.
    for (const std::string& url : GetOpenedURLs()) std::printf("Opened URL: %s\n", url.c_str());
    if (!journalPath.empty() && !WritePluginJournal(journalPath))
      std::fprintf(stderr, "korva-player: cannot write the journal %s\n", journalPath.c_str());
    if (playTouches)
      std::printf("Touch script: %d of %zu events played; scripts saw %d touches begin, %d end\n",
                  touchScript.GetDeliveredCount(), touchScript.GetEvents().size(), touchesBegan,
                  touchesEnded);
  };
  return host.Run(controller, true);
}
