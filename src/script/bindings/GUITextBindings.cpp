// Internal calls of KorvaEngine.GUIText.
#include "guilayer/GUIText.h"
#include "resources/BuiltinResourceManager.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "shaders/Material.h"

void GUIText_CUSTOM_set_text(MonoObject* self, MonoString* text) {
  GetThisOrRaise<GUIText>(self).SetText(MonoStringToCpp(text));
}

// The element's own instance of its material (the built-in font's when it has none, the
// built-in "Font.mat" when there is no font material at all), kept as its material so that
// later reads return the same instance.
MonoObject* GUIText_CUSTOM_get_material(MonoObject* self) {
  GUIText& text = GetThisOrRaise<GUIText>(self);
  Korva::Material* material = text.GetMaterial();
  if (material == nullptr)
    material = GetBuiltinResourceManager().GetResource<Korva::Material>("Font.mat");
  if (material == nullptr) return nullptr;
  Korva::Material* instance =
      Korva::Material::GetInstantiatedMaterial(material, text.GetInstanceID());
  if (instance != material) text.SetMaterial(instance);
  return GetMonoWrapper(instance);
}
