/*
 * Joins the player-services session to the player when the bundle carries settings for it.
 * ForBundle loads those settings and builds the object, and applicationDidFinishLaunching then
 * starts the player, opens the session and hooks the overlay into the frame's rendering. From
 * there frames reach the overlay through the file-level g_Overlay pointer, touches are filtered
 * through it first, and device rotations are forwarded to the session. engineWillStop unhooks the
 * overlay, and the destructor repeats that step before it tears down the rest.
 */
#include "player/shell/AppControllerLantrel.h"

#include <cstdlib>

#include "platform/linux/AppHost.h"
#include "platform/linux/ApplicationState.h"
#include "platform/linux/DeviceModel.h"
#include "player/FrameHooks.h"
#include "player/shell/AppController.h"
#include "player/shell/InterfaceOverlay.h"
#include "player/shell/ShellScreenState.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQPrivateSession.h"
#include "script/ScriptModuleRegistration.h"

namespace {

// The native entry points' way to the public API.
const PlayerServicesInterface kLantrelEntryPoints = {
    [] { LantrelZorbaneSession::activateLantrelUI(); },
    [] { LantrelZorbaneSession::deactivateLantrelUI(); },
    [] { return LantrelZorbaneSession::isLantrelUIActive(); },
    [] { LantrelZorbaneSession::closeLantrelSession(); },
};

// The overlay the frame hook draws (the frame hooks take plain functions).
InterfaceOverlay* g_Overlay = nullptr;

// Takes no arguments because the hook is a plain function, so the overlay comes from g_Overlay. A
// screen scale of zero or less is replaced by 1.
void RenderInterfaceOverlay() {
  if (g_Overlay == nullptr) return;
  const ShellScreenState& screen = GetShellScreenState();
  const float scale = GetDevice().profile.screenScale;
  g_Overlay->Render(screen.width, screen.height, scale > 0.0f ? scale : 1.0f);
}

}  // namespace

std::unique_ptr<AppControllerLantrel> AppControllerLantrel::ForBundle(
    AppController& controller, AppHost& host, const std::string& bundlePath) {
  IntegrationSettings settings;
  std::string error;
  if (!settings.LoadFromFile(IntegrationSettings::BundleFilePath(bundlePath), &error)) {
    // rfind with position 0 tests only the start of the text. A message beginning "cannot read"
    // therefore gives null silently, while any other load error is printed first; either way the
    // player gets no integration.
    if (error.rfind("cannot read", 0) != 0)
      std::fprintf(stderr, "korva-player: %s\n", error.c_str());
    return nullptr;
  }
  return std::make_unique<AppControllerLantrel>(controller, host, std::move(settings));
}

AppControllerLantrel::AppControllerLantrel(AppController& controller, AppHost& host,
                                           IntegrationSettings settings)
    : m_Controller(controller),
      m_Host(host),
      m_Settings(std::move(settings)),
      m_Overlay(std::make_unique<InterfaceOverlay>()) {
  // Copied from the member, since the parameter was already moved from in the initializer list.
  GetIntegrationSettings() = m_Settings;
  // A variable that is set but empty counts as unset, here and for the trace path below.
  if (const char* folder = std::getenv("KORVA_VIEW_TREE_DUMP"); folder != nullptr && *folder)
    m_Overlay->SetDumpFolder(folder);
  if (const char* path = std::getenv("KORVA_PLAYER_SERVICES_TRACE"); path != nullptr && *path)
    m_Trace = std::fopen(path, "w");
  if (m_Trace != nullptr) {
    std::FILE* trace = m_Trace;
    // The recorder holds the FILE pointer itself, so it must be removed before the file is closed.
    // Flushing after each call keeps the lines written so far if the process dies.
    ZQSetCallRecorder([trace](const std::string& call) {
      std::fprintf(trace, "%s\n", call.c_str());
      std::fflush(trace);
    });
  }
  SetPlayerServicesInterface(&kLantrelEntryPoints);
}

AppControllerLantrel::~AppControllerLantrel() {
  engineWillStop();
  SetPlayerServicesInterface(nullptr);
  // The observer's callback captures this object, so it must not outlive it; 0 means none was
  // registered.
  if (m_RotationObserver != 0) GetNotificationCenter().RemoveObserver(m_RotationObserver);
  ReleasePlayerServices();  // before the window the interface was shown in
  m_Overlay.reset();
  ZQSetMainRunLoop(nullptr);
  // Closed last, so calls recorded during the steps above still reach the file.
  if (m_Trace != nullptr) {
    ZQSetCallRecorder(nullptr);
    std::fclose(m_Trace);
  }
}

// The order matters: the run loop and window are set before StartKorva, the session opens after
// it, and the rotation observer comes last, so no rotation is forwarded before the lock list is in
// place.
bool AppControllerLantrel::applicationDidFinishLaunching() {
  std::printf("[LantrelZorbane] applicationDidFinishLaunching\n");
  std::fflush(stdout);
  ZQRecordCall("launch 1 applicationDidFinishLaunching");
  ZQSetMainRunLoop(&m_Host.GetRunLoop());
  GetApplicationState().windows = {&m_Controller.GetWindow()};
  GetDevice().generatesOrientationNotifications = true;
  m_Controller.StartKorva();
  ZQRecordCall("launch 2 startKorva");
  ZQRecordCall("launch 3 initWithAppID");
  // An empty setting is passed as absent rather than as an empty string.
  auto optional = [](const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
  };
  LantrelZorbaneSession::initWithAppID(optional(m_Settings.appId), this, 1.0,
                                       optional(m_Settings.theme), optional(m_Settings.secretKey));
  // Without a live session g_Overlay stays null, so nothing is drawn over the frame and touches
  // pass unfiltered.
  if (ZQPrivateSession* session = ZQPrivateSession::liveInstance()) {
    session->setInterfaceWindow(&m_Overlay->GetWindow());
    g_Overlay = m_Overlay.get();
    GetFrameHooks().rendering.renderOverlay = RenderInterfaceOverlay;
  }
  ZQRecordCall("launch 4 lockToOrientationList 3,4");
  LantrelZorbaneSession::lockToOrientationList({3, 4});
  ZQRecordCall("launch 5 activateLantrelSetting 1 YES");
  LantrelZorbaneSession::activateLantrelSetting(1, PlatformValue::String("YES"));
  m_RotationObserver = GetNotificationCenter().AddObserver(
      kDeviceOrientationDidChangeNotification, [this](const std::string&) { didRotate(); });
  ZQRecordCall("launch 6 observe UIDeviceOrientationDidChangeNotification");
  return true;
}

void AppControllerLantrel::applicationWillResignActive() {
  ZQLog("[LantrelZorbane] applicationWillResignActive\n");
  AppController::KorvaPause(true);
  m_EnginePaused = true;
}

void AppControllerLantrel::applicationDidBecomeActive() {
  ZQLog("[LantrelZorbane] applicationDidBecomeActive\n");
  // Resumes only after a matching resign. An activation with no earlier resign leaves the pause
  // state alone and writes no preferences.
  if (m_EnginePaused) AppController::KorvaPause(false);
  m_EnginePaused = false;
}

void AppControllerLantrel::engineWillStop() {
  // The hook is cleared only if this object's overlay is the installed one, and before Release, so
  // no later frame draws a released overlay.
  if (g_Overlay == m_Overlay.get()) {
    GetFrameHooks().rendering.renderOverlay = nullptr;
    g_Overlay = nullptr;
  }
  if (m_Overlay != nullptr) m_Overlay->Release();
}

void AppControllerLantrel::FilterTouches(std::vector<const PlatformTouch*>* changed,
                                         std::vector<const PlatformTouch*>* all) {
  if (g_Overlay == m_Overlay.get() && m_Overlay != nullptr) m_Overlay->FilterTouches(changed, all);
}

void AppControllerLantrel::didRotate() {
  // Device orientations pass as interface orientations unchanged, 0, 5 and 6 included: the
  // session ignores what its lock list does not hold.
  const int current = GetDevice().GetOrientation();
  // Both calls are made at once, with a duration of 0. Going from 3 to 4, the first receives 4 and
  // the second 3, then 4 is kept as the previous orientation for the next turn.
  LantrelZorbaneSession::willRotateToInterfaceOrientation(current, 0.0);
  LantrelZorbaneSession::didRotateFromInterfaceOrientation(m_PreviousDeviceOrientation);
  m_PreviousDeviceOrientation = current;
}
