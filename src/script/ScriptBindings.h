// What every internal call does with its managed engine-object arguments: resolve them to the
// native object of the expected class, raising NullReferenceException for a missing or
// destroyed `this`, and reach a component's scene object.
#pragma once

#include "baseclasses/GameObject.h"
#include "script/ScriptingUtilities.h"

// The native object of the wrapper when it is a T (or derives from one); null otherwise.
template <class T>
T* ScriptingObjectToNative(MonoObject* wrapper) {
  return static_cast<T*>(ScriptingWrapperToObject(wrapper, T::GetClassIDStatic()));
}

// The `this` of an instance call: raises System.NullReferenceException (empty message) when
// the wrapper resolves to no T, before the call touches anything.
template <class T>
T& GetThisOrRaise(MonoObject* self) {
  T* object = ScriptingObjectToNative<T>(self);
  if (object == nullptr) RaiseNullException();
  return *object;
}

// The component's scene object; raises "The component is not attached to any game object!".
Korva::GameObject& GetGameObjectOrRaise(Korva::Component& component);

// The tag's name as a managed string; raises "GameObject has undefined tag!" for an id without
// a name.
MonoString* GetTagNameOrRaise(int tag);
// Lets go of the tag names' shared strings; before the runtime shuts down.
void ReleaseSharedTagNames();

// What DontDestroyOnLoad does with an object: the player installs its level-load set.
typedef void KeepAcrossLevelLoadFunction(Object* object);
void SetKeepAcrossLevelLoadFunction(KeepAcrossLevelLoadFunction* function);
void KeepAcrossLevelLoad(Object* object);  // nothing without an installed function
