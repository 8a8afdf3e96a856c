// Internal calls of KorvaEngine.Light.
#include "lighting/Light.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

int Light_CUSTOM_get_type(MonoObject* self) { return GetThisOrRaise<Light>(self).GetType(); }

void Light_CUSTOM_INTERNAL_get_color(MonoObject* self, void* value) {
  *static_cast<ColorRGBAf*>(value) = GetThisOrRaise<Light>(self).GetColor();
}

// The light re-derives its set-up for its type and, while listed, its place as main light.
void Light_CUSTOM_INTERNAL_set_color(MonoObject* self, const void* value) {
  GetThisOrRaise<Light>(self).SetColor(*static_cast<const ColorRGBAf*>(value));
}
