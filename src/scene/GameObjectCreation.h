// Small services around scene objects: creating a game object with a name and components,
// finding active game objects by tag and the main camera, finding a component by class or
// script, sending one message to every active game object, and the text describing an object.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/Behaviour.h"
#include "baseclasses/GameObject.h"

// A new active game object with the components of the null-terminated name list that could be
// added (required ones come along). The object is active before any component is added.
Korva::GameObject& CreateGameObject(const std::string& name, const char* componentName, ...)
    __attribute__((sentinel));
Korva::GameObject& CreateGameObjectWithComponents(const std::string& name,
                                                  const char* const* componentNames);
// Reset (tag and layer 0), name, awake as created at run time, activate.
void InitializeNewGameObject(Korva::GameObject& gameObject, const std::string& name);
// Reset, reset with context, then awake as attached to an inactive scene object.
void ResetAndAwakeObject(Object& object);

// The first active game object with the tag, in filing order; null for tag 0.
Korva::GameObject* FindGameObjectWithTag(int tag);
// Appends every active game object with the tag, in filing order.
void FindGameObjectsWithTag(int tag, std::vector<Korva::GameObject*>* result);
// The camera of the first game object tagged "MainCamera" whose camera is enabled, or null.
Behaviour* FindMainCamera();
// The first component of the class (or derived from it); for MonoBehaviour the first script
// component whose script instance is of the script's class or a subclass of it.
Korva::Component* GetComponentOfClassOrScript(Korva::GameObject& gameObject, int classID,
                                              Object* script);

// Sends the message to every game object active when the call starts, in ascending instance id
// order; a receiver that destroys or deactivates a later object keeps it from being sent to.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);

// "name (type)" with "KorvaEngine." and the class name, or a script's full class name; "null"
// for null.
std::string ObjectToDisplayString(Object* object);
