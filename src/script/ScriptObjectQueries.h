// What the object, component and scene-object API needs of the script host: component queries
// by managed type (engine classes and script classes alike), finding all objects of a managed
// type, named messages to the scripts of a scene object and of its parents or children,
// destruction from script, tag names, and native objects for ScriptableObjects made with new.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/GameObject.h"
#include "script/MonoTypes.h"

class MonoScript;

// The native class id a managed class stands for: the first class of its base chain in the
// engine namespace whose name ("ScriptableObject" read as "MonoBehaviour") is a registered
// native class; -1 when none.
int GetClassIDForManagedClass(MonoClass* klass);

// Calls the method of that name on every script behaviour of an active scene object, in
// component order (an enumerator result starts a coroutine); whether any was called.
bool SendMessageToScripts(Korva::GameObject& gameObject, const char* name, MonoObject* argument);
// The same on the scene object and then each parent up to the root.
bool SendMessageUpwards(Korva::GameObject& gameObject, const char* name, MonoObject* argument);
// The same on the scene object and then its Transform subtree, depth first in child order.
bool BroadcastMessage(Korva::GameObject& gameObject, const char* name, MonoObject* argument);

// Components matching a managed class: engine classes by native class id (derived included),
// script classes by the behaviour's script class (derived and interfaces included).
void FindComponentsOfType(Korva::GameObject& gameObject, MonoClass* klass, bool firstOnly,
                          bool recursive, bool includeInactive,
                          std::vector<Korva::Component*>* result);
MonoObject* GetComponentOfType(Korva::GameObject& gameObject, MonoReflectionType* type);
// typedArray: the array's element class is the asked class, else Component's.
MonoArray* GetComponentsOfType(Korva::GameObject& gameObject, MonoReflectionType* type,
                               bool typedArray, bool recursive, bool includeInactive);
MonoObject* GetComponentByName(Korva::GameObject& gameObject, const char* className);

// Mode 1: scene objects and free-standing script objects (the object API); mode 2: every live
// object, assets included (the resources API). Null with a logged error for a bad type.
enum FindObjectsMode { kFindActiveSceneObjects = 1, kFindAssetsToo = 2 };
MonoArray* FindAllObjectsOfType(MonoReflectionType* type, int mode);

// Destroys after the delay; with a delay of 0 or less the behaviours of the object (and of a
// scene object's direct children) are disabled at once.
void DestroyObjectFromScript(int instanceID, float delay);
// The behaviours of the scene object and of its direct children.
void DisableAllBehaviours(Korva::GameObject& gameObject);
// The tag id of the name; raises "Tag: %s is not defined!" for an unknown name.
int TagFromManagedString(MonoString* name);

// The script that can make instances of the ScriptableObject class, or null (logged).
MonoScript* FindScriptForScriptableObject(MonoClass* klass);
// The native side of a managed ScriptableObject made with new.
void AdoptScriptableObject(MonoObject* instance);
// Reset, context reset, then awake as created at run time.
void ResetAndAwakeNewObject(Object& object);
