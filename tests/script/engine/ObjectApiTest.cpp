// The object, scene-object and component API as scripts call it: creation, names, messages,
// component queries, tags, destruction from script, finds and clones.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include <random>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoManager.h"
#include "script/ScriptBindings.h"
#include "script/ScriptObjectQueries.h"
#include "script/ScriptingUtilities.h"
#include "settings/TagManager.h"

namespace {

class ObjectApiTest : public ScriptEngineTest {
 protected:
  // A scene object with a Transform and a Receiver (or the given script), below parent.
  Korva::GameObject* Make(const char* name, Korva::GameObject* parent = nullptr,
                          const char* script = "Receiver") {
    Korva::GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = AddScript(script, &gameObject);
    EXPECT_NE(behaviour, nullptr);
    gameObject->SetName(name);
    if (parent != nullptr) {
      TransformOf(*gameObject).SetParent(&TransformOf(*parent));
    }
    return gameObject;
  }
  static Transform& TransformOf(Korva::GameObject& gameObject) {
    return *static_cast<Transform*>(gameObject.QueryComponentExact(Transform::kClassID));
  }
  std::string Api(const char* method, std::initializer_list<void*> arguments) {
    return CallStaticText("Api", method, arguments);
  }
  static MonoString* Text(const char* text) { return MonoStringNew(text); }
};

TEST_F(ObjectApiTest, NewSceneObjectsAreNamedAndHaveATransform) {
  EXPECT_EQ(Api("NewObjects", {}), "New Game Object|1|True|[]|[]|New Game Object");
}

TEST_F(ObjectApiTest, MessagesReachActiveScriptsUpwardsAndDownwards) {
  Korva::GameObject* root = Make("root");
  Korva::GameObject* child = Make("child", root);
  Korva::GameObject* grandchild = Make("grandchild", child);
  Trace();
  EXPECT_EQ(Api("Messages", {GetMonoWrapper(child), Text("Ping")}), "Ping child");
  EXPECT_EQ(Api("Upwards", {GetMonoWrapper(grandchild), Text("Ping")}),
            "Ping grandchild Ping child Ping root");
  EXPECT_EQ(Api("Messages", {GetMonoWrapper(root), Text("NoSuchMethod")}), "");  // silent

  root->Deactivate();
  EXPECT_EQ(Api("Messages", {GetMonoWrapper(root), Text("Ping")}), "");
  child->Activate();  // children keep their own state
  EXPECT_EQ(Api("Broadcast", {GetMonoWrapper(root), Text("Ping")}), "Ping child Ping grandchild");

  int value = 7;
  EXPECT_EQ(Api("MessageWithValue", {GetMonoWrapper(child), Text("Take"), &value}), "Take 7");
  // A receiver that returns an enumerator runs as a coroutine.
  EXPECT_EQ(Api("Messages", {GetMonoWrapper(child), Text("Later")}), "Later 1");
  Frame();
  EXPECT_EQ(Trace(), "Later 2");
}

TEST_F(ObjectApiTest, ComponentQueriesByEngineAndScriptClass) {
  Korva::GameObject* root = Make("root");
  Korva::GameObject* child = Make("child", root, "DerivedReceiver");
  Make("grandchild", child);
  root->Deactivate();
  child->Activate();
  // On the inactive root: its own component still by GetComponents, but GetComponentInChildren
  // and the non-inactive children search skip it.
  EXPECT_EQ(Api("Queries", {GetMonoWrapper(root)}),
            "root:Receiver|child:DerivedReceiver grandchild:Receiver|root:Receiver "
            "child:DerivedReceiver grandchild:Receiver|child|True|True|1");
  EXPECT_EQ(Api("Shortcuts", {GetMonoWrapper(child)}), "True|True|Transform|2");
}

TEST_F(ObjectApiTest, GetComponentFindsTheFirstInstanceOfTheClass) {
  // Engine classes, script classes, their bases and an interface, on generated mixes.
  for (int seed : {1, 2, 3}) EXPECT_EQ(Api("QueriesMatchAFullSearch", {&seed}), "") << seed;
}

TEST_F(ObjectApiTest, ComparisonsOfLiveDestroyedAndNullObjectsMatchTheEngine) {
  EXPECT_EQ(Api("EqualityMatchesTheEngine", {}), "");
}

TEST_F(ObjectApiTest, TagsByNameAndUndefinedNamesRaise) {
  EXPECT_EQ(Api("Tags", {}),
            "Player|True|True|1|True|KorvaException: Tag: NoSuchTag is not defined!|"
            "KorvaException: Tag: NoSuchTag is not defined!");
}

// Names looked up from plain-ASCII text on the stack and those that take the general path
// (longer than the stack copy, or not ASCII) answer alike.
TEST_F(ObjectApiTest, TagNamesOfEveryShapeRoundTripAndCompare) {
  const std::string longName(200, 'w');
  const std::string edge(128, 'e');
  const std::vector<std::string> names = {"Squad",    "Squad2", "Späher", edge,
                                          edge + "x", longName, "Player"};
  for (size_t i = 0; i + 1 < names.size(); ++i)
    RegisterTag(20100 + static_cast<UInt32>(i), names[i]);
  std::string joined, expected;
  for (const std::string& name : names) {
    joined += (joined.empty() ? "" : "\n") + name;
    expected += name + ",True," + (name == "Squad2" ? "True" : "False") + "\n";
  }
  joined += "\nSquad3\n" + std::string(129, 'e');
  expected += "KorvaException: Tag: Squad3 is not defined!\n";
  expected += "KorvaException: Tag: " + std::string(129, 'e') + " is not defined!\n";
  EXPECT_EQ(Api("TagRoundTrips", {Text(joined.c_str()), Text("Squad2")}), expected);
}

// A tag's name read again and again answers the name registered at that moment: over three
// rounds the same ids (some sharing a slot of the shared strings) are named anew and each is
// read twice, then reads of different ids alternate, with collections between them. Names past
// 255 bytes keep their cut form.
TEST_F(ObjectApiTest, TagNameReadsAnswerTheNameRegisteredAtThatMoment) {
  std::mt19937 random(200);
  for (int round = 0; round < 3; ++round) {
    RegisterDefaultTagsAndLayers();
    std::vector<std::pair<UInt32, std::string>> tags;
    // Ids of slots of their own, then ids that share the first one's slot.
    std::vector<UInt32> ids;
    for (UInt32 k = 0; k < 8; ++k) ids.push_back(30000 + k);
    for (UInt32 k = 1; k < 5; ++k) ids.push_back(30000 + 64 * k);
    for (UInt32 id : ids) {
      std::string name = "t" + std::to_string(id) + "-" + std::to_string(round) + "-";
      const size_t length = random() % 4 == 0 ? 250 + random() % 12 : random() % 12;
      while (name.size() < length) name += static_cast<char>('a' + random() % 26);
      if (length < 200 && random() % 5 == 0) name += "\xc3\xa4";  // not ASCII
      RegisterTag(id, name);
      tags.emplace_back(id, name.size() < 256 ? name : name.substr(0, 255));
    }
    for (int read = 0; read < 400; ++read) {
      const auto& tag =
          read < 2 * static_cast<int>(tags.size()) ? tags[read / 2] : tags[random() % tags.size()];
      EXPECT_EQ(MonoStringToCpp(GetTagNameOrRaise(static_cast<int>(tag.first))), tag.second)
          << "round " << round << ", tag " << tag.first;
      if (read % 100 == 99) mono_gc_collect(mono_gc_max_generation());
    }
  }
  RegisterDefaultTagsAndLayers();
}

TEST_F(ObjectApiTest, DestroyWithoutDelayDisablesBehavioursOfTheObjectAndItsChildrenAtOnce) {
  Korva::GameObject* root = Make("root");
  Korva::GameObject* child = Make("child", root);
  Korva::GameObject* grandchild = Make("grandchild", child);
  auto behaviourOf = [](Korva::GameObject* gameObject) {
    return static_cast<Behaviour*>(gameObject->QueryComponent(MonoBehaviour::kClassID));
  };
  MonoObject* rootWrapper = GetMonoWrapper(root);
  uint32_t handle = mono_gchandle_new(rootWrapper, 0);
  EXPECT_EQ(Api("DestroyWithoutDelay", {rootWrapper}), "root");
  EXPECT_FALSE(behaviourOf(root)->GetEnabled());
  EXPECT_FALSE(behaviourOf(child)->GetEnabled());
  EXPECT_TRUE(behaviourOf(grandchild)->GetEnabled());
  Frame();
  MonoObject* kept = mono_gchandle_get_target(handle);
  EXPECT_EQ(Api("Destroyed", {kept}), "NullReferenceException: ");
  mono_gchandle_free(handle);
}

TEST_F(ObjectApiTest, DestroyWithADelayKeepsTheObjectWorkingUntilThen) {
  Korva::GameObject* target = Make("target");
  std::vector<Object*> before;
  const SInt32 id = target->GetInstanceID();
  DestroyObjectFromScript(id, 0.1f);
  EXPECT_TRUE(
      static_cast<Behaviour*>(target->QueryComponent(MonoBehaviour::kClassID))->GetEnabled());
  Frame(0.05);
  EXPECT_NE(Object::LookupInstanceID(id), nullptr);
  Frame(0.1);
  EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
}

TEST_F(ObjectApiTest, FindObjectsOfTypeTakesActiveSceneObjectsOnly) {
  Make("a");
  Korva::GameObject* inactive = Make("b");
  inactive->Deactivate();
  LogCapture capture;
  EXPECT_EQ(Api("Finds", {}), "1|True|True");
  EXPECT_TRUE(
      capture.Contains("FindAllObjectsOfType: The type has to be derived from "
                       "KorvaEngine.Object. Type is NotAScript."));
}

TEST_F(ObjectApiTest, ArraysOfWrappersHoldTheWrapperOfEachObjectInOrder) {
  // Generated lists: nulls, objects met before and objects without a wrapper yet, short, longer
  // than a gathered chunk and long enough for the runtime's large-object space.
  MonoClass* element = GetMonoManager()->GetManagedClassForClassID(Korva::GameObject::kClassID);
  std::mt19937 random(7);
  for (int count : {0, 1, 9, 300, 1500}) {
    for (int wrappedPercent : {0, 50, 100}) {
      std::vector<Object*> objects;
      for (int i = 0; i < count; ++i) {
        if (random() % 10 == 0) {
          objects.push_back(nullptr);
          continue;
        }
        Korva::GameObject& made = CreateGameObject("listed", nullptr);
        if (static_cast<int>(random() % 100) < wrappedPercent) GetMonoWrapper(&made);
        objects.push_back(&made);
      }
      if (count > 0) std::shuffle(objects.begin(), objects.end(), random);
      MonoArray* made = NewMonoArrayOfWrappers(element, objects);
      // One store each through the runtime, as before the batched stores.
      MonoArray* stored = mono_array_new(mono_domain_get(), element, objects.size());
      for (size_t i = 0; i < objects.size(); ++i)
        mono_array_setref(stored, i, GetMonoWrapper(objects[i]));
      // Held through the collection (it moves nothing pinned: the engine's wrappers are).
      const uint32_t holds[2] = {mono_gchandle_new(reinterpret_cast<MonoObject*>(made), true),
                                 mono_gchandle_new(reinterpret_cast<MonoObject*>(stored), true)};
      mono_gc_collect(mono_gc_max_generation());
      ASSERT_EQ(GetMonoArrayLength(made), count);
      for (int i = 0; i < count; ++i) {
        MonoObject* wrapper = mono_array_get(made, MonoObject*, i);
        ASSERT_EQ(wrapper, mono_array_get(stored, MonoObject*, i)) << count << " " << i;
        ASSERT_EQ(wrapper, GetMonoWrapper(objects[i])) << count << " " << i;
      }
      for (uint32_t hold : holds) mono_gchandle_free(hold);
    }
  }
}

TEST_F(ObjectApiTest, ClonesAreNamedAndPlaced) {
  Korva::GameObject* original = Make("original");
  EXPECT_EQ(Api("Clones", {GetMonoWrapper(original)}),
            "original(Clone)|1|2|ArgumentException: The thing you want to instantiate is null.|"
            "original(Clone) (KorvaEngine.GameObject)|original(Clone) "
            "(KorvaBehaviourFixtures.Receiver)|True");
}

}  // namespace
