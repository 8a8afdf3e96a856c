// Adding components to game objects at run time (class checks, automatic addition of required
// components, script checks), refusing to remove a component another one needs, and destroying
// objects at once or after a delay. Operations that can be refused fill an optional error text;
// without one they fail silently. Main thread only.
#pragma once

#include <string>

#include "baseclasses/GameObject.h"

// The source path the log reports for these operations.
extern const char* const kGameObjectUtilitySource;

// Makes AddComponent the object model's way of adding a component (used, for example, when a
// loaded game object lacks its Transform). Call once at start-up after the class registry.
void InitializeGameObjectUtility();

// Adds a component of the class (with a MonoScript asset when the class is MonoBehaviour) and
// gives it, or null with the reason in error.
Korva::Component* AddComponent(Korva::GameObject& gameObject, int classID, Object* script = nullptr,
                               std::string* error = nullptr);
// The same by a class name ("KorvaEngine." may lead) or a script class name.
Korva::Component* AddComponentByName(Korva::GameObject& gameObject, const char* name,
                                     std::string* error = nullptr);
// Adds each name of a null-terminated list, logging the failures and going on.
void AddComponentsByName(Korva::GameObject& gameObject, const char* const* names);
// The last step of AddComponent: produce, reset, attach, set the script, reset and awake.
Korva::Component* ProduceAndAttachComponent(Korva::GameObject& gameObject, int classID,
                                            Object* script, std::string* error);
// True unless the class is abstract; then error names the concrete classes derived from it.
bool CheckRequiredClassIsConcrete(Korva::GameObject& gameObject, int classID, std::string* error);

// True when nothing on the component's game object depends on it.
bool CanRemoveComponent(Korva::Component& component, std::string* error);
// The script's name followed by " (Script)" for a script behaviour, else the class name.
std::string GetComponentDisplayName(Korva::Component& component);

// Destroys an object now, with the refusals logged as errors; force skips the dependency check.
void DestroyObjectImmediate(Object* object, bool force = false);
// Destroys a game object, its components and every game object below its Transform.
void DestroyGameObjectHierarchy(Korva::GameObject& gameObject);
// Destroys the object with DestroyObjectImmediate after delay seconds of game time, in the
// fixed-step or after-update pass that first finds it due. Destroying it earlier cancels it.
void DestroyObjectDelayed(Object* object, float delay);
