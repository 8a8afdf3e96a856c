// Animation events calling the functions of the animated object's scripts with each kind of
// argument, through a real animation state sweeping a clip's events.
#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationState.h"
#include "script/AnimationScriptHooks.h"
#include "script/ScriptingUtilities.h"

namespace {

// Sends animation events to script methods by sweeping an animation state over a clip, then
// compares the text the scripts traced. Each event test adds events to the shared clip and calls
// PlayTo, which wakes the clip and advances a temporary state in one step, so the events passed on
// the way fire in time order. Trace and LogCapture then show which calls arrived and which were
// refused. The last test leaves events aside and checks the managed mirror of a state.
class AnimationEventTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    InstallAnimationScriptHooks();
    m_Clip = NewObject<AnimationClip>(kMemAnimation);
    Vector3Curve curve;
    curve.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f()));
    // The curve moves nothing; its last key stretches the clip to ten seconds, so the latest
    // event, at 8, and the longest sweep, to 9, stay inside it.
    curve.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(10.0f, Vector3f()));
    m_Clip->GetPositionCurves().push_back(curve);
  }
  void TearDown() override {
    DestroyObjectNow(m_Clip);
    ScriptEngineTest::TearDown();
  }

  // The returned reference points into the clip's event list, so set the parameter at once: the
  // next AddEvent may move the elements.
  AnimationEvent& AddEvent(const char* function, float time) {
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    m_Clip->GetEvents().push_back(event);
    return m_Clip->GetEvents().back();
  }

  // Plays the clip once from 0 to the given time on the behaviour's scene object.
  void PlayTo(MonoBehaviour* behaviour, double time) {
    m_Clip->AwakeFromLoad(0);
    AnimationState state;
    state.Init("clip", m_Clip, 0.0, kWrapDefault, false);
    state.SetWeightImmediate(1.0f, false);
    state.UpdateAnimation(time, behaviour);
  }

  AnimationClip* m_Clip = nullptr;
};

TEST_F(AnimationEventTest, EachParameterKindGetsItsArgument) {
  MonoBehaviour* behaviour = AddScript("EventReceiver");
  // Reading the trace also empties it, so this drops whatever was recorded while the script was
  // being added.
  Trace();
  AddEvent("Ping", 0.0f);
  AddEvent("OnFloat", 1.0f).floatParameter = 2.5f;
  AddEvent("OnInt", 2.0f).intParameter = 7;
  AddEvent("OnString", 3.0f).data = "hello";
  AddEvent("OnEnum", 4.0f).intParameter = 2;
  AddEvent("OnEvent", 5.0f);
  AddEvent("OnObject", 6.0f).objectReferenceParameter = PPtr<Object>(m_Clip);
  AddEvent("OnObject", 7.0f);
  // No method has this name; the event is passed over with neither a trace entry nor a log record.
  AddEvent("Missing", 8.0f);
  LogCapture log;
  PlayTo(behaviour, 9.0);
  EXPECT_EQ(Trace(),
            "Ping float 2.5 int 7 string hello enum Loop event True object set object null");
  EXPECT_TRUE(log.Records().empty());
  // The event mirror handed to the handler no longer points at the record.
  EXPECT_EQ(m_Clip->GetEvents()[5].stateSender, nullptr);
}

// OnBool is refused with one log message, Throws records its entry before its exception is logged,
// and Ping at 1.5 still arrives, which gives "throws Ping".
TEST_F(AnimationEventTest, UnsupportedSignaturesAndExceptionsAreLoggedAndTheSweepGoesOn) {
  MonoBehaviour* behaviour = AddScript("EventReceiver");
  Trace();
  AddEvent("OnBool", 0.5f);
  AddEvent("Throws", 1.0f);
  AddEvent("Ping", 1.5f);
  LogCapture log;
  PlayTo(behaviour, 2.0);
  EXPECT_EQ(Trace(), "throws Ping");
  EXPECT_EQ(log.Count("Failed to call AnimationEvent OnBool of class EventReceiver.\nThe function "
                      "must have either 0 or 1 parameters and the parameter can only be: string, "
                      "float, int, enum, Object and AnimationEvent."),
            1);
  bool sawException = false;
  for (const LogRecord& record : log.Records())
    if (record.message.find("boom") != std::string::npos) sawException = true;
  EXPECT_TRUE(sawException);
}

// One Ping event reaches both behaviours in the order they were attached. Routine runs to its
// first yield during the sweep, leaving "routine 1", and the next frame resumes it for "routine
// 2".
TEST_F(AnimationEventTest, EveryScriptIsCalledAndEnumeratorsBecomeCoroutines) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* first = AddScript("EventReceiver", &gameObject);
  MonoBehaviour* second = NewObject<MonoBehaviour>();
  second->Reset();
  gameObject->AttachComponent(*second);
  second->SetScript(Script("SecondReceiver"));
  Trace();
  AddEvent("Ping", 0.5f);
  AddEvent("Routine", 1.0f);
  PlayTo(first, 2.0);
  EXPECT_EQ(Trace(), "Ping second Ping routine 1");
  Frame();
  EXPECT_EQ(Trace(), "routine 2");
}

// PlayTo advances the state directly, so the silence comes from event delivery and not from an
// animation that stopped updating.
TEST_F(AnimationEventTest, AnInactiveObjectHearsNothing) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("EventReceiver", &gameObject);
  Trace();
  AddEvent("Ping", 0.5f);
  gameObject->Deactivate();
  PlayTo(behaviour, 1.0);
  EXPECT_EQ(Trace(), "");
}

// The inner block ends the state's life while the mirror pointer stays in use, showing that the
// mirror is unbound and not left pointing at a dead state.
TEST_F(AnimationEventTest, StateMirrorsFollowTheirState) {
  MonoObject* mirror = nullptr;
  {
    AnimationState state;
    state.Init("clip", m_Clip, 0.0, kWrapLoop, false);
    mirror = GetAnimationStateMirror(state);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(GetAnimationStateMirror(state), mirror);  // one mirror per state
    EXPECT_EQ(GetBoundRecord(mirror), &state);
  }
  EXPECT_EQ(GetBoundRecord(mirror), nullptr);  // detached with its state
}

}  // namespace
