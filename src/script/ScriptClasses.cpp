#include "script/ScriptClasses.h"

#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"
#include "serialize/TransferFunctions.h"
#include "serialize/TransferNameConversions.h"

// Each hook is a fragment under hooks/ naming a `void InstallXxx()` of the script area; the
// table declares them all, then calls them in fragment order.
#define SCRIPT_HOOK(install) void install();
#include "script/ScriptHookTable.h"
#undef SCRIPT_HOOK

void RegisterScriptClasses() {
#define SCRIPT_HOOK(install) install();
#include "script/ScriptHookTable.h"
#undef SCRIPT_HOOK
  Object::ReplaceClassCallbacks(MonoManager::kClassID, &RegisterClassWithTransfer<MonoManager>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(MonoScript::kClassID, &RegisterClassWithTransfer<MonoScript>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(MonoBehaviour::kClassID, &RegisterClassWithTransfer<MonoBehaviour>,
                                &MonoBehaviour::InitializeClass, nullptr);
  // Skins stored before the custom styles' field took its current name.
  RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
}
