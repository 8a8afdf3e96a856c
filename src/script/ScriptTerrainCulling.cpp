#include "script/ScriptTerrainCulling.h"

#include <mono/metadata/object.h>

#include "camera/Camera.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

void InvokeTerrainCulling(MonoMethod* method, int cullingMask) {
  if (method == nullptr) return;
  void* arguments[] = {&cullingMask};
  MonoObject* thrown = nullptr;
  mono_runtime_invoke(method, nullptr, arguments, &thrown);
  if (thrown) LogMonoException(reinterpret_cast<MonoException*>(thrown));
}

void InstallScriptTerrainCulling() {
  // The method is looked up at each call: it belongs to whichever assemblies are loaded, and a
  // reload of the scripts may bring or remove it.
  Camera::SetCullAllTerrainsFunc([](int cullingMask) {
    MonoManager* manager = GetMonoManager();
    if (manager != nullptr)
      InvokeTerrainCulling(manager->GetCommonClasses().cullAllTerrains, cullingMask);
  });
}
