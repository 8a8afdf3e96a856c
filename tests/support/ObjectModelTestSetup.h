// Starts the object model once per test binary, as engine start-up does: the stub class kit,
// FakeMonoBehaviour for class 114 and any real classes the caller puts in place, the registry,
// message numbering, the manager class ids, class initialisation, the message handler tables,
// and a notification manager in its slot (instance id 2, as a loaded global manager).
#pragma once

// replaceClasses (may be null) runs after the kit has recorded its callbacks and before the
// registry starts; it puts real classes in place with Object::ReplaceClassCallbacks.
void StartObjectModelForTests(void (*replaceClasses)() = nullptr);

// Destroys every live game manager, each made not persistent first, and clears all manager
// slots: a clean table for the next load.
void DestroyAllGameManagers();
