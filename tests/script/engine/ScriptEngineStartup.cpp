/*
 * Builds the script host once per process and hands the same manager to each later caller. The
 * order matters: the object model and its classes come first, then a temporary folder linked to
 * the managed output, then the Mono runtime on that folder, and last the manager that loads the
 * assemblies. Failure to make the folder or start the runtime aborts the process.
 */
#include "ScriptEngineStartup.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ObjectModelTestSetup.h"
#include "cloning/CloneObject.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "input/InputManager.h"
#include "resources/ResourceManager.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoManager.h"
#include "script/ScriptModuleRegistration.h"
#include "settings/TagManager.h"

// The areas whose real classes the tests use: one fragment per area under areas/, in file-name
// order (an area replacing another's stand-in comes after it).
#define KORVA_TEST_AREA(area) void Register##area##Classes();
#include "script/engine/TestAreaTable.h"
#undef KORVA_TEST_AREA

namespace {

// Carries the caller's function to ReplaceClasses, which takes no arguments, so it must be set
// before the object model starts.
void (*g_RegisterMore)() = nullptr;

void ReplaceClasses() {
#define KORVA_TEST_AREA(area) Register##area##Classes();
#include "script/engine/TestAreaTable.h"
#undef KORVA_TEST_AREA
  if (g_RegisterMore != nullptr) g_RegisterMore();
}

}  // namespace

MonoManager* StartScriptEngineForTests(void (*registerMore)()) {
  static MonoManager* manager = nullptr;
  // A later call gets the existing manager, and its registerMore is ignored.
  if (manager != nullptr) return manager;
  g_RegisterMore = registerMore;
  StartObjectModelForTests(&ReplaceClasses);
  RegisterCloneTransferFunctions();
  InitializeGameObjectUtility();
  RegisterDefaultTagsAndLayers();
  // A bundle folder whose "Managed" entry is the build's managed output.
  std::string folder = std::filesystem::temp_directory_path().string() + "/korva-script-XXXXXX";
  // mkdtemp replaces the X characters in place, so folder holds the real path from here on.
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
