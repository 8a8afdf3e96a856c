// The player-services integration of the application delegate: its launch, resign-active and
// become-active handlers take the place of the delegate's own when the bundle configures the
// SDK ("PlayerServices.txt"). At launch it starts the engine and then the SDK session on the same
// run-loop turn, locks the SDK interface to the two landscape orientations, switches the SDK
// debug log off and forwards device rotations; resigning pauses the engine, becoming active
// resumes an engine it paused. It also connects the four native entry points to the public API.
//
// The SDK's interface window is the player's interface overlay: drawn over every frame after the
// GUI pass, and given the touch sequences that begin on its views.
//
// With KORVA_PLAYER_SERVICES_TRACE naming a file, every SDK call recorded for order tests is
// written to it, one line each; with KORVA_VIEW_TREE_DUMP naming a folder, each redraw of the
// overlay writes its view tree there.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "playerservices/IntegrationSettings.h"
#include "playerservices/LantrelZorbaneSession.h"

class AppController;
class AppHost;
class InterfaceOverlay;
struct PlatformTouch;

class AppControllerLantrel : public LantrelZorbaneSessionDelegate {
 public:
  // Null when the bundle has no player-services settings (or they do not read).
  static std::unique_ptr<AppControllerLantrel> ForBundle(AppController& controller, AppHost& host,
                                                         const std::string& bundlePath);
  AppControllerLantrel(AppController& controller, AppHost& host, IntegrationSettings settings);
  ~AppControllerLantrel() override;

  bool applicationDidFinishLaunching();
  void applicationWillResignActive();
  void applicationDidBecomeActive();
  void didRotate();
  // Before the engine's objects go: the overlay stops drawing and lets its texture go.
  void engineWillStop();
  // The overlay's touches out of a platform event (see InterfaceOverlay::FilterTouches).
  void FilterTouches(std::vector<const PlatformTouch*>* changed,
                     std::vector<const PlatformTouch*>* all);
  InterfaceOverlay& GetOverlay() { return *m_Overlay; }

  bool IsEnginePaused() const { return m_EnginePaused; }
  int GetPreviousDeviceOrientation() const { return m_PreviousDeviceOrientation; }

 private:
  AppController& m_Controller;
  AppHost& m_Host;
  IntegrationSettings m_Settings;
  bool m_EnginePaused = false;
  int m_PreviousDeviceOrientation = 3;
  int m_RotationObserver = 0;
  std::FILE* m_Trace = nullptr;
  std::unique_ptr<InterfaceOverlay> m_Overlay;
};
