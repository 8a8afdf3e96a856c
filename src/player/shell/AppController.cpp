/*
 * Runs the player's life in the shell, from launch to termination. Launch starts the script
 * runtime, engine and graphics through InitializePlayer; a delayed PrepareRunLoop then loads the
 * first level and starts the pacing, by a display link or by run-loop timers. Both lead to
 * Repaint, which advances touches, runs a player frame and applies a requested orientation.
 * g_Controller links the free functions and hooks to the current controller, and ShellScreenState
 * carries size and orientation from the surface code to the screen manager. m_Exiting and
 * m_QuitRequested are tested along the way to stop frames once the end has begun.
 */
#include "player/shell/AppController.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "camera/RenderManager.h"
#include "core/FrameProfile.h"
#include "core/Log.h"
#include "core/Logging.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/gles11/RenderSurfaceGLES.h"
#include "gfx/gles20/TexturesGLES20.h"
#include "imgui/InputEvent.h"
#include "input/InputManager.h"
#include "input/OnScreenKeyboard.h"
#include "input/TimeManager.h"
#include "input/TouchTracker.h"
#include "platform/DeviceInfo.h"
#include "platform/PlatformServices.h"
#include "platform/PlayerPrefs.h"
#include "platform/ScreenManager.h"
#include "platform/linux/DesktopWindow.h"
#include "platform/linux/TimeSource.h"
#include "player/FrameHooks.h"
#include "player/GUIManager.h"
#include "player/PlayerLoop.h"
#include "player/PlayerStartup.h"
#include "player/shell/AppControllerLantrel.h"
#include "player/shell/NotificationStore.h"
#include "player/shell/ShellScreenState.h"
#include "player/shell/TouchMouseEmulation.h"
#include "plugins/PluginEntryPoints.h"
#include "plugins/PluginStandIn.h"
#include "screenshot/GLScreenshotCapture.h"
#include "screenshot/Screenshot.h"
#include "script/MonoManager.h"
#include "script/SendMessageQueue.h"
#include "settings/PlayerSettings.h"
#include "settings/QualitySettings.h"

namespace {

// Set by the constructor and cleared by the destructor if it still names that controller. Code
// that reaches the shell through it has to handle null, which is the state before construction and
// after teardown.
AppController* g_Controller = nullptr;

constexpr int kAccelerometerRetryFrames = 90;
// The view's transform for orientations 1-4: identity, half a turn, a quarter either way.
constexpr float kOrientationAngles[] = {0.0f, 3.1415927f, 1.5707964f, -1.5707964f};

// Can be null; the callers here test for that and use a fallback, such as an accelerometer
// frequency of 0.
PlayerSettings* Settings() { return GetPlayerSettingsPtr(); }

void PresentMainSurface() {
  if (g_Controller != nullptr) PresentSurface(g_Controller->GetSurface());
}

// The window, context and surface, then the device for the context's API. An OpenGL ES 1.1
// context has no device yet: its frames present the surface directly.
bool InitializeGraphicsDevice() {
  const int api = CreatePlatformGfxDevice();
  if (api == 0) return false;
  return InitializeGfxDevice(api) || api == 1;
}

// Scripts' screenshots read the main surface's frame buffer, which the present step binds for
// the capture, at the screen size the shell reports at that moment. A super-sampled capture
// reads the frame as it stands for every tile (the shell does not re-render a frame).
class SurfaceScreenshotHost : public ScreenshotCaptureHost {
 public:
  Rectf GetWindowRect() override {
    const ShellScreenState& screen = GetShellScreenState();
    return Rectf(0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height));
  }
  bool ReadPixels(int x, int y, int width, int height, UInt8* rgba32) override {
    return ReadPixelsFromCurrentGLContext(x, y, width, height, rgba32);
  }
  void RenderWithProjectionOffset(int, int, int) override {}
};

SurfaceScreenshotHost g_ScreenshotHost;

void PresentFrame(const PlayerFrameTimings&) {
  if (GfxDevice* device = GetGfxDevicePtr())
    device->PresentFrame();  // through the present hook
  else
    PresentMainSurface();
}

}  // namespace

AppController* GetAppController() { return g_Controller; }

ShellView* GetKorvaViewControllerView() {
  return g_Controller != nullptr ? &g_Controller->GetGLView() : nullptr;
}

void AppController::DidReceiveLocalNotification(const LocalNotification& notification) {
  GetNotificationStore().AddLocalNotification(notification);
}

void AppController::DidReceiveRemoteNotification(const PlatformValue& payload) {
  GetNotificationStore().AddRemoteNotification(payload);
}

void AppController::DidRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken) {
  GetNotificationStore().SetDeviceToken(deviceToken);
}

void AppController::DidFailToRegisterForRemoteNotifications(const PlatformError& error) {
  GetNotificationStore().SetRegistrationError(error);
}

AppController::AppController(AppHost& host, ShellOptions options)
    : m_Host(host), m_Options(std::move(options)) {
  g_Controller = this;
  // A bundle that configures the player services replaces the launch and activation handlers.
  m_Lantrel = AppControllerLantrel::ForBundle(*this, host, m_Options.bundlePath);
  m_Layer.view = &m_GLView;
  m_Surface.layer = &m_Layer;
  // The keyboard's text controls and toolbar are hidden while the view rotates and shown (and
  // laid out again) in the new orientation.
  setKeyboardViewsHidden = [](bool hidden) {
    if (hidden)
      GetOnScreenKeyboard().HideViews();
    else
      GetOnScreenKeyboard().ShowViews();
  };
}

AppController::~AppController() {
  m_Lantrel.reset();
  if (m_Context != nullptr) {
    // The surface's GL objects need the context, so they are released before the device shuts down
    // and before the current context is cleared.
    DestroySurfaceWithContext(m_Surface);
    if (GetGfxDevicePtr() != nullptr) ShutdownGfxDevice();
    GlesContext::ClearCurrent();
  }
  GetAccelerometer().SetDelegate(nullptr);
  SetSurfaceForScreenGrabs(nullptr);
  // The hooks and services hold functions that capture this controller or look it up. Clearing
  // them keeps the engine from calling into a destroyed object.
  FrameHooks& hooks = GetFrameHooks();
  hooks.services.retimeFrameDriver = nullptr;
  hooks.device.presentFrame = nullptr;
  SetPresentFrameFunc(nullptr);
  hooks.screen.getWidth = nullptr;
  hooks.screen.getHeight = nullptr;
  GetGlesSurfaceServices() = GlesSurfaceServices();
  if (g_Controller == this) g_Controller = nullptr;
}

void AppController::Print(const std::string& line) {
  m_Log.push_back(line);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The flag is set before the host is told to quit, so that frames, timers and a later
// WillTerminate see it and return early. A run ended through Exit therefore does not reach
// PlayerQuit in WillTerminate.
void AppController::Exit(int status) {
  m_Exiting = true;
  m_Host.Quit(status);
}

void AppController::FinishRendering() {
  if (GfxDevice* device = GetGfxDevicePtr())
    device->FinishRendering();
  else if (GlesContext::Current() != nullptr)
    gGL.Finish();
}

bool AppController::DidFinishLaunching() {
  if (m_Lantrel != nullptr) return m_Lantrel->applicationDidFinishLaunching();
  Print("-> applicationDidFinishLaunching()");
  GetDevice().generatesOrientationNotifications = true;
  StartKorva();
  return false;
}

void AppController::StartKorva() {
  const std::string& version = GetDevice().profile.systemVersion;
  m_System30 = CompareVersionTexts(version, "3.0") >= 0;
  m_System31 = CompareVersionTexts(version, "3.1") >= 0;
  // On failure InitializePlayer has already asked the host to quit with status 1, so nothing is
  // scheduled.
  if (!InitializePlayer(m_Options.bundlePath)) return;
  // The activity indicator animates from here until prepareRunLoop.
  m_Host.GetRunLoop().PerformAfter(0.1, [this] {
    if (!m_Exiting) PrepareRunLoop();
  });
}

// Brings the parts up in order: plug-in sinks, script runtime, engine data, screen orientation,
// hooks, graphics and at last touch tracking. A step that fails logs its line, quits with status 1
// and returns false, and the later steps do not run.
bool AppController::InitializePlayer(const std::string& bundlePath) {
  // The plug-in services answer scripts through the send-message queue and pause the player
  // around their screens.
  PluginSinks plugins;
  plugins.sendMessage = &SendMessageFromNative;
  plugins.pausePlayer = &PausePlayerFromNative;
  plugins.frameNumber = [] { return GetTimeManager().GetFrameCount(); };
  SetPluginSinks(plugins);
  CheckPluginEntryPointsExported();
  const std::string data = bundlePath + "/Data";
  const std::string managed = data + "/Managed";
  auto fail = [this](const char* line) {
    PrintConsole("%s", line);
    m_Log.push_back(line);
    Exit(1);
    return false;
  };
  // A bundle without scripts has no assembly folder; the runtime is not told of a path that is
  // not there (it would warn about it).
  std::vector<std::string> searchPaths;
  struct stat info;
  if (stat(managed.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) searchPaths.push_back(managed);
  if (!InitializeMono(searchPaths, managed)) return fail("   mono intialization failed\n");
  PrintConsole("Mono: %s\n", GetMonoVersion().c_str());
  if (!PlayerInitEngineNoGraphics(data, bundlePath))
    return fail("   engine intialization failed\n");

  // These orientations are read while the window and view are created, so they are settled before
  // InitializeGraphicsDevice.
  ShellScreenState& screen = GetShellScreenState();
  if (const PlayerSettings* settings = Settings()) {
    screen.allowedOrientations = settings->GetAllowedOrientationBits();
    screen.requestedOrientation =
        RequestedOrientationForDefault(settings->GetDefaultScreenOrientation());
  }
  // A game locked to landscape on a screen taller than wide shows as such a device shows it: in
  // landscape from the first frame on, turned a quarter on the glass.
  const DeviceProfile& profile = GetDevice().profile;
  const int locked = LockedOrientationOnTallScreen(
      screen.allowedOrientations, profile.screenWidthPoints, profile.screenHeightPoints);
  screen.glassTurnsView = locked != 0;
  // The lock overrides the default orientation from the settings, and CreateWindowAndContext takes
  // the view's angle from it.
  if (locked != 0) screen.requestedOrientation = locked;
  InstallEngineHooks();
  if (!InitializeGraphicsDevice()) return fail("   gfx device intialization failed\n");
  PrintConsole("GL_VERSION: %s\nGL_RENDERER: %s\n", gGL.GetString(GL_VERSION),
               gGL.GetString(GL_RENDERER));
  if (!PlayerInitEngineGraphics()) return fail("   gfx intialization failed\n");
  StartTouchTracking();
  return true;
}

// Connects the engine and the surface code to this controller. The functions that capture this are
// valid only until the destructor replaces them; the others look their data up at each call, so
// later changes of settings or screen size are seen.
void AppController::InstallEngineHooks() {
  SetSurfaceForScreenGrabs(&m_Surface);
  GlesSurfaceServices& services = GetGlesSurfaceServices();
  services.isSurfaceRebuilding = [this] { return m_SurfaceRebuilding; };
  // The devices learn the screen's framebuffer anew when the surface changes it (the window's
  // own framebuffer or an offscreen frame, after a resize).
  services.setDefaultRenderTarget = [](unsigned framebuffer) {
    SetDefaultFramebufferGLES20(framebuffer);
    SetMainFramebufferGLES(framebuffer);
  };
  services.getUse32BitDisplayBuffer = [] {
    return Settings() != nullptr && Settings()->GetUse32BitDisplayBuffer();
  };
  services.getTargetResolution = [] {
    return Settings() != nullptr ? Settings()->GetTargetResolution() : 0;
  };
  services.getScreenScale = [] { return GetDevice().profile.screenScale; };
  services.getAntiAliasingSamples = [this](unsigned fallback) {
    return GetAntiAliasingSamples(fallback);
  };
  services.isScreenshotPending = [] { return IsScreenshotQueued(); };
  services.captureScreenshot = [] { UpdateCaptureScreenshot(); };
  SetScreenshotCaptureHost(&g_ScreenshotHost);
  services.finishRendering = [this] { FinishRendering(); };

  FrameHooks& hooks = GetFrameHooks();
  // With a device, PresentFrame asks the device, which comes back to PresentMainSurface through
  // this hook. Without one, PresentFrame calls it directly.
  SetPresentFrameFunc(&PresentMainSurface);
  hooks.device.presentFrame = &PresentFrame;
  hooks.services.retimeFrameDriver = [](int rate) {
    if (g_Controller != nullptr) g_Controller->SetDisplayLinkFrameRate(rate);
  };
  hooks.screen.getWidth = [] { return GetShellScreenState().width; };
  hooks.screen.getHeight = [] { return GetShellScreenState().height; };
}

void AppController::StartTouchTracking() {
  TouchTracker& touches = GetTouchTracker();
  touches.contentScale = [] { return GetContentScale(); };
  touches.screenHeight = [] { return static_cast<float>(GetShellScreenState().height); };
  touches.isMultiTouchEnabled = [this] { return m_GLView.multipleTouchEnabled; };
  // After each advance the touches are turned into mouse input, and the events that result are
  // queued for the GUI. Without an input manager the emulation is skipped.
  touches.afterAdvance = [] {
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr) return;
    GetTouchMouseEmulation().Update(
        GetTouchTracker(), *input,
        [](const InputEvent& event) {
          if (GUIManager* gui = GetGUIManagerPtr()) gui->QueueEvent(event);
        },
        static_cast<float>(GetShellScreenState().height));
  };
  touches.Start();
  GetTouchMouseEmulation().Reset();
  // A function assigned before this call is kept; the tracker is only the default. The same holds
  // for accelerationSink.
  if (!advanceTouches) advanceTouches = [] { GetTouchTracker().Advance(); };
  if (!accelerationSink)
    accelerationSink = [](float x, float y, float z, double t) {
      GetTouchTracker().UpdateAcceleration(x, y, z, t);
    };
}

void AppController::StopTouchTracking() {
  GetTouchTracker().Stop();
  GetDevice().generatesOrientationNotifications = false;
}

// Both lists start as copies of the same touches. The interface gets them by pointer and can edit
// them, and when no changed touch is left the tracker is not updated at all.
void AppController::DeliverTouches(const std::vector<const PlatformTouch*>& allTouches) {
  std::vector<const PlatformTouch*> changed = allTouches, all = allTouches;
  OfferTouchesToInterface(&changed, &all);
  if (!changed.empty()) GetTouchTracker().UpdateTouches(changed, all);
}

void AppController::OfferTouchesToInterface(std::vector<const PlatformTouch*>* changed,
                                            std::vector<const PlatformTouch*>* all) {
  if (m_Lantrel != nullptr) m_Lantrel->FilterTouches(changed, all);
}

namespace {

// The screen manager is what scripts read (Screen.width, height, orientation): it follows the
// shell's surface size and applied orientation.
// The keyboard lays its controls out in points of the game view: the screen (portrait-based,
// as the platform reports it), the application frame without the status bar, the view's bounds
// in the applied orientation and the screen's density, all as the screen manager has them.
void PublishKeyboardScreenInfo(const ScreenManager& manager) {
  const DeviceProfile& profile = GetDevice().profile;
  const bool landscape = IsLandscapeOrientation(manager.GetScreenOrientation());
  const float width = profile.screenWidthPoints;
  const float height = profile.screenHeightPoints;
  KeyboardScreenInfo info;
  info.dotsPerInch = static_cast<float>(manager.GetPlatformQuery());
  info.screenSize = Vector2f(width, height);
  info.applicationFrameSize = info.screenSize;
  const StatusBarModel& statusBar = GetStatusBar();
  // The frame stays portrait-based, so in landscape the bar takes from the width. On a screen of
  // 320 by 480 with a bar of 20, the frame is 320 by 460 in portrait and 300 by 480 in landscape,
  // while the landscape view bounds are 480 by 320.
  if (!statusBar.hidden) {
    if (landscape)
      info.applicationFrameSize.x -= statusBar.thickness;
    else
      info.applicationFrameSize.y -= statusBar.thickness;
  }
  info.portrait = !landscape;
  info.viewBounds = landscape ? Rectf(0, 0, height, width) : Rectf(0, 0, width, height);
  GetOnScreenKeyboard().SetScreenInfo(info);
}

// Pushes size and orientation from the shell's state to the screen manager, the cameras and the
// keyboard. The manager comes first because PublishKeyboardScreenInfo reads the orientation back
// from it. The cameras are skipped while either size is zero, so they get no empty rectangle from
// here.
void PublishScreenState() {
  const ShellScreenState& screen = GetShellScreenState();
  ScreenManager& manager = GetScreenManager();
  manager.SetScreenOrientation(screen.currentOrientation);
  manager.SetWidthHeight(screen.width, screen.height);
  // Cameras report the new pixel size to scripts at once, not from the next render on.
  if (RenderManager* render = GetRenderManagerPtr();
      render != nullptr && screen.width > 0 && screen.height > 0)
    render->SetWindowRectangles(
        Rectf(0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)));
  PublishKeyboardScreenInfo(manager);
}

}  // namespace

// Returns the context's API, 1 or 2, or 0 for a failure or another API. The size is taken from the
// surface, not from the profile, and so can be stored and published only after
// CreateWindowAndContext has succeeded.
int CreatePlatformGfxDevice() {
  AppController* controller = g_Controller;
  if (controller == nullptr || !controller->CreateWindowAndContext()) return 0;
  const GlesSurface& surface = controller->GetSurface();
  GetShellScreenState().width = static_cast<int>(surface.width);
  GetShellScreenState().height = static_cast<int>(surface.height);
  PublishScreenState();
  const int api = controller->GetContext()->GetAPI();
  return api == 1 || api == 2 ? api : 0;
}

// Builds the window, view, launch image, context and surface, in that order; false means there is
// no usable surface. m_SurfaceExists is set only at the end, which keeps
// DidRotateFromInterfaceOrientation from destroying buffers before then.
bool AppController::CreateWindowAndContext() {
  const DeviceProfile& profile = GetDevice().profile;
  const ViewRect screenBounds{0, 0, profile.screenWidthPoints, profile.screenHeightPoints};
  m_Window.bounds = screenBounds;
  m_GLView.bounds = screenBounds;
  ShellScreenState& screen = GetShellScreenState();
  if (screen.glassTurnsView) {
    const int target = screen.requestedOrientation;
    // The target is a locked orientation here, and codes start at 1 while the table starts at 0.
    // On a screen of 320 by 480 the view's bounds become 480 by 320.
    m_GLView.transformAngle = kOrientationAngles[target - 1];
    m_GLView.bounds = ViewRect{0, 0, profile.screenHeightPoints, profile.screenWidthPoints};
    m_StatusBarOrientation = target;
    // With the current orientation equal to the requested one, ApplyRequestedOrientation has
    // nothing to change on the first frames unless a script asks for another.
    screen.currentOrientation = target;
  }
  m_GLView.multipleTouchEnabled = true;
  m_GLView.exclusiveTouch = true;

  // The launch image.
  auto supports = [&profile](const char* name) {
    for (const std::string& o : profile.supportedInterfaceOrientations)
      if (o == name) return true;
    return false;
  };
  if (profile.isTablet) {
    const bool portrait = supports("UIInterfaceOrientationPortrait") ||
                          supports("UIInterfaceOrientationPortraitUpsideDown");
    const bool landscape = supports("UIInterfaceOrientationLandscapeLeft") ||
                           supports("UIInterfaceOrientationLandscapeRight");
    const int held = GetDevice().GetOrientation();
    const bool heldLandscape = held == 3 || held == 4;
    // Portrait wins unless the device is held in landscape and the game supports that. Held at 3,
    // a portrait-only game gets the portrait image and a game with both gets the landscape one; a
    // game without portrait gets landscape however the device is held.
    m_LaunchImage.imageName = portrait && (!heldLandscape || !landscape) ? "Default-Portrait.png"
                                                                         : "Default-Landscape.png";
  } else {
    m_LaunchImage.imageName = profile.screenScale > 1.0f ? "Default@2x.png" : "Default.png";
  }
  m_LaunchImage.bounds = screenBounds;
  // On a tablet the launch image is a child of the game view and follows its transform. Elsewhere
  // it is a child of the window and has to be brought in front of the view, which is added after
  // it.
  if (profile.isTablet)
    m_GLView.AddSubview(&m_LaunchImage);
  else
    m_Window.AddSubview(&m_LaunchImage);
  const PlayerSettings* settings = Settings();
  const int indicatorStyle =
      settings != nullptr ? settings->GetIOSShowActivityIndicatorOnLoading() : -1;
  m_HasActivityIndicator = indicatorStyle >= 0;
  if (m_HasActivityIndicator) m_LaunchImage.AddSubview(&m_ActivityIndicator);
  m_Window.AddSubview(&m_GLView);
  if (!profile.isTablet) m_Window.BringToFront(&m_LaunchImage);
  // With the system's autorotation off, ShouldAutorotateToInterfaceOrientation records an allowed
  // orientation but refuses the system's turn, and ApplyRequestedOrientation does the rotation
  // between frames.
  if (settings != nullptr && !settings->GetUseOSAutorotation()) {
    m_EngineRotatesItself = true;
    GetNotificationCenter().Post(kDeviceOrientationDidChangeNotification);
  }
  m_ActivityIndicator.bounds =
      ViewRect{m_LaunchImage.bounds.width * 0.5f, m_LaunchImage.bounds.height * 0.5f, 0, 0};

  // The GL context: API 2, then API 1.
  if (m_Options.window != nullptr &&
      !OpenDesktopWindow(m_Options.forceAPI != 0 ? m_Options.forceAPI : 2))
    return false;
  for (int api : {2, 1}) {
    // A forced API is tried alone, with no fallback; otherwise the first one that succeeds is
    // kept.
    if (m_Options.forceAPI != 0 && api != m_Options.forceAPI) continue;
    auto context = std::make_unique<GlesContext>();
    const bool made = m_Options.window != nullptr ? context->CreateOnWindow(api, m_Options.window)
                                                  : context->Create(api);
    if (made) {
      m_Context = std::move(context);
      break;
    }
  }
  if (m_Context == nullptr) return false;
  // Called once the context exists, because UpdateGlassTurn hands the turn to it and skips a null
  // one.
  UpdateGlassTurn();
  if (!m_Context->MakeCurrent()) {
    m_Context.reset();
    return false;
  }
  if (!m_Options.captureFolder.empty())
    m_Context->SetFrameSink(MakePngFrameSink(m_Options.captureFolder));
  GetGlesSurfaceServices().context = m_Context.get();
  SetEmulateAppleMultisample(m_Options.emulateMultisample);

  m_Surface.use32bitColor = settings != nullptr && settings->GetUse32BitDisplayBuffer();
  m_Surface.colorFormat = m_Surface.use32bitColor ? kGLRGBA8 : kGLRGB565;
  m_Surface.depthFormat = kGLDepthComponent16;
  // Until PrepareRunLoop has loaded the first level, GetAntiAliasingSamples returns its fallback,
  // so the surface starts with 0 samples.
  m_Surface.sampleCount = IsMultisamplingAvailable() ? GetAntiAliasingSamples(0) : 0;
  if (!CreateSurface(m_GLView, m_Surface)) return false;
  gGL.Viewport(0, 0, static_cast<GLsizei>(m_Surface.width), static_cast<GLsizei>(m_Surface.height));
  CheckGlesError(__FILE__, __LINE__);
  m_Window.keyAndVisible = true;
  m_SurfaceExists = true;
  return true;
}

bool AppController::OpenDesktopWindow(int api) {
  DesktopWindow& window = *m_Options.window;
  if (window.IsOpen()) return true;
  // The GL view's pixels as the surface will have them once the game's orientation is applied,
  // so that the window keeps its shape from the first frames on.
  const DeviceProfile& profile = GetDevice().profile;
  const PlayerSettings* settings = Settings();
  const int targetResolution = settings != nullptr ? settings->GetTargetResolution() : 0;
  // Values 0 and 2 use the device's full scale, others one pixel per point. A screen of 320 by 480
  // points at scale 2 opens as 640 by 960, or as 960 by 640 for a landscape game without a glass
  // turn.
  const float scale = targetResolution == 0 || targetResolution == 2 ? profile.screenScale : 1.0f;
  int width = static_cast<int>(std::lround(profile.screenWidthPoints * scale));
  int height = static_cast<int>(std::lround(profile.screenHeightPoints * scale));
  const ShellScreenState& screen = GetShellScreenState();
  int orientation = screen.requestedOrientation;
  // 5 names no single orientation, so the window takes the landscape shape if either landscape
  // code is allowed and portrait otherwise.
  if (orientation == 5)
    orientation =
        (screen.allowedOrientations & (OrientationMaskBit(3) | OrientationMaskBit(4))) != 0 ? 3 : 1;
  // A landscape orientation turns the view's bounds (ApplyRequestedOrientation); where the
  // device shows the view turned on its glass, the window is the glass.
  if (IsLandscapeOrientation(orientation) && !screen.glassTurnsView) std::swap(width, height);
  std::string error;
  if (!window.Open("Korva", width, height, api, &error)) {
    PrintConsole("   %s\n", error.c_str());
    return false;
  }
  return true;
}

// Before the first level is loaded, or without quality levels, the caller's fallback comes back
// unchanged. Otherwise the setting is clamped to 0 through 4: 8 gives 4 and -1 gives 0.
unsigned AppController::GetAntiAliasingSamples(unsigned defaultValue) const {
  if (!m_FirstSceneLoaded) return defaultValue;
  const QualitySettings* quality = GetQualitySettingsPtr();
  if (quality == nullptr || quality->GetLevelCount() == 0) return defaultValue;
  const int samples = quality->GetCurrent().antiAliasing;
  return static_cast<unsigned>(samples < 0 ? 0 : samples > 4 ? 4 : samples);
}

// A rate of zero or below counts as unset and becomes 30. The result lies between 1 and 60, so
// callers can divide by it.
int AppController::GetTargetFrameRateClamped() {
  const int rate = GetTargetFrameRate();
  if (rate <= 0) return 30;
  return rate < 60 ? rate : 60;
}

// The interval counts sixtieths of a second and the division cuts off: 30 gives 2, while 45 gives
// 1 and so runs at 60. Rates above 60 would give 0 and are raised to 1. Without a display link
// nothing is done here, as StartRenderThread reads the target rate anew on each round.
void AppController::SetDisplayLinkFrameRate(int rate) {
  if (rate < 1 || m_DisplayLink == nullptr) return;
  const int interval = static_cast<int>(60.0 / rate);
  m_DisplayLink->SetFrameInterval(interval < 1 ? 1 : interval);
}

int AppController::InitialFrameInterval() {
  return static_cast<int>(60.0 / static_cast<float>(GetTargetFrameRateClamped()));
}

void AppController::MakeDisplayLink(int interval) {
  m_DisplayLink = std::make_unique<DisplayLink>([this] { RepaintDisplayLink(); });
  m_DisplayLink->SetFrameInterval(interval);
  m_DisplayLink->AddToRunLoop(m_Host.GetRunLoop());
}

// The level is loaded before the pacing starts, so the first paced frame has a scene. Setting
// m_FirstSceneLoaded after it makes GetAntiAliasingSamples follow the quality settings from then
// on.
void AppController::PrepareRunLoop() {
  PlayerLoadFirstLevel();
  m_FirstSceneLoaded = true;
  QueryGlesExtensions();

  if (m_System31 && m_Options.displayLinkAvailable) {
    const int interval = InitialFrameInterval();
    KORVA_ASSERT(interval >= 1 && "animationFrameInterval >= 1");
    MakeDisplayLink(interval);
  }
  RegisterAccelerometer();
  GetOnScreenKeyboard().EnsureControls();
  if (setUpKeyboardService) setUpKeyboardService();
  if (m_DisplayLink == nullptr) StartRenderThread();

  // The image is removed from both possible parents, because CreateWindowAndContext puts it under
  // the view on a tablet and under the window elsewhere.
  m_LaunchImage.RemoveSubview(&m_ActivityIndicator);
  m_Window.RemoveSubview(&m_LaunchImage);
  m_GLView.RemoveSubview(&m_LaunchImage);
  // Two frames are drawn at once instead of waiting for the first tick. The first can end the run,
  // hence the test before the second.
  Repaint();
  if (!m_Exiting) Repaint();
}

// Without a display link the frames are paced by timers of the main loop, the same pacing the
// render thread gives: one Repaint, then a wait for the rest of 1 / rate seconds.
void AppController::StartRenderThread() {
  // The start is taken before the timer is queued, so time spent waiting in the run loop counts as
  // elapsed. At 30 frames a second, 10 ms elapsed leaves about 23 ms to wait. A round late by more
  // than 1 ms still waits 1 ms, and one late by less waits 0.
  const uint64_t start = TimeSource::GetTicks();
  m_Host.GetRunLoop().PerformAfter(0.0, [this, start] {
    if (m_Exiting) return;
    Repaint();
    const double elapsed = static_cast<double>(TimeSource::GetTicks() - start) * 1e-9;
    double remaining = 1.0 / GetTargetFrameRateClamped() - elapsed;
    if (remaining < -0.001) remaining = 0.001;
    m_Host.GetRunLoop().PerformAfter(remaining > 0 ? remaining : 0.0,
                                     [this] { StartRenderThread(); });
  });
}

void AppController::RepaintDisplayLink() {
  if (m_Exiting) return;
  // The link is paused while pending run-loop work is drained, so that its ticks do not start
  // another repaint inside this one. The drain ends when RunOnce returns false or an exit is under
  // way, and after an exit the link stays paused.
  m_DisplayLink->SetPaused(true);
  while (m_Host.GetRunLoop().RunOnce(0.001) && !m_Exiting) {
  }
  if (m_Exiting) return;
  m_DisplayLink->SetPaused(false);
  Repaint();
}

void AppController::Repaint() {
  if (m_Exiting) return;
  // DidRotateFromInterfaceOrientation drops the buffers when portrait and landscape swap. An extra
  // frame is run into the new ones while m_SurfaceRebuilding is set, and the normal frame follows
  // below.
  if (!SurfaceHasBuffers(m_Surface)) {
    CreateSurface(m_GLView, m_Surface);
    m_SurfaceRebuilding = true;
    RunPlayerFrame();
    FinishRendering();
    m_SurfaceRebuilding = false;
    if (m_Exiting) return;
  }
  // Touches advance once per repaint, before the frame that reads them, and not while the player
  // is paused. The extra frames for a rebuilt surface do not advance them.
  if (GetPlayerPause() == kPlayerRunning && advanceTouches && !m_QuitRequested) {
    FrameStageScope stage(kFrameStageInput);
    advanceTouches();
  }
  RunPlayerFrame();
  if (m_Exiting || m_QuitRequested) return;
  // Applied after the frame, so that a request a script made in it takes effect now and the
  // surface is not replaced while that frame is being drawn.
  ApplyRequestedOrientation();

  ++m_Repaints;
  const PlayerSettings* settings = Settings();
  const int frequency = settings != nullptr ? settings->GetAccelerometerFrequency() : 0;
  // Registration is repeated while no sample has arrived or the delegate is gone. An attempt sets
  // the counter to 90 and each such repaint takes one off, so the next attempt comes 90 repaints
  // later.
  if (frequency > 0 && !(m_AccelerometerDelivered && GetAccelerometer().HasDelegate())) {
    if (m_AccelerometerRetry <= 0) {
      Print("-> force accelerometer registration");
      RegisterAccelerometer();
      m_AccelerometerRetry = kAccelerometerRetryFrames;
    }
    --m_AccelerometerRetry;
  }
  // Testing for equality posts the event once, even if repaints go on until it is handled.
  if (m_Options.frames > 0 && m_Repaints == m_Options.frames) m_Host.Post(AppEvent::kTerminate);
}

void AppController::RunPlayerFrame() {
  if (m_QuitRequested) return;
  if (GetPlayerPause() == kPlayerRunning) {
    if (beforePlayerFrame) beforePlayerFrame(m_PlayerFrames);
    ++m_PlayerFrames;
    PlayerLoop();
  }
  // A script's quit (also one asked for while the player is paused) ends the run as the system's
  // terminate does: applicationWillTerminate stops the engine and writes the saves, then the
  // application's notice reaches its observers and the run loop ends. No frame runs after it.
  InputManager* input = GetInputManagerPtr();
  if (input != nullptr && input->ShouldQuit()) {
    m_QuitRequested = true;
    m_Host.Post(AppEvent::kTerminate);
  }
}

void AppController::ApplyRequestedOrientation() {
  ShellScreenState& screen = GetShellScreenState();
  // An orientation a script asked for since the last frame.
  ScreenManager& manager = GetScreenManager();
  // A script's request is taken once and then cleared to 0, while the shell's own
  // requestedOrientation stays in force for later frames.
  if (manager.GetRequestedOrientation() != 0) {
    screen.requestedOrientation = manager.GetRequestedOrientation();
    manager.SetRequestedOrientation(0);
  }
  int target = screen.requestedOrientation;
  // 5 follows the device, using the last allowed orientation that
  // ShouldAutorotateToInterfaceOrientation stored.
  if (target == 5) target = m_AutorotationOrientation;
  if (target == 0 || target == screen.currentOrientation) return;
  // Only codes 1-4 have a layout; anything else requested is not applied.
  if (target < 1 || target > 4) return;

  // Drawing already issued is finished before the view changes and its buffers may be destroyed.
  FinishRendering();
  if (setKeyboardViewsHidden) setKeyboardViewsHidden(true);
  m_GLView.transformAngle = kOrientationAngles[target - 1];
  const DeviceProfile& profile = GetDevice().profile;
  m_GLView.bounds = IsLandscapeOrientation(target)
                        ? ViewRect{0, 0, profile.screenHeightPoints, profile.screenWidthPoints}
                        : ViewRect{0, 0, profile.screenWidthPoints, profile.screenHeightPoints};
  UpdateGlassTurn();
  m_StatusBarOrientation = target;
  const int previous = screen.currentOrientation;
  screen.currentOrientation = target;
  PublishScreenState();

  // A turn within the same shape, such as 3 to 4, keeps the buffers. From 1 to 3 width and height
  // swap, so the buffers are made anew, the new size is published a second time, and two frames
  // are run at that size before the surface is presented.
  if (IsLandscapeOrientation(target) != IsLandscapeOrientation(previous)) {
    DestroySurfaceBuffers(m_Surface);
    CreateSurface(m_GLView, m_Surface);
    screen.width = static_cast<int>(m_Surface.width);
    screen.height = static_cast<int>(m_Surface.height);
    PublishScreenState();
    m_SurfaceRebuilding = true;
    RunPlayerFrame();
    if (!m_Exiting) RunPlayerFrame();
    FinishRendering();
    m_SurfaceRebuilding = false;
    if (!m_Exiting) PresentSurface(m_Surface);
  }
  if (setKeyboardViewsHidden) setKeyboardViewsHidden(false);
}

void AppController::UpdateGlassTurn() {
  ShellScreenState& screen = GetShellScreenState();
  const DeviceProfile& profile = GetDevice().profile;
  // True when the view and the glass lie different ways: a view of 480 by 320 on a screen of 320
  // by 480 gives true. A square counts as not wider than tall.
  const bool shapesDiffer = (m_GLView.bounds.width > m_GLView.bounds.height) !=
                            (profile.screenWidthPoints > profile.screenHeightPoints);
  screen.turn = screen.glassTurnsView
                    ? ScreenTurn::ForViewAngle(m_GLView.transformAngle, shapesDiffer)
                    : ScreenTurn();
  if (m_Context != nullptr) m_Context->SetScreenTurn(screen.turn);
}

void AppController::ViewPointOfGlassPoint(float gx, float gy, float* x, float* y) const {
  GetShellScreenState().turn.ViewPointOf(m_GLView.bounds.width, m_GLView.bounds.height, gx, gy, x,
                                         y);
}

void AppController::RegisterAccelerometer() {
  Accelerometer& accelerometer = GetAccelerometer();
  // The old delegate is dropped first, so a frequency of 0 or missing settings leaves none behind.
  // Otherwise the frequency becomes an interval in seconds: 50 gives 0.02.
  accelerometer.SetDelegate(nullptr);
  const PlayerSettings* settings = Settings();
  const int frequency = settings != nullptr ? settings->GetAccelerometerFrequency() : 0;
  if (frequency <= 0) return;
  accelerometer.updateInterval = 1.0 / frequency;
  accelerometer.SetDelegate(
      [this](float x, float y, float z, double t) { OnAcceleration(x, y, z, t); });
}

void AppController::OnAcceleration(float x, float y, float z, double timestamp) {
  if (accelerationSink) accelerationSink(x, y, z, timestamp);
  // Together with a delegate still being set, this ends the repeated registration in Repaint.
  m_AccelerometerDelivered = true;
}

bool AppController::ShouldAutorotateToInterfaceOrientation(int orientation) {
  const int code = ConvertInterfaceOrientation(orientation);
  const ShellScreenState& screen = GetShellScreenState();
  // A fixed request accepts only its own code. With 5, a code outside the allowed mask is refused,
  // and an allowed one is stored for ApplyRequestedOrientation even when the answer is false
  // because the engine rotates itself.
  if (screen.requestedOrientation != 5) return code == screen.requestedOrientation;
  if ((OrientationMaskBit(code) & screen.allowedOrientations) == 0) return false;
  m_AutorotationOrientation = code;
  const PlayerSettings* settings = Settings();
  if (settings != nullptr && settings->GetUseOSAutorotation()) return true;
  return !m_EngineRotatesItself;
}

void AppController::WillRotateToInterfaceOrientation(int orientation) {
  GetShellScreenState().currentOrientation = ConvertInterfaceOrientation(orientation);
  GetNotificationCenter().Post("kKorvaViewWillRotate");
}

void AppController::DidRotateFromInterfaceOrientation(int fromOrientation) {
  // WillRotateToInterfaceOrientation has already stored the new orientation, so it is compared
  // with the one left behind. When the shape has changed the old buffers no longer fit; they are
  // dropped here and the next Repaint creates new ones.
  const int current = GetShellScreenState().currentOrientation;
  if (IsLandscapeOrientation(ConvertInterfaceOrientation(fromOrientation)) !=
          IsLandscapeOrientation(current) &&
      m_SurfaceExists)
    DestroySurfaceBuffers(m_Surface);
  GetNotificationCenter().Post("kKorvaViewDidRotate");
}

// Preferences are synced on resuming as well as on pausing. Being static, it serves ad delegates
// and native plug-ins without a controller at hand.
void AppController::KorvaPause(bool pause) {
  SetPlayerPause(pause ? kPlayerPausedInactive : kPlayerRunning);
  PlayerPrefs::Sync();
}

// Native plug-in services pause the player around their own screens.
extern "C" __attribute__((visibility("default"))) void PausePlayerFromNative(bool pause) {
  AppController::KorvaPause(pause);
}

void AppController::WillResignActive() {
  if (m_Lantrel != nullptr) return m_Lantrel->applicationWillResignActive();
  Print("-> applicationDidResignActive()");
  KorvaPause(true);
  // Remembered so that DidBecomeActive resumes only after a pause made here; an activation with no
  // such pause before it leaves the player's state alone.
  m_PausedByShell = true;
}

void AppController::DidBecomeActive() {
  if (m_Lantrel != nullptr) return m_Lantrel->applicationDidBecomeActive();
  Print("-> applicationDidBecomeActive()");
  if (m_PausedByShell) KorvaPause(false);
  m_PausedByShell = false;
}

void AppController::DidEnterBackground() { Print("-> applicationDidEnterBackground()"); }
void AppController::WillEnterForeground() { Print("-> applicationWillEnterForeground()"); }
void AppController::DidReceiveMemoryWarning() {
  Print("WARNING -> applicationDidReceiveMemoryWarning()");
}

// Ends the run for the system's terminate as well as for the one RunPlayerFrame posts after a
// script's quit. After Exit, or on a second call, it only prints, because the flag is already set.
// beforeShutdown runs while touch tracking and the engine are still up.
void AppController::WillTerminate() {
  Print("-> applicationWillTerminate()");
  if (m_Exiting) return;
  m_Exiting = true;
  if (beforeShutdown) beforeShutdown();
  StopTouchTracking();
  // Told before PlayerQuit, while the engine is still there to be used.
  if (m_Lantrel != nullptr) m_Lantrel->engineWillStop();
  PlayerQuit();
}
