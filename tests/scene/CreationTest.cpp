/*
 * Exercises creating game objects and primitives, looking them up by tag, camera, class or script,
 * broadcasting messages and formatting display names. The primitive tests install replacement
 * services that write what they were asked into a record reached through g_Calls, so the fixture
 * has to set that pointer before a primitive is made. The tag index is compared with a plain walk
 * of the tagged list over a repeatable pseudo-random run. The message tests let scripts change the
 * scene while a broadcast is under way and check who still hears it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SceneTestSupport.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "scene/PrimitiveCreation.h"

using Korva::Component;
using Korva::GameObject;

namespace {

// Must equal the tag FindMainCamera searches for; otherwise the camera test below would get null
// instead of its Main camera.
constexpr int kTagOfMainCamera = 5;

typedef std::vector<std::string> Names;

class CreationTest : public SceneTest {};

TEST_F(CreationTest, CreatedGameObjectIsActiveBeforeItsComponents) {
  TestClass& brain = m_Host.NewClass("Brain");
  m_Host.NewScript("Brain", &brain);
  // The null pointer ends the variable-length list of names. Brain resolves to a script and
  // arrives as a MonoBehaviour, while Thruster resolves to nothing: it leaves one log record, and
  // the components before it stay.
  GameObject& gameObject = CreateGameObject("Hero", "MeshFilter", "Brain", "Thruster", nullptr);
  EXPECT_STREQ(gameObject.GetName(), "Hero");
  EXPECT_TRUE(gameObject.IsActive());
  EXPECT_EQ(gameObject.GetTag(), 0);
  EXPECT_EQ(ComponentNames(gameObject), (Names{"Transform", "MeshFilter", "MonoBehaviour"}));
  auto& behaviour = static_cast<TestScriptBehaviour&>(gameObject.GetComponentAtIndex(2));
  // Comparing the whole vector pins both the number of awake calls and their order.
  EXPECT_EQ(behaviour.GetAwakeModes(), (std::vector<int>{8, 4}));
  ASSERT_EQ(m_Log.Records().size(), 1u);
  EXPECT_EQ(m_Log.Records()[0].line, 383);
}

// What the replacement services saw. The ids start at -1 because 0 is a meaningful result: it is
// what the setters receive when a resource is missing, so -1 can only mean that the setter was not
// called.
struct PrimitiveCalls {
  std::vector<std::pair<std::string, std::string>> lookups;  // class name, resource name
  std::vector<Object*> resources;
  // Makes the resource lookup return null, while the lookup itself is still recorded.
  bool missing = false;
  SInt32 mesh = -1;
  std::string meshTarget;
  SInt32 material = -1;
  int materialIndex = -1;
  std::string materialTarget;
};
// The service lambdas capture nothing, so they reach the current fixture's record through this
// pointer. It is valid from SetUp until the end of TearDown.
PrimitiveCalls* g_Calls = nullptr;

class PrimitiveTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    g_Calls = &m_Calls;
    PrimitiveServices services;
    services.getBuiltinResource = [](int classID, const char* name) -> Object* {
      g_Calls->lookups.emplace_back(Object::ClassIDToString(classID), name);
      if (g_Calls->missing) return nullptr;
      Object* resource =
          Object::CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectLocked);
      resource->SetName(name);
      // The test owns these objects; TearDown destroys them from this list.
      g_Calls->resources.push_back(resource);
      return resource;
    };
    services.setSharedMesh = [](Component& meshFilter, SInt32 mesh) {
      g_Calls->mesh = mesh;
      g_Calls->meshTarget = meshFilter.GetClassName();
    };
    services.setMaterial = [](Component& renderer, SInt32 material, int index) {
      g_Calls->material = material;
      g_Calls->materialIndex = index;
      g_Calls->materialTarget = renderer.GetClassName();
    };
    SetPrimitiveServices(services);
  }
  // Destroys the resources, puts default services back, and only then clears g_Calls, so no
  // installed lambda is left that would dereference a null pointer.
  void TearDown() override {
    for (Object* resource : m_Calls.resources) DestroyObjectNow(resource);
    SetPrimitiveServices(PrimitiveServices());
    g_Calls = nullptr;
    SceneTest::TearDown();
  }
  PrimitiveCalls m_Calls;
};

// Checks the number-to-shape mapping, the component order with the collider between filter and
// renderer, and which component receives which resource.
TEST_F(PrimitiveTest, ShapesGetTheirComponentsMeshAndMaterial) {
  struct Case {
    int type;
    const char* name;
    const char* collider;
    const char* mesh;
  } cases[] = {
      {0, "Sphere", "SphereCollider", "New-Sphere.fbx"},
      {1, "Capsule", "CapsuleCollider", "New-Capsule.fbx"},
      {2, "Cylinder", "CapsuleCollider", "New-Cylinder.fbx"},
      {3, "Cube", "BoxCollider", "Cube.fbx"},
      {4, "Plane", "MeshCollider", "New-Plane.fbx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the lookups are cleared for each shape. The resources have to pile up, because TearDown
    // needs the full list to destroy them.
    m_Calls.lookups.clear();
    GameObject* primitive = CreatePrimitive(c.type);
    ASSERT_NE(primitive, nullptr);
    EXPECT_STREQ(primitive->GetName(), c.name);
    EXPECT_TRUE(primitive->IsActive());
    EXPECT_EQ(ComponentNames(*primitive),
              (Names{"Transform", "MeshFilter", c.collider, "MeshRenderer"}));
    ASSERT_EQ(m_Calls.lookups.size(), 2u);
    EXPECT_EQ(m_Calls.lookups[0], (std::pair<std::string, std::string>{"Mesh", c.mesh}));
    EXPECT_EQ(m_Calls.lookups[1],
              (std::pair<std::string, std::string>{"Material", "Default-Diffuse.mat"}));
    EXPECT_EQ(m_Calls.meshTarget, "MeshFilter");
    // Each shape adds its mesh and then its material, so this round's pair is at the end of the
    // list. After Cube, the fourth shape, there are eight entries: the mesh is at index 6 and the
    // material at index 7.
    EXPECT_EQ(m_Calls.mesh, m_Calls.resources[m_Calls.resources.size() - 2]->GetInstanceID());
    EXPECT_EQ(m_Calls.materialTarget, "MeshRenderer");
    EXPECT_EQ(m_Calls.material, m_Calls.resources.back()->GetInstanceID());
    EXPECT_EQ(m_Calls.materialIndex, 0);
  }
  EXPECT_TRUE(m_Log.Records().empty());
}

TEST_F(PrimitiveTest, OutOfRangeCreatesNothingAndMissingResourcesGiveNull) {
  // Valid types run from 0 to 4, so 5 and -1 lie just outside. The unchanged object count shows
  // that nothing half-built stays behind, and the empty lookup list shows that the resource
  // service was not asked.
  size_t live = LiveObjectCount();
  EXPECT_EQ(CreatePrimitive(5), nullptr);
  EXPECT_EQ(CreatePrimitive(-1), nullptr);
  EXPECT_EQ(LiveObjectCount(), live);
  EXPECT_TRUE(m_Calls.lookups.empty());

  // A missing resource does not stop creation. Both setters still run and get 0, which differs
  // from the initial -1.
  m_Calls.missing = true;
  ASSERT_NE(CreatePrimitive(kPrimitiveCube), nullptr);
  EXPECT_EQ(m_Calls.mesh, 0);
  EXPECT_EQ(m_Calls.material, 0);
}

TEST_F(CreationTest, TagLookupWalksOnlyActiveTaggedObjectsInFilingOrder) {
  GameObject& untagged = NewGameObject("Untagged");
  GameObject& first = NewGameObject("First", false);
  GameObject& second = NewGameObject("Second");
  GameObject& asleep = NewGameObject("Asleep", false);
  // Tagged while inactive, so the object must become findable on activation.
  first.SetTag(7);
  second.SetTag(7);
  asleep.SetTag(7);
  first.Activate();  // filed after Second
  // Tag 0 means untagged and finds nothing, even though an active object carries it.
  EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
  EXPECT_EQ(FindGameObjectWithTag(7), &second);
  EXPECT_EQ(FindGameObjectWithTag(8), nullptr);
  // Starts with one entry to show that the search appends to the caller's vector and does not
  // clear it.
  std::vector<GameObject*> found{&untagged};
  FindGameObjectsWithTag(7, &found);
  EXPECT_EQ(found, (std::vector<GameObject*>{&untagged, &second, &first}));
}

// The per-tag index against a walk of the whole tagged list, over a generated run of
// activations, deactivations, retags and destructions.
TEST_F(CreationTest, TagIndexAnswersAsTheTaggedListWalkDoes) {
  std::vector<GameObject*> objects;
  for (int i = 0; i < 40; ++i) objects.push_back(&NewGameObject("Object" + std::to_string(i)));
  // A linear congruential generator with a fixed seed, so a failing step number can be reproduced.
  // The shift drops the low bits, which repeat with short periods. The first call turns the seed
  // into 3554416254, shifted to 54236, and with 40 objects that picks index 36.
  unsigned seed = 12345;
  auto next = [&seed](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  // The reference answer: a full scan of the tagged list. Its order is the order the index has to
  // return.
  auto walk = [](int tag) {
    std::vector<GameObject*> found;
    for (ListNode<GameObject>& node : Korva::GetActiveGameObjectLists().tagged)
      if (node->GetTag() == tag) found.push_back(node.GetData());
    return found;
  };
  for (int step = 0; step < 2000; ++step) {
    size_t index = next(static_cast<unsigned>(objects.size()));
    GameObject* object = objects[index];
    switch (next(5)) {
      case 0:
      case 1:
        // Yields tags 0 to 3, so objects also move back to untagged.
        object->SetTag(next(4));
        break;
      case 2:
        object->Activate();
        break;
      case 3:
        object->Deactivate();
        break;
      default:
        // The default case comes up in about one step of five and destroys in about one of eight
        // of those, so roughly 50 of the 2000 steps free an object.
        if (next(8) == 0) {
          DestroyObjectImmediate(object);
          // The slot is refilled at once so that later steps never pick a freed pointer. About
          // half of the replacements start inactive.
          objects[index] = &NewGameObject("Replacement" + std::to_string(step), next(2) == 0);
        }
        break;
    }
    // Tag 4 is never assigned, so each step also covers a tag without objects.
    for (int tag = 0; tag < 5; ++tag) {
      std::vector<GameObject*> expected = walk(tag);
      std::vector<GameObject*> found;
      FindGameObjectsWithTag(tag, &found);
      ASSERT_EQ(found, expected) << "step " << step << ", tag " << tag;
      ASSERT_EQ(FindGameObjectWithTag(tag), expected.empty() ? nullptr : expected.front());
    }
  }
}

TEST_F(CreationTest, MainCameraIsTheFirstEnabledCameraTaggedMainCamera) {
  auto camera = [&](const char* name, int tag, bool enabled) -> Behaviour* {
    GameObject& gameObject = NewGameObject(name);
    gameObject.SetTag(tag);
    auto* component = static_cast<Behaviour*>(AddComponentByName(gameObject, "Camera"));
    component->SetEnabled(enabled);
    return component;
  };
  EXPECT_EQ(FindMainCamera(), nullptr);
  // The three objects before Main each lack one condition: the tag, the enabled state or the
  // camera. They come first, so a search that ignored that condition would return the wrong object
  // or nothing. Later meets all three and checks that the earliest match wins.
  camera("Untagged", 0, true);
  camera("Disabled", kTagOfMainCamera, false);
  NewGameObject("NoCamera").SetTag(kTagOfMainCamera);
  Behaviour* main = camera("Main", kTagOfMainCamera, true);
  camera("Later", kTagOfMainCamera, true);
  EXPECT_EQ(FindMainCamera(), main);
}

TEST_F(CreationTest, ComponentOfClassOrScript) {
  TestClass& enemy = m_Host.NewClass("Enemy");
  TestClass& boss = m_Host.NewClass("Boss", "", &enemy);
  TestClass& other = m_Host.NewClass("Other");
  Object& enemyScript = m_Host.NewScript("Enemy", &enemy);
  Object& bossScript = m_Host.NewScript("Boss", &boss);
  Object& otherScript = m_Host.NewScript("Other", &other);
  Object& classless = m_Host.NewScript("Classless", nullptr);
  GameObject& gameObject = NewGameObject("Arena");
  Component* box = AddComponentByName(gameObject, "BoxCollider");
  // Only the Boss script is attached. Enemy is its base class, so asking for Enemy must find this
  // component too.
  Component* bossBehaviour = AddComponent(gameObject, 114, &bossScript);

  EXPECT_EQ(GetComponentOfClassOrScript(gameObject, ClassID("Collider"), nullptr), box);
  EXPECT_EQ(GetComponentOfClassOrScript(gameObject, 114, &enemyScript), bossBehaviour);
  EXPECT_EQ(GetComponentOfClassOrScript(gameObject, 114, &bossScript), bossBehaviour);
  EXPECT_EQ(GetComponentOfClassOrScript(gameObject, 114, &otherScript), nullptr);
  // A script without a class, or no script at all, matches nothing, although the object does hold
  // a component of class 114.
  EXPECT_EQ(GetComponentOfClassOrScript(gameObject, 114, &classless), nullptr);
  EXPECT_EQ(GetComponentOfClassOrScript(gameObject, 114, nullptr), nullptr);
}

TEST_F(CreationTest, MessageToAllActiveGoesByAscendingIdAndRechecksEachObject) {
  TestClass& listener = m_Host.NewClass("Listener");
  Object& script = m_Host.NewScript("Listener", &listener);
  TestScript& record = m_Host.ScriptOf(script);
  record.fake.messageMethods = {"OnLevelWasLoaded"};
  std::vector<std::string> heard;
  std::map<std::string, std::function<void()>> actions;
  record.onMessage = [&](TestScriptBehaviour& behaviour, const std::string& message) {
    std::string name = behaviour.GetGameObject().GetName();
    heard.push_back(name + "." + message);
    if (actions.count(name)) actions[name]();
  };
  auto make = [&](const char* name, bool active) -> GameObject& {
    // Created inactive so that the script is already attached when the object is activated.
    GameObject& gameObject = NewGameObject(name, false);
    AddComponent(gameObject, 114, &script);
    if (active) gameObject.Activate();
    return gameObject;
  };
  // Run-time ids go down: the newest object has the lowest id and hears first.
  GameObject& oldest = make("Oldest", true);
  GameObject& doomed = make("Doomed", true);
  make("Asleep", false);
  GameObject& woken = make("Woken", false);
  make("Killer", true);
  make("Waker", true);
  // Ids ascend in the order Waker, Killer, Woken, Asleep, Doomed, Oldest. Waker wakes an object
  // whose turn would still be to come, yet it hears nothing: the receivers are settled before the
  // first message goes out.
  actions["Waker"] = [&] { woken.Activate(); };
  // Both targets were active when the broadcast began and come after Killer. One is freed and the
  // other inactive by its turn, so each receiver has to be checked again just before its message.
  actions["Killer"] = [&] {
    DestroyObjectImmediate(&doomed);
    oldest.Deactivate();
  };
  MessageData data = MessageData::Int(3);
  SendMessageToAllActiveGameObjects(kOnLevelWasLoaded, data);
  EXPECT_EQ(heard, (std::vector<std::string>{"Waker.OnLevelWasLoaded", "Killer.OnLevelWasLoaded"}));
}

TEST_F(CreationTest, MessageToAllActiveOrdersManyRunTimeAndLoadedIDs) {
  TestClass& listener = m_Host.NewClass("Listener");
  Object& script = m_Host.NewScript("Listener", &listener);
  m_Host.ScriptOf(script).fake.messageMethods = {"OnApplicationQuit"};
  std::vector<SInt32> heard;
  m_Host.ScriptOf(script).onMessage = [&](TestScriptBehaviour& behaviour, const std::string&) {
    heard.push_back(behaviour.GetGameObject().GetInstanceID());
  };
  std::vector<SInt32> expected;
  for (int i = 0; i < 150; ++i) {
    // Every third one as if loaded from a file: a positive id.
    GameObject* gameObject =
        i % 3 == 0 ? static_cast<GameObject*>(Object::CreateObjectOfClass(
                         GameObject::kClassID, 30000 - 2 * i, kMemBaseObject, kCreateObjectLocked))
                   : NewObject<GameObject>();
    AddComponent(*gameObject, 114, &script);
    // Multiples of seven stay inactive. That is 22 of the 150 objects, which leaves 128 that
    // should hear the message.
    if (i % 7 != 0) {
      gameObject->Activate();
      expected.push_back(gameObject->GetInstanceID());
    }
  }
  std::sort(expected.begin(), expected.end());
  MessageData data;
  SendMessageToAllActiveGameObjects(kOnApplicationQuit, data);
  EXPECT_EQ(heard, expected);
}

TEST_F(CreationTest, DisplayStrings) {
  TestClass& enemy = m_Host.NewClass("Enemy", "Game.Units");
  TestClass& player = m_Host.NewClass("Player");
  GameObject& gameObject = NewGameObject("Main");
  Component* box = AddComponentByName(gameObject, "BoxCollider");
  Component* namespaced = AddComponent(gameObject, 114, &m_Host.NewScript("Enemy", &enemy));
  Component* plain = AddComponent(gameObject, 114, &m_Host.NewScript("Player", &player));
  // Built and attached by hand so that it has no script; its class name in the display string is
  // then empty.
  Component* scriptless = NewObject<FakeMonoBehaviour>();
  gameObject.AttachComponent(*scriptless);

  EXPECT_EQ(ObjectToDisplayString(nullptr), "null");
  EXPECT_EQ(ObjectToDisplayString(&gameObject), "Main (KorvaEngine.GameObject)");
  EXPECT_EQ(ObjectToDisplayString(box), "Main (KorvaEngine.BoxCollider)");
  // Script classes show their own namespace, or none, whereas built-in classes are shown under
  // KorvaEngine.
  EXPECT_EQ(ObjectToDisplayString(namespaced), "Main (Game.Units.Enemy)");
  EXPECT_EQ(ObjectToDisplayString(plain), "Main (Player)");
  EXPECT_EQ(ObjectToDisplayString(scriptless), "Main ()");
}

}  // namespace
