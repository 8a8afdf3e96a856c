// Animation curves driving the stored fields of real script instances: floats, bools and the
// components of a Vector3 bind, other members do not, and the values land in the instance even
// after the collector has moved it.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include "ScriptEngineTestRuntime.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationState.h"
#include "script/AnimationScriptHooks.h"

namespace {

// Runs constant animation curves against the fields of live managed script instances and reads the
// fields back through the Mono embedding API. A test adds a script to an object, fills a clip with
// curves and hands both to Animate, which attaches an Animation and starts the clip.
// UpdateAnimation then samples the curves into the bound fields, and Field fetches the results.
// The curves go into the clip before Animate wakes it. Clips and animations made on the way are
// recorded in m_Objects, which TearDown walks backwards before the base fixture's own teardown.
class AnimatedScriptFieldsTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    InstallAnimationScriptHooks();
  }
  void TearDown() override {
    // Newest first, so an Animation goes before the clip it plays: the ids {clip, animation} are
    // destroyed as animation, then clip. An Animation is also taken off its game object first, so
    // the object's component list does not keep a destroyed component.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
      Object* object = Object::LookupInstanceID(*it);
      if (object != nullptr && object->GetClassIDVirtual() == Animation::kClassID) {
        Animation* animation = static_cast<Animation*>(object);
        Korva::GameObject& gameObject = animation->GetGameObject();
        gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(animation));
      }
      DestroyObjectNow(object);
    }
    ScriptEngineTest::TearDown();
  }

  // Both keys hold the same value, so a sample at any time from 0 to 1 yields exactly that value
  // and the tests can compare floats for equality. The class id and script id select the
  // component, the attribute the member within it.
  void AddCurve(AnimationClip* clip, MonoScript* script, const char* attribute, float value) {
    FloatCurve curve;
    curve.classID = MonoBehaviour::kClassID;
    curve.attribute = attribute;
    curve.script.instanceID = script->GetInstanceID();
    curve.curve.GetKeys().push_back(KeyframeTpl<float>(0.0f, value));
    curve.curve.GetKeys().push_back(KeyframeTpl<float>(1.0f, value));
    clip->GetFloatCurves().push_back(curve);
  }

  // T must have the size and layout of the managed field, because Mono copies the whole field into
  // it: MonoBoolean for a bool, a struct of three floats for a Vector3. The name must exist, as
  // the lookup result is used unchecked. The instance is fetched on every call, so no address is
  // held across a collection.
  template <class T>
  static T Field(MonoBehaviour* behaviour, const char* name) {
    MonoObject* instance = behaviour->GetInstance();
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
    T value{};
    mono_field_get_value(instance, field, &value);
    return value;
  }

  // Plays a clip of the given curves on the behaviour's object and samples it at t.
  Animation* Animate(Korva::GameObject* gameObject, AnimationClip* clip) {
    clip->AwakeFromLoad(0);
    Animation* animation = NewObject<Animation>();
    m_Objects.push_back(animation->GetInstanceID());
    animation->Reset();
    animation->SetPlayAutomatically(false);
    gameObject->AttachComponent(*animation);
    animation->SetClips({PPtr<AnimationClip>(clip)});
    animation->AwakeFromLoad(kAwakeCreatedAtRuntime);
    // Finds the clip by the name NewClip gave it. The fields are checked only after the caller has
    // run UpdateAnimation.
    EXPECT_TRUE(animation->Play(clip->GetName(), 0));
    return animation;
  }

  AnimationClip* NewClip() {
    AnimationClip* clip = NewObject<AnimationClip>(kMemAnimation);
    clip->SetName("clip");
    m_Objects.push_back(clip->GetInstanceID());
    return clip;
  }

  // Instance ids in creation order, not pointers, so TearDown can look each object up again before
  // touching it.
  std::vector<SInt32> m_Objects;
};

TEST_F(AnimatedScriptFieldsTest, FloatBoolAndValueTypeMembersFollowTheCurvesAcrossCollections) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("AnimatedFields", &gameObject);
  MonoScript* script = Script("AnimatedFields");
  AnimationClip* clip = NewClip();
  AddCurve(clip, script, "speed", 2.5f);
  // A bool is driven by a float: 0.002 reads back as true here, while 0.0005 in the derived-script
  // test reads back as false, so the cut-off lies between the two.
  AddCurve(clip, script, "visible", 0.002f);
  AddCurve(clip, script, "offset.y", -4.0f);
  AddCurve(clip, script, "count", 7.0f);         // int: not animated
  AddCurve(clip, script, "hidden", 1.0f);        // not stored
  AddCurve(clip, script, "holder.inner", 1.0f);  // another object
  AddCurve(clip, script, "offset", 1.0f);        // not a single value
  Animation* animation = Animate(gameObject, clip);
  animation->UpdateAnimation(0.25);
  EXPECT_EQ(animation->GetBoundCurves().size(), 3u);
  EXPECT_EQ(Field<float>(behaviour, "speed"), 2.5f);
  EXPECT_EQ(Field<MonoBoolean>(behaviour, "visible"), 1);
  EXPECT_EQ(Field<int>(behaviour, "count"), 0);

  // Full collections move young objects; the binding keeps no address, so writes follow.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 2000; ++j) mono_object_new(mono_domain_get(), mono_get_object_class());
    mono_gc_collect(mono_gc_max_generation());
  }
  MonoObject* instance = behaviour->GetInstance();
  MonoClassField* speed = mono_class_get_field_from_name(mono_object_get_class(instance), "speed");
  // Clears the 2.5 left by the first update; otherwise the final check would pass even if the
  // second update wrote to a stale address.
  float zero = 0.0f;
  mono_field_set_value(instance, speed, &zero);
  clip->GetFloatCurves()[0].curve.GetKeys()[1].value = 2.5f;
  animation->UpdateAnimation(0.5);
  EXPECT_EQ(Field<float>(behaviour, "speed"), 2.5f);
  // Matches the managed Vector3 field by field, since the value is copied out as raw bytes. Only y
  // has a curve, so x and z staying 0 shows that writing one component leaves its neighbours
  // alone.
  struct Vector3Value {
    float x, y, z;
  };
  const Vector3Value offset = Field<Vector3Value>(behaviour, "offset");
  EXPECT_EQ(offset.y, -4.0f);
  EXPECT_EQ(offset.x, 0.0f);
  EXPECT_EQ(offset.z, 0.0f);
}

// The curves name the base script while the component runs the derived one, and they still bind.
// The second half is the counterpart: curves naming EventReceiver find no match on an object with
// AnimatedFields, so nothing binds.
TEST_F(AnimatedScriptFieldsTest, ADerivedScriptAnswersItsBaseClassCurves) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("AnimatedFieldsDerived", &gameObject);
  AnimationClip* clip = NewClip();
  AddCurve(clip, Script("AnimatedFields"), "speed", 3.0f);
  AddCurve(clip, Script("AnimatedFields"), "visible", 0.0005f);
  Animation* animation = Animate(gameObject, clip);
  animation->UpdateAnimation(0.25);
  EXPECT_EQ(Field<float>(behaviour, "speed"), 3.0f);
  EXPECT_EQ(Field<MonoBoolean>(behaviour, "visible"), 0);
  // A script of an unrelated class finds no component.
  AnimationClip* other = NewClip();
  AddCurve(other, Script("EventReceiver"), "speed", 3.0f);
  Korva::GameObject* second = nullptr;
  AddScript("AnimatedFields", &second);
  Animation* unrelated = Animate(second, other);
  unrelated->UpdateAnimation(0.25);
  EXPECT_TRUE(unrelated->GetBoundCurves().empty());
}

}  // namespace
