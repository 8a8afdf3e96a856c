// Internal calls of KorvaEngine.Transform.
#include "graphics/Transform.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, void* value) {
  *static_cast<Vector3f*>(value) = GetThisOrRaise<Transform>(self).GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const void* value) {
  GetThisOrRaise<Transform>(self).SetPosition(*static_cast<const Vector3f*>(value));
}
