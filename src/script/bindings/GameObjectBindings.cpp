// Internal calls of KorvaEngine.GameObject.
#include <mono/metadata/class.h>

#include "baseclasses/GameObject.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "scene/PrimitiveCreation.h"
#include "script/InternalCalls.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"
#include "script/ScriptBindings.h"
#include "script/ScriptObjectQueries.h"

using Korva::GameObject;

namespace {

// The failure text of an add, as a warning against the object.
MonoObject* AddOrWarn(GameObject& gameObject, Korva::Component* component,
                      const std::string& error) {
  // A null component is the failed case. The text is optional: a failure that left none returns
  // null without a log entry.
  if (component == nullptr) {
    if (!error.empty()) LogWarning(error, gameObject.GetInstanceID());
    return nullptr;
  }
  return GetMonoWrapper(component);
}

}  // namespace

void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* self, MonoString* name) {
  // Only a null name gets the default; an empty string is kept as the name.
  const std::string text = name != nullptr ? MonoStringToCpp(name) : "New Game Object";
  GameObject& gameObject = CreateGameObject(text, "Transform", nullptr);
  // The managed object already exists at this point, so the new native object is attached to it
  // instead of getting a second wrapper through GetMonoWrapper.
  if (self != nullptr) AttachMonoWrapper(self, &gameObject);
}

MonoObject* GameObject_CUSTOM_CreatePrimitive(int type) {
  // Types 0 to 4 reach CreatePrimitive; -1 or 5 gives null without a message.
  if (type < 0 || type > 4) return nullptr;
  return GetMonoWrapper(CreatePrimitive(type));
}

MonoObject* GameObject_CUSTOM_Find(MonoString* path) {
  Transform* transform = FindTransformByPath(MonoStringToCpp(path).c_str());
  // The path search works on transforms, so a match is turned back into its game object; no match
  // gives null.
  return transform != nullptr ? GetMonoWrapper(transform->GetGameObjectPtr()) : nullptr;
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag) {
  return GetMonoWrapper(FindGameObjectWithTag(TagFromManagedString(tag)));
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag) {
  const int id = TagFromManagedString(tag);
  // Lists kept for the run, emptied at the start of each call.
  static std::vector<GameObject*> found;
  // Static storage keeps the capacity from call to call, but it also makes both lists shared
  // state, so two runs of this method must not overlap.
  static std::vector<Object*> objects;
  found.clear();
  FindGameObjectsWithTag(id, &found);
  // An array of GameObject pointers cannot be passed off as an array of Object pointers, so each
  // pointer is converted one by one into the second list.
  objects.assign(found.begin(), found.end());
  return NewMonoArrayOfWrappers(GetMonoManager()->GetManagedClassForClassID(GameObject::kClassID),
                                objects.data(), objects.size());
}

MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type) {
  return GetComponentOfType(GetThisOrRaise<GameObject>(self), type);
}

MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* className) {
  GameObject& gameObject = GetThisOrRaise<GameObject>(self);
  // The temporary string lives until the end of the full expression, so its c_str() stays valid
  // during the call. Storing that pointer in a variable first would leave it dangling.
  return GetComponentByName(gameObject, MonoStringToCpp(className).c_str());
}

MonoArray* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoReflectionType* type,
                                                   MonoBoolean typed, MonoBoolean recursive,
                                                   MonoBoolean includeInactive) {
  return GetComponentsOfType(GetThisOrRaise<GameObject>(self), type, typed != 0, recursive != 0,
                             includeInactive != 0);
}

MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className) {
  GameObject& gameObject = GetThisOrRaise<GameObject>(self);
  std::string error;
  Korva::Component* component =
      AddComponentByName(gameObject, MonoStringToCpp(className).c_str(), &error);
  return AddOrWarn(gameObject, component, error);
}

// Adds a component by managed type in one of two ways: an engine class goes by its name, like
// AddComponent, and any other class becomes a MonoBehaviour that carries the script for it. A type
// without a class leaves component null and error empty, so AddOrWarn returns null with no
// warning.
MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self,
                                                            MonoReflectionType* type) {
  GameObject& gameObject = GetThisOrRaise<GameObject>(self);
  MonoClass* klass = GetClassFromTypeObject(type);
  std::string error;
  Korva::Component* component = nullptr;
  if (klass != nullptr && IsEngineNativeWrapperClass(klass)) {
    // The managed class name, without its namespace, serves as the native name, so both sides must
    // spell it alike.
    component = AddComponentByName(gameObject, mono_class_get_name(klass), &error);
  } else if (klass != nullptr) {
    MonoScript* script = FindScriptByClass(klass);
    // A class that has no script object yet gets one here, so that the MonoBehaviour added next
    // has a script to go with it.
    if (script == nullptr) script = CreateMonoScriptForClass(klass);
    component = AddComponent(gameObject, MonoBehaviour::kClassID, script, &error);
  }
  return AddOrWarn(gameObject, component, error);
}

MonoObject* GameObject_CUSTOM_get_transform(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<GameObject>(self).QueryComponentExact(Transform::kClassID));
}

int GameObject_CUSTOM_get_layer(MonoObject* self) {
  return static_cast<int>(GetThisOrRaise<GameObject>(self).GetLayer());
}

void GameObject_CUSTOM_set_layer(MonoObject* self, int layer) {
  GetThisOrRaise<GameObject>(self).SetLayer(layer);
}

MonoBoolean GameObject_CUSTOM_get_active(MonoObject* self) {
  return GetThisOrRaise<GameObject>(self).IsActive() ? 1 : 0;
}

void GameObject_CUSTOM_set_active(MonoObject* self, MonoBoolean value) {
  GameObject& gameObject = GetThisOrRaise<GameObject>(self);
  if (value != 0) {
    gameObject.Activate();
  } else {
    gameObject.Deactivate();
  }
}

void GameObject_CUSTOM_SetActiveRecursively(MonoObject* self, MonoBoolean state) {
  GameObject& gameObject = GetThisOrRaise<GameObject>(self);
  // Persistent objects are turned away for both states, so switching one off ends in this error
  // too.
  if (gameObject.IsPersistent()) {
    LogError(
        std::string("Prefab GameObject's can not be made active! (") + gameObject.GetName() + ")",
        gameObject.GetInstanceID());
    return;
  }
  // The flags of the whole subtree first, so that the components woken or deactivated next see
  // their objects' new state.
  gameObject.SetActiveFlagRecursively(state != 0);
  gameObject.SetActiveRecursively(state != 0);
}

MonoString* GameObject_CUSTOM_get_tag(MonoObject* self) {
  return GetTagNameOrRaise(GetThisOrRaise<GameObject>(self).GetTag());
}

void GameObject_CUSTOM_set_tag(MonoObject* self, MonoString* tag) {
  GameObject& gameObject = GetThisOrRaise<GameObject>(self);
  // The object is resolved before the tag here, while CompareTag does it the other way round; the
  // order decides which of two failures a script hears of.
  gameObject.SetTag(static_cast<UInt32>(TagFromManagedString(tag)));
}

MonoBoolean GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tag) {
  const int id = TagFromManagedString(tag);  // before the object is looked at
  // Ids are compared, not names, so no managed string is made for the object's tag.
  return GetThisOrRaise<GameObject>(self).GetTag() == id ? 1 : 0;
}

MonoBoolean GameObject_CUSTOM_get_isStatic(MonoObject* self) {
  // The returned reference is dropped: the call is there only so that a missing native object
  // raises, as in the other accessors. The answer itself is constant.
  GetThisOrRaise<GameObject>(self);
  return 0;
}

// The value is ignored, in step with the getter, which reports false whatever was set.
void GameObject_CUSTOM_set_isStatic(MonoObject* self, MonoBoolean) {
  GetThisOrRaise<GameObject>(self);
}

MonoBoolean GameObject_CUSTOM_get_isStaticBatchable(MonoObject* self) {
  GetThisOrRaise<GameObject>(self);
  return 0;
}

// The unnamed int has no effect, but it must stay in the signature, because the parameter list has
// to match the managed declaration. The same holds for the two message calls below.
void GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* name, MonoObject* value, int) {
  GameObject& gameObject = GetThisOrRaise<GameObject>(self);
  SendMessageToScripts(gameObject, MonoStringToCpp(name).c_str(), value);
}

void GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* name, MonoObject* value,
                                          int) {
  GameObject& gameObject = GetThisOrRaise<GameObject>(self);
  SendMessageUpwards(gameObject, MonoStringToCpp(name).c_str(), value);
}

void GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* name, MonoObject* value,
                                        int) {
  GameObject& gameObject = GetThisOrRaise<GameObject>(self);
  BroadcastMessage(gameObject, MonoStringToCpp(name).c_str(), value);
}

void GameObject_CUSTOM_PlayAnimation(MonoObject*, MonoObject*) {
  LogError("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();");
}

// The object is not resolved, so the error is logged without an instance id and appears even when
// the native object is gone.
void GameObject_CUSTOM_StopAnimation(MonoObject*) {
  LogError("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}
