/*
 * Runs a mark-and-sweep pass over the live engine objects. Roots are gathered and marked first,
 * and the mark stack is drained by transferring objects through a functor that marks whatever they
 * reference. Script wrappers are then made weak across a managed collection, and the survivors can
 * add further marks. The sweep runs under the storage and object-creation locks and frees game
 * objects first, then unattached and lost behaviours, then the remaining unmarked objects. Marks
 * live in the objects' temporary flags, so they must be cleared before tracing starts. The sweep
 * keeps ids instead of pointers, because one free can remove objects listed later.
 */
#include "resources/GarbageCollectSharedAssets.h"

#include <chrono>

#include "baseclasses/GameManager.h"
#include "baseclasses/InstanceIDMap.h"
#include "core/Logging.h"
#include "resources/ResourceHosts.h"
#include "serialize/ReferenceRemapTransfer.h"

using Korva::Component;
using Korva::GameObject;

namespace {

const char* const kGarbageCollectSource = "Runtime/Misc/GarbageCollectSharedAssets";
constexpr int kGameObjectClassID = 1;
constexpr int kTransformClassID = 4;
constexpr int kMonoBehaviourClassID = 114;
constexpr int kAssetBundleClassID = 142;

// The classes whose objects hold no references worth following.
constexpr int kReferenceScanIgnoredClasses[] = {
    43,   // Mesh
    27,   // Texture and every texture class
    142,  // AssetBundle
    147,  // ResourceManager
    115,  // MonoScript
    94,   // ScriptMapper
    149,  // NetworkManager
};

inline bool HasMark(const Object& object, UInt16 mark) {
  return (object.GetTemporaryFlags() & mark) != 0;
}
inline void AddMarks(Object& object, UInt16 marks) {
  object.SetTemporaryFlags(static_cast<UInt16>(object.GetTemporaryFlags() | marks));
}

int RegisteredObjectCount() { return static_cast<int>(Object::GetLiveObjectMap().LiveCount()); }

bool IsScriptBehaviourClass(int classID) {
  return Object::IsDerivedFromClassID(classID, kMonoBehaviourClassID);
}

// Transferring an object calls GenerateInstanceID for its references, which pushes newly found
// objects onto this same stack. The object is therefore popped before its transfer, not after. The
// explicit stack keeps long reference chains from becoming deep recursion.
void DrainMarkStack(GarbageCollector& collector) {
  std::vector<Object*>& stack = collector.GetMarkStack();
  if (stack.empty()) return;
  ReferenceRemapTransfer transfer(kGarbageCollectTransferOptions, false);
  transfer.SetGenerateIDFunctor(&collector);
  while (!stack.empty()) {
    Object* object = stack.back();
    stack.pop_back();
    object->VirtualTransfer(transfer);
    AddMarks(*object, kGCReached | kGCHandled);
  }
}

}  // namespace

GarbageCollector::GarbageCollector() { m_MarkStack.reserve(1024); }
GarbageCollector::~GarbageCollector() = default;

// The reached test ends cycles: if A references B and B references A, A is already marked when B
// is visited and is not pushed again.
SInt32 GarbageCollector::GenerateInstanceID(SInt32 instanceID, TransferMetaFlags) {
  if (instanceID != 0) {
    Object* object = Object::LookupInstanceID(instanceID);
    if (object != nullptr && !HasMark(*object, kGCReached)) MarkObject(*this, *object);
  }
  return instanceID;
}

bool IgnoresReferenceScan(const Object& object) {
  if (object.ShouldIgnoreInReferenceScan()) return true;
  const int classID = object.GetClassIDVirtual();
  // The test is by derivation, so the one entry 27 covers the texture subclasses too.
  for (int ignored : kReferenceScanIgnoredClasses)
    if (Object::IsDerivedFromClassID(classID, ignored)) return true;
  return false;
}

// Reached is set when the object is pushed, not when it is popped, so an object still waiting on
// the stack is not pushed twice. Callers test for the mark first; this function does not.
void MarkObject(GarbageCollector& collector, Object& object) {
  if (IgnoresReferenceScan(object)) {
    AddMarks(object, kGCReached | kGCHandled);
  } else {
    AddMarks(object, kGCReached);
    collector.GetMarkStack().push_back(&object);
  }
}

void MarkFromRoots(GarbageCollector& collector, const std::vector<Object*>& roots,
                   bool expandGameObjects) {
  for (Object* root : roots) {
    if (expandGameObjects && !root->IsPersistent() &&
        Object::IsDerivedFromClassID(*root, kGameObjectClassID)) {
      GameObject& gameObject = static_cast<GameObject&>(*root);
      // The game object is marked handled without being pushed, so its own transfer is not run for
      // this root; its components are taken from the container instead.
      AddMarks(gameObject, kGCReached | kGCHandled);
      for (GameObject::ComponentPair& entry : gameObject.GetComponentContainer()) {
        Component* component = entry.second.Resolve();
        if (component == nullptr || HasMark(*component, kGCReached)) continue;
        if (entry.first == kTransformClassID)
          AddMarks(*component, kGCReached | kGCHandled);  // the hierarchy links are not followed
        else
          MarkObject(collector, *component);
      }
    } else if (!HasMark(*root, kGCReached)) {
      // Roots may repeat, for instance a manager that also has the hide flag; the reached test
      // drops the second one.
      MarkObject(collector, *root);
    }
  }
  DrainMarkStack(collector);
}

// The sweep calls this while it already holds the object-creation lock, so that lock has to allow
// nesting. The game object goes last because the loop reads its component container.
void FreeGameObjectAndComponents(GameObject& gameObject) {
  LockObjectCreation();
  for (GameObject::ComponentPair& entry : gameObject.GetComponentContainer()) {
    LazyPPtr<Component>& reference = entry.second;
    // The word is a pointer only when the reference is resolved; otherwise the component has to be
    // found by its instance id.
    if (reference.IsResolved()) {
      FreeObject(reinterpret_cast<Component*>(reference.GetWord()));
    } else {
      // Only what is in memory; nothing is loaded to be freed.
      FreeObject(Object::LookupInstanceID(reference.GetInstanceID()));
    }
  }
  FreeObject(&gameObject);
  UnlockObjectCreation();
}

int GarbageCollectSharedAssets(bool includeScriptReferences) {
  const auto start = std::chrono::steady_clock::now();
  const int registeredBefore = RegisteredObjectCount();

  // Clear the marks and find the roots.
  std::vector<Object*> objects;
  Object::FindObjectsOfType(0, &objects, false);
  std::vector<Object*> roots;
  std::vector<Object*> wrapped;
  std::vector<SInt32> gameObjects;
  for (Object* object : objects) {
    // Roots are only collected in this loop. Marking them here would fail, because a later
    // iteration could clear a mark just set on a referenced object.
    object->SetTemporaryFlags(0);
    if (object->GetScriptHandle() != 0 || object->GetCachedScriptingObject() != nullptr)
      wrapped.push_back(object);
    const int classID = object->GetClassIDVirtual();
    const bool isGameObject = Object::IsDerivedFromClassID(classID, kGameObjectClassID);
    if (isGameObject) gameObjects.push_back(object->GetInstanceID());
    // A persistent game object is not a root for being a game object; it survives only if
    // something reaches it or another rule applies.
    if (isGameObject && !object->IsPersistent())
      roots.push_back(object);
    else if (classID == kAssetBundleClassID)
      roots.push_back(object);
    else if ((object->GetHideFlags() & kHideFlagDontUnload) != 0)
      roots.push_back(object);
  }
  for (int slot = 0; slot < kManagerCount; ++slot)
    if (Object* manager = GetManagerFromContext(slot)) roots.push_back(manager);

  GarbageCollector collector;
  MarkFromRoots(collector, roots, true);

  // Script references: every wrapper not owned by a reachable behaviour is held only weakly
  // across a full managed collection; what survives was referenced by scripts.
  auto isHandledBehaviour = [](Object* object) {
    return IsScriptBehaviourClass(object->GetClassIDVirtual()) && HasMark(*object, kGCHandled);
  };
  // This test must give the same answer in the loop that restores strong references, or a wrapper
  // would stay weak.
  for (Object* object : wrapped)
    if (!isHandledBehaviour(object)) Object::SetScriptReferenceWeak(object);
  ResourceScriptHost* scripts = GetResourceScriptHost();
  if (scripts != nullptr) scripts->CollectAllGenerations();
  for (Object* object : wrapped) {
    if (isHandledBehaviour(object)) continue;
    const bool survived = Object::RestoreStrongScriptReference(object);
    // Marking only fills the stack here. Draining inside the loop could turn a later behaviour
    // into a handled one, which would then be skipped and keep its weak reference.
    if (survived && includeScriptReferences && !HasMark(*object, kGCReached))
      MarkObject(collector, *object);
    if (!survived && IsScriptBehaviourClass(object->GetClassIDVirtual()))
      AddMarks(*object, kGCScriptInstanceLost);
  }
  // With no roots this call only drains what the surviving script references pushed.
  MarkFromRoots(collector, {}, false);

  // The storage's lock comes before the object-creation lock (docs/architecture.md): freeing
  // persistent objects, reloading and closing files below all take it.
  AssetStorage* storage = GetAssetStorage();
  if (storage != nullptr) storage->Lock();
  LockObjectCreation();
  // Non-persistent game objects were all handled as roots, so those freed here are persistent ones
  // that nothing reached.
  for (SInt32 instanceID : gameObjects) {
    Object* object = Object::LookupInstanceID(instanceID);
    if (object != nullptr && !HasMark(*object, kGCHandled))
      FreeGameObjectAndComponents(static_cast<GameObject&>(*object));
  }

  std::vector<SInt32> unloadList;
  std::vector<SInt32> unattachedList;
  std::vector<SInt32> lostList;
  objects.clear();
  // The list is gathered anew because pointers from the first pass may refer to objects just
  // freed.
  Object::FindObjectsOfType(0, &objects, false);
  for (Object* object : objects) {
    const int classID = object->GetClassIDVirtual();
    const bool handled = HasMark(*object, kGCHandled);
    if (!IsScriptBehaviourClass(classID)) {
      if (handled) continue;
      if (Object::IsDerivedFromClassID(classID, kGameObjectClassID)) {
        LogAt(kLogModeError, "Marking game object for unloading BUG",
              LogSite{kGarbageCollectSource, 570}, object->GetInstanceID());
        continue;
      }
      unloadList.push_back(object->GetInstanceID());
      continue;
    }
    Component& behaviour = static_cast<Component&>(*object);
    const bool hasGameObject = behaviour.GetGameObjectReference().GetInstanceID() != 0;
    // An unhandled behaviour that has a game object and kept its script instance goes on no list;
    // it is freed only together with its game object.
    if (!hasGameObject && !handled) {
      unattachedList.push_back(object->GetInstanceID());
    } else if (HasMark(*object, kGCScriptInstanceLost)) {
      // The instance is rebuilt now, and the object's data is reloaded from disk in a later loop.
      // A lost behaviour without a game object is freed there instead.
      if (hasGameObject && scripts != nullptr) scripts->RebuildScriptInstance(*object);
      lostList.push_back(object->GetInstanceID());
    }
  }

  for (SInt32 instanceID : unattachedList) {
    Object* object = Object::LookupInstanceID(instanceID);
    if (object == nullptr) continue;
    // A script host can refuse the release and so keep the behaviour; without a host it is
    // released directly.
    const bool release = scripts == nullptr || scripts->ReleaseUnattachedBehaviour(*object);
    // The release step may run script code that frees the object itself.
    if (release) FreeObject(Object::LookupInstanceID(instanceID));
  }

  for (SInt32 instanceID : lostList) {
    Object* object = DereferencePPtr(instanceID);
    if (object == nullptr) continue;
    Component& behaviour = static_cast<Component&>(*object);
    if (behaviour.GetGameObjectReference().GetInstanceID() != 0) {
      if (storage != nullptr) storage->ReloadFromDisk(object);
    } else {
      FreeObject(object);
    }
  }

  for (SInt32 instanceID : unloadList) {
    Object* object = Object::LookupInstanceID(instanceID);
    // Marks and hide flags are read again because script code run by the release step may have
    // changed them since the list was built.
    if (object == nullptr || HasMark(*object, kGCHandled) ||
        (object->GetHideFlags() & kHideFlagDontUnload) != 0)
      continue;
    // A persistent object stays known to its file by id and is read again when asked for.
    FreeObject(object);
  }

  const int registeredNow = RegisteredObjectCount();
  // This is the net change in live objects: 1200 before and 1150 now gives 50. Objects created
  // during the run lower the figure.
  const int unloaded = registeredBefore - registeredNow;
  if (storage != nullptr) storage->UnloadNonDirtyStreams();
  // The locks are released in the reverse of the order in which they were taken.
  UnlockObjectCreation();
  if (storage != nullptr) storage->Unlock();

  const double milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  PrintConsole(
      "\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d. Operation "
      "took %f ms.\n",
      unloaded, registeredNow, milliseconds);
  return unloaded;
}
