/*
 * Pins down what adding a component to a game object does: which requests are refused and with
 * what text, which other components are brought in first, and when a script component is awoken.
 * Script classes and script assets come from m_Host, and m_Log separates refusals handed back
 * through the error string from failures that are logged. Results are mostly compared as ordered
 * lists of component names, so the order of attachment is checked along with the presence of each
 * component.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "scene/ComponentRequirement.h"
#include "scene/GameObjectUtility.h"

using Korva::Component;
using Korva::GameObject;

namespace {

class AddComponentTest : public SceneTest {};

typedef std::vector<std::string> Names;

// Every refusal of AddComponent and AddComponentByName, each on its own game object: the text,
// a null result and a game object left as it was.
TEST_F(AddComponentTest, RefusalTexts) {
  // These three classes are shared by the script cases below. What a case is refused for depends
  // on the class together with the kind given to its script asset.
  TestClass& plain = m_Host.NewClass("Plain");
  TestClass& iface = m_Host.NewClass("IThing");
  iface.attributes = kScriptClassInterfaceFlag;
  TestClass& generic = m_Host.NewClass("Pool`1");
  generic.generic = true;

  // One row of the table: prepare brings a fresh game object into its starting state, add makes
  // the call under test, and text is the exact error expected.
  struct Case {
    const char* label;
    std::function<void(GameObject&)> prepare;
    std::function<Component*(GameObject&, std::string*)> add;
    std::string text;
  };
  // The inner lambda copies its captures, because it runs long after byID has returned. The class
  // name is turned into an id only when the case runs.
  auto byID = [](const char* className, Object* script = nullptr) {
    return [=](GameObject& gameObject, std::string* error) {
      return AddComponent(gameObject, Object::StringToClassID(className), script, error);
    };
  };
  auto byName = [](const char* name) {
    return [=](GameObject& gameObject, std::string* error) {
      return AddComponentByName(gameObject, name, error);
    };
  };
  // ASSERT_NE needs a function returning void, and on failure it leaves only this lambda, not the
  // whole test.
  auto with = [](std::vector<const char*> classNames) {
    return [=](GameObject& gameObject) {
      for (const char* name : classNames) ASSERT_NE(AddComponentByName(gameObject, name), nullptr);
    };
  };
  // The assets are made while the table is being built, so all of them exist before the first case
  // runs.
  auto script = [this](const char* name, const TestClass* scriptClass, int kind,
                       bool editor = false) {
    Object& asset = m_Host.NewScript(name, scriptClass, kind);
    m_Host.ScriptOf(asset).editor = editor;
    return &asset;
  };
  auto nothing = [](GameObject&) {};

  // Several rows also fix the order of the checks. 'Collider' is refused as a duplicate beside a
  // box collider but as abstract on an empty object, so the duplicate check comes first. The
  // editor script has kind 2, like the "not a behaviour" row, yet gets the editor text. Kind 5
  // gives the interface text for IThing and the abstract text for Plain.
  const Case cases[] = {
      {"asset class", nothing, byID("Texture2D"),
       "Can't add component because 'Texture2D' is not derived from Component."},
      {"second box collider", with({"Transform", "BoxCollider"}), byID("BoxCollider"),
       "Can't add component 'BoxCollider' to Target because such a component is already added "
       "to the game object!"},
      {"second spring joint", with({"SpringJoint"}), byID("SpringJoint"),
       "Can't add component 'SpringJoint' to Target because such a component is already added "
       "to the game object!"},
      {"abstract collider beside a box collider", with({"BoxCollider"}), byID("Collider"),
       "Can't add component 'Collider' to Target because such a component is already added to "
       "the game object!"},
      {"generated prefab",
       [](GameObject& gameObject) {
         // The case sets both the hide flag and the persistent mark before it asks for a component
         // that is otherwise allowed.
         gameObject.SetHideFlags(8);
         Object::SetIsPersistent(&gameObject, true);
       },
       byID("Rigidbody"),
       "Can't add component 'Rigidbody' to Target because the game object is a generated prefab "
       "and can only be modified through an AssetPostprocessor."},
      {"abstract collider", nothing, byID("Collider"),
       "Cannot add component of type 'Collider' because it is abstract. Add component of type "
       "that is derived from 'Collider' instead."},
      {"abstract joint, no rigidbody", with({"Transform"}), byID("Joint"),
       "Cannot add component of type 'Joint' because it is abstract. Add component of type that "
       "is derived from 'Joint' instead."},
      {"no script", nothing, byID("MonoBehaviour"),
       "Can't add script behaviour because the script couldn't be found."},
      {"file name mismatch", nothing, byID("MonoBehaviour", script("Renamed", &plain, 4)),
       "Can't add script behaviour Renamed. The scripts file name does not match the name of the "
       "class defined in the script!"},
      {"editor script", nothing, byID("MonoBehaviour", script("Gizmos", &plain, 2, true)),
       "Can't add script behaviour Gizmos because it is an editor script. To attach a script "
       "it needs to be outside the 'Editor' folder."},
      {"not compiled", nothing, byID("MonoBehaviour", script("Fresh", &plain, -1)),
       "Script Fresh has not finished compilation yet. Please wait until compilation of the "
       "script has finished and try again."},
      {"interface", nothing, byID("MonoBehaviour", script("IThing", &iface, 5)),
       "Can't add script behaviour IThing. The script can't be an interface!"},
      {"abstract script", nothing, byID("MonoBehaviour", script("Base", &plain, 5)),
       "Can't add script behaviour Base. The script class can't be abstract!"},
      {"not a behaviour", nothing, byID("MonoBehaviour", script("Settings", &plain, 2)),
       "Can't add script behaviour Settings. The script needs to derive from MonoBehaviour!"},
      {"no managed class", nothing, byID("MonoBehaviour", script("Empty", nullptr, 0)),
       "Can't add script behaviour 'Empty'. The script needs to derive from MonoBehaviour!"},
      {"generic", nothing, byID("MonoBehaviour", script("Pool", &generic, 0)),
       "Can't add script behaviour 'Pool'. Generic MonoBehaviours are not supported."},
      {"unknown name", nothing, byName("KorvaEngine.Thruster"),
       "Can't add component because class 'Thruster' doesn't exist!"},
      {"asset name", nothing, byName("Texture2D"),
       "Can't add component because 'Texture2D' is not derived from Component."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GameObject& gameObject = NewGameObject("Target");
    c.prepare(gameObject);
    // Taken after prepare, so the comparison covers just the refused call. For the abstract joint
    // it also shows that no Rigidbody was added before the refusal.
    Names before = ComponentNames(gameObject);
    std::string error;
    EXPECT_EQ(c.add(gameObject, &error), nullptr);
    EXPECT_EQ(error, c.text);
    EXPECT_EQ(ComponentNames(gameObject), before);
    // Takes back the mark that the generated prefab case sets.
    Object::SetIsPersistent(&gameObject, false);
  }
  // With an error string supplied, none of these refusals reaches the log.
  EXPECT_TRUE(m_Log.Records().empty());
}

// Without an error string the caller learns of the refusal only from the null result: the text is
// dropped and not logged instead. The kinds are those of the uncompiled, non-behaviour and
// abstract rows above.
TEST_F(AddComponentTest, ScriptRefusalsWithoutErrorTextAreSilent) {
  TestClass& plain = m_Host.NewClass("Plain");
  GameObject& gameObject = NewGameObject("Target");
  for (int kind : {-1, 2, 5})
    EXPECT_EQ(AddComponent(gameObject, 114, &m_Host.NewScript("S", &plain, kind)), nullptr);
  EXPECT_EQ(gameObject.GetComponentCount(), 0);
  EXPECT_TRUE(m_Log.Records().empty());
}

// A requirement is completed together with its own requirements before the component itself is
// attached. HingeJoint needs Rigidbody, which needs Transform, so the list starts with Transform.
// Requirements already met are not added again, which is why the later joints add only themselves.
TEST_F(AddComponentTest, RequiredComponentsAreCompletedDepthFirst) {
  GameObject& joints = NewGameObject("Joints");
  ASSERT_NE(AddComponent(joints, ClassID("HingeJoint")), nullptr);
  EXPECT_EQ(ComponentNames(joints), (Names{"Transform", "Rigidbody", "HingeJoint"}));
  EXPECT_NE(AddComponent(joints, ClassID("HingeJoint")), nullptr);  // may repeat
  ASSERT_NE(AddComponent(joints, ClassID("SpringJoint")), nullptr);
  EXPECT_EQ(ComponentNames(joints),
            (Names{"Transform", "Rigidbody", "HingeJoint", "HingeJoint", "SpringJoint"}));

  GameObject& camera = NewGameObject("Camera");
  // The same chain with other classes: Transform is added for Camera, and Camera for FlareLayer.
  ASSERT_NE(AddComponent(camera, ClassID("FlareLayer")), nullptr);
  EXPECT_EQ(ComponentNames(camera), (Names{"Transform", "Camera", "FlareLayer"}));

  GameObject& colliders = NewGameObject("Colliders");
  // Two different concrete colliders may share an object, although a second BoxCollider is
  // refused. No Rigidbody appears, so a collider does not ask for one.
  ASSERT_NE(AddComponent(colliders, ClassID("SphereCollider")), nullptr);
  EXPECT_NE(AddComponent(colliders, ClassID("BoxCollider")), nullptr);
  EXPECT_EQ(ComponentNames(colliders), (Names{"Transform", "SphereCollider", "BoxCollider"}));
  EXPECT_TRUE(m_Log.Records().empty());
}

// An abstract requirement cannot be created on the caller's behalf, so the message names the
// concrete classes to choose from, here AudioListener and AudioSource, and the addition gives
// null. No component may be left on the object.
TEST_F(AddComponentTest, FailedRequiredComponentIsLoggedAndRefusesTheAddition) {
  // A rule of this test only: a class that needs the abstract AudioBehaviour.
  RegisterComponentRequirement("LODGroup", "AudioBehaviour");
  GameObject& gameObject = NewGameObject("Lod");
  std::string error;
  EXPECT_EQ(AddComponent(gameObject, ClassID("LODGroup"), nullptr, &error), nullptr);
  EXPECT_EQ(gameObject.GetComponentCount(), 0);
  ASSERT_EQ(m_Log.Records().size(), 1u);
  const LogRecord record = m_Log.Records()[0];
  EXPECT_EQ(record.message,
            "Adding component failed. Add required component of type 'AudioListener' or "
            "'AudioSource' to the game object 'Lod' first.");
  // File and line are part of the expected record, so these literals must change together with the
  // ones that the logging call reports.
  EXPECT_EQ(record.file, "Runtime/Misc/GameObjectUtility");
  EXPECT_EQ(record.line, 176);
  EXPECT_EQ(record.mode, kLogModeError);
}

// The behaviour is first attached and only then given its script, so the awake during attachment
// runs without one. The second awake is the one that can rely on the script, and it comes on
// inactive objects too.
TEST_F(AddComponentTest, ScriptComponentIsAwokenAfterItsScriptIsSet) {
  TestClass& mover = m_Host.NewClass("Mover");
  Object& script = m_Host.NewScript("Mover", &mover);
  GameObject& active = NewGameObject("Active");
  GameObject& inactive = NewGameObject("Inactive", false);
  // The cast relies on the test object model creating a TestScriptBehaviour for class 114.
  auto* onActive = static_cast<TestScriptBehaviour*>(AddComponent(active, 114, &script));
  auto* onInactive = static_cast<TestScriptBehaviour*>(AddComponent(inactive, 114, &script));
  ASSERT_NE(onActive, nullptr);
  ASSERT_NE(onInactive, nullptr);
  // Attaching awakes with 8 (active) or 0 (inactive), the addition with 4 once the script is in.
  EXPECT_EQ(onActive->GetAwakeModes(), (std::vector<int>{8, 4}));
  EXPECT_EQ(onInactive->GetAwakeModes(), (std::vector<int>{0, 4}));
  EXPECT_EQ(onActive->scriptAsset, &script);
  EXPECT_TRUE(onActive->HasScriptInstance());
  EXPECT_NE(AddComponent(active, 114, &script), nullptr);  // script components may repeat
}

// A script class lists the types it needs, and they are added in list order before the script. The
// null entry and the class without a script asset are passed over without a log record, and the
// entries after them are still handled.
TEST_F(AddComponentTest, ScriptRequiredTypesAreAddedBeforeTheScript) {
  TestClass& health = m_Host.NewClass("Health");
  TestClass& armouredHealth = m_Host.NewClass("ArmouredHealth", "", &health);
  TestClass& unscripted = m_Host.NewClass("Unscripted");  // a class without a MonoScript
  TestClass& soldier = m_Host.NewClass("Soldier", "Game");
  soldier.required = {&m_Host.EngineClass(ClassID("Rigidbody")), nullptr, &unscripted, &health};
  m_Host.NewScript("Health", &health);
  Object& armoured = m_Host.NewScript("ArmouredHealth", &armouredHealth);
  Object& soldierScript = m_Host.NewScript("Soldier", &soldier);

  GameObject& first = NewGameObject("First");
  ASSERT_NE(AddComponent(first, 114, &soldierScript), nullptr);
  EXPECT_EQ(ComponentNames(first),
            (Names{"Transform", "Rigidbody", "MonoBehaviour", "MonoBehaviour"}));
  // Both scripts are listed as "MonoBehaviour", so only the display names prove that Health was
  // attached before Soldier.
  EXPECT_EQ(GetComponentDisplayName(first.GetComponentAtIndex(2)), "Health (Script)");
  EXPECT_EQ(GetComponentDisplayName(first.GetComponentAtIndex(3)), "Soldier (Script)");

  // A derived script class satisfies the requirement; the engine type is matched by class.
  GameObject& second = NewGameObject("Second");
  // ArmouredHealth derives from Health and so fulfils that requirement, and the Rigidbody is
  // already present. Soldier therefore adds one entry, for four in all; a missed match would
  // lengthen the list. MonoBehaviour comes first because a script alone does not bring a
  // Transform.
  ASSERT_NE(AddComponent(second, 114, &armoured), nullptr);
  ASSERT_NE(AddComponent(second, ClassID("Rigidbody")), nullptr);
  ASSERT_NE(AddComponent(second, 114, &soldierScript), nullptr);
  EXPECT_EQ(ComponentNames(second),
            (Names{"MonoBehaviour", "Transform", "Rigidbody", "MonoBehaviour"}));
  EXPECT_TRUE(m_Log.Records().empty());
}

// Unlike the engine class with a failed requirement above, a script is still attached when a type
// it requires cannot be added. The problem is only logged, so callers must not take a non-null
// result as proof that the requirements are met.
TEST_F(AddComponentTest, ScriptRequiredTypeThatCannotBeAddedIsLoggedAndTheScriptStays) {
  TestClass& trigger = m_Host.NewClass("Trigger");
  trigger.required = {&m_Host.EngineClass(ClassID("Collider"))};
  Object& script = m_Host.NewScript("Trigger", &trigger);
  GameObject& gameObject = NewGameObject("Zone");
  std::string error;
  ASSERT_NE(AddComponent(gameObject, 114, &script, &error), nullptr);
  EXPECT_EQ(ComponentNames(gameObject), (Names{"MonoBehaviour"}));
  ASSERT_EQ(m_Log.Records().size(), 1u);
  EXPECT_EQ(m_Log.Records()[0].message,
            "Adding component failed. Add required component of type 'MeshCollider' or "
            "'BoxCollider' or 'SphereCollider' or 'CapsuleCollider' or 'CharacterController' or "
            "'TerrainCollider' to the game object 'Zone' first.");
  // The line differs from the 176 of the engine class case, which tells the two places that log
  // this message apart.
  EXPECT_EQ(m_Log.Records()[0].line, 312);
  EXPECT_EQ(m_Log.Records()[0].file, "Runtime/Misc/GameObjectUtility");
}

// "KorvaEngine.Rigidbody" is looked up as "Rigidbody", which brings its Transform along. "Turret"
// is no engine class, so it is found as a script asset of that name and attached as a
// MonoBehaviour holding that asset.
TEST_F(AddComponentTest, ByNameStripsTheNamespaceAndFindsScripts) {
  TestClass& turret = m_Host.NewClass("Turret");
  Object& script = m_Host.NewScript("Turret", &turret);
  GameObject& gameObject = NewGameObject("Named");
  EXPECT_NE(AddComponentByName(gameObject, "KorvaEngine.Rigidbody"), nullptr);
  auto* behaviour = static_cast<TestScriptBehaviour*>(AddComponentByName(gameObject, "Turret"));
  ASSERT_NE(behaviour, nullptr);
  EXPECT_EQ(behaviour->scriptAsset, &script);
  EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "Rigidbody", "MonoBehaviour"}));
}

// The list ends at the null pointer, so a caller must supply one. Thruster and Texture2D fail with
// one record each, and neither keeps the Rigidbody or Light after it from being added.
TEST_F(AddComponentTest, NameListLogsEachFailureAndGoesOn) {
  GameObject& gameObject = NewGameObject("Listed");
  const char* const names[] = {"Thruster", "Rigidbody", "Texture2D", "Light", nullptr};
  AddComponentsByName(gameObject, names);
  EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "Rigidbody", "Light"}));
  std::vector<LogRecord> records = m_Log.Records();
  // Fatal on purpose, because the checks below index both records.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "Can't add component because class 'Thruster' doesn't exist!");
  EXPECT_EQ(records[0].line, 375);
  EXPECT_EQ(records[1].message,
            "Can't add component because 'Texture2D' is not derived from Component.");
  // An unknown class and a class that is not a component are logged from different lines, 375 and
  // 383, although both are errors of the same list.
  EXPECT_EQ(records[1].line, 383);
  EXPECT_EQ(records[1].mode, kLogModeError);
}

}  // namespace
