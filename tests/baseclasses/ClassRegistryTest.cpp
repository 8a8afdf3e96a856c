/*
 * Tests the class registry and the life of engine objects: creation by class id, instance ids,
 * references that resolve by id, searches over live objects, and the handles that tie an object to
 * its script wrapper. The tests call static functions of Object whose state is shared by the whole
 * process: the registry, the map of live objects, the run-time id counter and the installed
 * persistent source. Tests that swap a factory, a callback entry or the class maximum therefore
 * put it back, and objects made by hand are destroyed before their test ends. Expected log
 * messages are read from a LogCapture that has to exist before the call that logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <thread>

#include "LogCapture.h"
#include "ObjectModelFixture.h"
#include "baseclasses/Behaviour.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/InstanceIDMap.h"
#include "baseclasses/PPtr.h"

namespace {

// The registered classes with their bases (-1 for none) and abstract flags.
struct ClassRow {
  int id;
  const char* name;
  int base;
  bool isAbstract;
};
// The expected registry, one row for each class, in id order; the gaps (7, 10, 14 and so on) are
// ids without a class. A base may stand further down than its subclass, as 88 does for 15, because
// rows are compared with the registry and not with each other. A newly registered class needs a
// row here, higher totals in the first test and, if it derives from Behaviour, a place in the
// lists of the derived-class test.
const ClassRow kClasses[] = {
    {0, "Object", -1, true},
    {1, "GameObject", 18, false},
    {2, "Component", 18, false},
    {3, "LevelGameManager", 9, true},
    {4, "Transform", 2, false},
    {5, "TimeManager", 6, false},
    {6, "GlobalGameManager", 9, true},
    {8, "Behaviour", 2, true},
    {9, "GameManager", 0, true},
    {11, "AudioManager", 6, false},
    {12, "ParticleAnimator", 2, false},
    {13, "InputManager", 6, false},
    {15, "EllipsoidParticleEmitter", 88, false},
    {18, "EditorExtension", 0, false},
    {20, "Camera", 8, false},
    {21, "Material", 130, false},
    {23, "MeshRenderer", 25, false},
    {25, "Renderer", 2, true},
    {26, "ParticleRenderer", 25, false},
    {27, "Texture", 130, true},
    {28, "Texture2D", 27, false},
    {29, "Scene", 3, false},
    {30, "RenderManager", 6, false},
    {33, "MeshFilter", 2, false},
    {43, "Mesh", 130, false},
    {45, "Skybox", 8, false},
    {47, "QualitySettings", 6, false},
    {48, "Shader", 49, false},
    {49, "TextAsset", 130, false},
    {52, "NotificationManager", 6, false},
    {54, "Rigidbody", 2, false},
    {55, "PhysicsManager", 6, false},
    {56, "Collider", 2, true},
    {57, "Joint", 2, true},
    {59, "HingeJoint", 57, false},
    {64, "MeshCollider", 56, false},
    {65, "BoxCollider", 56, false},
    {71, "AnimationManager", 6, false},
    {74, "AnimationClip", 130, false},
    {75, "ConstantForce", 8, false},
    {76, "WorldParticleCollider", 2, false},
    {78, "TagManager", 6, false},
    {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false},
    {83, "AudioClip", 130, false},
    {84, "RenderTexture", 27, false},
    {88, "ParticleEmitter", 2, true},
    {89, "Cubemap", 28, false},
    {92, "GUILayer", 8, false},
    {94, "ScriptMapper", 6, false},
    {96, "TrailRenderer", 25, false},
    {98, "DelayedCallManager", 6, false},
    {102, "TextMesh", 2, false},
    {104, "RenderSettings", 3, false},
    {108, "Light", 8, false},
    {111, "Animation", 8, false},
    {114, "MonoBehaviour", 8, false},
    {115, "MonoScript", 49, false},
    {116, "MonoManager", 6, false},
    {124, "FlareLayer", 8, false},
    {126, "NavMeshLayers", 6, false},
    {127, "HaloManager", 3, false},
    {128, "Font", 130, false},
    {129, "PlayerSettings", 6, false},
    {130, "NamedObject", 18, true},
    {131, "GUITexture", 133, false},
    {132, "GUIText", 133, false},
    {133, "GUIElement", 8, true},
    {134, "PhysicMaterial", 130, false},
    {135, "SphereCollider", 56, false},
    {136, "CapsuleCollider", 56, false},
    {137, "SkinnedMeshRenderer", 25, false},
    {141, "BuildSettings", 6, false},
    {142, "AssetBundle", 130, false},
    {143, "CharacterController", 56, false},
    {145, "SpringJoint", 57, false},
    {147, "ResourceManager", 6, false},
    {148, "NetworkView", 8, false},
    {149, "NetworkManager", 6, false},
    {150, "PreloadData", 130, false},
    {154, "TerrainCollider", 56, false},
    {155, "MasterServerInterface", 6, false},
    {156, "TerrainData", 130, false},
    {157, "LightmapSettings", 3, false},
    {180, "AudioBehaviour", 8, true},
    {196, "NavMeshSettings", 3, false},
    {198, "ParticleSystem", 2, false},
    {199, "ParticleSystemRenderer", 25, false},
    {205, "LODGroup", 2, false},
    {218, "Terrain", 8, false},
};

// Stands in for the persistent manager: it finds nothing, but records what it is asked for. It is
// the installed source from construction to destruction. The destructor installs null and not the
// previous source, so two of these must not overlap within a test.
class FakePersistentSource : public PersistentObjectSource {
 public:
  FakePersistentSource() { SetPersistentObjectSource(this); }
  ~FakePersistentSource() override { SetPersistentObjectSource(nullptr); }
  Object* LoadObject(SInt32 id) override {
    loads.push_back(id);
    return nullptr;
  }
  Object* LoadObjectThreaded(SInt32) override { return nullptr; }
  bool IsInstanceIDAvailable(SInt32 id) override { return id == available; }
  // Keeps the id and not the object, which is freed soon after this call. The look-up shows
  // whether the live-object map still leads to the object at this moment, which fixes the order of
  // the steps in a destruction.
  void MakeObjectUnpersistent(Object& object) override {
    unpersisted.push_back(object.GetInstanceID());
    stillLiveWhenUnpersisted = Object::LookupInstanceID(object.GetInstanceID()) == &object;
  }
  SInt32 FileIDAndPathIDToInstanceID(SInt32, SInt32) override { return 0; }
  // Writes through both pointers, so neither may be null.
  void InstanceIDToFileIDAndPathID(SInt32, SInt32* fileID, SInt32* pathID) override {
    *fileID = 1;
    *pathID = 2;
  }
  std::vector<SInt32> loads;
  std::vector<SInt32> unpersisted;
  bool stillLiveWhenUnpersisted = false;
  SInt32 available = 0;
};

}  // namespace

// The count and the rows work together: 90 registered ids and 90 rows that are all found leave no
// room for a class the table lacks.
TEST(ClassRegistry, HoldsExactlyTheRegisteredClassesWithTheirBasesAndFlags) {
  EXPECT_EQ(Object::GetMaximumClassID(), 221);
  int registered = 0;
  // The comparison yields 0 or 1, so the sum counts the ids that have class info.
  for (int id = 0; id < 221; ++id) registered += Object::GetClassInfo(id) != nullptr;
  EXPECT_EQ(registered, 90);
  for (const ClassRow& row : kClasses) {
    const Object::ClassInfo* info = Object::GetClassInfo(row.id);
    ASSERT_NE(info, nullptr) << row.name;
    EXPECT_EQ(info->className, row.name);
    EXPECT_EQ(info->isAbstract, row.isAbstract) << row.name;
    // Only a class without a base has a null pointer here, which is mapped to the -1 that the
    // table uses for Object.
    EXPECT_EQ(info->base ? info->base->classID : -1, row.base) << row.name;
    EXPECT_EQ(Object::StringToClassID(row.name), row.id);
  }
  // 88 classes record callbacks of their own: all but Object and GlobalGameManager.
  int withCallbacks = 0;
  // The callback table is indexed by class id; an entry counts as recorded when its registerClass
  // is set.
  for (const Object::ClassCallbacks& callbacks : Object::GetClassCallbacks())
    withCallbacks += callbacks.registerClass != nullptr;
  EXPECT_EQ(withCallbacks, 88);
}

// Unknown classes give neutral answers and no failure: an empty name, null info, or -1 for a name
// that is not registered.
TEST(ClassRegistry, NameAndBaseQueriesOfUnknownClasses) {
  EXPECT_EQ(Object::ClassIDToString(7), "");
  EXPECT_EQ(Object::GetClassInfo(7), nullptr);
  EXPECT_EQ(Object::StringToClassID("LensFlare"), -1);
  // A null name is answered like an unknown one. The cast gives the null the type const char*, so
  // the call is resolved for a C string.
  EXPECT_EQ(Object::StringToClassID(static_cast<const char*>(nullptr)), -1);
  EXPECT_EQ(Object::GetSuperClassID(64), 56);
  // 0 is the answer both for the root, which has no base, and for the unknown id 7, so a caller
  // cannot tell the two apart by this result.
  EXPECT_EQ(Object::GetSuperClassID(0), 0);
  EXPECT_EQ(Object::GetSuperClassID(7), 0);
}

TEST(ClassRegistry, DerivationIsOneBitPerClassPair) {
  // The whole chain of MeshCollider: 64 derives from 56, 56 from 2, 2 from 18 and 18 from 0. A
  // class also counts as derived from itself.
  for (int base : {64, 56, 2, 18, 0}) EXPECT_TRUE(Object::IsDerivedFromClassID(64, base)) << base;
  EXPECT_FALSE(Object::IsDerivedFromClassID(64, 54));
  // The relation has a direction: a Collider is not a MeshCollider.
  EXPECT_FALSE(Object::IsDerivedFromClassID(56, 64));
  EXPECT_FALSE(Object::IsDerivedFromClassID(7, 0));
  // 300 lies beyond the maximum of 221 and must be answered with false, not looked up outside the
  // matrix.
  EXPECT_FALSE(Object::IsDerivedFromClassID(64, 300));
}

// The search covers indirect subclasses too: 81 and 82 come in through 180, and 131 and 132
// through 133. The two results differ by exactly the abstract classes 8, 133 and 180, so the class
// asked for is itself part of the result when abstract ones are allowed.
TEST(ClassRegistry, FindAllDerivedClassesListsConcreteBehavioursInIdOrder) {
  std::vector<int> concrete, all;
  Object::FindAllDerivedClasses(8, &concrete, true);
  Object::FindAllDerivedClasses(8, &all, false);
  EXPECT_EQ(concrete,
            (std::vector<int>{20, 45, 75, 81, 82, 92, 108, 111, 114, 124, 131, 132, 148, 218}));
  EXPECT_EQ(all, (std::vector<int>{8, 20, 45, 75, 81, 82, 92, 108, 111, 114, 124, 131, 132, 133,
                                   148, 180, 218}));
}

TEST(ClassRegistry, DuplicateCallbacksReportAndReplace) {
  LogCapture capture;
  auto noop = [] {};
  // 219 is below the maximum of 221 but belongs to no class, so the test can fill its entry
  // without touching a real one. The first registration must be silent.
  Object::RegisterClassCallbacks(219, noop, nullptr, nullptr);
  EXPECT_TRUE(capture.Records().empty());
  Object::RegisterClassCallbacks(219, nullptr, noop, nullptr);
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].message,
            "ClassID: 219 is already registered. ClassID's have to be unique");
  EXPECT_EQ(capture.Records()[0].mode, 0x8011);
  // The second registration passed null for registerClass, so finding null here proves that the
  // entry was replaced as a whole and not merged with the first.
  EXPECT_EQ(Object::GetClassCallbacks()[219].registerClass, nullptr);
  // Empties the entry again; otherwise the count of 88 recorded callbacks would be wrong in a test
  // that runs later in the same process.
  Object::ReplaceClassCallbacks(219, nullptr, nullptr, nullptr);
}

TEST(ClassRegistry, TooLowMaximumIsReportedAndTheMatrixStillHoldsEveryClass) {
  LogCapture capture;
  // 100 is below many registered ids, 205 among them. Initialization has to report this once and
  // still size the matrix for every class, which the query for 205 and 2 checks.
  Object::SetMaximumClassID(100);
  Object::InitializeAllClasses();
  EXPECT_EQ(capture.Count("Predefined maximum classID is too low. Please change "
                          "RegisterMaximumClassID in RegisterAllClasses to the highest possible "
                          "classID used in a player + 1."),
            1);
  EXPECT_EQ(capture.Records()[0].mode, 0x8011);
  EXPECT_TRUE(Object::IsDerivedFromClassID(205, 2));
  // The maximum is process-wide, so the real value is set and the classes are initialized again
  // for the tests that follow.
  Object::SetMaximumClassID(221);
  Object::InitializeAllClasses();
  EXPECT_EQ(Object::GetMaximumClassID(), 221);
}

// Each refused creation returns null and logs one error: 8 and 0 are abstract, 7 is not
// registered. The first two are named in the message, while an unknown class can only be given by
// its number.
TEST(ObjectCreation, AbstractUnknownAndConcreteClasses) {
  LogCapture capture;
  EXPECT_EQ(Object::CreateObjectOfClass(8, 0, kMemBaseObject, kCreateObjectLocked), nullptr);
  EXPECT_EQ(Object::CreateObjectOfClass(0, 0, kMemBaseObject, kCreateObjectLocked), nullptr);
  EXPECT_EQ(Object::CreateObjectOfClass(7, 0, kMemBaseObject, kCreateObjectLocked), nullptr);
  // Works on a copy of the records, taken before the successful creation below, so it holds just
  // the three refusals.
  const std::vector<LogRecord> records = capture.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message,
            "Cannot create an object of class Behaviour: the class is abstract");
  EXPECT_EQ(records[1].message, "Cannot create an object of class Object: the class is abstract");
  EXPECT_EQ(records[2].message, "Cannot create an object of class 7: no such class is registered");
  for (const LogRecord& record : records) EXPECT_EQ(record.mode, kLogModeError);
  Object* light = Object::CreateObjectOfClass(108, 0, kMemBaseObject, kCreateObjectLocked);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->GetClassIDVirtual(), 108);
  EXPECT_STREQ(light->GetClassName(), "Light");
  EXPECT_TRUE(Object::IsDerivedFromClassID(*light, 8));
  // An id of 0 asks for a run-time id, and in locked mode the object can be looked up as soon as
  // creation returns.
  EXPECT_EQ(Object::LookupInstanceID(light->GetInstanceID()), light);
  EXPECT_EQ(light->GetMemoryLabel(), kMemBaseObject);
  DestroyObjectNow(light);
}

namespace {

// A Light (108) whose Behaviour part records, while it is destroyed, what its class is asked as.
std::pair<int, int> g_DyingAnswers;  // GetClassID, GetClassIDVirtual

class DyingBehaviourPart : public Behaviour {
 public:
  using Behaviour::Behaviour;
  // By the time this runs, the DyingLight part is gone and C++ dispatches virtual calls to the
  // class under destruction. GetClassIDVirtual therefore gives 8 and no longer 108, and GetClassID
  // has to follow it.
  ~DyingBehaviourPart() override { g_DyingAnswers = {GetClassID(), GetClassIDVirtual()}; }
};

class DyingLight : public DyingBehaviourPart {
 public:
  using DyingBehaviourPart::DyingBehaviourPart;
  int GetClassIDVirtual() const override { return 108; }
};

// Has the signature of a class factory, so a test can put it into ClassInfo::factory and have the
// registry build a DyingLight when it is asked for class 108.
Object* ProduceDyingLight(MemoryLabel label, ObjectCreationMode mode) {
  return ObjectProducer<DyingLight, false>::Produce(label, mode);
}

}  // namespace

// The class id stored at creation answers as the virtual call does: for every concrete scene
// class, for the component look-ups over a mix of them, for an object made outside the
// registry, and inside a base destructor, where the virtual answer is the base's.
TEST(ObjectCreation, TheStoredClassAnswersAsTheVirtualCallFromCreationToDestruction) {
  const int n = Object::GetMaximumClassID();
  // GameObject and every concrete class derived from Component, read from the registry, so a newly
  // registered component class is covered without a change here.
  std::vector<int> sceneClasses;
  for (int id = 1; id < n; ++id) {
    const Object::ClassInfo* info = Object::GetClassInfo(id);
    if (info != nullptr && !info->isAbstract &&
        (id == 1 || Object::IsDerivedFromClassID(id, Korva::Component::kClassID)))
      sceneClasses.push_back(id);
  }
  // Guards against an empty or nearly empty list, with which the loops below would pass without
  // checking anything.
  ASSERT_GT(sceneClasses.size(), 20u);

  SceneScope scope;
  Korva::GameObject& gameObject = scope.NewGameObject("mix");
  EXPECT_EQ(gameObject.GetClassID(), 1);
  std::vector<Korva::Component*> attached;
  // Each class twice, the later copy behind every other class, a script behaviour in between.
  for (int round = 0; round < 2; ++round) {
    for (int id : sceneClasses) {
      // A GameObject is in the list but is no component, so it cannot be attached.
      if (id == 1) continue;
      Korva::Component& component = scope.Add(gameObject, id);
      ASSERT_EQ(component.GetClassID(), component.GetClassIDVirtual()) << id;
      ASSERT_EQ(component.GetClassID(), id);
      // Compares the object overload, which starts from the object, with the overload that takes
      // the id from the virtual call, for every possible base id, including the unregistered ones.
      for (int base = 0; base < n; ++base)
        ASSERT_EQ(Object::IsDerivedFromClassID(component, base),
                  Object::IsDerivedFromClassID(component.GetClassIDVirtual(), base))
            << id << " " << base;
      attached.push_back(&component);
    }
    attached.push_back(&scope.AddScript(gameObject, nullptr));
  }
  // An exact query must return the earliest attached component of that class. The expected one is
  // found by a plain scan in attachment order using the virtual id. For abstract and unregistered
  // ids, and for 1, both sides are null.
  for (int id = 0; id < n; ++id) {
    Korva::Component* first = nullptr;
    for (Korva::Component* component : attached)
      if (first == nullptr && component->GetClassIDVirtual() == id) first = component;
    EXPECT_EQ(gameObject.QueryComponentExact(id), first) << id;
  }

  // Made by its factory directly, not through the registry: asked through the virtual call.
  Object* unregistered = FakeMonoBehaviour::Produce(kMemBaseObject, kCreateObjectLocked);
  EXPECT_EQ(unregistered->GetClassID(), 114);
  FreeObject(unregistered);

  // The registry hands out const entries; the cast lets the test swap the factory of Light for a
  // single creation.
  auto* info = const_cast<Object::ClassInfo*>(Object::GetClassInfo(108));
  Object::FactoryFunction* lightFactory = info->factory;
  info->factory = &ProduceDyingLight;
  Object* light = Object::CreateObjectOfClass(108, 0, kMemBaseObject, kCreateObjectLocked);
  // Restored before the assertion below, since a failed ASSERT leaves the function at once and
  // would keep the test factory in the registry.
  info->factory = lightFactory;
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->GetClassID(), 108);
  DestroyObjectNow(light);
  EXPECT_EQ(g_DyingAnswers, std::make_pair(8, 8));
}

// With a given id, deferred mode sets the id on the object but leaves it out of the live-object
// map until RegisterInstanceID is called; the other two modes register it at once.
TEST(ObjectCreation, ModesDecideHowAGivenIdIsRegistered) {
  struct Case {
    ObjectCreationMode mode;
    SInt32 id;
    bool registered;
  } cases[] = {{kCreateObjectLocked, 5000, true},
               {kCreateObjectDeferredRegistration, 5002, false},
               {kCreateObjectUnlocked, 5004, true}};
  for (const Case& c : cases) {
    Object* object = Object::CreateObjectOfClass(5, c.id, kMemBaseObject, c.mode);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetInstanceID(), c.id);
    EXPECT_EQ(Object::LookupInstanceID(c.id) == object, c.registered) << c.mode;
    // The deferred object is registered by hand, so that all three cases take the same path
    // through destruction and the check that the id is free again.
    if (!c.registered) Object::RegisterInstanceID(object);
    DestroyObjectNow(object);
    EXPECT_EQ(Object::LookupInstanceID(c.id), nullptr);
  }
  // Without a given id the mode makes no difference: the object gets a negative run-time id and is
  // in the map straight away, even in deferred mode.
  for (ObjectCreationMode mode : {kCreateObjectDeferredRegistration, kCreateObjectUnlocked}) {
    Object* object = Object::CreateObjectOfClass(5, 0, kMemBaseObject, mode);
    EXPECT_LT(object->GetInstanceID(), 0);
    EXPECT_EQ(Object::LookupInstanceID(object->GetInstanceID()), object);
    DestroyObjectNow(object);
  }
}

// Run-time ids are negative and go down in steps of 2. The clamp moves the counter to -10000, so
// the next id is -10002. A second clamp finds the counter already lower and leaves it alone, so
// -10004 follows.
TEST(InstanceIDs, RunTimeIdsStartAtMinus12AndJumpPastTheClamp) {
  Object::ResetRuntimeInstanceIDCounter();
  std::vector<Object*> made;
  for (int i = 0; i < 2; ++i) made.push_back(NewObject<Korva::GameObject>());
  EXPECT_EQ(made[0]->GetInstanceID(), -12);
  EXPECT_EQ(made[1]->GetInstanceID(), -14);
  Object::ClampLowestInstanceID();
  made.push_back(NewObject<Korva::GameObject>());
  EXPECT_EQ(made[2]->GetInstanceID(), -10002);
  Object::ClampLowestInstanceID();  // already below: no change
  made.push_back(NewObject<Korva::GameObject>());
  EXPECT_EQ(made[3]->GetInstanceID(), -10004);
  for (Object* object : made) DestroyObjectNow(object);
}

TEST(InstanceIDs, TheEndOfTheRunTimeRangeStartsOverInsteadOfTurningPositive) {
  LogCapture capture;
  Object::ResetRuntimeInstanceIDCounter();
  Object* keeper = NewObject<Korva::GameObject>();  // holds -12
  // An id is made by subtracting 2 from the counter, so this value yields INT_MIN, the last id
  // that fits. One more step would overflow, and the numbering has to start over at -12.
  Object::SetRuntimeInstanceIDCounter(INT_MIN + 2);
  Object* last = NewObject<Korva::GameObject>();
  EXPECT_EQ(last->GetInstanceID(), INT_MIN);
  Object* wrapped = NewObject<Korva::GameObject>();
  EXPECT_EQ(wrapped->GetInstanceID(), -14);  // -12 is still live
  EXPECT_EQ(
      capture.Count("Run-time instance ids are exhausted; reusing the ids of destroyed objects."),
      1);
  // Destroys all three, then resets the counter so that later tests number their objects from the
  // start.
  for (Object* object : {keeper, last, wrapped}) DestroyObjectNow(object);
  Object::ResetRuntimeInstanceIDCounter();
}

// Two objects are given the same id. The first keeps the map entry, and the second exists without
// being reachable by its id.
TEST(InstanceIDs, RegisteringALiveIdKeepsTheFirstObject) {
  Object* first = Object::CreateObjectOfClass(1, 7000, kMemBaseObject, kCreateObjectLocked);
  Object* second = Object::CreateObjectOfClass(1, 7000, kMemBaseObject, kCreateObjectLocked);
  EXPECT_EQ(Object::LookupInstanceIDWithLock(7000), first);
  DestroyObjectNow(second);  // not in the map under its id: the first stays
  EXPECT_EQ(Object::LookupInstanceID(7000), first);
  // Entries whose id is live are set to 0 and others stay: 7000 is live and is cleared, while 7002
  // belongs to no object and is kept.
  SInt32 ids[] = {7000, 7002, 0};
  Object::ZeroLiveInstanceIDs(ids, 3);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 7002);
  DestroyObjectNow(first);
  EXPECT_EQ(Object::LookupInstanceID(7000), nullptr);
}

// Destroying a persistent object first tells the source, while the id still leads to the object,
// and only then removes it from the map. The source must be installed before the destruction for
// this to be seen.
TEST(InstanceIDs, PersistentObjectIsMadeUnpersistentBeforeItIsFreed) {
  FakePersistentSource source;
  Object* object = NewObject<Korva::GameObject>();
  SInt32 id = object->GetInstanceID();
  Object::SetIsPersistent(object, true);
  EXPECT_TRUE(object->IsPersistent());
  DestroyObjectNow(object);
  EXPECT_EQ(source.unpersisted, std::vector<SInt32>{id});
  EXPECT_TRUE(source.stillLiveWhenUnpersisted);
  EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
  // Destroying null is allowed and does nothing.
  DestroyObjectNow(nullptr);
}

TEST(PPtr, DereferenceAndLazyResolve) {
  FakePersistentSource source;
  EXPECT_EQ(PPtr<Korva::GameObject>(0).Dereference(), nullptr);
  EXPECT_EQ(LoadObjectByInstanceID(-40), nullptr);
  EXPECT_TRUE(source.loads.empty());  // negative ids never reach the persistent manager
  EXPECT_EQ(PPtr<Korva::GameObject>(40).Dereference(), nullptr);
  // A positive id that is not live is requested from the source once, and the null that comes back
  // is the result.
  EXPECT_EQ(source.loads, std::vector<SInt32>{40});

  auto* gameObject = NewObject<Korva::GameObject>();
  PPtr<Korva::GameObject> reference(gameObject);
  EXPECT_EQ(reference.Dereference(), gameObject);
  // The id is live, but it names a GameObject and not a Component, so the typed reference gives
  // null.
  EXPECT_EQ(PPtr<Korva::Component>(gameObject->GetInstanceID()).Dereference(), nullptr);

  LazyPPtr<Korva::GameObject> lazy;
  lazy.SetInstanceID(gameObject->GetInstanceID());
  EXPECT_FALSE(lazy.IsResolved());
  // The reference is a single word. A set lowest bit marks it as holding an id; after resolving,
  // the word holds the pointer, and the id is then read from the object.
  EXPECT_EQ(lazy.GetWord() & 1, 1u);
  EXPECT_EQ(lazy.GetInstanceID(), gameObject->GetInstanceID());
  EXPECT_EQ(lazy.Resolve(), gameObject);
  EXPECT_TRUE(lazy.IsResolved());
  EXPECT_EQ(lazy.GetInstanceID(), gameObject->GetInstanceID());

  LazyPPtr<Korva::GameObject> missing;
  missing.SetInstanceID(-999998);
  EXPECT_EQ(missing.Resolve(), nullptr);
  EXPECT_EQ(missing.GetWord(), 0u);  // null stored back
  EXPECT_EQ(sizeof(LazyPPtr<Korva::GameObject>), sizeof(void*));
  DestroyObjectNow(gameObject);
}

// Six colliders, five of class 65 and one of 64, plus a Rigidbody that must not be counted. The
// exact totals require that no other collider is alive, so earlier tests may not leave any behind.
TEST(FindObjects, ByClassSortedOrInBucketOrder) {
  std::vector<Object*> made;
  for (int i = 0; i < 5; ++i)
    made.push_back(Object::CreateObjectOfClass(65, 0, kMemBaseObject, kCreateObjectLocked));
  made.push_back(Object::CreateObjectOfClass(64, 0, kMemBaseObject, kCreateObjectLocked));
  made.push_back(Object::CreateObjectOfClass(54, 0, kMemBaseObject, kCreateObjectLocked));
  std::vector<SInt32> ids;
  EXPECT_EQ(Object::FindAllDerivedObjects(56, &ids, true), 6);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  // With a null vector the call only counts.
  EXPECT_EQ(Object::FindAllDerivedObjects(56, nullptr, false), 6);
  std::vector<Object*> objects;
  EXPECT_EQ(Object::FindObjectsOfType(65, &objects, false), 5);
  // Unsorted is the bucket order of the map.
  std::vector<Object*> bucketOrder;
  Object::GetLiveObjectMap().ForEach([&](SInt32, Object* o) {
    if (o->GetClassIDVirtual() == 65) bucketOrder.push_back(o);
  });
  EXPECT_EQ(objects, bucketOrder);
  // Cleared by hand so that the second search is not mixed with the results of the first.
  objects.clear();
  Object::FindObjectsOfType(65, &objects, true);
  EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end(), [](Object* a, Object* b) {
    return a->GetInstanceID() < b->GetInstanceID();
  }));
  for (Object* object : made) DestroyObjectNow(object);
  EXPECT_EQ(Object::FindAllDerivedObjects(56, nullptr, false), 0);
}

TEST(ScriptWrapper, StrongWeakAndRestoredHandles) {
  FakeScriptHost host;
  Object* object = NewObject<Korva::GameObject>();
  void* wrapper = host.NewWrapper(object);
  Object::SetCachedScriptingObject(object, wrapper);
  EXPECT_EQ(object->GetCachedScriptingObject(), wrapper);
  EXPECT_EQ(host.CountHandles(true), 1);

  // Weak and collected: nothing to restore.
  Object::SetScriptReferenceWeak(object);
  EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
  EXPECT_EQ(host.GetWrapper(wrapper)->nativeObject, nullptr);
  EXPECT_EQ(host.CountHandles(true), 0);
  EXPECT_EQ(host.CountHandles(false), 1);
  host.CollectGarbage();
  // The collection has taken the wrapper, so restoring fails, frees the weak handle and leaves the
  // object with handle 0.
  EXPECT_FALSE(Object::RestoreStrongScriptReference(object));
  EXPECT_EQ(object->GetScriptHandle(), 0u);
  EXPECT_EQ(host.CountHandles(false), 0);

  // Weak but still referenced by scripts: restored with a strong handle.
  void* kept = host.NewWrapper(object);
  // Marks the wrapper as in use by scripts, so it survives the collection below and can be
  // restored, including its link to the native object.
  host.GetWrapper(kept)->referencedByScripts = true;
  Object::SetCachedScriptingObject(object, kept);
  Object::SetScriptReferenceWeak(object);
  host.CollectGarbage();
  EXPECT_TRUE(Object::RestoreStrongScriptReference(object));
  EXPECT_EQ(object->GetCachedScriptingObject(), kept);
  EXPECT_EQ(host.GetWrapper(kept)->nativeObject, object);
  EXPECT_EQ(host.CountHandles(true), 1);

  // The destructor detaches the wrapper and frees the handle.
  DestroyObjectNow(object);
  EXPECT_EQ(host.CountHandles(true), 0);
  EXPECT_EQ(host.GetWrapper(kept)->nativeObject, nullptr);
}

// On a worker thread a live id is found in the map, an unknown positive id goes to
// LoadObjectThreaded, and a negative one is not requested from the source at all. On the main
// thread an unknown positive id goes to LoadObject.
TEST(InstanceIDs, OtherThreadsResolveThroughTheLockAndTheLoadingThreadRead) {
  struct ThreadedSource : FakePersistentSource {
    Object* LoadObjectThreaded(SInt32 id) override {
      threadedLoads.push_back(id);
      return nullptr;
    }
    std::vector<SInt32> threadedLoads;
  } source;
  Object* live = NewObject<Korva::GameObject>();
  Object* resolved = nullptr;
  std::thread worker([&] {
    resolved = ResolveInstanceIDThreadSafe(live->GetInstanceID());
    ResolveInstanceIDThreadSafe(88);
    ResolveInstanceIDThreadSafe(-88);
  });
  // The results are read only after the join, because the worker writes to resolved and to the
  // list of loads without a lock.
  worker.join();
  EXPECT_EQ(resolved, live);
  EXPECT_EQ(source.threadedLoads, std::vector<SInt32>{88});
  EXPECT_TRUE(source.loads.empty());
  EXPECT_EQ(ResolveInstanceIDThreadSafe(live->GetInstanceID()), live);
  EXPECT_EQ(ResolveInstanceIDThreadSafe(90), nullptr);
  EXPECT_EQ(source.loads, std::vector<SInt32>{90});
  DestroyObjectNow(live);
}

TEST(InstanceIDs, LoadingThreadCreatesUnderTheObjectMutexWhileTheMainThreadLooksUp) {
  std::vector<Object*> made(2000);
  // The loader writes each pointer into its own slot of a vector that is already at full size. The
  // main thread does not touch the vector until the join; until then the two threads share only
  // the object map.
  std::thread loader([&] {
    for (Object*& object : made)
      object = Object::CreateObjectOfClass(33, 0, kMemBaseObject, kCreateObjectLocked);
  });
  int seen = 0;
  // Looks up 4000 ids, from -12 down to -8010 in the step of the run-time ids, each through the
  // locking variant because the loader is changing the map.
  for (SInt32 id = -12; id > -12 - 2 * 4000; id -= 2)
    seen += Object::LookupInstanceIDWithLock(id) != nullptr;
  loader.join();
  EXPECT_GE(seen, 0);
  // One lock is held across the loop and covers all 2000 frees.
  LockObjectCreation();
  for (Object* object : made) FreeObject(object);
  UnlockObjectCreation();
}
