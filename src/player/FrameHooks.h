// The slots through which the frame and the script GUI reach subsystems that install
// themselves when they start. An empty slot means the subsystem is absent: its step is skipped
// (or, where a slot answers a question, the default named beside it is used).
#pragma once

struct PlayerFrameTimings;
struct InputEvent;
class Behaviour;

struct FrameHooks {
  // The graphics device's frame operations.
  struct Device {
    void (*beginFrame)() = nullptr;
    void (*endFrame)() = nullptr;
    void (*presentFrame)(const PlayerFrameTimings& timings) = nullptr;
    void (*resetFrameStats)() = nullptr;
    bool (*isValidState)() = nullptr;  // empty: valid
    void (*handleInvalidState)() = nullptr;
  } device;

  // The screen manager.
  struct Screen {
    int (*getWidth)() = nullptr;        // empty: 0
    int (*getHeight)() = nullptr;       // empty: 0
    int (*getRefreshRate)() = nullptr;  // empty: 0 (taken as 60)
    void (*setMouseInsideScreen)(bool inside) = nullptr;
    void (*applyRequestedChanges)() = nullptr;  // pending resolution and cursor requests
    bool (*isCursorLocked)() = nullptr;         // empty: not locked
  } screen;

  // Render buffers, video textures, the scene, renderers, cameras and skinning.
  struct Rendering {
    void (*releaseUnusedRenderBuffers)() = nullptr;
    void (*updateVideoTextures)() = nullptr;
    void (*sceneFrameStep)() = nullptr;  // the scene's per-frame renderer bookkeeping
    void (*sceneEndOfFrame)() = nullptr;
    void (*updateAllRenderers)() = nullptr;
    void (*renderOffscreenCameras)() = nullptr;
    void (*renderCameras)() = nullptr;
    void (*renderOverlay)() = nullptr;  // drawn over the frame after the GUI pass
    void (*skinMeshes)() = nullptr;
  } rendering;

  // Animation, particles, audio and navigation.
  struct Simulation {
    void (*updateAnimation)() = nullptr;  // fixed-step or frame animations, by the time manager
    void (*updateParticleSystems)() = nullptr;
    void (*updateParticleEmitters)() = nullptr;
    void (*audioFixedUpdate)() = nullptr;
    void (*audioUpdate)() = nullptr;
    void (*updateNavMesh)() = nullptr;
  } simulation;

  // Loading, settings and the platform layer.
  struct Services {
    void (*updatePreloadManager)() = nullptr;
    int (*getVSyncCount)() = nullptr;  // the quality level's; empty: no quality settings
    void (*releaseUnusedGUIText)() = nullptr;
    void (*deliverSendMessages)() = nullptr;
    void (*deliverGameCenterCallback)() = nullptr;
    void (*retimeFrameDriver)(int targetFrameRate) = nullptr;
  } services;

  // The script host's part of GUI dispatch.
  struct GUI {
    bool (*usesGUILayout)(Behaviour* behaviour) = nullptr;  // empty: true
    // MonoBehaviour::DoGUI with its four flags (the script uses automatic layout, EndGUI's two
    // end flags, the skin mode); answers whether the event was used. Empty: never used.
    bool (*doGUI)(Behaviour* behaviour, InputEvent& event, int layout, int endLayout,
                  int endWindows, int skinMode) = nullptr;
    // The windows pass without an owning script (BeginGUI, then GUI.BeginWindows(skinMode, ids,
    // unused)); copies the managed event back into event.
    void (*doWindows)(InputEvent& event, int skinMode, bool unused) = nullptr;
    // The cached static GUIUtility methods; empty when the script runtime lacks them.
    void (*beginTabControlSearch)() = nullptr;
    void (*endTabControlSearch)(int direction) = nullptr;
    void (*setKeyboardControl)(int id) = nullptr;
    // The authorization dialog's script behaviour while it is showing, else null.
    Behaviour* (*getAuthorizationDialog)() = nullptr;
  } gui;
};

// The process-wide slots; subsystems fill theirs in at start-up and clear them at shutdown.
FrameHooks& GetFrameHooks();
