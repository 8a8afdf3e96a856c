// Internal calls of KorvaEngine.Application: levels through the player's hooks, the platform's
// paths and device queries, quitting, URLs, screenshots, user authorization and the script log
// callback.
#include <mono/metadata/object.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "authorization/UserAuthorizationManager.h"
#include "core/Logging.h"
#include "input/InputManager.h"
#include "platform/DeviceInfo.h"
#include "platform/PlatformServices.h"
#include "platform/UrlOpening.h"
#include "screenshot/Screenshot.h"
#include "script/ApplicationHooks.h"
#include "script/InternalCalls.h"
#include "script/ManagedAsyncOperation.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "settings/BuildSettings.h"
#include "settings/PlayerSettings.h"
#include "strings/Version.h"

namespace {

// Reported as the platform only while no getPlatform hook is installed. Scripts receive it as a
// plain int, so the number itself must agree with the managed side.
constexpr int kIPhonePlayer = 8;
// Handed to scripts word for word. It is independent of the version number that the build settings
// report through GetBuildKorvaVersion.
constexpr const char* kKorvaVersion = "3.5.1f2";

// The folder with its parents, made when missing; "" when that fails.
std::string EnsureFolder(const std::string& path) {
  // An empty path has no prefix to create, and the loop below would fall straight through to stat.
  if (path.empty()) return "";
  // Each prefix that ends just before a slash is created in turn, then the whole path: "/a/b"
  // makes "/a" at i = 2 and "/a/b" at i = 4. Starting at 1 skips the empty prefix in front of a
  // leading slash.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    // A folder that is already there is the normal case, so EEXIST counts as success. Any other
    // error stops the walk, because the deeper folders could not be made either.
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return "";
  }
  struct stat info;
  // EEXIST is also what mkdir reports when a plain file has that name, so the final path is
  // checked to be a directory before it is returned.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? path : "";
}

// Root of the read-only paths given to scripts. Unlike the persistent and cache folders, it is
// only composed here, not created.
std::string DataPath() { return GetBundlePath() + "/Data"; }

// Takes over the caller's reference to the operation: the native side must pass in one that it
// owns and not release it again. A null operation becomes a null managed object, which the script
// sees as no request.
MonoObject* WrapOperation(AsyncOperation* operation) {
  if (operation == nullptr) return nullptr;
  MonoObject* managed = CreateManagedAsyncOperation(operation);
  operation->Release();  // the managed object holds its own reference
  return managed;
}

// Has the signature RegisterLogCallback expects and forwards one log entry to the static managed
// method Application.CallLogCallback. The entry is dropped quietly when the script runtime, the
// class or the method is not available.
void CallManagedLogCallback(const std::string& message, const std::string& stackTrace, int type) {
  MonoManager* manager = GetMonoManager();
  if (manager == nullptr) return;
  // The class and method are looked up again for each message, so no pointer into a script domain
  // is kept between calls.
  MonoClass* application = manager->FindClass("Application", "KorvaEngine");
  // The 3 is the parameter count and picks the overload. It has to match the number of entries in
  // the arguments array below.
  MonoMethod* method = application != nullptr
                           ? mono_class_get_method_from_name(application, "CallLogCallback", 3)
                           : nullptr;
  if (method == nullptr) return;
  // Mono's calling convention takes strings as object pointers but value types by address, hence
  // &type. The order must match the managed method's parameters.
  void* arguments[] = {MonoStringNewFromCpp(message), MonoStringNewFromCpp(stackTrace), &type};
  InvokeStaticMonoMethod(method, arguments);
}

}  // namespace

// The one hook table that the bindings below share, built on the first call. It is returned by
// mutable reference so that the player can fill it in. A hook may be null, so each binding tests
// its hook before calling it and has its own fallback.
ApplicationHooks& GetApplicationHooks() {
  static ApplicationHooks hooks;
  return hooks;
}

// Both name and index go to the hook, which decides between them. The operation it returns must
// carry a reference for WrapOperation to release. Without a hook the script gets null instead of
// an operation.
MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* name, int index, MonoBoolean additive,
                                              MonoBoolean finishNextFrame) {
  const ApplicationHooks& hooks = GetApplicationHooks();
  if (hooks.loadLevelAsync == nullptr) return nullptr;
  return WrapOperation(
      hooks.loadLevelAsync(MonoStringToCpp(name), index, additive != 0, finishNextFrame != 0));
}

int Application_Get_Custom_PropLoadedLevel() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  // Without a hook the answer is -1, which cannot be mistaken for the first level, index 0.
  return hooks.getLoadedLevel != nullptr ? hooks.getLoadedLevel() : -1;
}

MonoString* Application_Get_Custom_PropLoadedLevelName() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  // Without a hook the script gets an empty string rather than null, so it can use the result
  // without a check.
  return MonoStringNewFromCpp(hooks.getLoadedLevelName != nullptr ? hooks.getLoadedLevelName()
                                                                  : std::string());
}

// Also sets the valid index range for GetStreamProgressForLevel. With no hook the count is 0, so
// that call then reports 0 for each index.
int Application_Get_Custom_PropLevelCount() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  return hooks.getLevelCount != nullptr ? hooks.getLevelCount() : 0;
}

MonoBoolean Application_Get_Custom_PropIsLoadingLevel() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  return hooks.isLoadingLevel != nullptr && hooks.isLoadingLevel() ? 1 : 0;
}

MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoaded(int index) {
  const ApplicationHooks& hooks = GetApplicationHooks();
  return hooks.canStreamedLevelBeLoaded != nullptr && hooks.canStreamedLevelBeLoaded(index) ? 1 : 0;
}

// The managed name is converted only once the hook is known to exist, since && stops at the first
// false operand.
MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* name) {
  const ApplicationHooks& hooks = GetApplicationHooks();
  return hooks.canStreamedLevelBeLoadedByName != nullptr &&
                 hooks.canStreamedLevelBeLoadedByName(MonoStringToCpp(name))
             ? 1
             : 0;
}

// Levels are either fully there or unknown, so there is no partial progress. With 3 levels, index
// 2 gives 1, while 3 and -1 give 0.
float Application_CUSTOM_GetStreamProgressForLevel(int index) {
  return index >= 0 && index < Application_Get_Custom_PropLevelCount() ? 1.0f : 0.0f;
}

// The name is not looked at: the answer is 1 for whatever is asked, unlike the call by index,
// which checks the range.
float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*) { return 1.0f; }

int Application_Get_Custom_PropStreamedBytes() { return 0; }
MonoBoolean Application_Get_Custom_PropIsPlaying() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  // The fallback is the opposite of the other yes/no hooks: with no hook installed, the game
  // counts as playing.
  return hooks.isPlaying == nullptr || hooks.isPlaying() ? 1 : 0;
}
MonoBoolean Application_Get_Custom_PropIsEditor() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  return hooks.isEditor != nullptr && hooks.isEditor() ? 1 : 0;
}
MonoBoolean Application_Get_Custom_PropIsWebPlayer() { return 0; }
MonoBoolean Application_Get_Custom_PropWebSecurityEnabled() { return 0; }
int Application_Get_Custom_PropPlatform() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  // A host other than the device player can report its own platform by installing the hook.
  return hooks.getPlatform != nullptr ? hooks.getPlatform() : kIPhonePlayer;
}

MonoString* Application_Get_Custom_PropDataPath() { return MonoStringNewFromCpp(DataPath()); }

MonoString* Application_Get_Custom_PropStreamingAssetsPath() {
  // A fixed subfolder of the data path. It is neither created nor checked for here.
  return MonoStringNewFromCpp(DataPath() + "/Raw");
}

MonoString* Application_Get_Custom_PropPersistentDataPath() {
  // The folder is made on demand, so a script can write to it at once. If it cannot be made, the
  // script receives an empty string instead of a path that would fail later.
  return MonoStringNewFromCpp(EnsureFolder(GetPersistentDataFolder()));
}

MonoString* Application_Get_Custom_PropTemporaryCachePath() {
  // Follows the same rule as the persistent path: created when missing, empty string on failure.
  return MonoStringNewFromCpp(EnsureFolder(GetCachesFolder()));
}

MonoString* Application_Get_Custom_PropKorvaVersion() { return MonoStringNew(kKorvaVersion); }

int Application_CUSTOM_GetBuildKorvaVersion() {
  BuildSettings* settings = GetBuildSettingsPtr();
  // 0 stands for "no build settings loaded", so callers comparing versions see it as older than a
  // positive version number.
  return settings != nullptr ? int(settings->GetNumericVersion()) : 0;
}

// Uses the same numeric form as GetBuildKorvaVersion, so a script can compare the two results as
// integers.
int Application_CUSTOM_GetNumericKorvaVersion(MonoString* version) {
  return int(GetNumericVersion(MonoStringToCpp(version)));
}

MonoString* Application_Get_Custom_PropAbsoluteURL() {
  PlayerSettings* settings = GetPlayerSettingsPtr();
  return MonoStringNewFromCpp(settings != nullptr ? settings->GetAbsoluteURL() : std::string());
}

MonoString* Application_Get_Custom_PropSrcValue() { return MonoStringNew(""); }
MonoString* Application_Get_Custom_PropWebSecurityHostUrl() { return MonoStringNew(""); }

// The script text is only written to the log and is not run. The fixed LogSite makes the entry
// point at the managed Application source, with 0 for the line.
void Application_CUSTOM_Internal_ExternalCall(MonoString* script) {
  LogAt(kLogModeLog, "External Call: " + MonoStringToCpp(script),
        LogSite{"Runtime/Export/Application", 0});
}

void Application_CUSTOM_OpenURL(MonoString* url) { OpenURLExternally(MonoStringToCpp(url)); }

void Application_CUSTOM_CaptureScreenshot(MonoString* fileName, int superSize) {
  QueueScreenshot(MonoStringToCpp(fileName), superSize);
}

void Application_CUSTOM_Quit() {
  // Quitting goes through the input manager, the same object CancelQuit talks to, so that a
  // request can be withdrawn. With no manager, both calls do nothing.
  if (InputManager* input = GetInputManagerPtr()) input->QuitApplication();
}

void Application_CUSTOM_CancelQuit() {
  if (InputManager* input = GetInputManagerPtr()) input->CancelQuitApplication();
}

MonoBoolean Application_Get_Custom_PropRunInBackground() {
  PlayerSettings* settings = GetPlayerSettingsPtr();
  // Without player settings this reads as off, and the setter below drops its value.
  return settings != nullptr && settings->GetRunInBackground() ? 1 : 0;
}

void Application_Set_Custom_PropRunInBackground(MonoBoolean run) {
  if (PlayerSettings* settings = GetPlayerSettingsPtr()) settings->SetRunInBackground(run != 0);
}

int Application_Get_Custom_PropTargetFrameRate() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  // -1 is the answer when no hook can tell. The getter and setter hooks are tested separately, so
  // installing one does not require the other.
  return hooks.getTargetFrameRate != nullptr ? hooks.getTargetFrameRate() : -1;
}

void Application_Set_Custom_PropTargetFrameRate(int rate) {
  const ApplicationHooks& hooks = GetApplicationHooks();
  if (hooks.setTargetFrameRate != nullptr) hooks.setTargetFrameRate(rate);
}

int Application_Get_Custom_PropSystemLanguage() { return GetSystemLanguage(); }
int Application_Get_Custom_PropInternetReachability() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  // Here the hook is an override: without it the platform's own query answers, rather than a fixed
  // value.
  return hooks.getInternetReachability != nullptr ? hooks.getInternetReachability()
                                                  : GetInternetReachability();
}

int Application_Get_Custom_PropBackgroundLoadingPriority() {
  const ApplicationHooks& hooks = GetApplicationHooks();
  // Without a hook, reads give 2 whatever a script has set, because the setter below stores
  // nothing itself.
  return hooks.getBackgroundLoadingPriority != nullptr ? hooks.getBackgroundLoadingPriority() : 2;
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int priority) {
  const ApplicationHooks& hooks = GetApplicationHooks();
  if (hooks.setBackgroundLoadingPriority != nullptr) hooks.setBackgroundLoadingPriority(priority);
}

void Application_CUSTOM_DontDestroyOnLoad(MonoObject* target) {
  Object* object = ScriptingWrapperToObject(target, 0);
  const ApplicationHooks& hooks = GetApplicationHooks();
  // Both conditions are needed: a target with no native object behind it is ignored, and so is the
  // request when the player offers no hook.
  if (object != nullptr && hooks.dontDestroyOnLoad != nullptr) hooks.dontDestroyOnLoad(object);
}

void Application_CUSTOM_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threaded) {
  // Clearing the managed callback registers null, so native logging no longer calls into Mono at
  // all. The threaded flag is passed along in either case.
  RegisterLogCallback(defined ? &CallManagedLogCallback : nullptr, threaded != 0);
}

MonoObject* Application_CUSTOM_RequestUserAuthorization(int mode) {
  // A null from the manager reaches the script as null. Otherwise its reference moves to the
  // managed wrapper through WrapOperation.
  return WrapOperation(GetUserAuthorizationManager().RequestUserAuthorization(mode));
}

MonoBoolean Application_CUSTOM_HasUserAuthorization(int mode) {
  return GetUserAuthorizationManager().HasUserAuthorization(mode) ? 1 : 0;
}

// Answers the request whose mode GetUserAuthorizationRequestMode_Internal reports. Both go to the
// same manager, which holds the state between the calls.
void Application_CUSTOM_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean remember) {
  GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal() {
  return GetUserAuthorizationManager().GetUserAuthorizationRequestMode();
}

void Application_CUSTOM_CommitSuicide(int mode) {
  // A deliberate crash for crash-reporting checks. The process ends by abort rather than by
  // dereferencing null, which the compiler may remove or turn into anything.
  if (mode == 0) {
    // The message goes out before abort, which runs no exit handlers, so nothing could be reported
    // afterwards.
    PrintConsole("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
    std::abort();
  } else if (mode == 1) {
    LogAt(kLogModeFatal, "Intentionally caused fatal error",
          LogSite{"Runtime/Export/Application", 0});
    // Ends the process even if logging at the fatal level returns.
    std::abort();
  } else if (mode == 2) {
    // Mode 2 ends the process without a message of its own. A mode other than 0, 1 or 2 falls
    // through, and the call simply returns.
    std::abort();
  }
}
