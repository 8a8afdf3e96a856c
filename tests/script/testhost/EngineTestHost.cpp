#include "EngineTestHost.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DetourTriangleMesh.h"
#include "animation/Animation.h"
#include "animation/AnimationState.h"
#include "audio/AudioSource.h"
#include "audiokit/System.h"
#include "camera/Camera.h"
#include "core/FrameProfile.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/Ticks.h"
#include "dynamics/Collider.h"
#include "dynamics/Rigidbody.h"
#include "gfx/GraphicsCaps.h"
#include "graphics/Transform.h"
#include "guilayer/GUIText.h"
#include "imgui/GUIStyle.h"
#include "imgui/InputEvent.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputManager.h"
#include "input/OnScreenKeyboard.h"
#include "input/TimeManager.h"
#include "input/TouchTracker.h"
#include "legacyparticles/ParticleAnimator.h"
#include "math/ColorRGBA.h"
#include "math/Rand.h"
#include "mesh/Mesh.h"
#include "platform/DeviceInfo.h"
#include "platform/LinuxPlatform.h"
#include "platform/UrlOpening.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/DesktopWindow.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/TimeSource.h"
#include "player/AudioPump.h"
#include "player/FrameHooks.h"
#include "player/GUIManager.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "player/shell/AppController.h"
#include "player/shell/GlesSurface.h"
#include "player/shell/ShellScreenState.h"
#include "player/shell/TouchScript.h"
#include "plugins/PluginStandIn.h"
#include "recastnavigation/Recast.h"
#include "resources/ResourceManager.h"
#include "screenshot/GLScreenshotCapture.h"
#include "script/ApplicationHooks.h"
#include "script/GUIState.h"
#include "script/GizmoLines.h"
#include "script/ManagedEvent.h"
#include "script/MonoManager.h"
#include "script/ScriptBindings.h"
#include "script/ScriptModuleRegistration.h"
#include "script/ScriptingUtilities.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textmesh/TextMesh.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"
#include "textures/Texture2D.h"

namespace fs = std::filesystem;

namespace {

// The player-services overlay as this host answers it: no SDK session runs here, so the four
// calls are journaled with the plug-in services' calls and the overlay is only a flag.
bool g_OverlayActive = false;
const PlayerServicesInterface kJournaledOverlay = {
    [] {
      PluginEntryPointCalled("activateLantrelUI", {});
      g_OverlayActive = true;
    },
    [] {
      PluginEntryPointCalled("deactivateLantrelUI", {});
      g_OverlayActive = false;
    },
    [] {
      PluginEntryPointCalled("isLantrelUIActive", {});
      return g_OverlayActive;
    },
    [] { PluginEntryPointCalled("closeLantrelSession", {}); },
};

// The empty level of --no-bundle: the global managers at their defaults, the built-in resources
// (primitive meshes, the built-in shaders and the default material) and one level with nothing
// in it, written by korva-mkdata from beside this program.
const char kEmptyBundleDescription[] =
    "# korva-testhost --no-bundle: empty levels 0 and 1 for scenes that the tests build\n"
    "builtin-resources\n"
    "level\n"
    "level\n";

// The assemblies an empty level's scripts run on, from the managed folder; the test assembly
// joins them, so that its behaviours' serializable classes are stored like a game's.
const char* const kEmptyBundleAssemblies[] = {
    "KorvaEngine.dll",
    "KorvaEditor.dll",
    "Assembly-CSharp-firstpass.dll",
    "Assembly-KorvaScript-firstpass.dll",
    "Assembly-CSharp.dll",
};

// Where the scripts' random generator starts in every run (see main).
constexpr int kScriptSeed = 1;

struct PendingTouch {
  int finger = 0;
  int phase = 0;
  Vector2f location;  // points of the game view, origin top left
  int tapCount = 1;
};

struct HostState {
  AppController* controller = nullptr;
  bool hasBundle = false;
  // The last presented frame, RGBA8, bottom row first.
  std::vector<uint8_t> frame;
  int frameWidth = 0;
  int frameHeight = 0;
  // Touches: what the tests queued for the next frame, the platform's touch objects (kept for
  // the tracker, which knows a touch by its address) and each finger's, null while it is up.
  std::vector<PendingTouch> pending;
  std::deque<PlatformTouch> touches;
  PlatformTouch* fingers[TouchTracker::kRecordCount] = {};
  bool queuedDown[TouchTracker::kRecordCount] = {};
  // A touch script being played: its frame 0 is the host frame firstFrame.
  TouchScript touchScript;
  int touchScriptFirstFrame = -1;
  // Input for the next frame, set in the input manager after the touch step (whose mouse
  // emulation writes the mouse deltas) and cleared by the frame's end as the player's is.
  float pendingWheel = 0;
  std::string pendingInputString;
  // What Application.isEditor and isPlaying answer, and the staged reachability (-1: the
  // machine's own).
  bool editor = false;
  bool playing = true;
  int reachability = -1;
  std::mutex logMutex;
  std::string log;
  // Output frames the pumped audio kit has mixed, following the virtual clock.
  uint64_t mixedAudioFrames = 0;
  // KORVA_TESTHOST_WINDOW=1: the frames are shown in a desktop window and paced to its display's
  // 60 a second on the real clock (the game's clock still moves by the virtual frame), and the
  // frame profile is printed at the end. The next frame's slot, in ticks of the real clock.
  DesktopWindow* window = nullptr;
  uint64_t nextSlot = 0;
  // The gizmo lines scripts drew since the start or the last ClearGizmoLines.
  struct GizmoLine {
    Vector3f from, to;
    ColorRGBAf color;
  };
  std::vector<GizmoLine> gizmoLines;
  // The Debug.DrawLine calls since the start or the last ClearDebugLines.
  struct DebugLine {
    Vector3f from, to;
    ColorRGBAf color;
    float duration;
    bool depthTest;
  };
  std::vector<DebugLine> debugLines;
};

HostState g_Host;

// Everything the engine prints (its log messages with their source lines, and console lines such
// as the level loads') is kept for the tests and still reaches standard output.
void OnConsole(const char* text, void*) {
  {
    std::lock_guard<std::mutex> lock(g_Host.logMutex);
    g_Host.log += text;
  }
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// The queued finger events reach the tracker as the platform's would, one event each, just
// before the frame's touch step.
void DeliverPendingTouches() {
  TouchTracker& tracker = GetTouchTracker();
  const double now = TimeSource::GetTimeSinceStartup();
  std::vector<const PlatformTouch*> changed(1), all;
  for (const PendingTouch& event : g_Host.pending) {
    PlatformTouch*& slot = g_Host.fingers[event.finger];
    if (event.phase == 0) {
      slot = &g_Host.touches.emplace_back();
      slot->previousLocation = event.location;
    } else {
      slot->previousLocation = slot->location;
    }
    slot->phase = event.phase;
    slot->location = event.location;
    slot->tapCount = event.tapCount;
    slot->timestamp = now;
    changed[0] = slot;
    all.clear();
    for (const PlatformTouch* down : g_Host.fingers)
      if (down != nullptr) all.push_back(down);
    tracker.UpdateTouches(changed, all);
    if (event.phase >= 3) slot = nullptr;
  }
  g_Host.pending.clear();
  if (g_Host.touchScriptFirstFrame >= 0) {
    const int frame = g_Host.controller->GetRepaintCount() - g_Host.touchScriptFirstFrame;
    g_Host.touchScript.DeliverFrame(frame, now,
                                    [&tracker](const std::vector<const PlatformTouch*>& touched,
                                               const std::vector<const PlatformTouch*>& onScreen) {
                                      tracker.UpdateTouches(touched, onScreen);
                                    });
  }
  tracker.Advance();
  if (InputManager* input = GetInputManagerPtr()) {
    if (g_Host.pendingWheel != 0)
      input->SetMouseDelta(input->GetMouseDeltaX(), input->GetMouseDeltaY(), g_Host.pendingWheel);
    if (!g_Host.pendingInputString.empty()) input->SetInputString(g_Host.pendingInputString);
  }
  g_Host.pendingWheel = 0;
  g_Host.pendingInputString.clear();
}

uint64_t FrameTicks() {
  return 1000000000ull / static_cast<uint64_t>(AppController::GetTargetFrameRateClamped());
}

bool WaitForLevel(PreloadLevelOperation* operation) {
  if (operation == nullptr) return false;
  // A load the test waits for between two frames is the frame profile's other work (loading).
  FrameStageScope loading(kFrameStageOther);
  while (!operation->IsDone()) GetPreloadManager().Update();
  operation->Release();
  return true;
}

bool WritePngFile(const std::string& path, int width, int height, const uint8_t* bottomUp) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // A negative row stride reads the buffer's rows bottom-up, so the file's first row is the top.
  return png_image_write_to_file(&image, path.c_str(), 0, bottomUp, -width * 4, nullptr) != 0;
}

// --- KorvaTestHost.EngineHost ---

bool Host_GetHasBundle() { return g_Host.hasBundle; }

int Host_GetFrameCount() { return g_Host.controller->GetRepaintCount(); }

// KORVA_TESTHOST_SLOW_FRAMES=MS: each frame longer than that is printed (at the end, before the
// frame profile) with its stages, the script collections that ran in it (a nursery's or a whole
// heap's) and the methods the runtime compiled in it, so that the slow frames of a window run can
// be told apart (a collection, code run for the first time, a load, or the machine's own load).
struct SlowFrameLog {
  uint64_t thresholdTicks = 0;
  int nursery = 0, major = 0;  // the collection counts at the frame's start
  int compiled = 0;            // methods compiled in the frame, and the ticks they took
  uint64_t compileTicks = 0;
  std::vector<uint64_t> compileStarts;  // a compile may start another one inside it
  std::string lines;                    // the slow frames' lines so far
  // The runtime also compiles on the path worker's thread; only the main thread's compiles stall
  // a frame, and only the main thread touches the counts.
  std::thread::id mainThread;

  static void Observe(uint64_t number, uint64_t ticks, const uint64_t* stageTicks, void* user);
  static void CompileBegins(MonoProfiler*, MonoMethod*);
  static void CompileEnds(MonoProfiler*, MonoMethod*);
  static void CompileDone(MonoProfiler* profiler, MonoMethod* method, MonoJitInfo*) {
    CompileEnds(profiler, method);
  }
};

SlowFrameLog g_SlowFrames;

void SlowFrameLog::Observe(uint64_t number, uint64_t ticks, const uint64_t* stageTicks, void*) {
  SlowFrameLog& log = g_SlowFrames;
  const int nursery = mono_gc_collection_count(0), major = mono_gc_collection_count(1);
  if (ticks > log.thresholdTicks) {
    char line[512];
    int n = FrameProfile::FormatFrame(number, ticks, stageTicks, "korva-testhost: slow ", line,
                                      sizeof line);
    if (n > 0 && line[n - 1] == '\n') --n;
    std::snprintf(line + n, sizeof line - static_cast<size_t>(n),
                  "; collections: nursery %d, major %d; compiled %d methods in %.2f ms\n",
                  nursery - log.nursery, major - log.major, log.compiled,
                  static_cast<double>(TicksToNanoseconds(log.compileTicks)) * 1e-6);
    // Kept until the end: written as they come, the lines' output fell into the frames measured.
    log.lines += line;
  }
  log.nursery = nursery;
  log.major = major;
  log.compiled = 0;
  log.compileTicks = 0;
}

void SlowFrameLog::CompileBegins(MonoProfiler*, MonoMethod*) {
  if (std::this_thread::get_id() != g_SlowFrames.mainThread) return;
  g_SlowFrames.compileStarts.push_back(GetTicks());
}

void SlowFrameLog::CompileEnds(MonoProfiler*, MonoMethod*) {
  SlowFrameLog& log = g_SlowFrames;
  if (std::this_thread::get_id() != log.mainThread || log.compileStarts.empty()) return;
  const uint64_t took = GetTicks() - log.compileStarts.back();
  log.compileStarts.pop_back();
  if (log.compileStarts.empty()) log.compileTicks += took;  // the outermost holds the inner
  ++log.compiled;
}

// In a window a frame starts at its display slot: the frame before, and the test's own code
// between the two, had until then. A frame that ran past its slot starts at once, and the slots
// go on from it, as a display link skips the ticks a late frame missed.
void WaitForDisplaySlot() {
  constexpr uint64_t kSlotTicks = 1000000000ull / 60;
  FrameProfile& profile = GetFrameProfile();
  profile.Switch(kFrameStageInput);
  for (const DesktopEvent& event : g_Host.window->PollEvents()) (void)event;
  profile.Switch(kFrameStageIdle);
  uint64_t now = GetTicks();
  // The profile covers the frames the test steps, not the host's start-up before them.
  if (g_Host.nextSlot == 0) profile.Reset();
  if (g_Host.nextSlot == 0 || now >= g_Host.nextSlot + kSlotTicks) g_Host.nextSlot = now;
  while (now < g_Host.nextSlot) {
    const uint64_t left = g_Host.nextSlot - now;
    if (left > 200000) usleep(static_cast<useconds_t>((left - 100000) / 1000));
    now = GetTicks();
  }
  g_Host.nextSlot += kSlotTicks;
}

void Host_StepFrames(int count) {
  for (int i = 0; i < count; ++i) {
    if (g_Host.window != nullptr) WaitForDisplaySlot();
    TimeSource::Advance(FrameTicks());
    {
      FrameStageScope audio(kFrameStageAudio);
      PumpAudio(&g_Host.mixedAudioFrames);
    }
    g_Host.controller->Repaint();
  }
  // What runs until the next step is the test's script.
  GetFrameProfile().Switch(kFrameStageScripts);
}

bool Host_LoadLevel(MonoString* name) {
  return WaitForLevel(LoadLevelAsync(MonoStringToCpp(name), -1, false, false));
}

bool Host_LoadLevelAt(int index) { return WaitForLevel(LoadLevelAsync("", index, false, false)); }

// A GUI event (a key, a mouse event) for the next frame's event pass, as the shell queues its own.
void Host_QueueGUIEvent(MonoObject* managedEvent) {
  GUIManager* gui = GetGUIManagerPtr();
  if (gui == nullptr || managedEvent == nullptr) return;
  InputEvent event;
  CopyEventFromManaged(managedEvent, event);
  gui->QueueEvent(event);
}

// A finger event for the next frame at a place of the game view (points from its top left); null,
// or why it is refused.
MonoString* QueueTouch(int finger, int phase, Vector2f location, int tapCount) {
  const int fingers = TouchTracker::kRecordCount;
  std::string error;
  if (finger < 0 || finger >= fingers)
    error = "finger must be 0-" + std::to_string(fingers - 1);
  else if (phase < 0 || phase > 4)
    error = "unknown touch phase " + std::to_string(phase);
  else if (tapCount < 1)
    error = "tap count must be positive";
  else if (phase == 0 && g_Host.queuedDown[finger])
    error = "finger " + std::to_string(finger) + " is already down";
  else if (phase != 0 && !g_Host.queuedDown[finger])
    error = "finger " + std::to_string(finger) + " is not down";
  if (!error.empty()) return MonoStringNewFromCpp(error);
  g_Host.queuedDown[finger] = phase < 3;
  PendingTouch event;
  event.finger = finger;
  event.phase = phase;
  event.location = location;
  event.tapCount = tapCount;
  g_Host.pending.push_back(event);
  return nullptr;
}

MonoString* Host_Internal_Touch(int finger, int phase, float x, float y, int tapCount) {
  // Screen pixels from the bottom left to the platform's points from the top left.
  const float scale = GetContentScale();
  const float height = static_cast<float>(GetShellScreenState().height);
  return QueueTouch(finger, phase, Vector2f(x / scale, (height - y) / scale), tapCount);
}

// A finger on the device's glass, in pixels of the captured frame from its bottom left: back
// through the turn the glass shows the view with, as the window's pointer goes.
MonoString* Host_Internal_TouchGlass(int finger, int phase, float x, float y, int tapCount) {
  const ShellScreenState& screen = GetShellScreenState();
  int glassWidth = 0, glassHeight = 0;
  screen.turn.GlassSizeOf(screen.width, screen.height, &glassWidth, &glassHeight);
  const float scale = GetContentScale();
  Vector2f location;
  g_Host.controller->ViewPointOfGlassPoint(x / scale, (static_cast<float>(glassHeight) - y) / scale,
                                           &location.x, &location.y);
  return QueueTouch(finger, phase, location, tapCount);
}

// How the glass shows the view: 0 as it is, 1 a quarter clockwise, -1 the other way.
int Host_GetGlassTurn() { return GetShellScreenState().turn.quarters; }

// The finger events of a touch script (the player's --touch-script text), its frame 0 the next
// frame; null, or the parse error naming the line.
MonoString* Host_Internal_PlayTouchScript(MonoString* text) {
  TouchScript script;
  std::string error;
  if (!script.Parse(MonoStringToCpp(text), &error)) return MonoStringNewFromCpp(error);
  g_Host.touchScript = std::move(script);
  g_Host.touchScriptFirstFrame = g_Host.controller->GetRepaintCount();
  return nullptr;
}

// The input manager's key (mouse button n is 323 + n), held from now on or released.
void Host_SetKey(int key, MonoBoolean down) {
  if (InputManager* input = GetInputManagerPtr()) input->SetKeyState(key, down != 0);
}

// The mouse position in screen pixels from the bottom left, from now on.
void Host_Internal_MoveMouse(float x, float y) {
  if (InputManager* input = GetInputManagerPtr()) input->SetMousePosition(x, y);
}

void Host_ScrollWheel(float amount) { g_Host.pendingWheel = amount; }

void Host_TypeString(MonoString* text) { g_Host.pendingInputString = MonoStringToCpp(text); }

bool Host_GetKeyboardActive() { return GetOnScreenKeyboard().IsActive(); }

// The platform hiding the keyboard (the player dismissed it without Done).
void Host_HideKeyboard() { GetOnScreenKeyboard().KeyboardWillHide(); }

void Host_SetEditor(MonoBoolean editor, MonoBoolean playing) {
  g_Host.editor = editor != 0;
  g_Host.playing = playing != 0;
  ApplicationHooks& hooks = GetApplicationHooks();
  hooks.isEditor = [] { return g_Host.editor; };
  hooks.isPlaying = [] { return g_Host.playing; };
}

void Host_SetReachability(int reachability) {
  g_Host.reachability = reachability;
  int (*staged)() = [] { return g_Host.reachability; };
  GetApplicationHooks().getInternetReachability = reachability < 0 ? nullptr : staged;
}

void Host_Internal_Accelerate(float x, float y, float z) {
  GetAccelerometer().Inject(x, y, z, TimeSource::GetTimeSinceStartup());
}

void Host_TypeKeyboardText(MonoString* text) {
  GetOnScreenKeyboard().TypeText(MonoStringToCpp(text));
}

// The player pressing the keyboard's Done button.
void Host_PressKeyboardDone() { GetOnScreenKeyboard().DonePressed(); }

// An input method's pending composition (this machine has none), and where scripts last put its
// candidate window.
void Host_SetCompositionString(MonoString* text) {
  if (InputManager* input = GetInputManagerPtr())
    input->SetCompositionString(MonoStringToCpp(text));
}
MonoArray* Host_CompositionCursor() {
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), 2);
  if (InputManager* input = GetInputManagerPtr()) {
    mono_array_set(array, float, 0, input->GetCompositionCursorX());
    mono_array_set(array, float, 1, input->GetCompositionCursorY());
  }
  return array;
}

// The control the open keyboard types into, as the platform was asked to show it.
MonoString* Host_KeyboardControlState() {
  OnScreenKeyboard& keyboard = GetOnScreenKeyboard();
  const KeyboardControl& control =
      keyboard.IsMultiline() ? keyboard.GetTextView() : keyboard.GetTextField();
  const std::string state = "type=" + std::to_string(control.keyboardType) +
                            " autocorrection=" + (control.autocorrection ? "1" : "0") +
                            " multiline=" + (keyboard.IsMultiline() ? "1" : "0") +
                            " secure=" + (control.secure ? "1" : "0") +
                            " alert=" + (control.alertAppearance ? "1" : "0") +
                            " placeholder=" + control.placeholder + " text=" + control.text;
  return MonoStringNewFromCpp(state);
}

bool Host_CaptureFrame(MonoString* path) {
  if (g_Host.frame.empty()) return false;
  const ScreenTurn& turn = GetShellScreenState().turn;
  if (!turn.IsTurned())
    return WritePngFile(MonoStringToCpp(path), g_Host.frameWidth, g_Host.frameHeight,
                        g_Host.frame.data());
  std::vector<uint8_t> glass;
  turn.TurnPicture(g_Host.frameWidth, g_Host.frameHeight, g_Host.frame.data(), &glass);
  int width = 0, height = 0;
  turn.GlassSizeOf(g_Host.frameWidth, g_Host.frameHeight, &width, &height);
  return WritePngFile(MonoStringToCpp(path), width, height, glass.data());
}

int64_t Host_Internal_PixelOfPng(MonoString* path, int x, int y) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, MonoStringToCpp(path).c_str())) return -1;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  if (x < 0 || y < 0 || x >= width || y >= height) return -1;
  const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
  return static_cast<int64_t>(p[0]) | static_cast<int64_t>(p[1]) << 8 |
         static_cast<int64_t>(p[2]) << 16 | static_cast<int64_t>(p[3]) << 24;
}

MonoString* Host_ReadLog() {
  std::lock_guard<std::mutex> lock(g_Host.logMutex);
  return MonoStringNewFromCpp(g_Host.log);
}

// The addresses scripts opened through the player's opener (it only records them), oldest first.
MonoArray* Host_OpenedURLs() {
  const std::vector<std::string> urls = GetOpenedURLs();
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(),
                                    static_cast<uintptr_t>(urls.size()));
  for (size_t i = 0; i < urls.size(); ++i)
    mono_array_setref(array, i, MonoStringNewFromCpp(urls[i]));
  return array;
}

// The texts the GUI's styles drew since the last call (recording starts at the first call):
// "x y width height rectX rectY rectWidth rectHeight pixelSize|text", absolute GUI pixels, y down.
std::vector<std::u16string> g_GUITextsDrawn;

void RecordGUITextDrawn(const GUITextDrawn& drawn) {
  if (g_GUITextsDrawn.size() >= 4096) return;
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "%g %g %g %g %g %g %g %g %g|", drawn.text.x, drawn.text.y,
                drawn.text.width, drawn.text.height, drawn.box.x, drawn.box.y, drawn.box.width,
                drawn.box.height, drawn.pixelSize);
  std::u16string line(numbers, numbers + std::strlen(numbers));
  line.append(reinterpret_cast<const char16_t*>(drawn.characters), size_t(drawn.length));
  g_GUITextsDrawn.push_back(std::move(line));
}

MonoArray* Host_GUITextsDrawn() {
  SetGUITextDrawnObserver(RecordGUITextDrawn);
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(),
                                    static_cast<uintptr_t>(g_GUITextsDrawn.size()));
  for (size_t i = 0; i < g_GUITextsDrawn.size(); ++i) {
    const std::u16string& line = g_GUITextsDrawn[i];
    mono_array_setref(array, i,
                      mono_string_new_utf16(mono_domain_get(),
                                            reinterpret_cast<const mono_unichar2*>(line.data()),
                                            static_cast<int32_t>(line.size())));
  }
  g_GUITextsDrawn.clear();
  return array;
}

// The GUI's laid-out texts and the native records of managed GUI styles alive now.
int Host_GUITextEntryCount() { return static_cast<int>(TextMeshGenerator2::GetEntryCount()); }
int Host_GUIStyleRecordCount() { return GetLiveGUIStyleRecordCount(); }

void Host_ClearLog() {
  std::lock_guard<std::mutex> lock(g_Host.logMutex);
  g_Host.log.clear();
}

void Host_SetTimeScale(float scale) { GetTimeManager().SetTimeScale(scale); }

// As korva-player --seed: also the seeds the shared generators return to at level loads.
void Host_Seed(int seed) { SeedRandomGenerators(static_cast<uint32_t>(seed)); }

void RecordGizmoLine(const Vector3f& from, const Vector3f& to, const ColorRGBAf& color) {
  g_Host.gizmoLines.push_back({from, to, color});
}

int Host_GizmoLineCount() { return static_cast<int>(g_Host.gizmoLines.size()); }

// False when there is no line of that index.
MonoBoolean Host_Internal_GizmoLine(int index, Vector3f* from, Vector3f* to, ColorRGBAf* color) {
  if (index < 0 || index >= static_cast<int>(g_Host.gizmoLines.size())) return 0;
  const HostState::GizmoLine& line = g_Host.gizmoLines[static_cast<size_t>(index)];
  *from = line.from;
  *to = line.to;
  *color = line.color;
  return 1;
}

void Host_ClearGizmoLines() { g_Host.gizmoLines.clear(); }

void RecordDebugLine(const Vector3f& from, const Vector3f& to, const ColorRGBAf& color,
                     float duration, bool depthTest) {
  g_Host.debugLines.push_back({from, to, color, duration, depthTest});
}

int Host_DebugLineCount() { return static_cast<int>(g_Host.debugLines.size()); }

// False when there is no line of that index.
MonoBoolean Host_Internal_DebugLine(int index, Vector3f* from, Vector3f* to, ColorRGBAf* color,
                                    float* duration, MonoBoolean* depthTest) {
  if (index < 0 || index >= static_cast<int>(g_Host.debugLines.size())) return 0;
  const HostState::DebugLine& line = g_Host.debugLines[static_cast<size_t>(index)];
  *from = line.from;
  *to = line.to;
  *color = line.color;
  *duration = line.duration;
  *depthTest = line.depthTest ? 1 : 0;
  return 1;
}

void Host_ClearDebugLines() { g_Host.debugLines.clear(); }

// The device profile's machine, which the device generation and model follow.
void Host_SetDeviceMachine(MonoString* machine) {
  GetDevice().profile.machine = MonoStringToCpp(machine);
}
int g_ReportedPlatform = 8;

void Host_SetReportedPlatform(int platform) {
  g_ReportedPlatform = platform;
  GetApplicationHooks().getPlatform = [] { return g_ReportedPlatform; };
}

int Host_GetPlayerPause() { return GetPlayerPause(); }

// The device's interruption: the application resigns being active (the player pauses), the clock
// moves on by the seconds without a frame, and it becomes active again.
void Host_Interrupt(float seconds) {
  g_Host.controller->WillResignActive();
  TimeSource::Advance(static_cast<uint64_t>(static_cast<double>(seconds) * 1e9));
  PumpAudio(&g_Host.mixedAudioFrames);
  g_Host.controller->DidBecomeActive();
}

// The GL view's multi-touch switch: off, scripts see the mouse emulated from the first finger.
void Host_SetMultiTouch(MonoBoolean enabled) {
  g_Host.controller->GetGLView().multipleTouchEnabled = enabled != 0;
}

// The device orientation 0-6, as the accelerometer would report it.
void Host_SetDeviceOrientation(int orientation) { GetDevice().SetOrientation(orientation); }

void Host_SetSystemLanguage(int number) { SetSystemLanguage(number); }

MonoArray* Host_MeshWrites(MonoObject* meshObject) {
  Mesh* mesh = ScriptingObjectToNative<Mesh>(meshObject);
  if (mesh == nullptr) return nullptr;
  const Mesh::ScriptWrites& w = mesh->GetScriptWrites();
  const UInt32 counts[] = {
      w.vertices,           w.normals,     w.uv,        w.uv2,    w.colors,
      w.triangles,          w.boneWeights, w.bindposes, w.clears, w.recalculatedBounds,
      w.recalculatedNormals};
  const int length = static_cast<int>(sizeof counts / sizeof counts[0]);
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), length);
  for (int i = 0; i < length; ++i)
    mono_array_set(array, int32_t, i, static_cast<int32_t>(counts[i]));
  return array;
}

// What the script API only sets on an animation state: layer, wrap mode, weight, blend mode and
// speed, and whether the state drives the probe transform (1 or 0; 1 for a null probe when the
// state mixes every transform); null without the state.
MonoArray* Host_AnimationStateOf(MonoObject* animationObject, MonoString* name, MonoObject* probe) {
  Animation* animation = ScriptingObjectToNative<Animation>(animationObject);
  if (animation == nullptr || name == nullptr) return nullptr;
  char* text = mono_string_to_utf8(name);
  AnimationState* state = animation->GetState(text);
  mono_free(text);
  if (state == nullptr) return nullptr;
  Transform* transform = ScriptingObjectToNative<Transform>(probe);
  const bool mixes = transform == nullptr || state->ShouldMixTransform(*transform);
  const float values[] = {static_cast<float>(state->GetLayer()),
                          static_cast<float>(state->GetWrapMode()),
                          state->GetWeight(),
                          static_cast<float>(state->GetBlendMode()),
                          state->GetSpeed(),
                          mixes ? 1.0f : 0.0f};
  const int length = static_cast<int>(sizeof values / sizeof values[0]);
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), length);
  for (int i = 0; i < length; ++i) mono_array_set(array, float, i, values[i]);
  return array;
}

// What the script API cannot read back of a rigidbody: its mass, gravity and kinematic switches
// (1 or 0), whether all three rotation axes are frozen (1 or 0), and its angular velocity.
MonoArray* Host_BodyStateOf(MonoObject* bodyObject) {
  Rigidbody* body = ScriptingObjectToNative<Rigidbody>(bodyObject);
  if (body == nullptr) return nullptr;
  const int frozen = Rigidbody::kFreezeRotationMask;
  const Vector3f spin = body->GetAngularVelocity();
  const float values[] = {body->GetMass(),
                          body->GetUseGravity() ? 1.0f : 0.0f,
                          body->GetIsKinematic() ? 1.0f : 0.0f,
                          (body->GetConstraints() & frozen) == frozen ? 1.0f : 0.0f,
                          spin.x,
                          spin.y,
                          spin.z};
  const int length = static_cast<int>(sizeof values / sizeof values[0]);
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), length);
  for (int i = 0; i < length; ++i) mono_array_set(array, float, i, values[i]);
  return array;
}

// Detour's moveAlongSurface over a nav mesh of the given triangles, the reference for clamped
// moves: vertices as x, y, z in centimetres (0 to 65535), triangles as their three vertex indices
// followed by the triangle across each edge (corner i to corner i + 1; -1 for none), the start
// triangle's index and the move's ends in world units. The point reached, x, y, z, or null when
// Detour refuses the mesh.
MonoArray* Host_DetourMoveAlongSurface(MonoArray* vertices, MonoArray* triangles, int startTriangle,
                                       float sx, float sy, float sz, float ex, float ey, float ez) {
  if (vertices == nullptr || triangles == nullptr) return nullptr;
  const int nv = static_cast<int>(mono_array_length(vertices)) / 3;
  const int nt = static_cast<int>(mono_array_length(triangles)) / 6;
  std::vector<unsigned short> verts(3 * nv);
  float bmax[3] = {0.0f, 0.01f, 0.0f};
  for (int i = 0; i < 3 * nv; ++i) {
    const int c = mono_array_get(vertices, int, i);
    verts[i] = static_cast<unsigned short>(c);
    bmax[i % 3] = std::max(bmax[i % 3], c * 0.01f);
  }
  std::vector<unsigned short> polys(6 * nt);
  for (int i = 0; i < 6 * nt; ++i) {
    const int v = mono_array_get(triangles, int, i);
    polys[i] = v < 0 ? 0xffff : static_cast<unsigned short>(v);
  }
  DetourTriangleMesh nav;
  if (!nav.Build(verts, polys, bmax, 256)) return nullptr;
  const dtPolyRef start = nav.base | static_cast<dtPolyRef>(startTriangle);
  const float from[3] = {sx, sy, sz}, to[3] = {ex, ey, ez};
  float reached[3] = {sx, sy, sz};
  dtPolyRef visited[64];
  int count = 0;
  dtQueryFilter filter;
  nav.query->moveAlongSurface(start, from, to, &filter, reached, visited, &count, 64);
  MonoArray* result = mono_array_new(mono_domain_get(), mono_get_single_class(), 3);
  for (int i = 0; i < 3; ++i) mono_array_set(result, float, i, reached[i]);
  return result;
}

// Triangles and front-end settings handed to the Recast read-backs: vertices as x, y, z in world
// units, triangles as vertex indices, and the settings min x, y, z of the grid, cell size, cell
// height, columns along x and z, walkable slope (degrees, world terms), walkable height and climb
// (cells) and the erosion radius (cells), then what a read-back adds after them.
struct RecastInput {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<float> s;
  int width = 0, depth = 0, height = 0, climb = 0;
};

bool ReadRecastInput(MonoArray* vertices, MonoArray* triangles, MonoArray* settings,
                     size_t settingCount, RecastInput& in) {
  if (vertices == nullptr || triangles == nullptr || settings == nullptr ||
      mono_array_length(settings) < settingCount)
    return false;
  in.verts.resize(mono_array_length(vertices));
  for (size_t i = 0; i < in.verts.size(); ++i) in.verts[i] = mono_array_get(vertices, float, i);
  in.tris.resize(mono_array_length(triangles));
  const int nv = static_cast<int>(in.verts.size() / 3);
  for (size_t i = 0; i < in.tris.size(); ++i) {
    in.tris[i] = mono_array_get(triangles, int, i);
    if (in.tris[i] < 0 || in.tris[i] >= nv) return false;
  }
  in.s.resize(settingCount);
  for (size_t i = 0; i < settingCount; ++i) in.s[i] = mono_array_get(settings, float, i);
  in.width = static_cast<int>(in.s[5]);
  in.depth = static_cast<int>(in.s[6]);
  in.height = static_cast<int>(in.s[8]);
  in.climb = static_cast<int>(in.s[9]);
  return in.width > 0 && in.depth > 0 && in.s[3] > 0.0f && in.s[4] > 0.0f;
}

// Recast's front end up to the compact field: rasterised walkable triangles, ledge and low-height
// filters.
bool BuildRecastCompactField(rcContext& context, const RecastInput& in, rcHeightfield& solid,
                             rcCompactHeightfield& chf) {
  const float* s = in.s.data();
  const float bmin[3] = {s[0], s[1], s[2]};
  const float bmax[3] = {s[0] + in.width * s[3], s[1] + 1000.0f * s[4], s[2] + in.depth * s[3]};
  const int nv = static_cast<int>(in.verts.size() / 3), nt = static_cast<int>(in.tris.size() / 3);
  std::vector<unsigned char> areas(nt, 0);
  if (!rcCreateHeightfield(&context, solid, in.width, in.depth, bmin, bmax, s[3], s[4]))
    return false;
  rcMarkWalkableTriangles(&context, s[7], in.verts.data(), nv, in.tris.data(), nt, areas.data());
  rcRasterizeTriangles(&context, in.verts.data(), nv, in.tris.data(), areas.data(), nt, solid,
                       in.climb);
  rcFilterLedgeSpans(&context, in.height, in.climb, solid);
  rcFilterWalkableLowHeightSpans(&context, in.height, solid);
  return rcBuildCompactHeightfield(&context, in.height, in.climb, solid, chf);
}

// Recast's front end over the given triangles, the reference for the voxel generator's first
// stages (settings as RecastInput gives them). Returns the open span count, the distance field's
// maximum and then one value per column (z rows, then x): 1 for an open span before erosion,
// plus 2 for a walkable one after it.
MonoArray* Host_RecastFrontEnd(MonoArray* vertices, MonoArray* triangles, MonoArray* settings) {
  RecastInput in;
  if (!ReadRecastInput(vertices, triangles, settings, 11, in)) return nullptr;
  const int columns = in.width * in.depth;
  rcContext context(false);
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  MonoArray* result = nullptr;
  if (BuildRecastCompactField(context, in, *solid, *chf)) {
    std::vector<int> before(columns, 0);
    for (int c = 0; c < columns; ++c)
      for (unsigned i = chf->cells[c].index, n = i + chf->cells[c].count; i < n; ++i)
        if (chf->areas[i] != RC_NULL_AREA) before[c] = 1;
    rcErodeWalkableArea(&context, static_cast<int>(in.s[10]), *chf);
    rcBuildDistanceField(&context, *chf);
    result = mono_array_new(mono_domain_get(), mono_get_single_class(), 2 + columns);
    mono_array_set(result, float, 0, static_cast<float>(chf->spanCount));
    mono_array_set(result, float, 1, static_cast<float>(chf->maxDistance));
    for (int c = 0; c < columns; ++c) {
      int value = before[c];
      for (unsigned i = chf->cells[c].index, n = i + chf->cells[c].count; i < n; ++i)
        if (chf->areas[i] != RC_NULL_AREA) value |= 2;
      mono_array_set(result, float, 2 + c, static_cast<float>(value));
    }
  }
  rcFreeCompactHeightfield(chf);
  rcFreeHeightField(solid);
  return result;
}

// Recast's whole build (no detail mesh) over the given triangles, the reference for the recast
// graph: the front end's settings, then the contour error (in cells) and the longest wall edge
// (in cells). Returns the polygon mesh's triangles (three vertices per polygon) as x and z of
// their corners in world units, six values each.
MonoArray* Host_RecastNavMesh(MonoArray* vertices, MonoArray* triangles, MonoArray* settings) {
  RecastInput in;
  if (!ReadRecastInput(vertices, triangles, settings, 13, in)) return nullptr;
  const float* s = in.s.data();
  rcContext context(false);
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* contours = rcAllocContourSet();
  rcPolyMesh* mesh = rcAllocPolyMesh();
  MonoArray* result = nullptr;
  if (BuildRecastCompactField(context, in, *solid, *chf) &&
      rcErodeWalkableArea(&context, static_cast<int>(s[10]), *chf) &&
      rcBuildDistanceField(&context, *chf) && rcBuildRegions(&context, *chf, 0, 0, 0) &&
      rcBuildContours(&context, *chf, s[11], static_cast<int>(s[12]), *contours,
                      RC_CONTOUR_TESS_WALL_EDGES) &&
      rcBuildPolyMesh(&context, *contours, 3, *mesh)) {
    result = mono_array_new(mono_domain_get(), mono_get_single_class(), 6 * mesh->npolys);
    for (int p = 0; p < mesh->npolys; ++p)
      for (int k = 0; k < 3; ++k) {
        const unsigned short* v = &mesh->verts[3 * mesh->polys[p * 2 * mesh->nvp + k]];
        mono_array_set(result, float, 6 * p + 2 * k, mesh->bmin[0] + v[0] * mesh->cs);
        mono_array_set(result, float, 6 * p + 2 * k + 1, mesh->bmin[2] + v[2] * mesh->cs);
      }
  }
  rcFreePolyMesh(mesh);
  rcFreeContourSet(contours);
  rcFreeCompactHeightfield(chf);
  rcFreeHeightField(solid);
  return result;
}

// How many one-shot sounds the audio source plays now (each PlayOneShot adds one until its clip
// ends); -1 for no source.
int Host_OneShotsOf(MonoObject* sourceObject) {
  AudioSource* source = ScriptingObjectToNative<AudioSource>(sourceObject);
  if (source == nullptr) return -1;
  return static_cast<int>(source->GetOneShots().size());
}

// The render-texture pool between frames: how many temporaries are taken and free, then the
// width and height of each free one in the order they were given back.
MonoArray* Host_TemporaryPool() {
  RenderBufferManager& pool = GetRenderBufferManager();
  std::vector<int> values = {pool.GetTakenCount(), pool.GetFreeCount()};
  for (int id : pool.GetFreeInstanceIDs()) {
    RenderTexture* texture = dynamic_cast<RenderTexture*>(Object::LookupInstanceID(id));
    values.push_back(texture != nullptr ? texture->GetWidth() : 0);
    values.push_back(texture != nullptr ? texture->GetHeight() : 0);
  }
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
  for (size_t i = 0; i < values.size(); ++i) mono_array_set(array, int32_t, i, values[i]);
  return array;
}

// Destroys the pool's buffers, so that the next frame's temporaries are all new; refused (false)
// while one is taken.
MonoBoolean Host_EmptyTemporaryPool() {
  RenderBufferManager& pool = GetRenderBufferManager();
  if (pool.GetTakenCount() != 0) return false;
  pool.Cleanup();
  return true;
}

// A render texture's pixels as RGBA bytes, rows from the bottom; null when it cannot be read.
MonoArray* Host_TargetPixels(MonoObject* textureObject) {
  RenderTexture* texture = ScriptingObjectToNative<RenderTexture>(textureObject);
  if (texture == nullptr || !texture->IsCreated()) return nullptr;
  const int width = texture->GetWidth(), height = texture->GetHeight();
  std::vector<UInt8> pixels(static_cast<size_t>(width) * height * 4);
  RenderTexture* previous = RenderTexture::GetActive();
  RenderTexture::SetActive(texture);
  const bool read = ReadPixelsFromCurrentGLContext(0, 0, width, height, pixels.data());
  RenderTexture::SetActive(previous);
  if (!read) return nullptr;
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), pixels.size());
  std::memcpy(mono_array_addr(array, UInt8, 0), pixels.data(), pixels.size());
  return array;
}

// What scripts can only switch on a component: a collider's enabled switch, a legacy particle
// animator's autodestruct (1 or 0; -1 for another component or none).
int Host_SwitchOf(MonoObject* componentHandle) {
  Object* object = ScriptingObjectToNative<Object>(componentHandle);
  if (Collider* collider = dynamic_cast<Collider*>(object)) return collider->GetEnabled() ? 1 : 0;
  if (ParticleAnimator* animator = dynamic_cast<ParticleAnimator*>(object))
    return animator->GetAutodestructState() != 0 ? 1 : 0;
  return -1;
}

// What scripts can only set on a GUI text or a text mesh: the text it shows (null for another
// component or none).
MonoString* Host_TextOf(MonoObject* textHandle) {
  Object* object = ScriptingObjectToNative<Object>(textHandle);
  if (GUIText* text = dynamic_cast<GUIText*>(object)) return MonoStringNewFromCpp(text->GetText());
  if (TextMesh* mesh = dynamic_cast<TextMesh*>(object))
    return MonoStringNewFromCpp(mesh->GetText());
  return nullptr;
}

// What scripts can only set on an object: its hide flags (-1 for no object).
int Host_HideFlagsOf(MonoObject* objectHandle) {
  Object* object = ScriptingObjectToNative<Object>(objectHandle);
  return object != nullptr ? static_cast<int>(object->GetHideFlags()) : -1;
}

// A device that lacks (or has again) a render-texture format, as the capability record says.
void Host_SetRenderTextureFormatSupport(int format, MonoBoolean supported) {
  if (format >= 0 && format < kRenderTextureFormatCount)
    gGraphicsCaps.supportedRenderTextureFormats[format] = supported != 0;
}

// A device without (or with again) non-power-of-two textures: the capability record's level
// (0 none, 1 restricted, 2 full); the level it had.
int Host_SetNonPowerOfTwoLevel(int level) {
  const int previous = gGraphicsCaps.npotLevel;
  gGraphicsCaps.npotLevel = std::clamp(level, 0, 2);
  return previous;
}

// A render texture whose rows are stored from the top (its texel height negative), as on a
// device whose texture origin differs from the screen's; this device's never are.
void Host_SetTexelHeightSign(MonoObject* textureObject, MonoBoolean positive) {
  if (RenderTexture* texture = ScriptingObjectToNative<RenderTexture>(textureObject)) {
    const float y = std::abs(texture->GetTexelSizeY());
    texture->SetTexelSize(texture->GetTexelSizeX(), positive != 0 ? y : -y);
  }
}

// What scripts can only set on a render texture: width, height, depth format, power of two (1 or
// 0); null for none.
MonoArray* Host_RenderTextureFacts(MonoObject* textureObject) {
  RenderTexture* texture = ScriptingObjectToNative<RenderTexture>(textureObject);
  if (texture == nullptr) return nullptr;
  const int facts[] = {texture->GetWidth(), texture->GetHeight(), texture->GetDepthFormat(),
                       texture->IsPowerOfTwo() ? 1 : 0};
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), 4);
  for (int i = 0; i < 4; ++i) mono_array_set(array, int32_t, i, facts[i]);
  return array;
}

// What scripts can only set on a camera: the layers it draws.
int Host_CullingMaskOf(MonoObject* cameraObject) {
  Camera* camera = ScriptingObjectToNative<Camera>(cameraObject);
  return camera != nullptr ? static_cast<int>(camera->GetCullingMask()) : 0;
}

// What scripts can only set on a shader: its maximum level of detail (-1 for no shader).
int Host_ShaderLodOf(MonoObject* shaderObject) {
  Shader* shader = ScriptingObjectToNative<Shader>(shaderObject);
  return shader != nullptr ? shader->GetMaximumLOD() : -1;
}

// Whether a global shader keyword is on (scripts can only switch them).
MonoBoolean Host_GlobalKeywordOn(MonoString* name) {
  if (name == nullptr) return false;
  char* text = mono_string_to_utf8(name);
  const int bit = ShaderLab::CreateShaderKeyword(text);
  mono_free(text);
  return ShaderLab::IsShaderKeywordEnabled(bit);
}

// What scripts can only set on a material: a matrix property, its sixteen values column by
// column (null when the material has none of that name).
MonoArray* Host_MaterialMatrix(MonoObject* materialObject, MonoString* name) {
  Korva::Material* material = ScriptingObjectToNative<Korva::Material>(materialObject);
  if (material == nullptr || name == nullptr) return nullptr;
  const ShaderLab::PropertySheet* sheet = material->GetPropertiesIfBuilt();
  char* text = mono_string_to_utf8(name);
  const Matrix4x4f* matrix =
      sheet != nullptr ? sheet->FindMatrix(ShaderLab::PropertyName(text)) : nullptr;
  mono_free(text);
  if (matrix == nullptr) return nullptr;
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), 16);
  for (int i = 0; i < 16; ++i) mono_array_set(array, float, i, matrix->GetPtr()[i]);
  return array;
}

void RegisterEngineHostCalls() {
  struct Call {
    const char* name;
    const void* function;
  };
#define KORVA_HOST_CALL(managed, native) \
  { managed, reinterpret_cast<const void*>(&native) }
  const Call calls[] = {
      KORVA_HOST_CALL("get_hasBundle", Host_GetHasBundle),
      KORVA_HOST_CALL("get_frameCount", Host_GetFrameCount),
      KORVA_HOST_CALL("StepFrames", Host_StepFrames),
      KORVA_HOST_CALL("LoadLevel", Host_LoadLevel),
      KORVA_HOST_CALL("LoadLevelAt", Host_LoadLevelAt),
      KORVA_HOST_CALL("Internal_Touch", Host_Internal_Touch),
      KORVA_HOST_CALL("Internal_TouchGlass", Host_Internal_TouchGlass),
      KORVA_HOST_CALL("get_glassTurn", Host_GetGlassTurn),
      KORVA_HOST_CALL("QueueGUIEvent", Host_QueueGUIEvent),
      KORVA_HOST_CALL("Internal_Accelerate", Host_Internal_Accelerate),
      KORVA_HOST_CALL("Internal_PlayTouchScript", Host_Internal_PlayTouchScript),
      KORVA_HOST_CALL("SetKey", Host_SetKey),
      KORVA_HOST_CALL("Internal_MoveMouse", Host_Internal_MoveMouse),
      KORVA_HOST_CALL("ScrollWheel", Host_ScrollWheel),
      KORVA_HOST_CALL("TypeString", Host_TypeString),
      KORVA_HOST_CALL("HideKeyboard", Host_HideKeyboard),
      KORVA_HOST_CALL("get_keyboardActive", Host_GetKeyboardActive),
      KORVA_HOST_CALL("SetEditor", Host_SetEditor),
      KORVA_HOST_CALL("SetReachability", Host_SetReachability),
      KORVA_HOST_CALL("TypeKeyboardText", Host_TypeKeyboardText),
      KORVA_HOST_CALL("PressKeyboardDone", Host_PressKeyboardDone),
      KORVA_HOST_CALL("SetCompositionString", Host_SetCompositionString),
      KORVA_HOST_CALL("CompositionCursor", Host_CompositionCursor),
      KORVA_HOST_CALL("KeyboardControlState", Host_KeyboardControlState),
      KORVA_HOST_CALL("CaptureFrame", Host_CaptureFrame),
      KORVA_HOST_CALL("Internal_PixelOfPng", Host_Internal_PixelOfPng),
      KORVA_HOST_CALL("ReadLog", Host_ReadLog),
      KORVA_HOST_CALL("OpenedURLs", Host_OpenedURLs),
      KORVA_HOST_CALL("GUITextEntryCount", Host_GUITextEntryCount),
      KORVA_HOST_CALL("GUITextsDrawn", Host_GUITextsDrawn),
      KORVA_HOST_CALL("GUIStyleRecordCount", Host_GUIStyleRecordCount),
      KORVA_HOST_CALL("ClearLog", Host_ClearLog),
      KORVA_HOST_CALL("SetTimeScale", Host_SetTimeScale),
      KORVA_HOST_CALL("Seed", Host_Seed),
      KORVA_HOST_CALL("MeshWrites", Host_MeshWrites),
      KORVA_HOST_CALL("AnimationStateOf", Host_AnimationStateOf),
      KORVA_HOST_CALL("BodyStateOf", Host_BodyStateOf),
      KORVA_HOST_CALL("Internal_DetourMoveAlongSurface", Host_DetourMoveAlongSurface),
      KORVA_HOST_CALL("Internal_RecastFrontEnd", Host_RecastFrontEnd),
      KORVA_HOST_CALL("Internal_RecastNavMesh", Host_RecastNavMesh),
      KORVA_HOST_CALL("OneShotsOf", Host_OneShotsOf),
      KORVA_HOST_CALL("GizmoLineCount", Host_GizmoLineCount),
      KORVA_HOST_CALL("Internal_GizmoLine", Host_Internal_GizmoLine),
      KORVA_HOST_CALL("ClearGizmoLines", Host_ClearGizmoLines),
      KORVA_HOST_CALL("DebugLineCount", Host_DebugLineCount),
      KORVA_HOST_CALL("Internal_DebugLine", Host_Internal_DebugLine),
      KORVA_HOST_CALL("ClearDebugLines", Host_ClearDebugLines),
      KORVA_HOST_CALL("SetDeviceMachine", Host_SetDeviceMachine),
      KORVA_HOST_CALL("Internal_SetReportedPlatform", Host_SetReportedPlatform),
      KORVA_HOST_CALL("get_playerPause", Host_GetPlayerPause),
      KORVA_HOST_CALL("Interrupt", Host_Interrupt),
      KORVA_HOST_CALL("SetMultiTouch", Host_SetMultiTouch),
      KORVA_HOST_CALL("Internal_SetDeviceOrientation", Host_SetDeviceOrientation),
      KORVA_HOST_CALL("SetSystemLanguage", Host_SetSystemLanguage),
      KORVA_HOST_CALL("TemporaryPool", Host_TemporaryPool),
      KORVA_HOST_CALL("HideFlagsOf", Host_HideFlagsOf),
      KORVA_HOST_CALL("SwitchOf", Host_SwitchOf),
      KORVA_HOST_CALL("TextOf", Host_TextOf),
      KORVA_HOST_CALL("EmptyTemporaryPool", Host_EmptyTemporaryPool),
      KORVA_HOST_CALL("TargetPixels", Host_TargetPixels),
      KORVA_HOST_CALL("SetRenderTextureFormatSupport", Host_SetRenderTextureFormatSupport),
      KORVA_HOST_CALL("SetNonPowerOfTwoLevel", Host_SetNonPowerOfTwoLevel),
      KORVA_HOST_CALL("SetTexelHeightSign", Host_SetTexelHeightSign),
      KORVA_HOST_CALL("MaterialMatrix", Host_MaterialMatrix),
      KORVA_HOST_CALL("GlobalKeywordOn", Host_GlobalKeywordOn),
      KORVA_HOST_CALL("RenderTextureFacts", Host_RenderTextureFacts),
      KORVA_HOST_CALL("CullingMaskOf", Host_CullingMaskOf),
      KORVA_HOST_CALL("ShaderLodOf", Host_ShaderLodOf),
  };
#undef KORVA_HOST_CALL
  for (const Call& call : calls) {
    const std::string name = std::string("KorvaTestHost.EngineHost::") + call.name;
    mono_add_internal_call(name.c_str(), call.function);
  }
}

// Writes the empty level's Data folder into bundle/Data with korva-mkdata, its Managed entry the
// managed folder. False with a line on standard error when it cannot.
bool MakeEmptyBundle(const std::string& bundle, const std::string& managedFolder) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  // Beside this program, unless the program (a benchmark built elsewhere) names it.
  const char* named = std::getenv("KORVA_MKDATA");
  const std::string mkdata =
      named != nullptr ? std::string(named) : (self.parent_path() / "korva-mkdata").string();
  const std::string description = bundle + "/empty-level.txt";
  const std::string data = bundle + "/Data";
  fs::create_directories(bundle, error);
  std::ofstream(description) << kEmptyBundleDescription;
  const pid_t child = fork();
  if (child == 0) {
    execl(mkdata.c_str(), mkdata.c_str(), description.c_str(), data.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "korva-testhost: %s could not write the empty level\n", mkdata.c_str());
    return false;
  }
  // The built-in skin's authoring copied the engine assembly in; the link brings it and the
  // rest of the build's assemblies.
  fs::remove_all(data + "/Managed", error);
  fs::create_directory_symlink(fs::absolute(managedFolder), data + "/Managed", error);
  if (error) {
    std::fprintf(stderr, "korva-testhost: cannot link %s: %s\n", managedFolder.c_str(),
                 error.message().c_str());
    return false;
  }
  return true;
}

// The empty level's scripts: its main data lists no script assembly (at most the engine's, which
// the built-in skin's authoring needs, and the editor's slot), so the managed folder's engine,
// firstpass and game assemblies are loaded, and the test assembly with them.
void LoadEmptyBundleAssemblies(const std::string& testAssembly) {
  MonoManager* manager = GetMonoManager();
  if (manager == nullptr || manager->GetAssemblyNames().size() > 2) return;
  std::vector<std::string> names(std::begin(kEmptyBundleAssemblies),
                                 std::end(kEmptyBundleAssemblies));
  names.push_back(fs::path(testAssembly).filename().string());
  manager->SetAssemblyNames(names);
  manager->AwakeFromLoad();
}

// What Resources.Load finds on an empty level: "korva-testhost/White", a 2 x 2 white texture
// (materials of the built-in shaders take their _MainTex from it).
void AddGeneratedResources() {
  ResourceManager* resources = GetResourceManager();
  if (resources == nullptr) return;
  Texture2D* white = NewObject<Texture2D>();
  white->Reset();
  white->SetName("White");
  white->InitTexture(2, 2, kTexFormatRGBA32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) white->SetPixel(0, x, y, ColorRGBAf(1, 1, 1, 1));
  white->Apply(false, false);
  DontDestroyOnLoad(white);
  resources->GetContainer().insert({"korva-testhost/white", PPtr<Object>(white)});
}

// A bundle carries the game's assemblies, not what the test assembly references besides them
// (KorvaTestHost.dll, NUnit's framework is found by the runtime): those come from the managed
// folder. Only names that the bundle does not hold, so that the engine's and the game's
// assemblies are the bundle's.
struct ReferenceFolders {
  std::string bundleManaged;
  std::string managed;
};
ReferenceFolders g_ReferenceFolders;

MonoAssembly* FindTestReference(MonoAssemblyName* name, char**, void*) {
  const char* simple = mono_assembly_name_get_name(name);
  if (simple == nullptr) return nullptr;
  const std::string file = std::string(simple) + ".dll";
  std::error_code error;
  if (fs::exists(fs::path(g_ReferenceFolders.bundleManaged) / file, error)) return nullptr;
  const fs::path path = fs::path(g_ReferenceFolders.managed) / file;
  if (!fs::exists(path, error)) return nullptr;
  MonoImageOpenStatus status = MONO_IMAGE_OK;
  return mono_assembly_open_full(path.c_str(), &status, 0);
}

int Usage() {
  std::fprintf(stderr,
               "usage: korva-testhost --bundle DIR | --no-bundle <managed folder> <test assembly> "
               "[NUnit options]\n"
               "       korva-testhost --bundle DIR --bake Namespace.Type.Method OUT\n");
  return 2;
}

// Runs a static method of the bundle's script assemblies on the loaded first level and writes
// the bytes it returns (a level's baked data, such as its graphs) to the output file.
int RunBake(const std::string& target, const std::string& outputPath) {
  const size_t methodDot = target.rfind('.');
  if (methodDot == std::string::npos || methodDot == 0) {
    std::fprintf(stderr, "korva-testhost: --bake needs Namespace.Type.Method, not %s\n",
                 target.c_str());
    return 2;
  }
  const std::string typeName = target.substr(0, methodDot),
                    methodName = target.substr(methodDot + 1);
  const size_t typeDot = typeName.rfind('.');
  const std::string nameSpace = typeDot == std::string::npos ? "" : typeName.substr(0, typeDot);
  const std::string className =
      typeDot == std::string::npos ? typeName : typeName.substr(typeDot + 1);
  MonoClass* klass = GetMonoManager()->FindClass(className.c_str(), nameSpace.c_str());
  MonoMethod* method =
      klass != nullptr ? mono_class_get_method_from_name(klass, methodName.c_str(), 0) : nullptr;
  if (method == nullptr) {
    std::fprintf(stderr, "korva-testhost: no static method %s without arguments\n", target.c_str());
    return 1;
  }
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
  if (exception != nullptr) {
    MonoString* text = mono_object_to_string(exception, nullptr);
    char* utf8 = text != nullptr ? mono_string_to_utf8(text) : nullptr;
    std::fprintf(stderr, "korva-testhost: %s raised: %s\n", target.c_str(),
                 utf8 != nullptr ? utf8 : "");
    mono_free(utf8);
    return 1;
  }
  MonoClass* bytes = mono_get_byte_class();
  if (result == nullptr || mono_object_get_class(result) != mono_array_class_get(bytes, 1)) {
    std::fprintf(stderr, "korva-testhost: %s did not return a byte array\n", target.c_str());
    return 1;
  }
  MonoArray* array = reinterpret_cast<MonoArray*>(result);
  const size_t length = mono_array_length(array);
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  out.write(mono_array_addr(array, char, 0), static_cast<std::streamsize>(length));
  out.close();
  if (!out) {
    std::fprintf(stderr, "korva-testhost: cannot write %s\n", outputPath.c_str());
    return 1;
  }
  std::printf("korva-testhost: baked %zu bytes into %s\n", length, outputPath.c_str());
  return 0;
}

}  // namespace

bool IsEngineTestHostCommand(int argc, char** argv) {
  return argc > 1 &&
         (std::strcmp(argv[1], "--bundle") == 0 || std::strcmp(argv[1], "--no-bundle") == 0);
}

int RunEngineTestHost(int argc, char** argv) {
  const bool noBundle = std::strcmp(argv[1], "--no-bundle") == 0;
  const int first = noBundle ? 2 : 3;
  if (argc < first + 2) return Usage();
  // --bundle DIR --bake Namespace.Type.Method OUT: the bundle's own assemblies, no NUnit run.
  const bool bake = !noBundle && std::strcmp(argv[3], "--bake") == 0;
  if (bake && argc != 6) return Usage();
  const std::string bakeTarget = bake ? argv[4] : "", bakeOutput = bake ? argv[5] : "";
  const std::string managedFolder = bake ? std::string(argv[2]) + "/Data/Managed" : argv[first];
  std::string testAssembly = bake ? "" : argv[first + 1];
  std::vector<std::string> options(argv + (bake ? argc : first + 2), argv + argc);

  MemoryManagerThreadInitialize(MemoryManager::kMainThreadTempSize);
  RegisterScriptModules();
  SetPlayerServicesInterface(&kJournaledOverlay);
  // Preferences and documents stay inside the run's own folder, so that test processes running
  // side by side share nothing; KORVA_TESTHOST_HOME names a home folder that two runs in a row
  // share, for what a device keeps between runs of the game.
  std::string temp = fs::temp_directory_path().string() + "/korva-testhost-XXXXXX";
  if (mkdtemp(temp.data()) == nullptr) return 1;
  const char* sharedHome = std::getenv("KORVA_TESTHOST_HOME");
  const std::string home =
      sharedHome != nullptr && *sharedHome != '\0' ? std::string(sharedHome) : temp + "/home";
  setenv("KORVA_HOME", home.c_str(), 1);
  // The bundle lies in the home as on a device (home/App.app/Data), so that the documents folder
  // the game derives from its data path is the persistent data path: the empty level is written
  // there, a named bundle is linked there.
  const std::string bundle = home + "/App.app";
  std::error_code layout;
  fs::create_directories(home, layout);
  fs::remove_all(bundle, layout);  // an earlier run's, in a shared home (a link is not followed)
  if (noBundle) {
    if (!MakeEmptyBundle(bundle, managedFolder)) return 1;
  } else {
    fs::create_directory_symlink(fs::absolute(argv[2]), bundle, layout);
    if (layout) {
      std::fprintf(stderr, "korva-testhost: cannot link the bundle %s: %s\n", argv[2],
                   layout.message().c_str());
      return 1;
    }
  }
  // A test assembly that the bundle carries is run from there: the one the engine loads (an
  // empty level's Managed folder is the managed folder itself).
  const fs::path carried = fs::path(bundle) / "Data/Managed" / fs::path(testAssembly).filename();
  if (!bake && fs::exists(carried)) testAssembly = carried.string();
  GetLinuxPlatform().SetAppBundlePath(bundle);
  TimeSource::UseVirtualClock(true);
  // The scripts' generator starts from one seed in every run, as the clock starts from one time:
  // seeded from the calendar, a game a test plays went another way each run (an enemy's shot
  // landing or not), so a test failed one run in dozens and the failure could not be run again.
  // A test that wants other draws seeds it itself.
  ScriptingRandom::SetSeed(kScriptSeed);
  // Scripts that time their work by the machine's clock (the path search's slices) learn that the
  // frames run on the virtual clock, so that their work per frame does not follow the machine's
  // load.
  setenv(kVirtualTimeVariable, "1", 1);
  // The mix follows the virtual clock too: with the kit's own real-time mixer a sound would end
  // after wall-clock seconds, so what scripts see of it (and the plays that depend on it) would
  // change with the machine's load.
  FMOD::GetKitSettings().pumped = true;

  // A device profile file (as korva-player --profile reads it) for tests of other screens.
  if (const char* profile = std::getenv("KORVA_DEVICE_PROFILE")) {
    std::string error;
    if (!GetDevice().profile.LoadFromFile(profile, &error)) {
      std::fprintf(stderr, "korva-testhost: KORVA_DEVICE_PROFILE: %s\n", error.c_str());
      return 2;
    }
  }
  ShellOptions shell;
  shell.bundlePath = bundle;
  DesktopWindow window;
  const char* windowed = std::getenv("KORVA_TESTHOST_WINDOW");
  if (windowed != nullptr && std::strcmp(windowed, "1") == 0) {
    shell.window = &window;
    g_Host.window = &window;
  }
  shell.displayLinkAvailable = false;  // the tests step the frames
  if (const char* slow = std::getenv("KORVA_TESTHOST_SLOW_FRAMES")) {
    char* end = nullptr;
    const double ms = std::strtod(slow, &end);
    if (end == slow || *end != '\0' || !(ms >= 0.0)) {
      std::fprintf(stderr, "korva-testhost: KORVA_TESTHOST_SLOW_FRAMES: %s is not milliseconds\n",
                   slow);
      return 2;
    }
    g_SlowFrames.thresholdTicks = static_cast<uint64_t>(ms * 1e6);
    g_SlowFrames.mainThread = std::this_thread::get_id();
    GetFrameProfile().SetFrameObserver(&SlowFrameLog::Observe, nullptr);
  }
  // KORVA_FORCE_API=1 (or 2) runs the tests on that OpenGL ES device only, as korva-player --api.
  if (const char* api = std::getenv("KORVA_FORCE_API")) {
    if (std::strcmp(api, "1") != 0 && std::strcmp(api, "2") != 0) {
      std::fprintf(stderr, "korva-testhost: KORVA_FORCE_API: %s is not 1 or 2\n", api);
      return 2;
    }
    shell.forceAPI = api[0] - '0';
  }
  AppHost host;
  AppController controller(host, shell);
  g_Host.controller = &controller;
  g_Host.hasBundle = !noBundle;
  // As korva-player's frames on the virtual clock: a frame finishes a queued or running load
  // before it goes on, so that a load completes in the same frame of every run, whatever the
  // loading thread's pace (a load that ends a frame later shifts every later frame of the play).
  // With nothing loading this is the one step per frame.
  GetFrameHooks().services.updatePreloadManager = [] { GetPreloadManager().WaitForAll(); };
  controller.advanceTouches = &DeliverPendingTouches;
  SetConsoleObserver(&OnConsole, nullptr);

  int status = 1;
  if (controller.InitializePlayer(bundle)) {
    RegisterEngineHostCalls();
    if (std::getenv("KORVA_TESTHOST_SLOW_FRAMES") != nullptr) {
      MonoProfilerHandle compiles = mono_profiler_create(nullptr);
      mono_profiler_set_jit_begin_callback(compiles, &SlowFrameLog::CompileBegins);
      mono_profiler_set_jit_done_callback(compiles, &SlowFrameLog::CompileDone);
      mono_profiler_set_jit_failed_callback(compiles, &SlowFrameLog::CompileEnds);
    }
    SetGizmoLineObserver(&RecordGizmoLine);
    SetDebugLineObserver(&RecordDebugLine);
    g_ReferenceFolders = {bundle + "/Data/Managed", fs::absolute(managedFolder).string()};
    mono_install_assembly_preload_hook(&FindTestReference, nullptr);
    if (noBundle) {
      LoadEmptyBundleAssemblies(testAssembly);
      AddGeneratedResources();
    }
    // A window shows its frames as the player's does: no copy of each read back. The last
    // frame is kept as the view has it and turned as the glass shows it when a test captures it.
    if (g_Host.window == nullptr)
      controller.GetContext()->SetFrameSink(
          [](int width, int height, const uint8_t* rgba, uint64_t) {
            g_Host.frame.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
            g_Host.frameWidth = width;
            g_Host.frameHeight = height;
          },
          false);
    controller.PrepareRunLoop();  // the first level and the player's first two frames
    if (bake) {
      status = RunBake(bakeTarget, bakeOutput);
    } else {
      const int failures = RunNUnitConsole(testAssembly, options);
      std::fputs(g_SlowFrames.lines.c_str(), stdout);
      if (g_Host.window != nullptr) {
        char lines[1024];
        FrameProfile::Format(GetFrameProfile().GetTotal(), "korva-testhost: ", lines, sizeof lines);
        std::fputs(lines, stdout);
        std::fflush(stdout);
      }
      if (failures != 0) std::fprintf(stderr, "korva-testhost: NUnit reported %d\n", failures);
      status = failures == 0 ? 0 : 1;
    }
    controller.WillTerminate();
  }
  SetConsoleObserver(nullptr, nullptr);
  g_Host.controller = nullptr;
  std::error_code ignored;
  fs::remove_all(temp, ignored);
  return status;
}
