#include "script/ScriptClasses.h"

#include "script/AnimationScriptHooks.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"
#include "script/ScriptAudioFilters.h"
#include "script/ScriptPhysics.h"
#include "serialize/TransferFunctions.h"

void RegisterScriptClasses() {
  InstallAnimationScriptHooks();
  InstallScriptPhysicsHooks();
  InstallScriptAudioFilters();
  Object::ReplaceClassCallbacks(MonoManager::kClassID, &RegisterClassWithTransfer<MonoManager>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(MonoScript::kClassID, &RegisterClassWithTransfer<MonoScript>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(MonoBehaviour::kClassID, &RegisterClassWithTransfer<MonoBehaviour>,
                                &MonoBehaviour::InitializeClass, nullptr);
}
