/*
 * Turns a script's image method into a camera filter. The installer places an add and a remove
 * callback in the behaviour services. The add callback gives the camera a record with the
 * behaviour and the invoker, and the invoker later looks up the managed instance and cached method
 * and calls them with wrapped textures.
 */
#include "script/ScriptImageFilters.h"

#include <mono/metadata/object.h>

#include "camera/Camera.h"
#include "camera/ImageFilters.h"
#include "script/MonoBehaviour.h"
#include "script/MonoScript.h"
#include "script/ScriptingUtilities.h"
#include "textures/RenderTexture.h"

namespace {

void AddImageFilter(Korva::Component& camera, MonoBehaviour& behaviour, bool transformsToLDR,
                    bool opaque) {
  auto* target = dynamic_cast<Camera*>(&camera);
  if (target == nullptr) return;
  ImageFilter filter;
  filter.behaviour = &behaviour;
  filter.invoker = &InvokeScriptImageFilter;
  filter.transformsToLDR = transformsToLDR;
  filter.afterOpaque = opaque;
  target->RegisterScriptFilter(filter);
}

void RemoveImageFilter(Korva::Component& camera, MonoBehaviour& behaviour) {
  // Removal passes the same behaviour and invoker pair that was registered, so both functions must
  // go on using one invoker.
  if (auto* target = dynamic_cast<Camera*>(&camera))
    target->UnregisterScriptFilter(&behaviour, &InvokeScriptImageFilter);
}

}  // namespace

void InvokeScriptImageFilter(Object* behaviour, RenderTexture* source, RenderTexture* destination) {
  auto* script = dynamic_cast<MonoBehaviour*>(behaviour);
  if (script == nullptr) return;
  MonoObject* instance = script->GetInstance();
  MonoMethod* method = script->GetCachedMethod(kRenderImageFilter);
  if (instance == nullptr || method == nullptr) return;
  void* arguments[2] = {GetMonoWrapper(source), GetMonoWrapper(destination)};
  MonoObject* thrown = nullptr;
  mono_runtime_invoke(method, instance, arguments, &thrown);
  if (thrown != nullptr)
    LogMonoException(reinterpret_cast<MonoException*>(thrown), script->GetInstanceID());
}

void InstallScriptImageFilters() {
  // The current services are read first and written back whole, so the callbacks not set here keep
  // their values.
  ScriptBehaviourServices services = GetScriptBehaviourServices();
  services.addImageFilter = &AddImageFilter;
  services.removeImageFilter = &RemoveImageFilter;
  SetScriptBehaviourServices(services);
}
