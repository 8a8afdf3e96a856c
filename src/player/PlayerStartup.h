// The player's life cycle around the frame: starting the engine in two phases from the data
// folder, the first level, resolving level names to files, the loaded-level record with the
// DontDestroyOnLoad set, the pause state and the quit sequence with the engine shutdown.
// Main thread only.
#pragma once

#include <set>
#include <string>

#include "baseclasses/BaseTypes.h"

class Object;

// The engine version the player reports and its files carry.
constexpr const char* kEngineVersion = "3.5.1f2";

// Every area's classes, in order: the stub class kit first, then the areas that put their real
// classes in place of the stand-ins.
void RegisterAllAreaClasses();
// The transfer passes of the object model's own classes that no area registers with its
// classes (see RegisterCloneTransferFunctions); after the class registry has started.
void RegisterEngineTransferFunctions();

// The engine without graphics: temporary allocator, classes, messages, manager class ids,
// default tags and layers, the script GUI manager. Nothing in it fails.
bool InitializeEngine();
bool IsEngineInitialized();
void SetEngineInitialized(bool initialized);
// Checks for "mainData", creates the persistent manager, makes the data folder the current
// directory, remaps the built-in resources, initializes the engine and preloads the five
// managers graphics start-up needs. False (with a console line) when any of it fails.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder,
                                const std::string& applicationFolder);
// Once per process (a second call answers true at once).
bool InitializeEngineGraphics();
// InitializeEngineGraphics, then all global managers from "mainData".
bool PlayerInitEngineGraphics();
// Loads level 0 from "mainData" and waits for it.
void PlayerLoadFirstLevel();

// Level n's file and shared assets; index -1 looks the name up (a streamed level registered in
// memory first, then the build settings). False, with the error logged, for a level the build
// does not hold.
bool LoadLevelByIndex(const std::string& name, int index, std::string* levelPath,
                      std::string* sharedAssetsPath, int* levelIndex);

class PreloadLevelOperation;
// Application.LoadLevelAsync: resolves the level and queues its operation (mode 1 when additive,
// else 0); the caller owns the returned reference. Null when the level cannot be resolved.
PreloadLevelOperation* LoadLevelAsync(const std::string& name, int index, bool additive,
                                      bool completeAtOnce);

// The script API's level queries: a level the build holds by name (or streamed from memory),
// one by index, whether the loading thread is busy, the loaded level's name ("" out of range)
// and the number of levels.
bool CanStreamedLevelBeLoadedByName(const std::string& name);
bool CanStreamedLevelBeLoaded(int index);
bool IsLoadingLevel();
std::string GetLoadedLevelName();
int GetLevelCount();

// The renderers' shared stand-alone transform (hide flags 13), made by graphics start-up.
Object* GetSharedStandaloneTransform();

// The loaded-level record: -1 before the first level.
int GetLoadedLevelIndex();
void SetLoadedLevelIndex(int index);
void DontDestroyOnLoad(Object* object);  // null is ignored
// The same for assets scripts create while the game runs.
void DontDestroyOnLoadIfPlaying(Object* object);
const std::set<SInt32>& GetDontDestroyOnLoadSet();
void ClearDontDestroyOnLoadSet();

// Pause state: 0 running, 1 paused, 2 paused because the application is inactive.
enum PlayerPauseState { kPlayerRunning = 0, kPlayerPaused = 1, kPlayerPausedInactive = 2 };
int GetPlayerPause();
void SetPlayerPause(int state);

// Tells the scripts and the loading thread that the player quits (no-op before the player
// settings are loaded).
void NotifyPlayerQuit();
// The whole quit sequence: notify, stop and delete the preload manager, save the preferences,
// shut the engine and the script runtime down, delete the persistent manager.
void PlayerQuit();
// The shutdown's first step: every scene object made at run time, then every other object, the
// managers of slots 22 down to 1 made non-persistent first.
void DestroyAllObjects();
// Destroys every object and releases the engine-wide state InitializeEngine made.
void ShutdownEngine();

// For tests: the record, the pause state and the once-only graphics flag back to their start.
void ResetPlayerStartupState();
