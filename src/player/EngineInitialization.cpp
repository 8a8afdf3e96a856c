// Class registration of every area and the engine's start-up without graphics. Kept apart from
// the rest of start-up because the tag tables and the scene helpers name the same tag constant.

#include "animation/AnimationClasses.h"
#include "assets/AssetClasses.h"
#include "audio/AudioClasses.h"
#include "audio/AudioManager.h"
#include "baseclasses/BaseClasses.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/MessageHandler.h"
#include "camera/CameraClasses.h"
#include "camera/RenderManager.h"
#include "cloning/CloneObject.h"
#include "core/MemoryManager.h"
#include "dynamics/DynamicsClasses.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "effects/EffectsClasses.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "guilayer/GUILayerClasses.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputClasses.h"
#include "legacyparticles/LegacyParticlesClasses.h"
#include "legacyparticles/ParticleEmitter.h"
#include "lighting/LightingClasses.h"
#include "mesh/Mesh.h"
#include "mesh/MeshClasses.h"
#include "meshrenderers/MeshFilter.h"
#include "meshrenderers/MeshRenderersClasses.h"
#include "meshrenderers/SkinnedMeshRenderer.h"
#include "navigation/NavMeshManager.h"
#include "navigation/NavigationClasses.h"
#include "network/NetworkClasses.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticlesClasses.h"
#include "platform/ScreenManager.h"
#include "player/AnimationServices.h"
#include "player/FrameHooks.h"
#include "player/GUIManager.h"
#include "player/PlayerClasses.h"
#include "player/PlayerLoop.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "renderer/Renderer.h"
#include "renderer/RendererClasses.h"
#include "renderer/Scene.h"
#include "resources/ResourcesClasses.h"
#include "script/ApplicationHooks.h"
#include "script/GUIState.h"
#include "script/MonoBehaviour.h"
#include "script/ScriptBindings.h"
#include "script/ScriptClasses.h"
#include "script/ScriptGUIDispatch.h"
#include "script/SendMessageQueue.h"
#include "script/social/GameCenterBridge.h"
#include "settings/SettingsClasses.h"
#include "settings/TagManager.h"
#include "shaders/ShadersClasses.h"
#include "terrain/TerrainClasses.h"
#include "terrain/TreeDatabase.h"
#include "text/TextClasses.h"
#include "textmesh/TextMeshClasses.h"
#include "textures/BaseVideoTexture.h"
#include "textures/TexturesClasses.h"

namespace {
// InitializeEngine sets this as its last step; SetEngineInitialized lets other code change it too.
bool g_EngineInitialized = false;
}  // namespace

bool IsEngineInitialized() { return g_EngineInitialized; }
void SetEngineInitialized(bool initialized) { g_EngineInitialized = initialized; }

// A new area's registration belongs in this list: InitializeEngine runs
// Object::InitializeAllClasses right after it returns, and a class added later would miss that
// pass.
void RegisterAllAreaClasses() {
  RegisterBaseClasses();
  RegisterGraphicsClasses();
  RegisterGameCodeClasses();
  RegisterInputClasses();
  RegisterNetworkClasses();
  RegisterSettingsClasses();
  RegisterAssetClasses();
  RegisterAnimationClasses();
  RegisterAudioClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterMeshClasses();
  RegisterRendererClasses();
  RegisterCameraClasses();
  RegisterResourcesClasses();
  RegisterDynamicsClasses();
  RegisterMeshRenderersClasses();
  RegisterLightingClasses();
  RegisterParticlesClasses();
  RegisterLegacyParticlesClasses();
  RegisterEffectsClasses();
  RegisterNavigationClasses();
  RegisterTerrainClasses();
  RegisterTextClasses();
  RegisterTextMeshClasses();
  RegisterGUILayerClasses();
  RegisterScriptClasses();
  RegisterPlayerClasses();
}

void RegisterEngineTransferFunctions() { RegisterCloneTransferFunctions(); }

namespace {

// The mesh of a mesh filter, which the physics components (a mesh collider's default mesh) and
// the terrain's tree and detail prefabs read; neither area links the mesh renderers.
void InstallMeshFilterLookups() {
  // An object without a mesh filter gives null, so the physics side has to accept a missing mesh.
  GetPhysicsServices().meshFilterMesh = [](Korva::GameObject& gameObject) -> Mesh* {
    auto* filter = static_cast<MeshFilter*>(gameObject.QueryComponent(MeshFilter::kClassID));
    return filter != nullptr ? filter->GetSharedMesh().Dereference() : nullptr;
  };
  // Here the caller already holds the component and must pass a mesh filter, since the cast is not
  // checked.
  SetPrefabMeshLookup([](Korva::Component& meshFilter) -> Mesh* {
    return static_cast<MeshFilter&>(meshFilter).GetSharedMesh().Dereference();
  });
}

// What the immediate-mode GUI calls reach of the player's GUI manager.
void InstallGUIStateHooks() {
  // A reference to the shared table, so each assignment takes effect at once, with no call to put
  // it back. The lambdas ask for the GUI manager when they run and keep no pointer to it.
  GUIStateHooks& hooks = GetGUIStateHooks();
  hooks.getDepth = [] { return GetGUIManager().GetDepth(); };
  hooks.setDepth = [](int depth) { GetGUIManager().SetDepth(depth); };
  hooks.getMouseUsed = [] { return GetGUIManager().GetMouseUsed(); };
  hooks.setMouseUsed = [](bool used) { GetGUIManager().SetMouseUsed(used); };
  hooks.getKeyboardDirection = [] { return GetGUIManager().GetKeyboardDirection(); };
  hooks.setKeyboardDirection = [](int direction) {
    GetGUIManager().SetKeyboardDirection(direction);
  };
  hooks.setKeyboardScriptInstanceID = [](int id) {
    GetGUIManager().SetKeyboardScriptInstanceID(id);
  };
  hooks.currentScriptHasKeyboardFocus = [] {
    return GetGUIManager().CurrentScriptHasKeyboardFocus();
  };
  // Takes no argument: through this hook keyboard control can be turned on but not off.
  hooks.setHasKeyboardControl = [] { GetGUIManager().SetHasKeyboardControl(true); };
  hooks.setDidGUIWindowsEatLastEvent = [](bool value) {
    GetGUIManager().SetDidGUIWindowsEatLastEvent(value);
  };
  hooks.getCursorFlashOffset = [] { return GetGUIManager().GetCursorFlashOffset(); };
  hooks.anyTouchesOnScreen = [] { return GetGUIManager().AnyTouchesOnScreen(); };
  // The other way: the manager's dispatch reaches the scripts' OnGUI through the script host.
  FrameHooks::GUI& gui = GetFrameHooks().gui;
  gui.usesGUILayout = &BehaviourUsesGUILayout;
  gui.doGUI = &DoBehaviourGUI;
  gui.doWindows = &DoInGameWindowsGUI;
  gui.beginTabControlSearch = &BeginGUITabControlSearch;
  gui.endTabControlSearch = &EndGUITabControlSearch;
  gui.setKeyboardControl = &SetGUIKeyboardControl;
}

// What the Application API reaches of the player: levels, the frame rate, the loading thread.
void InstallApplicationHooks() {
  // Written in place like the GUI hooks. Most entries are the player's own functions; lambdas
  // stand where a call has to go through a manager object.
  ApplicationHooks& hooks = GetApplicationHooks();
  hooks.loadLevelAsync = [](const std::string& name, int index, bool additive,
                            bool finishNextFrame) -> AsyncOperation* {
    return LoadLevelAsync(name, index, additive, finishNextFrame);
  };
  hooks.getLoadedLevel = &GetLoadedLevelIndex;
  hooks.getLoadedLevelName = &GetLoadedLevelName;
  hooks.getLevelCount = &GetLevelCount;
  hooks.isLoadingLevel = &IsLoadingLevel;
  hooks.canStreamedLevelBeLoaded = &CanStreamedLevelBeLoaded;
  hooks.canStreamedLevelBeLoadedByName = &CanStreamedLevelBeLoadedByName;
  hooks.getTargetFrameRate = &GetTargetFrameRate;
  hooks.setTargetFrameRate = &SetTargetFrameRate;
  // Both priority hooks go to the preload manager when called, so no second copy of the priority
  // is kept here that could fall out of step.
  hooks.getBackgroundLoadingPriority = [] { return GetPreloadManager().GetThreadPriority(); };
  hooks.setBackgroundLoadingPriority = [](int priority) {
    GetPreloadManager().SetThreadPriority(priority);
  };
  hooks.dontDestroyOnLoad = &DontDestroyOnLoad;
}

}  // namespace

// Brings the engine up in stages: the thread's memory, the classes, the tables and the GUI
// manager, then the hooks through which the frame loop and the lower areas reach the player. Most
// of the hooks are only stored here and run later, which is why those that need a manager look it
// up when called. It has no failure path and returns true.
bool InitializeEngine() {
  // Sets up the calling thread with the main thread's temporary memory size, so InitializeEngine
  // belongs on the main thread. It comes before the registrations so that they run with this
  // memory in place.
  MemoryManagerThreadInitialize(MemoryManager::kMainThreadTempSize);
  RegisterAllAreaClasses();
  // Works on the classes registered so far, so it has to follow RegisterAllAreaClasses.
  Object::InitializeAllClasses();
  RegisterEngineTransferFunctions();
  GetMessageHandler().InitializeMessageIdentifiers();
  GetManagerContext().InitializeClassIDs();
  RegisterDefaultTagsAndLayers();
  // Has to come before the handler list is taken from the GUI manager below.
  InitializeGUIManager();
  // What script behaviours and the object API need of the player.
  ScriptBehaviourServices services = GetScriptBehaviourServices();
  // Stores the address of the manager's own list, not a copy, so the GUI manager must live as long
  // as these services are in use. The other services keep their current values, because the record
  // starts as a copy of them.
  services.guiHandlers = &GetGUIManager().GetHandlerList();
  SetScriptBehaviourServices(services);
  SetKeepAcrossLevelLoadFunction(&DontDestroyOnLoad);
  GetFrameHooks().services.deliverSendMessages = &DeliverQueuedSendMessages;
  GetFrameHooks().services.deliverGameCenterCallback = &DeliverQueuedGameCenterCallback;
  GetFrameHooks().services.releaseUnusedGUIText = &TextMeshGenerator2::GarbageCollect;
  GetFrameHooks().rendering.updateVideoTextures = &BaseVideoTexture::UpdateVideoTextures;
  InstallAnimationServices();
  // The audio manager is looked up on every call and the step is skipped while there is none. The
  // fixed audio step and the navigation step below follow the same pattern.
  GetFrameHooks().simulation.audioUpdate = [] {
    if (AudioManager* audio = GetAudioManagerPtr()) audio->Update();
  };
  GetFrameHooks().simulation.updateParticleSystems = &ParticleSystem::UpdateAll;
  GetFrameHooks().simulation.updateParticleEmitters = [] {
    ParticleEmitter::UpdateAllParticleSystems();
  };
  GetFrameHooks().simulation.audioFixedUpdate = [] {
    if (AudioManager* audio = GetAudioManagerPtr()) audio->FixedUpdate();
  };
  GetFrameHooks().simulation.updateNavMesh = [] {
    if (NavMeshManager* navigation = GetNavMeshManagerPtr()) navigation->Update();
  };
  // Gives audio a body's velocity through the plain Object type. The cast is not checked, so the
  // object passed must be a Rigidbody.
  AudioManager::SetRigidbodyVelocityFunction(
      [](Object& body) { return static_cast<Rigidbody&>(body).GetVelocity(); });
  // Another name for the same record that received updateVideoTextures above, so that hook stays
  // in place.
  FrameHooks::Rendering& rendering = GetFrameHooks().rendering;
  // This step and sceneEndOfFrame both do nothing while no scene exists.
  rendering.sceneFrameStep = [] {
    if (Korva::Scene* scene = GetScenePtr()) scene->EndFrameVisibility();
  };
  rendering.sceneEndOfFrame = [] {
    if (Korva::Scene* scene = GetScenePtr()) scene->ClearIntermediateRenderers();
  };
  rendering.updateAllRenderers = &UpdateAllRenderers;
  rendering.skinMeshes = &SkinnedMeshRenderer::UpdateAllSkinnedMeshes;
  rendering.renderOffscreenCameras = [] { GetRenderManager().RenderOffscreenCameras(); };
  // A resize of the screen (a script's resolution, a rotation) moves the window at once.
  ScreenManager::SetWindowRectangleFunc([](int width, int height) {
    // A resize that arrives before the render manager exists, or with a side of zero or less, is
    // dropped. The renderCameras hook below makes up for it by comparing the window with the
    // screen before it renders.
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || width <= 0 || height <= 0) return;
    manager->SetWindowRectangles(
        Rectf(0, 0, static_cast<float>(width), static_cast<float>(height)));
  });
  rendering.renderCameras = [] {
    // Taken by reference with no null test, unlike in the resize function above: the render
    // manager must exist by the time cameras are rendered.
    RenderManager& manager = GetRenderManager();
    // The window follows the screen: cameras without a target scale their viewport by it.
    if (ScreenManager* screen = GetScreenManagerPtr()) {
      // The window starts at the origin and covers the whole screen: 960 by 640 gives the
      // rectangle (0, 0, 960, 640).
      const Rectf window(0, 0, static_cast<float>(screen->GetWidth()),
                         static_cast<float>(screen->GetHeight()));
      // An empty screen keeps the last rectangle, and an unchanged size skips the call, so the
      // rectangles are set again just when the size differs.
      if (window.width > 0 && window.height > 0 && window != manager.GetWindowRectangle())
        manager.SetWindowRectangles(window);
    }
    manager.RenderCameras();
  };
  // These three write to separate hooks, so their order among themselves does not matter; they
  // need only come before the flag is set.
  InstallApplicationHooks();
  InstallGUIStateHooks();
  InstallMeshFilterLookups();
  // Set last, so code that waits for this flag finds the classes initialized and the hooks
  // installed.
  SetEngineInitialized(true);
  return true;
}
