#include "ScriptEngineStartup.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ObjectModelTestSetup.h"
#include "animation/AnimationClasses.h"
#include "assets/AssetClasses.h"
#include "audio/AudioClasses.h"
#include "camera/CameraClasses.h"
#include "cloning/CloneObject.h"
#include "dynamics/DynamicsClasses.h"
#include "gamecode/CallDelayed.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"
#include "lighting/LightingClasses.h"
#include "mesh/MeshClasses.h"
#include "resources/ResourceManager.h"
#include "resources/ResourcesClasses.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoManager.h"
#include "script/ScriptClasses.h"
#include "script/ScriptModuleRegistration.h"
#include "settings/TagManager.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

namespace {

void ReplaceClasses() {
  RegisterGraphicsClasses();
  RegisterAudioClasses();
  RegisterGameCodeClasses();
  RegisterInputClasses();
  RegisterAssetClasses();
  RegisterAnimationClasses();
  RegisterResourcesClasses();
  RegisterMeshClasses();
  RegisterDynamicsClasses();
  RegisterScriptClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterLightingClasses();
  RegisterCameraClasses();
}

}  // namespace

MonoManager* StartScriptEngineForTests() {
  static MonoManager* manager = nullptr;
  if (manager != nullptr) return manager;
  StartObjectModelForTests(&ReplaceClasses);
  RegisterCloneTransferFunctions();
  InitializeGameObjectUtility();
  RegisterDefaultTagsAndLayers();
  // A bundle folder whose "Managed" entry is the build's managed output.
  std::string folder = std::filesystem::temp_directory_path().string() + "/korva-script-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  std::filesystem::create_directory_symlink(std::string(KORVA_BINARY_DIR) + "/managed",
                                            folder + "/Managed");
  const std::string managed = folder + "/Managed";
  RegisterScriptModules();
  if (!InitializeMono({managed}, managed)) std::abort();
  manager = NewObject<MonoManager>();
  manager->SetBaseFolder(folder);
  SetMonoManager(manager);
  manager->SetAssemblyNames(
      {"KorvaEngine.dll", "Assembly-CSharp-firstpass.dll", "KorvaBehaviourFixtures.dll"});
  manager->AwakeFromLoad();
  SetManagerInContext(kDelayedCallManagerSlot, NewObject<DelayedCallManager>());
  return manager;
}
