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

int Transform_CUSTOM_get_childCount(MonoObject* self) {
  return GetThisOrRaise<Transform>(self).GetChildrenCount();
}

MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index) {
  Transform& transform = GetThisOrRaise<Transform>(self);
  if (index < 0 || index >= transform.GetChildrenCount())
    RaiseKorvaException("Transform child out of bounds");
  return GetMonoWrapper(&transform.GetChild(index));
}
