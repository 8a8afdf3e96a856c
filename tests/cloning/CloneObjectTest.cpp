// Copies of scene hierarchies and assets: structure, names, data, reference remapping, activity,
// hide flags, pose and the awake order.
#include <gtest/gtest.h>

#include <algorithm>

#include "CloneTestSupport.h"
#include "cloning/CloneObject.h"

using Korva::GameObject;

namespace {

// The pointers stay null until BuildPrefab runs, so a test that needs the hierarchy calls it
// first; the asset and bare object tests do without it.
class CloneObjectTest : public CloneTest {
 protected:
  // Root (Transform, probe) with children A (Transform, probe, behaviour) and B (Transform);
  // A has a child A1 (Transform, probe).
  void BuildPrefab() {
    root = &NewSceneObject("Root");
    // A is parented before B, which makes A child 0 and B child 1 of the root. The tests find the
    // copied children by these indices.
    a = &NewSceneObject("A", &TransformOf(*root));
    b = &NewSceneObject("B", &TransformOf(*root));
    a1 = &NewSceneObject("A1", &TransformOf(*a));
    rootProbe = &Attach<ProbeComponent>(*root);
    aProbe = &Attach<ProbeComponent>(*a);
    // Attached after the probe, so A's components are Transform at 0, probe at 1 and behaviour at
    // 2.
    behaviour = &Attach<ProbeBehaviour>(*a);
    a1Probe = &Attach<ProbeComponent>(*a1);
    TransformOf(*root).SetLocalPosition(Vector3f(1, 2, 3));
    TransformOf(*a).SetLocalPosition(Vector3f(4, 5, 6));
    TransformOf(*a1).SetLocalScale(Vector3f(2, 2, 2));
    // Each probe gets its own value, so a copy that took its data from the wrong source would show
    // up.
    rootProbe->m_Value = 11;
    aProbe->m_Value = 22;
    a1Probe->m_Value = 33;
  }

  // Takes the game object but returns the child's Transform, so callers go on to GetGameObject()
  // for the child itself. The index has to be below the children count.
  static Transform& Child(GameObject& gameObject, int index) {
    return TransformOf(gameObject).GetChild(index);
  }

  GameObject* root = nullptr;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  GameObject* a1 = nullptr;
  ProbeComponent* rootProbe = nullptr;
  ProbeComponent* aProbe = nullptr;
  ProbeComponent* a1Probe = nullptr;
  ProbeBehaviour* behaviour = nullptr;
};

TEST_F(CloneObjectTest, ComponentCloneIsInsideAFullCopyOfItsHierarchy) {
  BuildPrefab();
  // Counted after the hierarchy is built, so the later difference is made up of the copies alone.
  const size_t before = LiveObjectCount();
  Object* result = CloneObject(rootProbe);
  ASSERT_NE(result, nullptr);
  // Cloning a component returns the matching component of the copy, not the game object that holds
  // it, although the whole hierarchy was copied with it.
  ASSERT_EQ(result->GetClassIDVirtual(), ProbeComponent::kClassID);
  ASSERT_NE(result, rootProbe);
  // 4 game objects, 4 transforms, 3 probes, 1 behaviour.
  EXPECT_EQ(LiveObjectCount(), before + 12);

  auto* probe = static_cast<ProbeComponent*>(result);
  GameObject& copy = probe->GetGameObject();
  EXPECT_NE(&copy, root);
  // The suffix goes to the game object's name even though a component was passed in.
  EXPECT_STREQ(copy.GetName(), "Root(Clone)");
  EXPECT_STREQ(root->GetName(), "Root");
  EXPECT_EQ(probe->m_Value, 11);
  ASSERT_EQ(copy.GetComponentCount(), 2);
  EXPECT_EQ(copy.GetComponentClassIDAtIndex(0), Transform::kClassID);
  EXPECT_EQ(copy.GetComponentClassIDAtIndex(1), ProbeComponent::kClassID);
  // The returned probe has to be the very one attached to the copied game object, not a loose
  // duplicate.
  EXPECT_EQ(&copy.GetComponentAtIndex(1), probe);

  Transform& copyTransform = TransformOf(copy);
  EXPECT_EQ(copyTransform.GetParent(), nullptr);
  EXPECT_EQ(copyTransform.GetLocalPosition(), Vector3f(1, 2, 3));
  ASSERT_EQ(copyTransform.GetChildrenCount(), 2);
  GameObject& copyA = Child(copy, 0).GetGameObject();
  GameObject& copyB = Child(copy, 1).GetGameObject();
  EXPECT_STREQ(copyA.GetName(), "A");  // only the result gets the suffix
  EXPECT_STREQ(copyB.GetName(), "B");
  EXPECT_NE(&copyA, a);
  EXPECT_EQ(Child(copy, 0).GetParent(), &copyTransform);
  EXPECT_EQ(Child(copy, 0).GetLocalPosition(), Vector3f(4, 5, 6));
  ASSERT_EQ(copyA.GetComponentCount(), 3);
  EXPECT_EQ(ComponentOf<ProbeComponent>(copyA).m_Value, 22);
  EXPECT_EQ(ComponentOf<ProbeComponent>(copyA).GetGameObjectPtr(), &copyA);
  EXPECT_EQ(copyA.GetComponentClassIDAtIndex(2), FakeMonoBehaviour::kClassID);
  // Child(copyA, 0) is the copy of A1, which has no children; the next check looks at A's own
  // Transform, which has one.
  ASSERT_EQ(Child(copyA, 0).GetChildrenCount(), 0);
  ASSERT_EQ(TransformOf(copyA).GetChildrenCount(), 1);
  GameObject& copyA1 = Child(copyA, 0).GetGameObject();
  EXPECT_STREQ(copyA1.GetName(), "A1");
  EXPECT_EQ(Child(copyA, 0).GetLocalScale(), Vector3f(2, 2, 2));
  EXPECT_EQ(ComponentOf<ProbeComponent>(copyA1).m_Value, 33);
  EXPECT_EQ(TransformOf(copyB).GetChildrenCount(), 0);

  // The sources are untouched.
  EXPECT_EQ(TransformOf(*root).GetChildrenCount(), 2);
  EXPECT_EQ(&Child(*root, 0).GetGameObject(), a);
  // An empty log means that the copy raised no message on the way.
  EXPECT_TRUE(m_Log.Records().empty());
}

TEST_F(CloneObjectTest, ChildCloneCopiesItsSubtreeOnlyAndStartsAsARoot) {
  BuildPrefab();
  // The root and B lie outside A's subtree, so they must not add to this count.
  const size_t before = LiveObjectCount();
  auto* copy = static_cast<GameObject*>(CloneObject(a));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(LiveObjectCount(), before + 7);  // A and A1: 2 objects, 2 transforms, 3 components
  EXPECT_STREQ(copy->GetName(), "A(Clone)");
  // A's source has the root as its parent, but the copy is detached and begins a hierarchy of its
  // own.
  EXPECT_EQ(TransformOf(*copy).GetParent(), nullptr);
  ASSERT_EQ(TransformOf(*copy).GetChildrenCount(), 1);
  EXPECT_STREQ(Child(*copy, 0).GetGameObject().GetName(), "A1");
  EXPECT_EQ(TransformOf(*root).GetChildrenCount(), 2);  // the copy did not join the source's father
}

TEST_F(CloneObjectTest, InternalReferencesFollowTheCopyAndExternalOnesStay) {
  BuildPrefab();
  GameObject& outside = NewSceneObject("Outside");
  ProbeAsset* asset = NewObject<ProbeAsset>();
  rootProbe->m_Target = a1;                // a game object of the copy
  rootProbe->m_Asset = asset;              // an asset
  aProbe->m_Target = &TransformOf(*root);  // a component of the copy
  aProbe->m_Asset = rootProbe;             // the cloned component itself
  a1Probe->m_Target = &outside;            // a scene object outside the copy
  a1Probe->m_Asset = PPtr<Object>();       // null stays null
  behaviour->m_Field = behaviour;          // itself

  // The targets set above point both down and up the hierarchy, so a reference can name an object
  // that is copied later than its holder. Remapping has to work in either direction.
  auto* copy = static_cast<GameObject*>(CloneObject(root));
  ASSERT_NE(copy, nullptr);
  ProbeComponent& copyRoot = ComponentOf<ProbeComponent>(*copy);
  GameObject& copyA = Child(*copy, 0).GetGameObject();
  GameObject& copyA1 = Child(copyA, 0).GetGameObject();
  ProbeComponent& copyAProbe = ComponentOf<ProbeComponent>(copyA);
  ProbeBehaviour& copyBehaviour = ComponentOf<ProbeBehaviour>(copyA);

  // References are compared by instance id: one to a copied source must carry the clone's id, and
  // one to an outside object must keep the id it had.
  EXPECT_EQ(copyRoot.m_Target.GetInstanceID(), copyA1.GetInstanceID());
  EXPECT_EQ(copyRoot.m_Asset.GetInstanceID(), asset->GetInstanceID());
  EXPECT_EQ(copyAProbe.m_Target.GetInstanceID(), TransformOf(*copy).GetInstanceID());
  EXPECT_EQ(copyAProbe.m_Asset.GetInstanceID(), copyRoot.GetInstanceID());
  EXPECT_EQ(ComponentOf<ProbeComponent>(copyA1).m_Target.GetInstanceID(), outside.GetInstanceID());
  // A null reference has id 0, which has to come through the remapping as 0.
  EXPECT_EQ(ComponentOf<ProbeComponent>(copyA1).m_Asset.GetInstanceID(), 0);
  EXPECT_EQ(copyBehaviour.m_Field.GetInstanceID(), copyBehaviour.GetInstanceID());
  // The sources keep theirs.
  EXPECT_EQ(rootProbe->m_Target.GetInstanceID(), a1->GetInstanceID());
  EXPECT_EQ(aProbe->m_Asset.GetInstanceID(), rootProbe->GetInstanceID());
}

TEST_F(CloneObjectTest, CopyIsActiveWithClearedHideFlagsAndAwokenAsCreatedAtRunTime) {
  BuildPrefab();
  root->SetHideFlags(5);  // reaches the components
  a->SetHideFlags(1);
  // The sources are made inactive so that an active copy proves that activity is set by the
  // cloning and not taken over from the source.
  for (GameObject* gameObject : {a1, a, root}) gameObject->Deactivate();
  ASSERT_FALSE(root->IsActive());
  ASSERT_FALSE(a1->IsActive());
  // Drops what building the hierarchy logged, so that the entries below stem from the clones.
  AwakeLog().clear();

  auto* copy = static_cast<GameObject*>(CloneObject(root));
  ASSERT_NE(copy, nullptr);
  GameObject& copyA = Child(*copy, 0).GetGameObject();
  GameObject& copyA1 = Child(copyA, 0).GetGameObject();
  for (GameObject* gameObject : {copy, &copyA, &copyA1}) {
    EXPECT_TRUE(gameObject->IsActive()) << gameObject->GetName();
    EXPECT_EQ(gameObject->GetHideFlags(), 0) << gameObject->GetName();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
      EXPECT_EQ(gameObject->GetComponentAtIndex(i).GetHideFlags(), 0);
  }
  EXPECT_FALSE(root->IsActive());
  EXPECT_EQ(root->GetHideFlags(), 5);

  // Components by ascending source id, the script behaviour last; hide flags already cleared.
  std::vector<SInt32> expected = {
      ComponentOf<ProbeComponent>(*copy).GetInstanceID(),
      ComponentOf<ProbeComponent>(copyA).GetInstanceID(),
      ComponentOf<ProbeComponent>(copyA1).GetInstanceID(),
      ComponentOf<ProbeBehaviour>(copyA).GetInstanceID(),
  };
  // Pairs each source probe's id with its clone's id, so sorting by the source gives the expected
  // awake order. With source ids -2, -4 and -6 for the root, A and A1, the clone of A1 would awake
  // first and that of the root last.
  std::vector<std::pair<SInt32, SInt32>> sourceOrder = {{rootProbe->GetInstanceID(), expected[0]},
                                                        {aProbe->GetInstanceID(), expected[1]},
                                                        {a1Probe->GetInstanceID(), expected[2]}};
  std::sort(sourceOrder.begin(), sourceOrder.end());
  // Slots 0 to 2 are refilled in sorted order; slot 3 keeps the behaviour, which awakes after the
  // probes whatever its id is.
  for (size_t i = 0; i < 3; ++i) expected[i] = sourceOrder[i].second;
  ASSERT_EQ(AwakeLog().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(AwakeLog()[i].instanceID, expected[i]) << i;
    EXPECT_EQ(AwakeLog()[i].mode, 4);
    EXPECT_EQ(AwakeLog()[i].hideFlags, 0);
  }
}

TEST_F(CloneObjectTest, ScriptBehaviourGetsItsScriptBeforeItsDataIsRead) {
  BuildPrefab();
  ProbeAsset* script = NewObject<ProbeAsset>();  // stands in for the MonoScript asset
  // The host's scripts are keyed by the source behaviour, and the calls are cleared so that the
  // single one counted below belongs to the clone.
  GetCloneScriptHost().scripts[behaviour] = script;
  GetCloneScriptHost().setCalls.clear();

  auto* copy = static_cast<GameObject*>(CloneObject(a));
  ASSERT_NE(copy, nullptr);
  ProbeBehaviour& cloned = ComponentOf<ProbeBehaviour>(*copy);
  ASSERT_EQ(GetCloneScriptHost().setCalls.size(), 1u);
  EXPECT_EQ(GetCloneScriptHost().setCalls[0].first, cloned.GetInstanceID());
  EXPECT_EQ(GetCloneScriptHost().setCalls[0].second, script);
  EXPECT_TRUE(cloned.wasRead);
  // The behaviour notes which script it had at the time its data was read. Finding the script
  // there proves the order; a script set after the read would not be in this field.
  EXPECT_EQ(cloned.scriptWhenRead, script);
}

TEST_F(CloneObjectTest, AssetIsCopiedAloneAndKeepsItsReferences) {
  ProbeAsset* other = NewObject<ProbeAsset>();
  ProbeAsset* asset = NewObject<ProbeAsset>();
  asset->SetName("Mat");
  asset->SetHideFlags(4);
  asset->m_Weight = 0.5f;
  asset->m_Other = other;
  // Both assets exist by now, so two clone calls may add two objects. A total of four would mean
  // that the referenced asset was copied as well.
  const size_t before = LiveObjectCount();

  // An asset has no Transform to place, so the call with a pose must give the same result as the
  // plain one.
  Object* copies[2] = {CloneObject(asset),
                       CloneObjectWithPose(asset, Vector3f(9, 9, 9), Quaternionf(0, 1, 0, 0))};
  EXPECT_EQ(LiveObjectCount(), before + 2);
  for (Object* result : copies) {
    ASSERT_NE(result, nullptr);
    auto* copy = static_cast<ProbeAsset*>(result);
    EXPECT_NE(copy, asset);
    EXPECT_STREQ(copy->GetName(), "Mat(Clone)");
    EXPECT_EQ(copy->m_Weight, 0.5f);
    EXPECT_EQ(copy->m_Other.GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(copy->GetHideFlags(), 0);
  }
  EXPECT_STREQ(asset->GetName(), "Mat");
  // A null source gives a null result.
  EXPECT_EQ(CloneObject(nullptr), nullptr);
}

TEST_F(CloneObjectTest, PoseIsTheRootsWorldPositionAndRotation) {
  BuildPrefab();
  // A turn of 45 degrees about the y axis: sin(22.5°) is 0.38268 and cos(22.5°) is 0.92388.
  const Quaternionf rotation = NormalizeSafe(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
  // The source is A's probe, so A's copy becomes the root that takes the pose. A's own local
  // position of (4, 5, 6) is replaced, not added to it.
  Object* result = CloneObjectWithPose(aProbe, Vector3f(10, 20, 30), rotation);
  ASSERT_NE(result, nullptr);
  GameObject& copy = static_cast<ProbeComponent*>(result)->GetGameObject();
  EXPECT_STREQ(copy.GetName(), "A(Clone)");
  Transform& transform = TransformOf(copy);
  EXPECT_EQ(transform.GetPosition(), Vector3f(10, 20, 30));
  const Quaternionf got = transform.GetRotation();
  // Compared with a tolerance, since the rotation may pick up rounding on its way through the
  // Transform.
  EXPECT_NEAR(got.y, rotation.y, 1e-6f);
  EXPECT_NEAR(got.w, rotation.w, 1e-6f);
  // A1 follows its father: local values kept.
  EXPECT_EQ(Child(copy, 0).GetLocalScale(), Vector3f(2, 2, 2));
  EXPECT_EQ(Child(copy, 0).GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(CloneObjectTest, ImplLeavesClonesAsleepUntilTheyAreAwoken) {
  BuildPrefab();
  AwakeLog().clear();
  // The table is filled by the copy step and then handed to the awake step, so it has to outlive
  // both calls.
  TempRemapTable table;
  Object* result = CloneObjectImpl(a, Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1), table);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->GetName(), "A(Clone)");
  EXPECT_TRUE(AwakeLog().empty());
  EXPECT_EQ(table.GetMemoryLabel(), kMemSerializationTemp);
  EXPECT_GE(table.capacity(), 64u);
  // One pair for each copied object: two game objects, two Transforms, two probes and one
  // behaviour.
  EXPECT_EQ(table.size(), 7u);
  // Source ids must rise strictly, which rules out duplicates as well as disorder.
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].first, table[i].first);
  SInt32 cloneID = 0;
  ASSERT_TRUE(table.Find(a->GetInstanceID(), &cloneID));
  EXPECT_EQ(cloneID, result->GetInstanceID());
  // Until the awake step the copy is not in the active list, though its name and data are already
  // in place.
  EXPECT_FALSE(static_cast<GameObject*>(result)->GetActiveListNode().IsInList());

  AwakeClonedObjects(table);
  EXPECT_EQ(AwakeLog().size(), 3u);  // two probes and the behaviour
  EXPECT_TRUE(static_cast<GameObject*>(result)->GetActiveListNode().IsInList());
}

TEST_F(CloneObjectTest, DataLongerThanABlockAndAGameObjectWithoutTransform) {
  // The root's text spans several 256-byte blocks; the objects after it are smaller and reuse
  // the blocks from the start.
  GameObject* bare = NewObject<GameObject>();
  // No Transform is attached, so the copy must cope without a hierarchy to walk, and the probes
  // take the component indices 0 and 1.
  bare->SetName("Bare");
  ProbeComponent& big = Attach<ProbeComponent>(*bare);
  ProbeComponent& small = Attach<ProbeComponent>(*bare);
  big.m_Text.assign(1000, 'x');
  // The letters repeat every 26 characters, which does not divide 256: offset 0 holds 'a', offset
  // 256 holds 'w' and offset 512 holds 's'. A block that is lost, repeated or swapped therefore
  // changes the text, which a run of equal characters could hide.
  for (size_t i = 0; i < big.m_Text.size(); ++i) big.m_Text[i] = static_cast<char>('a' + i % 26);
  small.m_Text = "short";
  // Checks that the small object's data is its own and not left over from the long text written
  // before it.
  small.m_Value = -7;
  bare->Activate();

  auto* copy = static_cast<GameObject*>(CloneObject(bare));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetName(), "Bare(Clone)");
  ASSERT_EQ(copy->GetComponentCount(), 2);
  auto& copyBig = static_cast<ProbeComponent&>(copy->GetComponentAtIndex(0));
  auto& copySmall = static_cast<ProbeComponent&>(copy->GetComponentAtIndex(1));
  EXPECT_EQ(copyBig.m_Text, big.m_Text);
  EXPECT_EQ(copySmall.m_Text, "short");
  EXPECT_EQ(copySmall.m_Value, -7);
  EXPECT_TRUE(copy->IsActive());
  EXPECT_TRUE(m_Log.Records().empty());
}

TEST_F(CloneObjectTest, DamagedHierarchyIsCopiedOnceWithoutLoopingForever) {
  BuildPrefab();
  // A1 lists the root as its child, and B is listed twice under the root.
  TransformOf(*a1).GetChildrenInternal().push_back(LazyPPtr<Transform>(&TransformOf(*root)));
  TransformOf(*root).GetChildrenInternal().push_back(LazyPPtr<Transform>(&TransformOf(*b)));
  // The damage adds list entries but no objects, so the intact hierarchy's total of 12 copies
  // still holds.
  const size_t before = LiveObjectCount();
  auto* copy = static_cast<GameObject*>(CloneObject(root));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(LiveObjectCount(), before + 12);
  // The root now lists A, B and B again, yet its copy has two children, as the second entry for B
  // is dropped.
  EXPECT_EQ(TransformOf(*copy).GetChildrenCount(), 2);
  // The path from the root through A and A1 back to the root would never end; the copy of A1 loses
  // the entry that closes the circle.
  EXPECT_EQ(Child(Child(*copy, 0).GetGameObject(), 0).GetChildrenCount(), 0);
  // Takes off the two entries pushed above, which are still the last in their lists, so that the
  // sources form a proper tree again before the test ends.
  TransformOf(*a1).GetChildrenInternal().pop_back();
  TransformOf(*root).GetChildrenInternal().pop_back();
}

TEST(TempRemapTableTest, KeepsSourceIdsSortedAndUniqueAndRemapsOnlyWhatItHolds) {
  TempRemapTable table;
  EXPECT_TRUE(table.Insert(-20, -100));
  EXPECT_TRUE(table.Insert(30, -102));
  EXPECT_TRUE(table.Insert(-40, -104));
  EXPECT_FALSE(table.Insert(30, -999));  // the first pair of a source wins
  EXPECT_TRUE(table.Insert(6, -106));
  // The pairs went in out of order, and the ordered checks and the lookups through the functor
  // come after this call.
  table.Sort();
  ASSERT_EQ(table.size(), 4u);
  const TempRemapTable::Pair expected[] = {{-40, -104}, {-20, -100}, {6, -106}, {30, -102}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(table[i], expected[i]);

  RemapFunctorTempRemapTable functor(table);
  const struct {
    SInt32 in, out;
  } cases[] = {{30, -102}, {-40, -104}, {0, 0}, {8, 8}, {-100, -100}, {1 << 30, 1 << 30}};
  for (const auto& c : cases) EXPECT_EQ(functor.GenerateInstanceID(c.in, 0x40), c.out) << c.in;
}

}  // namespace
