// What the Application API needs of the player, which sits above the script host: level
// loading and its queries, the frame rate, the loading thread's priority and objects kept
// across level loads. The player installs them at start-up; an empty slot answers the default
// named beside it.
#pragma once

#include <string>

class AsyncOperation;
class Object;

struct ApplicationHooks {
  // A queued level load (the caller owns one reference), or null when the level is not found.
  AsyncOperation* (*loadLevelAsync)(const std::string& name, int index, bool additive,
                                    bool finishNextFrame) = nullptr;
  int (*getLoadedLevel)() = nullptr;                                     // -1
  std::string (*getLoadedLevelName)() = nullptr;                         // ""
  int (*getLevelCount)() = nullptr;                                      // 0
  bool (*isLoadingLevel)() = nullptr;                                    // false
  bool (*canStreamedLevelBeLoaded)(int index) = nullptr;                 // false
  bool (*canStreamedLevelBeLoadedByName)(const std::string&) = nullptr;  // false
  int (*getTargetFrameRate)() = nullptr;                                 // -1
  void (*setTargetFrameRate)(int rate) = nullptr;
  int (*getBackgroundLoadingPriority)() = nullptr;  // 2 (normal)
  void (*setBackgroundLoadingPriority)(int priority) = nullptr;
  void (*dontDestroyOnLoad)(Object* object) = nullptr;
  // The platform Application.platform reports; test hosts also stage the other platforms.
  int (*getPlatform)() = nullptr;  // 8 (the iPhone player)
  // What Application.isEditor and isPlaying answer; test hosts stage the editor and its edit
  // mode.
  bool (*isEditor)() = nullptr;   // false
  bool (*isPlaying)() = nullptr;  // true
  // Application.internetReachability; test hosts stage a connection state.
  int (*getInternetReachability)() = nullptr;  // the machine's own answer
};

ApplicationHooks& GetApplicationHooks();
