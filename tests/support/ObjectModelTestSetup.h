// Starts the object model once per test binary, as engine start-up does: the stub class kit,
// FakeMonoBehaviour for class 114 and any real classes the caller puts in place, the registry,
// message numbering, the manager class ids, class initialisation, the message handler tables,
// and a notification manager in its slot (instance id 2, as a loaded global manager).
#pragma once

namespace Korva {
class GameObject;
}

// replaceClasses (may be null) runs after the kit has recorded its callbacks and before the
// registry starts; it puts real classes in place with Object::ReplaceClassCallbacks.
void StartObjectModelForTests(void (*replaceClasses)() = nullptr);

// Destroys every live game manager, each made not persistent first, and clears all manager
// slots: a clean table for the next load.
void DestroyAllGameManagers();

// Destroys a scene object as the engine's destruction does, without the scene area: deactivated
// for destruction if active, then its components newest first, each taken off the object, then
// the object itself. Components keep a direct pointer to their object, so it never goes alone.
void DestroySceneObjectNow(Korva::GameObject& gameObject);
