// The Animation component's script API on the real runtime: playing by name, states, the
// enumerator, the default overloads, the out-of-bounds state index and destroyed components.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "ScriptEngineTestRuntime.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "script/AnimationScriptHooks.h"
#include "script/MonoManager.h"
#include "script/ScriptBindings.h"
#include "script/ScriptingUtilities.h"

namespace {

// Drives the Animation component from managed code and checks what the scripts report as text. Rig
// builds an object with an Animation holding two clips and returns its managed wrapper, which the
// tests pass to static methods of the AnimationUser script or to InvokeStateAtIndex. One test
// skips Rig and samples a clip onto an object that has no Animation. The fixture remembers the
// component and the clips it made, and TearDown destroys the component before the clips it refers
// to.
class AnimationApiTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    InstallAnimationScriptHooks();
  }
  void TearDown() override {
    // Skips the cleanup when Rig never ran or the test has already destroyed the component. The
    // pointer is only compared with what its id resolves to, and is dereferenced once the two
    // agree.
    if (m_Animation != nullptr && Object::LookupInstanceID(m_AnimationID) == m_Animation) {
      Korva::GameObject& gameObject = m_Animation->GetGameObject();
      gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(m_Animation));
      DestroyObjectNow(m_Animation);
    }
    for (AnimationClip* clip : m_Clips) DestroyObjectNow(clip);
    ScriptEngineTest::TearDown();
  }
  // The position runs from (0,0,0) to (1,0,0) over one second, so x equals the time at the start,
  // middle and end of the clip. Keys go in before AwakeFromLoad, and the clip is recorded for
  // TearDown.
  AnimationClip* Clip(const char* name) {
    AnimationClip* clip = NewObject<AnimationClip>(kMemAnimation);
    clip->SetName(name);
    Vector3Curve curve;
    curve.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f()));
    curve.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 0, 0)));
    clip->GetPositionCurves().push_back(curve);
    clip->AwakeFromLoad(0);
    m_Clips.push_back(clip);
    return clip;
  }
  // Gives the component two clips, walk and run, with walk as the default clip. Automatic play is
  // off, so the scripts start from an idle animation.
  MonoObject* Rig() {
    Korva::GameObject* gameObject = nullptr;
    AddScript("AnimationUser", &gameObject);
    m_Animation = NewObject<Animation>();
    m_AnimationID = m_Animation->GetInstanceID();
    m_Animation->Reset();
    m_Animation->SetPlayAutomatically(false);
    gameObject->AttachComponent(*m_Animation);
    AnimationClip* walk = Clip("walk");
    m_Animation->SetClips({PPtr<AnimationClip>(walk), PPtr<AnimationClip>(Clip("run"))});
    m_Animation->SetClip(walk);
    m_Animation->AwakeFromLoad(kAwakeCreatedAtRuntime);
    return GetMonoWrapper(m_Animation);
  }
  // Calls an internal method of KorvaEngine.Animation by reflection; the exception's message,
  // or "" when none was raised.
  std::string InvokeStateAtIndex(MonoObject* animation, int index) {
    MonoClass* klass = mono_object_get_class(animation);
    MonoMethod* method = mono_class_get_method_from_name(klass, "GetStateAtIndex", 1);
    // Mono takes a value-type argument as a pointer to its data, hence the address of index. A
    // managed exception comes back through the last parameter of the invoke and is turned into
    // "Class: message" text.
    void* arguments[1] = {&index};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, animation, arguments, &exception);
    if (exception == nullptr) return "";
    MonoClass* exceptionClass = mono_object_get_class(exception);
    MonoProperty* message = mono_class_get_property_from_name(exceptionClass, "Message");
    MonoObject* text = mono_property_get_value(message, exception, nullptr, nullptr);
    return std::string(mono_class_get_name(exceptionClass)) + ": " +
           MonoStringToCpp(reinterpret_cast<MonoString*>(text));
  }

  Animation* m_Animation = nullptr;
  // Kept beside the pointer so TearDown can tell whether the component still exists.
  SInt32 m_AnimationID = 0;
  std::vector<AnimationClip*> m_Clips;
};

// Two clips give two states, so index 1 is the last valid one, while -1 and 2 fall just outside
// either end and raise.
TEST_F(AnimationApiTest, ScriptsPlayAndInspectStates) {
  MonoObject* animation = Rig();
  EXPECT_EQ(CallStaticText("AnimationUser", "Describe", {animation}),
            "idle clip=walk state state play=True True True missing=False same=True none=True "
            "stopped=True");
  EXPECT_EQ(m_Animation->GetWrapMode(), 2);
  EXPECT_EQ(InvokeStateAtIndex(animation, 1), "");
  EXPECT_EQ(InvokeStateAtIndex(animation, -1), "KorvaException: Animation State out of bounds!");
  EXPECT_EQ(InvokeStateAtIndex(animation, 2), "KorvaException: Animation State out of bounds!");
}

// The managed wrapper outlives its native component, and a call through it must raise instead of
// reaching freed memory. Clearing m_Animation keeps TearDown from destroying the component again.
TEST_F(AnimationApiTest, ADestroyedComponentRaisesNullReference) {
  MonoObject* animation = Rig();
  Korva::GameObject& gameObject = m_Animation->GetGameObject();
  gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(m_Animation));
  DestroyObjectNow(m_Animation);
  m_Animation = nullptr;
  EXPECT_EQ(CallStaticText("AnimationUser", "DestroyedCall", {animation}), "null reference");
}

TEST_F(AnimationApiTest, ScriptsSampleAClipOntoAnObjectWithoutAnAnimation) {
  Korva::GameObject* gameObject = nullptr;
  AddScript("AnimationUser", &gameObject);
  MonoObject* target = GetMonoWrapper(gameObject);
  MonoObject* clip = GetMonoWrapper(Clip("slide"));
  float time = 0.5f;
  EXPECT_EQ(CallStaticText("AnimationUser", "Sample", {target, clip, &time}), "0.5");
  time = 1.0f;
  EXPECT_EQ(CallStaticText("AnimationUser", "Sample", {target, clip, &time}), "1");
  EXPECT_EQ(CallStaticText("AnimationUser", "Sample", {target, nullptr, &time}), "null reference");
}

}  // namespace
