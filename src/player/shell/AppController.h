// The application delegate of the player: the start-up sequence (runtime, engine, graphics
// device with the window and GL context, graphics, first scene), the frame driver that runs one
// player frame per display-link tick, pausing on resign/become active, orientation changes of
// the game view, the accelerometer registration and its watchdog, and the exit paths. Lifecycle
// lines go to standard output, beginning "-> ". Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/AppHost.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/ViewModels.h"

struct PlatformTouch;
class AppControllerLantrel;
class DesktopWindow;
#include "player/shell/GlesContext.h"
#include "player/shell/GlesSurface.h"

struct ShellOptions {
  std::string bundlePath;
  int frames = 0;             // Repaints before the player quits; 0 plays until terminated
  std::string captureFolder;  // "" captures nothing
  int forceAPI = 0;           // 1 or 2 to skip the other; 0 tries 2, then 1
  bool emulateMultisample = false;
  bool displayLinkAvailable = true;  // false exercises the render-thread fallback
  // The desktop window the GL view is shown in; null: headless, on surfaceless EGL.
  DesktopWindow* window = nullptr;
};

class AppController : public AppDelegate {
 public:
  AppController(AppHost& host, ShellOptions options);
  ~AppController() override;

  bool DidFinishLaunching() override;
  void WillResignActive() override;
  void DidBecomeActive() override;
  void DidEnterBackground() override;
  void WillEnterForeground() override;
  void DidReceiveMemoryWarning() override;
  void WillTerminate() override;
  // Notifications go to the notification store.
  void DidReceiveLocalNotification(const LocalNotification& notification) override;
  void DidReceiveRemoteNotification(const PlatformValue& payload) override;
  void DidRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken) override;
  void DidFailToRegisterForRemoteNotifications(const PlatformError& error) override;

  void StartKorva();
  // False after printing the failing step's line and asking the host to exit with status 1.
  bool InitializePlayer(const std::string& bundlePath);
  bool CreateWindowAndContext();
  void PrepareRunLoop();
  void Repaint();
  void RepaintDisplayLink();
  // Runs one player frame unless paused; handles a script's quit request (status 0).
  void RunPlayerFrame();
  void ApplyRequestedOrientation();
  // The view's point (points from its top left) under a point of the device's glass (points
  // from the glass's top left): the same place where the device shows the view turned.
  void ViewPointOfGlassPoint(float gx, float gy, float* x, float* y) const;
  void RegisterAccelerometer();
  // The touch table, its mouse emulation and the accelerometer sink (end of player start-up),
  // and their stop at shutdown.
  void StartTouchTracking();
  void StopTouchTracking();
  // The GL view's touch methods: every touch of the event.
  void DeliverTouches(const std::vector<const PlatformTouch*>& allTouches);
  // Takes out of a platform event's touches those the player-services interface takes.
  void OfferTouchesToInterface(std::vector<const PlatformTouch*>* changed,
                               std::vector<const PlatformTouch*>* all);
  void OnAcceleration(float x, float y, float z, double timestamp);

  // The view controller's autorotation.
  bool ShouldAutorotateToInterfaceOrientation(int orientation);
  void WillRotateToInterfaceOrientation(int orientation);
  void DidRotateFromInterfaceOrientation(int fromOrientation);

  static int GetTargetFrameRateClamped();
  // The display link's first interval: 60 / the clamped target frame rate, integer part.
  static int InitialFrameInterval();
  // Makes the display link with that interval and adds it to the main loop.
  void MakeDisplayLink(int interval);
  // Surface services, the present hook, the frame driver's retiming and the screen size hooks.
  void InstallEngineHooks();
  void SetDisplayLinkFrameRate(int rate);
  // Pause state 2 (paused and inactive) or 0, then the preferences are written.
  static void KorvaPause(bool pause);
  unsigned GetAntiAliasingSamples(unsigned defaultValue) const;

  DisplayLink* GetDisplayLink() { return m_DisplayLink.get(); }
  ShellWindow& GetWindow() { return m_Window; }
  ShellView& GetGLView() { return m_GLView; }
  GlesSurface& GetSurface() { return m_Surface; }
  GlesContext* GetContext() { return m_Context.get(); }
  bool IsSurfaceRebuilding() const { return m_SurfaceRebuilding; }
  bool IsPausedByShell() const { return m_PausedByShell; }
  int GetAutorotationOrientation() const { return m_AutorotationOrientation; }
  int GetStatusBarOrientation() const { return m_StatusBarOrientation; }
  int GetRepaintCount() const { return m_Repaints; }
  const std::string& GetLaunchImageName() const { return m_LaunchImage.imageName; }
  // The player-services integration; null when the bundle does not configure it.
  AppControllerLantrel* GetPlayerServices() { return m_Lantrel.get(); }
  // Every "-> " line and console line the shell printed, in order.
  const std::vector<std::string>& GetLog() const { return m_Log; }

  // Called with the frame's number right before each player frame; empty: nothing.
  std::function<void(int frame)> beforePlayerFrame;
  // Called once before the player shuts down (a quit request, termination).
  std::function<void()> beforeShutdown;
  // Runs each frame before the player loop (the touch tracker's phase step); empty: nothing.
  std::function<void()> advanceTouches;
  // Receives accelerometer samples (the sensor tracker); empty: dropped.
  std::function<void(float, float, float, double)> accelerationSink;
  // Hide and show the on-screen keyboard's views around a rotation (the keyboard's own by default);
  // set up the keyboard service.
  std::function<void(bool hidden)> setKeyboardViewsHidden;
  std::function<void()> setUpKeyboardService;

 private:
  // The turn the glass shows the view with, from the view's transform and bounds now; handed to
  // the context, which turns the presented pictures so.
  void UpdateGlassTurn();
  void Print(const std::string& line);
  // Opens the desktop window at the GL view's size in the orientation the game asks for.
  bool OpenDesktopWindow(int api);
  void Exit(int status);
  void FinishRendering();
  void StartRenderThread();

  AppHost& m_Host;
  ShellOptions m_Options;
  bool m_System30 = false;
  bool m_System31 = false;
  bool m_SurfaceExists = false;
  bool m_SurfaceRebuilding = false;
  int m_AutorotationOrientation = 0;
  bool m_EngineRotatesItself = false;
  bool m_PausedByShell = false;
  bool m_AccelerometerDelivered = false;
  int m_AccelerometerRetry = 0;
  bool m_FirstSceneLoaded = false;
  bool m_Exiting = false;
  bool m_QuitRequested = false;  // a script asked to quit: the terminate event is on its way
  int m_StatusBarOrientation = 1;
  int m_Repaints = 0;
  int m_PlayerFrames = 0;
  std::unique_ptr<DisplayLink> m_DisplayLink;
  ShellWindow m_Window;
  ShellView m_GLView{"glView"};
  ShellView m_LaunchImage{"launchImage"};
  ShellView m_ActivityIndicator{"activityIndicator"};
  bool m_HasActivityIndicator = false;
  GlesLayer m_Layer;
  GlesSurface m_Surface;
  std::unique_ptr<GlesContext> m_Context;
  std::vector<std::string> m_Log;
  std::unique_ptr<AppControllerLantrel> m_Lantrel;
};

// The delegate while one runs (the target of SetDisplayLinkFrameRate from the engine).
AppController* GetAppController();
// The view of the game's view controller (the GL view of the running controller); null when no
// controller runs.
ShellView* GetKorvaViewControllerView();

// Creates the window, context and surface for the graphics device start-up and answers the API
// version of the device to make (0: none). Installed by the controller.
int CreatePlatformGfxDevice();

// Exported for the native plug-in services: pause state 2 for true, 0 for false, each followed
// by writing the player preferences (AppController::KorvaPause).
extern "C" void PausePlayerFromNative(bool pause);
