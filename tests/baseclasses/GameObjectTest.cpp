/*
 * Tests how a game object and its components keep each other up to date: attaching and removing,
 * activation, the mask of supported messages, layers, tags, shared names and hide flags, and the
 * repair of inconsistent links after loading. Objects are made through a SceneScope, and objects
 * created outside it are handed over with Track. Call order is checked through a CallTrace, and
 * errors through a LogCapture, each created after the setup whose calls or messages it should not
 * see.
 */
#include <gtest/gtest.h>

#include "CallTrace.h"
#include "LogCapture.h"
#include "ObjectModelFixture.h"
#include "baseclasses/GameObject.h"

using Korva::Component;
using Korva::GameObject;

namespace {

// A persistent source that loads nothing, but can claim that an id is available or describe it as
// an object of a file. This lets a test reach the cases in which a reference looks valid and still
// resolves to null.
class FakeAvailability : public PersistentObjectSource {
 public:
  FakeAvailability() { SetPersistentObjectSource(this); }
  ~FakeAvailability() override { SetPersistentObjectSource(nullptr); }
  Object* LoadObject(SInt32) override { return nullptr; }
  Object* LoadObjectThreaded(SInt32) override { return nullptr; }
  bool IsInstanceIDAvailable(SInt32 id) override { return id == available; }
  void MakeObjectUnpersistent(Object&) override {}
  SInt32 FileIDAndPathIDToInstanceID(SInt32, SInt32) override { return 0; }
  void InstanceIDToFileIDAndPathID(SInt32, SInt32*, SInt32*) override {}
  // An empty description means that the id belongs to no stored object. That decides whether a
  // failed reference is reported or is silently null.
  std::string DescribeStoredObject(SInt32 id) override {
    return id == stored || id == storedMissing ? "'level0' object " + std::to_string(id) : "";
  }
  SInt32 available = 0;
  SInt32 stored = 0;         // described as an object of a file
  SInt32 storedMissing = 0;  // described, but nothing loads it
};

std::vector<std::string> Messages(const LogCapture& capture) {
  std::vector<std::string> messages;
  for (const LogRecord& record : capture.Records()) messages.push_back(record.message);
  return messages;
}

}  // namespace

TEST(GameObject, AttachAwakesByActiveStateAndUpdatesTheMask) {
  // Declared before the scope, so it is destroyed after it: the components made in the scope were
  // given a pointer to this script.
  FakeScript script;
  script.name = "S";
  script.messageMethods = {"OnCollisionStay"};
  SceneScope scope;
  GameObject& inactive = scope.NewGameObject("inactive");
  GameObject& active = scope.NewGameObject("active", true);
  EXPECT_EQ(inactive.GetSupportedMessages(), 0u);  // as constructed
  FakeMonoBehaviour& a = scope.AddScript(inactive, &script);
  FakeMonoBehaviour& b = scope.AddScript(active, &script);
  // Attaching awakes the component at once, with mode 0 on an inactive object and mode 8 on an
  // active one.
  EXPECT_EQ(a.GetAwakeModes(), std::vector<int>{0});
  EXPECT_EQ(b.GetAwakeModes(), std::vector<int>{8});
  EXPECT_EQ(&a.GetGameObject(), &inactive);
  // An inactive object does not work out its mask and claims every message. Only the active one
  // has the exact mask, here just the bit for OnCollisionStay.
  EXPECT_EQ(inactive.GetSupportedMessages(), 0xFFFFFFFFu);
  EXPECT_EQ(active.GetSupportedMessages(), 1u);
  EXPECT_TRUE(b.IsActive());
  EXPECT_FALSE(a.IsActive());
}

// Enter and exit share one bit, so either method alone gives 2. The last case combines all three
// bits: 1 + 2 + 16 = 19. Deactivating replaces the mask with all ones.
TEST(GameObject, SupportedMessageBitsFromScripts) {
  struct Case {
    std::set<std::string> methods;
    UInt32 mask;
  } cases[] = {{{}, 0u},
               {{"OnCollisionStay"}, 1u},
               {{"OnCollisionEnter"}, 2u},
               {{"OnCollisionExit"}, 2u},
               {{"OnWillRenderObject"}, 16u},
               {{"OnCollisionStay", "OnCollisionExit", "OnWillRenderObject"}, 19u}};
  for (const Case& c : cases) {
    FakeScript script;
    script.messageMethods = c.methods;
    SceneScope scope;
    GameObject& go = scope.NewGameObject("go", true);
    scope.AddScript(go, &script);
    EXPECT_EQ(go.GetSupportedMessages(), c.mask);
    go.Deactivate();
    EXPECT_EQ(go.GetSupportedMessages(), 0xFFFFFFFFu);
  }
}

TEST(GameObject, QueryComponentByDerivationAndExactClass) {
  SceneScope scope;
  GameObject& go = scope.NewGameObject("go");
  Component& transform = scope.Add(go, 4);
  FakeMonoBehaviour& behaviour = scope.AddScript(go, nullptr);
  scope.Add(go, 108);
  // The query by derivation returns the first match in attachment order, so the script (114) wins
  // over the light (108). The exact query finds nothing, since no component is of class 8 itself.
  EXPECT_EQ(go.QueryComponent(8), &behaviour);
  EXPECT_EQ(go.QueryComponentExact(8), nullptr);
  EXPECT_EQ(go.QueryComponentExact(4), &transform);
  EXPECT_EQ(go.QueryComponent(56), nullptr);
  EXPECT_EQ(go.CountDerivedComponents(8), 2);
  EXPECT_EQ(go.CountDerivedComponents(2), 3);
  EXPECT_EQ(go.GetComponentIndex(&behaviour), 1);
  EXPECT_EQ(go.GetComponentClassIDAtIndex(1), 114);
  // Removal cuts both directions: the component loses its game object and the list closes up,
  // leaving two entries.
  go.RemoveComponentAtIndex(1);
  EXPECT_EQ(behaviour.GetGameObjectPtr(), nullptr);
  EXPECT_EQ(go.GetComponentIndex(&behaviour), -1);
  EXPECT_EQ(go.GetComponentCount(), 2);
}

TEST(GameObject, ActivateAndDeactivateOnlyChangeState) {
  FakeScript script;
  script.name = "S";
  SceneScope scope;
  GameObject& go = scope.NewGameObject("go");
  scope.AddScript(go, &script);
  // Created after the script is attached, so the awake that attaching causes is not in the trace.
  CallTrace trace;
  go.Deactivate();
  EXPECT_TRUE(trace.Entries().empty());
  // Only a real change of state reaches the components: the repeated calls add nothing, and the
  // mode given to Deactivate is passed on to them.
  go.Activate();
  go.Activate();
  go.Deactivate(1);
  go.Deactivate(1);
  EXPECT_EQ(trace.Entries(), (std::vector<std::string>{"Awake S 8", "Deactivate S 1"}));
}

TEST(GameObject, PersistentSceneObjectCannotBeActivated) {
  LogCapture capture;
  SceneScope scope;
  GameObject& go = scope.NewGameObject("Stored");
  Object::SetIsPersistent(&go, true);
  go.Activate();
  EXPECT_FALSE(go.IsActive());
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].message,
            "GameObjects stored in assets can not be made active! (Stored)");
  EXPECT_EQ(capture.Records()[0].mode, kLogModeError);
  EXPECT_EQ(capture.Records()[0].instanceID, go.GetInstanceID());
  // Cleared before the object is destroyed, because destroying a persistent object involves the
  // persistent source and this test installs none.
  Object::SetIsPersistent(&go, false);
}

TEST(GameObject, LayerRangeIsChecked) {
  LogCapture capture;
  StubCallRecorder recorder;
  SceneScope scope;
  GameObject& go = scope.NewGameObject("go", true);
  scope.Add(go, 65);
  // Drops the calls recorded during setup, so that the checks below see only what SetLayer causes.
  recorder.Clear();
  // The values just outside both ends of the range. Each is refused with an error, the layer stays
  // 0, and the components are not told.
  for (int layer : {32, -1}) {
    go.SetLayer(layer);
    EXPECT_EQ(go.GetLayer(), 0u);
  }
  EXPECT_EQ(capture.Count("A game object can only be in one layer. The layer needs to be in the "
                          "range [0...31]"),
            2);
  EXPECT_TRUE(recorder.Calls().empty());
  go.SetLayer(31);
  EXPECT_EQ(go.GetLayer(), 31u);
  ASSERT_EQ(recorder.Calls().size(), 1u);
  EXPECT_EQ(recorder.Calls()[0].message, "OnLayersChanged");
}

TEST(GameObject, ActiveListsFollowActivationAndTag) {
  SceneScope scope;
  Korva::ActiveGameObjectLists& lists = Korva::GetActiveGameObjectLists();
  // The lists are shared by all active objects, so the test compares with the sizes found at the
  // start and not with fixed numbers.
  size_t tagged = lists.tagged.size(), untagged = lists.untagged.size();
  GameObject& go = scope.NewGameObject("go");
  EXPECT_FALSE(go.GetActiveListNode().IsInList());
  go.Activate();
  EXPECT_EQ(lists.untagged.size(), untagged + 1);
  // 0x10005 & 0xFFFF is 5. As the tag is not 0, the active object moves from the untagged list to
  // the tagged one.
  go.SetTag(0x10005);  // kept to 16 bits
  EXPECT_EQ(go.GetTag(), 5);
  EXPECT_EQ(lists.tagged.size(), tagged + 1);
  EXPECT_EQ(lists.untagged.size(), untagged);
  EXPECT_EQ(&*lists.tagged.back(), &go);
  go.Deactivate();
  EXPECT_EQ(lists.tagged.size(), tagged);
  go.SetTag(0);  // inactive: not refiled
  EXPECT_EQ(lists.untagged.size(), untagged);
}

TEST(GameObject, AwakeAfterLoadFilesAnActiveObjectAndComputesItsMask) {
  FakeScript script;
  script.messageMethods = {"OnWillRenderObject"};
  SceneScope scope;
  GameObject& go = scope.NewGameObject("loaded");
  scope.AddScript(go, &script);
  // Sets the flag alone, without filing the object in an active list. AwakeFromLoad has to catch
  // up on the filing and on the message mask.
  go.SetActiveFlagRecursively(true);  // the active flag as a read pass leaves it
  EXPECT_FALSE(go.GetActiveListNode().IsInList());
  go.AwakeFromLoad(kAwakeFromLoad);
  EXPECT_TRUE(go.GetActiveListNode().IsInList());
  EXPECT_EQ(go.GetSupportedMessages(), 16u);
  go.Deactivate();
}

TEST(GameObject, NamesAndHideFlagsAreShared) {
  SceneScope scope;
  GameObject& go = scope.NewGameObject("Hero");
  Component& light = scope.Add(go, 108);
  EXPECT_STREQ(light.GetName(), "Hero");
  light.SetName("Villain");
  EXPECT_STREQ(go.GetName(), "Villain");
  // Only the low four bits are kept: 0x35 & 0xF is 5. The value is passed on to the components
  // already attached.
  go.SetHideFlags(0x35);
  EXPECT_EQ(go.GetHideFlags(), 5);
  EXPECT_EQ(light.GetHideFlags(), 5);
  Component& late = scope.Add(go, 33);
  EXPECT_EQ(late.GetHideFlags(), 5);  // attaching passes the hide flags on
  go.RemoveComponentAtIndex(1);
  // A component has no name of its own. It answers with the name of its game object, or with its
  // class name once it is detached.
  EXPECT_STREQ(late.GetName(), "MeshFilter");
}

// Preparing for destruction marks the object and deactivates its components with mode 3, which
// lets them tell it from a plain deactivation.
TEST(GameObject, PrepareForDestroyDeactivatesWithMode3) {
  FakeScript script;
  script.name = "S";
  SceneScope scope;
  GameObject& go = scope.NewGameObject("go", true);
  scope.AddScript(go, &script);
  CallTrace trace;
  go.PrepareForDestroy();
  EXPECT_TRUE(go.IsDestroying());
  EXPECT_EQ(trace.Entries(), std::vector<std::string>{"Deactivate S 3"});
  EXPECT_EQ(go.GetSupportedMessages(), 0xFFFFFFFFu);
}

TEST(CheckConsistency, RepairsAfterLoad) {
  FakeAvailability availability;
  SceneScope scope;
  GameObject& go = scope.NewGameObject("loaded");
  GameObject& other = scope.NewGameObject("other");
  Component& transform = *static_cast<Component*>(
      scope.Track(Object::CreateObjectOfClass(4, 0, kMemBaseObject, kCreateObjectLocked)));
  Component& broken = *static_cast<Component*>(
      scope.Track(Object::CreateObjectOfClass(33, 0, kMemBaseObject, kCreateObjectLocked)));
  Component& foreign = *static_cast<Component*>(
      scope.Track(Object::CreateObjectOfClass(108, 0, kMemBaseObject, kCreateObjectLocked)));
  // Points the light at another object while the list of go will name it too. Such a component is
  // dropped from go and not taken over.
  foreign.SetGameObjectInternal(&other);
  transform.SetGameObjectInternal(&go);
  // As a read pass leaves them: unresolved references by id.
  GameObject::Container& pairs = go.GetComponentContainer();
  // Builds an entry that holds a class id and an unresolved instance id, so that CheckConsistency
  // has to do the resolving itself.
  auto pair = [](int classID, SInt32 id) {
    GameObject::ComponentPair p{classID, {}};
    p.second.SetInstanceID(id);
    return p;
  };
  pairs.push_back(pair(4, transform.GetInstanceID()));
  pairs.push_back(pair(65, -999990));  // neither live nor loadable
  pairs.push_back(pair(33, broken.GetInstanceID()));
  pairs.push_back(pair(108, foreign.GetInstanceID()));
  pairs.push_back(pair(54, 4242));  // available but it resolves to nothing
  availability.available = 4242;
  // Of the five entries, the transform is sound and the mesh filter lacks only its link back,
  // which is repaired. The other three are removed. For the two that have no object, the class
  // name in the message comes from the class id stored in the entry.
  LogCapture capture;
  go.CheckConsistency();
  EXPECT_EQ(Messages(capture),
            (std::vector<std::string>{
                "Component BoxCollider could not be loaded when loading game object. Cleaning up!",
                "Component (MeshFilter) has a broken GameObject reference. Fixing!",
                "Failed to load component (Light)! Removing it!",
                "Failed to load component (Rigidbody)! Removing it!"}));
  for (const LogRecord& record : capture.Records()) {
    EXPECT_EQ(record.mode, kLogModeError);
    EXPECT_EQ(record.instanceID, go.GetInstanceID());
  }
  ASSERT_EQ(go.GetComponentCount(), 2);
  EXPECT_EQ(&go.GetComponentAtIndex(0), &transform);
  EXPECT_EQ(&go.GetComponentAtIndex(1), &broken);
  EXPECT_EQ(broken.GetGameObjectPtr(), &go);
  // The rejected light gets hide flags of 13 but keeps its link to the object it belongs to.
  EXPECT_EQ(foreign.GetHideFlags(), 13);
  EXPECT_EQ(foreign.GetGameObjectPtr(), &other);
}

TEST(CheckConsistency, MissingTransformIsAddedOnce) {
  SceneScope scope;
  GameObject& go = scope.NewGameObject("bare");
  scope.Add(go, 33);
  LogCapture capture;
  go.CheckConsistency();
  // The second run finds the transform added by the first and must stay silent, which keeps the
  // count at 1.
  go.CheckConsistency();
  EXPECT_EQ(capture.Count("Transform component could not be found on game object. Adding one!"), 1);
  ASSERT_NE(go.QueryComponentExact(4), nullptr);
  // This transform was made by CheckConsistency and not through the scope, so it is handed over
  // here.
  scope.Track(go.QueryComponentExact(4));
}

TEST(CheckConsistency, ComponentRejoinsTheSceneObjectItNames) {
  SceneScope scope;
  GameObject& go = scope.NewGameObject("go");
  Component& light = *static_cast<Component*>(
      scope.Track(Object::CreateObjectOfClass(108, 0, kMemBaseObject, kCreateObjectLocked)));
  // Sets only the link from the component to the object; the object's own list stays empty. The
  // check has to add the missing entry, and a second check then finds nothing to repair.
  light.SetGameObjectInternal(&go);
  LogCapture capture;
  light.CheckConsistency();
  EXPECT_EQ(Messages(capture),
            std::vector<std::string>{
                "CheckConsistency: GameObject does not reference component Light. Fixing."});
  EXPECT_EQ(go.GetComponentIndex(&light), 0);
  capture.Clear();
  light.CheckConsistency();
  EXPECT_TRUE(capture.Records().empty());
}

// References followed from stored data check the class of what they find: a wrong-class or
// unloadable object of a file is null with one error naming the file and object, however often
// it is followed; a run-time object that is gone is simply null.
TEST(GameObject, StoredReferencesAreClassCheckedAndReportedOnce) {
  SceneScope scope;
  FakeAvailability source;
  GameObject& gameObject = scope.NewGameObject("g");
  // Describes the live game object as stored in a file, so that following its id as a Component
  // counts as a stored reference of the wrong class.
  source.stored = gameObject.GetInstanceID();
  source.storedMissing = 0x7FFFFF00;

  LogCapture capture;
  LazyPPtr<Component> wrongClass;
  wrongClass.SetInstanceID(gameObject.GetInstanceID());
  EXPECT_EQ(wrongClass.Resolve(), nullptr);
  EXPECT_TRUE(wrongClass.IsResolved());
  // Follows the same id a second time through the other reference type. It is null again, but the
  // message list below holds only one error for it.
  EXPECT_TRUE(PPtr<Component>(gameObject.GetInstanceID()).IsNull());
  EXPECT_EQ(PPtr<GameObject>(gameObject.GetInstanceID()).Dereference(), &gameObject);
  LazyPPtr<Component> missing;
  missing.SetInstanceID(source.storedMissing);
  EXPECT_EQ(missing.Resolve(), nullptr);
  LazyPPtr<Component> gone;
  // This id is neither live nor described by the source, so resolving it gives null without a
  // message.
  gone.SetInstanceID(0x7FFFFE00);
  EXPECT_EQ(gone.Resolve(), nullptr);

  // Two errors for four references that fail. The id in the second message is 0x7FFFFF00 in
  // decimal, 2147483392.
  EXPECT_EQ(Messages(capture),
            (std::vector<std::string>{
                "A stored reference to 'level0' object " + std::to_string(source.stored) +
                    " (instance " + std::to_string(source.stored) +
                    ") names an object of class GameObject, not Component: it is treated as "
                    "missing",
                "A stored reference to 'level0' object 2147483392 (instance 2147483392) names "
                "an object of class Component that could not be loaded: it is treated as "
                "missing"}));
}
