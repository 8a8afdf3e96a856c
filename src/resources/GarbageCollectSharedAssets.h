// The unused-asset collector: a mark-and-sweep collection over engine objects that unloads every
// object no longer reachable from the scene, the managers, asset bundles, objects with hide flag
// 4 and, on request, from script variables. References are enumerated by the reference-remap
// pass; marks live in each object's own flags word.
#pragma once

#include <vector>

#include "baseclasses/GameObject.h"
#include "serialize/GenerateIDFunctor.h"

// The collector's marks in the object flags word.
enum GarbageCollectorMark : UInt16 {
  kGCReached = 0x10,             // found reachable: scheduled or done
  kGCHandled = 0x20,             // references followed, or never followed
  kGCScriptInstanceLost = 0x40,  // a script behaviour whose managed instance was collected
};

// Hide flag that keeps an object (and what it references) from being unloaded.
constexpr int kHideFlagDontUnload = 4;

// The options of the marking pass; handed unchanged to every class transfer it visits.
constexpr TransferOptions kGarbageCollectTransferOptions = 0x2002000;

// The functor of the marking pass: every live object a visited reference names is marked.
class GarbageCollector : public GenerateIDFunctor {
 public:
  GarbageCollector();
  // Marks the live object with the id (never loads one); gives the id unchanged.
  SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags metaFlags) override;
  ~GarbageCollector() override;

  std::vector<Object*>& GetMarkStack() { return m_MarkStack; }

 private:
  std::vector<Object*> m_MarkStack;
};

// Whether the object's references are never followed: the virtual answer, or a class that
// holds no references the collector must keep alive (meshes, textures, asset bundles, the
// resource manager, script assets, the script mapper, the network manager).
bool IgnoresReferenceScan(const Object& object);

// Sets reached and handled on an object whose references are never followed, else sets reached
// and pushes it on the mark stack.
void MarkObject(GarbageCollector& collector, Object& object);
// Marks from the roots, then drains the stack depth first. With expandGameObjects a
// non-persistent game object root marks its components directly (its transform without
// following the transform's links).
void MarkFromRoots(GarbageCollector& collector, const std::vector<Object*>& roots,
                   bool expandGameObjects);
// Frees a game object and its loaded components without any callback, under the object-creation
// lock.
void FreeGameObjectAndComponents(Korva::GameObject& gameObject);

// Runs one collection and prints its console line; gives the number of objects unloaded. With
// includeScriptReferences, objects that script variables still reference are kept alive together
// with what they reference.
int GarbageCollectSharedAssets(bool includeScriptReferences);
