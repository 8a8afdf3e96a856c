/*
 * Exercises destroying objects at once and after a delay: what is refused, in which order scripts
 * are told and memory is freed, and what happens when callbacks destroy things themselves. Results
 * are read from three places: liveness by instance id, the call trace, and the log records with
 * their message and line. Ids are saved before an object is destroyed, because its reference is no
 * longer usable afterwards. The delayed tests advance a time manager by hand and then run chosen
 * passes of the delayed call manager.
 */
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "SceneTestSupport.h"
#include "baseclasses/GameManager.h"
#include "gamecode/CallDelayed.h"
#include "input/TimeManager.h"
#include "scene/GameObjectUtility.h"

using Korva::Component;
using Korva::GameObject;

namespace {

class DestroyTest : public SceneTest {
 protected:
  Component& Add(GameObject& gameObject, const char* className) {
    Component* component = AddComponentByName(gameObject, className);
    EXPECT_NE(component, nullptr) << className;
    return *component;
  }
  TestScriptBehaviour& AddScript(GameObject& gameObject, Object& script) {
    return *static_cast<TestScriptBehaviour*>(AddComponent(gameObject, 114, &script));
  }
  // Expects exactly one record and clears the log, so the next check in the same test starts from
  // zero. The fatal assertion leaves only this helper, not the calling test, and in that case the
  // log keeps its records. The id stays 0 for errors that name no object.
  void ExpectOneError(const std::string& message, int line, int instanceID = 0) {
    std::vector<LogRecord> records = m_Log.Records();
    ASSERT_EQ(records.size(), 1u) << (records.empty() ? "" : records.back().message);
    EXPECT_EQ(records[0].message, message);
    EXPECT_EQ(records[0].file, "Runtime/Misc/GameObjectUtility");
    EXPECT_EQ(records[0].line, line);
    EXPECT_EQ(records[0].mode, kLogModeError);
    EXPECT_EQ(records[0].instanceID, instanceID);
    m_Log.Clear();
  }
};

// Several refusals share this text, so the tests tell them apart by the logged line: 955, 965 or
// 1029.
const char kDestroyedTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable "
    "or OnDestroy.";

TEST_F(DestroyTest, CanRemoveComponentNamesWhatDependsOnIt) {
  GameObject& gameObject = NewGameObject("Rig");
  Component& rigidbody = Add(gameObject, "Rigidbody");
  Add(gameObject, "HingeJoint");
  // The second joint shows that dependents are listed per component and not per class: the
  // expected text names HingeJoint twice.
  Add(gameObject, "HingeJoint");
  Component& camera = Add(gameObject, "Camera");
  Add(gameObject, "FlareLayer");
  Add(gameObject, "GUILayer");
  Component& light = Add(gameObject, "Light");

  struct Case {
    Component* component;
    bool removable;
    std::string text;
  } cases[] = {
      {&TransformOf(gameObject), false,
       "Can't destroy Transform component. If you want to destroy the game object please call "
       "'Destroy' on the game object instead. Destroying the transform component is not "
       "allowed."},
      {&rigidbody, false, "Can't remove Rigidbody because HingeJoint, HingeJoint depends on it"},
      {&camera, false, "Can't remove Camera because FlareLayer, GUILayer depends on it"},
      {&light, true, ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that the check overwrites the text even on success, when it must
    // end up empty.
    std::string error = "stale";
    EXPECT_EQ(CanRemoveComponent(*c.component, &error), c.removable) << c.text;
    EXPECT_EQ(error, c.text);
  }

  // Not in its game object's list: nothing to remove.
  Component* stray = static_cast<Component*>(
      Object::CreateObjectOfClass(ClassID("Light"), 0, kMemBaseObject, kCreateObjectLocked));
  // Sets only the component's pointer to the game object; the object's own component list does not
  // contain it. The pointer is cleared again before the stray is freed.
  stray->SetGameObjectInternal(&gameObject);
  // Also shows that a caller may pass null when it does not want the reason.
  EXPECT_FALSE(CanRemoveComponent(*stray, nullptr));
  stray->SetGameObjectInternal(nullptr);
  DestroyObjectNow(stray);
}

TEST_F(DestroyTest, ScriptDependentsCountSameScriptComponents) {
  TestClass& ammo = m_Host.NewClass("Ammo");
  TestClass& gun = m_Host.NewClass("Gun");
  // One script requirement and one engine class, so both kinds of dependency go through the same
  // check.
  gun.required = {&ammo, &m_Host.EngineClass(ClassID("Rigidbody"))};
  Object& ammoScript = m_Host.NewScript("Ammo", &ammo);
  Object& gunScript = m_Host.NewScript("Gun", &gun);
  GameObject& gameObject = NewGameObject("Armed");
  TestScriptBehaviour& firstAmmo = AddScript(gameObject, ammoScript);
  TestScriptBehaviour& secondAmmo = AddScript(gameObject, ammoScript);
  AddScript(gameObject, gunScript);
  // Never added by name: attaching Gun brought it along as a required component.
  Component& rigidbody = *gameObject.QueryComponent(ClassID("Rigidbody"));

  std::string error;
  EXPECT_TRUE(CanRemoveComponent(firstAmmo, &error));  // another Ammo remains
  DestroyObjectImmediate(&firstAmmo);
  // With the first Ammo gone, this is the last one that satisfies Gun, so the answer flips.
  EXPECT_FALSE(CanRemoveComponent(secondAmmo, &error));
  EXPECT_EQ(error, "Can't remove Ammo (Script) because Gun (Script) depends on it");
  EXPECT_FALSE(CanRemoveComponent(rigidbody, &error));
  EXPECT_EQ(error, "Can't remove Rigidbody because Gun (Script) depends on it");
  // The check hands its reason to the caller and writes nothing to the log.
  EXPECT_TRUE(m_Log.Records().empty());
}

// Removing one of many scripts of a kind needs no one's required types: another stays. Each
// removal asked every script on the object for them, so clearing n scripts asked n² times.
TEST_F(DestroyTest, ARemovalAmongScriptsOfItsKindAsksForNoRequiredTypes) {
  TestClass& ammo = m_Host.NewClass("Ammo");
  TestClass& gun = m_Host.NewClass("Gun");
  gun.required = {&ammo};
  Object& ammoScript = m_Host.NewScript("Ammo", &ammo);
  Object& gunScript = m_Host.NewScript("Gun", &gun);
  GameObject& gameObject = NewGameObject("Stocked");
  std::vector<TestScriptBehaviour*> rounds;
  for (int i = 0; i < 40; ++i) rounds.push_back(&AddScript(gameObject, ammoScript));
  AddScript(gameObject, gunScript);
  Component& hinge = Add(gameObject, "HingeJoint");
  Add(gameObject, "HingeJoint");

  // Reset after the setup so that only the removal checks below are counted.
  m_Host.requiredTypeQueries = 0;
  std::string error = "stale";
  EXPECT_TRUE(CanRemoveComponent(hinge, &error));  // engine kinds count alike
  EXPECT_EQ(error, "");
  // Removes 39 of the 40 rounds, newest first. Each pass queries directly and then destroys, so
  // the counter covers both calls.
  while (rounds.size() > 1) {
    error = "stale";
    EXPECT_TRUE(CanRemoveComponent(*rounds.back(), &error));
    EXPECT_EQ(error, "");
    DestroyObjectImmediate(rounds.back());
    rounds.pop_back();
  }
  // Has to be read before the next check: refusing the last Ammo depends on what Gun requires, so
  // that call may query the types.
  EXPECT_EQ(m_Host.requiredTypeQueries, 0);
  EXPECT_FALSE(CanRemoveComponent(*rounds.back(), &error));  // the last one is needed
  EXPECT_EQ(error, "Can't remove Ammo (Script) because Gun (Script) depends on it");
  EXPECT_TRUE(m_Log.Records().empty());
}

TEST_F(DestroyTest, RefusalsAreLoggedAndLeaveTheObject) {
  GameObject& gameObject = NewGameObject("Rig");
  Component& rigidbody = Add(gameObject, "Rigidbody");
  Add(gameObject, "HingeJoint");
  // Read up front for the comparison with the id in the log record and the liveness check further
  // down.
  SInt32 rigidbodyID = rigidbody.GetInstanceID();

  DestroyObjectImmediate(&rigidbody);
  ExpectOneError("Can't remove Rigidbody because HingeJoint depends on it", 972, rigidbodyID);
  DestroyObjectImmediate(&TransformOf(gameObject));
  EXPECT_EQ(m_Log.Records().size(), 1u);
  m_Log.Clear();

  // A static switch that affects the whole process, so it is turned off again before the remaining
  // cases.
  Object::SetImmediateDestroyBlocked(true);
  DestroyObjectImmediate(&gameObject);
  ExpectOneError(
      "Destroying object immediately is not permitted during physics trigger and "
      "contact callbacks. You must use Destroy instead.",
      940, gameObject.GetInstanceID());
  Object::SetImmediateDestroyBlocked(false);
  // Transform, Rigidbody and HingeJoint all survived the three refusals.
  EXPECT_EQ(gameObject.GetComponentCount(), 3);
  EXPECT_TRUE(IsAlive(rigidbodyID));

  Object* bundle =
      Object::CreateObjectOfClass(ClassID("AssetBundle"), 0, kMemBaseObject, kCreateObjectLocked);
  DestroyObjectImmediate(bundle);
  ExpectOneError(
      "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle "
      "to destroy an asset bundle.",
      1041, bundle->GetInstanceID());
  EXPECT_TRUE(IsAlive(bundle->GetInstanceID()));
  // The bundle is still alive after the refusal, so the test frees it through the lower-level
  // call, which does not refuse it.
  DestroyObjectNow(bundle);

  // Null is ignored without a log entry.
  DestroyObjectImmediate(nullptr);
  EXPECT_TRUE(m_Log.Records().empty());
}

TEST_F(DestroyTest, ForceRemovesAComponentOthersNeed) {
  GameObject& gameObject = NewGameObject("Rig");
  Component& rigidbody = Add(gameObject, "Rigidbody");
  Add(gameObject, "HingeJoint");
  SInt32 id = rigidbody.GetInstanceID();
  // The second argument skips the dependency check. The joint stays behind without the Rigidbody
  // it needs.
  DestroyObjectImmediate(&rigidbody, true);
  EXPECT_FALSE(IsAlive(id));
  EXPECT_EQ(ComponentNames(gameObject), (std::vector<std::string>{"Transform", "HingeJoint"}));
  EXPECT_TRUE(m_Log.Records().empty());
}

TEST_F(DestroyTest, ComponentIsDeactivatedThenToldThenRemoved) {
  TestClass& probe = m_Host.NewClass("Probe");
  Object& script = m_Host.NewScript("Probe", &probe);
  GameObject& active = NewGameObject("Active");
  GameObject& inactive = NewGameObject("Inactive", false);
  TestScriptBehaviour& onActive = AddScript(active, script);
  TestScriptBehaviour& onInactive = AddScript(inactive, script);
  // Started after the scripts are attached, so their awake calls do not appear in it.
  CallTrace trace;
  DestroyObjectImmediate(&onActive);
  DestroyObjectImmediate(&onInactive);
  // Only the script on the active object is deactivated, but both hear OnDestroy before they are
  // freed.
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"Deactivate Probe 2", "OnDestroy Probe", "Free Probe",
                                      "OnDestroy Probe", "Free Probe"}));
  // Zero, because a bare test object gets no Transform and a plain script does not require one.
  EXPECT_EQ(active.GetComponentCount(), 0);
  EXPECT_EQ(inactive.GetComponentCount(), 0);
}

TEST_F(DestroyTest, ScriptsDestroyingAgainFromTheirCallbacksAreRefused) {
  TestClass& selfish = m_Host.NewClass("Selfish");
  Object& selfishScript = m_Host.NewScript("Selfish", &selfish);
  m_Host.ScriptOf(selfishScript).onDestroy = [](TestScriptBehaviour& behaviour) {
    // Runs while the outer call is already destroying this behaviour. The inner call must be
    // refused with an error, and the outer one must then finish and free it exactly once.
    DestroyObjectImmediate(&behaviour);
  };
  GameObject& gameObject = NewGameObject("Self");
  TestScriptBehaviour& behaviour = AddScript(gameObject, selfishScript);
  SInt32 id = behaviour.GetInstanceID();
  CallTrace trace;
  DestroyObjectImmediate(&behaviour);
  ExpectOneError(kDestroyedTwice, 955);
  EXPECT_FALSE(IsAlive(id));
  EXPECT_EQ(trace.Entries(), (std::vector<std::string>{"Deactivate Selfish 2", "OnDestroy Selfish",
                                                       "Free Selfish"}));

  // Destroying the game object from a component's OnDestroy, and another component of it.
  TestClass& wrecker = m_Host.NewClass("Wrecker");
  Object& wreckerScript = m_Host.NewScript("Wrecker", &wrecker);
  m_Host.ScriptOf(wreckerScript).onDestroy = [](TestScriptBehaviour& behaviour) {
    GameObject& owner = behaviour.GetGameObject();
    DestroyObjectImmediate(&owner);
    // Null would be ignored silently, so the second log record also proves that Light could still
    // be found on its owner during OnDestroy.
    DestroyObjectImmediate(owner.QueryComponent(Object::StringToClassID("Light")));
  };
  GameObject& doomed = NewGameObject("Doomed");
  Add(doomed, "Light");
  AddScript(doomed, wreckerScript);
  SInt32 doomedID = doomed.GetInstanceID();
  DestroyObjectImmediate(&doomed);
  std::vector<LogRecord> records = m_Log.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, kDestroyedTwice);
  EXPECT_EQ(records[0].line, 1029);
  EXPECT_EQ(records[1].message, kDestroyedTwice);
  EXPECT_EQ(records[1].line, 965);
  EXPECT_FALSE(IsAlive(doomedID));
}

TEST_F(DestroyTest, ScriptDestroyingItselfWhileDisabledStopsTheOuterCall) {
  TestClass& quitter = m_Host.NewClass("Quitter");
  Object& script = m_Host.NewScript("Quitter", &quitter);
  // Unlike a repeat from OnDestroy, this nested call goes through: it tells the script and frees
  // it. The outer call must notice that the behaviour is gone and stop, so the trace has two
  // Deactivate entries but one OnDestroy, one Free and no error.
  m_Host.ScriptOf(script).onDisable = [](TestScriptBehaviour& behaviour) {
    DestroyObjectImmediate(&behaviour);
  };
  GameObject& gameObject = NewGameObject("Quits");
  TestScriptBehaviour& behaviour = AddScript(gameObject, script);
  CallTrace trace;
  DestroyObjectImmediate(&behaviour);
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"Deactivate Quitter 2", "Deactivate Quitter 2",
                                      "OnDestroy Quitter", "Free Quitter"}));
  EXPECT_EQ(gameObject.GetComponentCount(), 0);
  EXPECT_TRUE(m_Log.Records().empty());
}

// A script that destroys its own scene object in OnEnable ends the activation: the components
// after it (freed with the object) are not woken and the object is not touched again.
TEST_F(DestroyTest, ScriptDestroyingItsObjectInOnEnableEndsTheActivation) {
  TestClass& bomber = m_Host.NewClass("Bomber");
  Object& bomberScript = m_Host.NewScript("Bomber", &bomber);
  m_Host.ScriptOf(bomberScript).onEnable = [](TestScriptBehaviour& behaviour) {
    DestroyObjectImmediate(&behaviour.GetGameObject());
  };
  TestClass& bystander = m_Host.NewClass("Bystander");
  Object& bystanderScript = m_Host.NewScript("Bystander", &bystander);
  // Covers both ways of activating, since each walks the components and has to stop when the
  // object disappears.
  for (bool recursively : {false, true}) {
    GameObject& gameObject = NewGameObject("Bombed", false);
    AddScript(gameObject, bomberScript);
    // Attached after Bomber so that its turn to wake would come once the object is already freed.
    AddScript(gameObject, bystanderScript);
    const SInt32 id = gameObject.GetInstanceID();
    CallTrace trace;
    if (recursively)
      gameObject.SetActiveRecursively(true);
    else
      gameObject.Activate();
    EXPECT_FALSE(IsAlive(id));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // no entry may begin with the bystander's awake call.
    for (const std::string& entry : trace.Entries())
      EXPECT_NE(entry.rfind("Awake Bystander", 0), 0u) << entry;
  }
}

TEST_F(DestroyTest, ComponentsOutsideTheirListOrWithoutGameObject) {
  TestClass& loose = m_Host.NewClass("Loose");
  Object& script = m_Host.NewScript("Loose", &loose);
  GameObject& gameObject = NewGameObject("Owner");
  CallTrace trace;

  // Without a game object: told, then freed.
  auto* unattached = static_cast<TestScriptBehaviour*>(NewObject<FakeMonoBehaviour>());
  // The script is bound directly, since there is no game object to add the component through.
  m_Host.SetBehaviourScript(*unattached, &script);
  DestroyObjectImmediate(unattached);
  EXPECT_EQ(trace.Entries(), (std::vector<std::string>{"OnDestroy Loose", "Free Loose"}));

  // Pointing at a game object that does not list it: freed all the same, with the report.
  Component* stray = static_cast<Component*>(
      Object::CreateObjectOfClass(ClassID("Light"), 0, kMemBaseObject, kCreateObjectLocked));
  stray->SetGameObjectInternal(&gameObject);
  SInt32 strayID = stray->GetInstanceID();
  // Forced, because the removal check refuses a component that its game object does not list. The
  // failure is then reported during removal, and the component is still freed.
  DestroyObjectImmediate(stray, true);
  ExpectOneError("Component Removing internal failure", 1010);
  EXPECT_FALSE(IsAlive(strayID));
}

TEST_F(DestroyTest, HierarchyIsPreparedTopDownAndFreedChildrenFirst) {
  TestClass& node = m_Host.NewClass("Node");
  // Builds a tree in which Keeper holds Root, Root holds Left and Right, and Left holds Leaf. The
  // Transform is added explicitly because the parent links run through it.
  auto make = [&](const char* name, GameObject* parent) -> GameObject& {
    GameObject& gameObject = NewGameObject(name);
    Add(gameObject, "Transform");
    AddScript(gameObject, m_Host.NewScript(name, &node));
    if (parent != nullptr) TransformOf(gameObject).SetParent(&TransformOf(*parent));
    return gameObject;
  };
  GameObject& keeper = make("Keeper", nullptr);
  GameObject& root = make("Root", &keeper);
  GameObject& left = make("Left", &root);
  make("Leaf", &left);
  make("Right", &root);
  ASSERT_EQ(TransformOf(keeper).GetChildrenCount(), 1);

  size_t liveBefore = LiveObjectCount();
  CallTrace trace;
  DestroyObjectImmediate(&root);
  // Deactivate and OnDestroy run through the tree first, parent before child and one branch at a
  // time. Freeing starts only afterwards with the children, so no script is freed before the last
  // one has been told.
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"Deactivate Root 3", "OnDestroy Root", "Deactivate Left 3",
                                      "OnDestroy Left", "Deactivate Leaf 3", "OnDestroy Leaf",
                                      "Deactivate Right 3", "OnDestroy Right", "Free Leaf",
                                      "Free Left", "Free Right", "Free Root"}));
  // Four game objects with a Transform and a script each.
  EXPECT_EQ(LiveObjectCount(), liveBefore - 12);
  // Root must also be unlinked from its surviving parent.
  EXPECT_EQ(TransformOf(keeper).GetChildrenCount(), 0);
  EXPECT_TRUE(keeper.IsActive());
}

}  // namespace

namespace {

// Puts a time manager and a delayed call manager into their context slots. TearDown goes in
// reverse, and each slot is emptied before its manager is freed so that the context never points
// at a dead object.
class DelayedDestroyTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    m_Time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, m_Time);
    m_Calls = NewObject<DelayedCallManager>();
    SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
  }
  void TearDown() override {
    SetManagerInContext(kDelayedCallManagerSlot, nullptr);
    DestroyObjectNow(m_Calls);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroyObjectNow(m_Time);
    SceneTest::TearDown();
  }
  // As a member it exists before SetUp runs and outlives TearDown, so it covers the whole life of
  // both managers.
  FakePlatform m_Platform;
  TimeManager* m_Time = nullptr;
  DelayedCallManager* m_Calls = nullptr;
};

TEST_F(DelayedDestroyTest, DestroysWhenDueInFixedStepOrAfterUpdatePasses) {
  m_Time->AdvanceTo(1.0);
  GameObject& gameObject = NewGameObject("Fading");
  Korva::Component* light = AddComponentByName(gameObject, "Light");
  SInt32 gameObjectID = gameObject.GetInstanceID();
  SInt32 lightID = light->GetInstanceID();
  // Delays count from the current time of 1.0: the light is due at 1.5 and the game object at 3.0.
  DestroyObjectDelayed(light, 0.5f);
  DestroyObjectDelayed(&gameObject, 2.0f);
  DestroyObjectDelayed(nullptr, 0.0f);  // bound to no object: dropped

  m_Time->AdvanceTo(1.5);
  // The light is due by now, but these two passes do not run destructions, so it must survive
  // them.
  m_Calls->Update(DelayedCallManager::FrameStart | DelayedCallManager::EndOfFrame);
  EXPECT_TRUE(IsAlive(lightID));
  m_Calls->Update(DelayedCallManager::FixedStep);
  EXPECT_FALSE(IsAlive(lightID));
  // Only the light goes; the Transform that came with it stays.
  EXPECT_EQ(ComponentNames(gameObject), (std::vector<std::string>{"Transform"}));

  m_Time->AdvanceTo(3.0);
  // The second destruction uses the other accepted pass. Together with the fixed step above, this
  // shows that either one is enough.
  m_Calls->Update(DelayedCallManager::AfterUpdate);
  EXPECT_FALSE(IsAlive(gameObjectID));
  EXPECT_EQ(m_Calls->GetCallCount(), 0u);
  EXPECT_TRUE(m_Log.Records().empty());
}

TEST_F(DelayedDestroyTest, DestroyingEarlierCancelsIt) {
  m_Time->AdvanceTo(1.0);
  GameObject& gameObject = NewGameObject("Gone");
  DestroyObjectDelayed(&gameObject, 1.0f);
  // The pending call would be due at 2.0. Running both accepting passes at 5.0 must find nothing
  // left to do, so the object is not destroyed twice and no error is logged.
  DestroyObjectImmediate(&gameObject);
  m_Time->AdvanceTo(5.0);
  m_Calls->Update(DelayedCallManager::FixedStep | DelayedCallManager::AfterUpdate);
  EXPECT_EQ(m_Calls->GetCallCount(), 0u);
  EXPECT_TRUE(m_Log.Records().empty());
}

}  // namespace
