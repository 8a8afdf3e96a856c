// Internal calls of KorvaEngine.Skybox.
#include "camera/Skybox.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

MonoObject* Skybox_CUSTOM_get_material(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<Skybox>(self).GetMaterial());
}

// A plain store: the camera looks the material up each time it draws its sky.
void Skybox_CUSTOM_set_material(MonoObject* self, MonoObject* value) {
  GetThisOrRaise<Skybox>(self).SetMaterial(ScriptingObjectToNative<Korva::Material>(value));
}
