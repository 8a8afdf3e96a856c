// Internal calls of KorvaEngine.Component: each resolves the component, then its scene object.
#include "graphics/Transform.h"
#include "script/InternalCalls.h"
#include "script/MonoManager.h"
#include "script/ScriptBindings.h"
#include "script/ScriptObjectQueries.h"

using Korva::Component;
using Korva::GameObject;

namespace {

// Backs the script-side component calls by turning the managed object into a native component and
// then into the scene object it sits on. Most calls go through this helper, so the raising checks
// on both steps run before work on tags, messages or queries starts. Results go back as script
// wrappers, arrays or strings.
GameObject& SceneObjectOf(MonoObject* self) {
  return GetGameObjectOrRaise(GetThisOrRaise<Component>(self));
}

}  // namespace

// Hands the pointer straight to the wrapper lookup instead of going through SceneObjectOf, so
// GetGameObjectOrRaise plays no part here.
MonoObject* Component_CUSTOM_get_gameObject(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<Component>(self).GetGameObjectPtr());
}

MonoObject* Component_CUSTOM_get_transform(MonoObject* self) {
  return GetMonoWrapper(SceneObjectOf(self).QueryComponentExact(Transform::kClassID));
}

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type) {
  return GetComponentOfType(SceneObjectOf(self), type);
}

MonoArray* Component_CUSTOM_GetComponents(MonoObject* self, MonoReflectionType* type) {
  return GetComponentsOfType(SceneObjectOf(self), type, false, false, true);
}

MonoString* Component_CUSTOM_get_tag(MonoObject* self) {
  return GetTagNameOrRaise(SceneObjectOf(self).GetTag());
}

void Component_CUSTOM_set_tag(MonoObject* self, MonoString* tag) {
  GameObject& gameObject = SceneObjectOf(self);
  gameObject.SetTag(static_cast<UInt32>(TagFromManagedString(tag)));
}

void Component_CUSTOM_SendMessage(MonoObject* self, MonoString* name, MonoObject* value, int) {
  GameObject& gameObject = SceneObjectOf(self);
  // The converted name is a temporary that dies at the end of this statement, so its characters
  // are valid only during the call. The unnamed int argument is ignored.
  SendMessageToScripts(gameObject, MonoStringToCpp(name).c_str(), value);
}

void Component_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* name, MonoObject* value, int) {
  GameObject& gameObject = SceneObjectOf(self);
  BroadcastMessage(gameObject, MonoStringToCpp(name).c_str(), value);
}
