// Internal calls of KorvaEngine.Object.
#include "cloning/CloneObject.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptObjectQueries.h"
#include "script/ScriptingUtilities.h"

// Turns managed wrappers into native objects, runs the engine operation and wraps what comes back.
// Cloning and the name and flag accessors resolve with GetThisOrRaise, so a missing object raises.
// Destroying, keeping across loads and converting to text use ScriptingObjectToNative and handle a
// null result themselves.
MonoBoolean Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs) {
  return CompareBaseObjects(lhs, rhs) ? 1 : 0;
}

MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* source) {
  Object& original = GetThisOrRaise<Object>(source);
  return GetMonoWrapper(CloneObject(&original));
}

MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* source,
                                                                   const Vector3f* position,
                                                                   const Quaternionf* rotation) {
  Object& original = GetThisOrRaise<Object>(source);
  return GetMonoWrapper(CloneObjectWithPose(&original, *position, *rotation));
}

void Object_CUSTOM_Destroy(MonoObject* target, float delay) {
  // A target that no longer resolves is ignored. The object is passed on by instance ID, so no
  // native pointer is handed over along with the delay.
  if (Object* object = ScriptingObjectToNative<Object>(target))
    DestroyObjectFromScript(object->GetInstanceID(), delay);
}

void Object_CUSTOM_DestroyObject(MonoObject* target, float delay) {
  Object_CUSTOM_Destroy(target, delay);
}

void Object_CUSTOM_DestroyImmediate(MonoObject* target, MonoBoolean) {
  // The second managed argument is ignored. A null target does nothing unless immediate
  // destruction is blocked.
  Object* object = ScriptingObjectToNative<Object>(target);
  // The refusal inside physics callbacks is logged before the object is looked at.
  if (object != nullptr || Object::IsImmediateDestroyBlocked()) DestroyObjectImmediate(object);
}

MonoArray* Object_CUSTOM_FindObjectsOfType(MonoReflectionType* type) {
  return FindAllObjectsOfType(type, kFindActiveSceneObjects);
}

MonoString* Object_CUSTOM_get_name(MonoObject* self) {
  return MonoStringNew(GetThisOrRaise<Object>(self).GetName());
}

void Object_CUSTOM_set_name(MonoObject* self, MonoString* name) {
  Object& object = GetThisOrRaise<Object>(self);
  // The object is resolved before this temporary string exists, so a raise cannot skip its
  // destructor. The string lives until SetName returns.
  object.SetName(MonoStringToCpp(name).c_str());
}

void Object_CUSTOM_set_hideFlags(MonoObject* self, int flags) {
  GetThisOrRaise<Object>(self).SetHideFlags(flags);
}

void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target) {
  if (Object* object = ScriptingObjectToNative<Object>(target)) KeepAcrossLevelLoad(object);
}

MonoString* Object_CUSTOM_ToString(MonoObject* self) {
  // A null object is passed on, so the display text is chosen by ObjectToDisplayString and no
  // exception is raised here.
  return MonoStringNewFromCpp(ObjectToDisplayString(ScriptingObjectToNative<Object>(self)));
}
