// Coroutines as scripts start them: nested waits, delays in scaled game time, exceptions, stops
// by name and for all, and the release of records whose managed handles were finalized.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "gamecode/CallDelayed.h"
#include "input/TimeManager.h"
#include "script/Coroutine.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// Runs a script's coroutines through the managed runtime and checks the trace they write after
// each step of the game loop. SetUp attaches the "Coroutines" script to a game object, Call
// invokes its methods by name, and Frame moves the game on. Reading the trace also empties it, so
// every comparison covers just what ran since the previous read, and an extra or missing read
// changes what the next check sees.
class CoroutineTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    behaviour = AddScript("Coroutines", &gameObject);
    // Throws away whatever was traced while the script was being added, so a test's first check
    // starts from an empty trace.
    Trace();
  }
  // Looks the method up by name and parameter count: one when an argument is given, none
  // otherwise. A string result comes back as text; a null or non-string result gives an empty
  // string, so the two can't be told apart by the caller.
  std::string Call(const char* method, const char* argument = nullptr) {
    MonoMethod* found =
        mono_class_get_method_from_name(behaviour->GetClass(), method, argument != nullptr ? 1 : 0);
    void* arguments[] = {argument != nullptr ? MonoStringNew(argument) : nullptr};
    MonoObject* exception = nullptr;
    // With an exception slot passed, a managed exception comes back as an object instead of
    // unwinding through native code, and the check below fails with the method's name.
    MonoObject* result = mono_runtime_invoke(found, behaviour->GetInstance(),
                                             argument != nullptr ? arguments : nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result != nullptr && mono_object_get_class(result) == mono_get_string_class()
               ? MonoStringToCpp(reinterpret_cast<MonoString*>(result))
               : std::string();
  }
  MonoBehaviour* behaviour = nullptr;
  Korva::GameObject* gameObject = nullptr;
};

// The first steps of both routines are traced before any Frame, so starting a coroutine runs it up
// to its first yield. One frame then finishes the inner routine and resumes the outer one in that
// same frame, not in the next.
TEST_F(CoroutineTest, YieldingAStartedCoroutineWaitsForItsEnd) {
  EXPECT_EQ(Call("Run", "Outer"), "running");
  EXPECT_EQ(Trace(), "outer 1 inner 1");
  Frame();
  EXPECT_EQ(Trace(), "inner 2 outer 2");  // inside the inner coroutine's last step
  Frame();
  EXPECT_EQ(Trace(), "");
}

// A routine whose awaited routine is stopped by name is released, never resumed: a waiter that
// went on would run its next step (a tween's start, say) at the stop and again later.
TEST_F(CoroutineTest, StoppingTheAwaitedRoutineByNameNeverWakesItsWaiter) {
  EXPECT_EQ(Call("Run", "Outer"), "running");
  EXPECT_EQ(Trace(), "outer 1 inner 1");
  Call("Stop", "Inner");
  Frame();
  EXPECT_EQ(Trace(), "");
  // A second frame catches a waiter that is resumed late rather than at once.
  Frame();
  EXPECT_EQ(Trace(), "");
}

TEST_F(CoroutineTest, WaitForSecondsCountsScaledGameTime) {
  Call("Run", "Waits");
  EXPECT_EQ(Trace(), "wait 1");
  // Four frames make 0.4 s and must not resume the routine; two more make 0.6 s, by which time it
  // must have. Which of those two frames ends the wait is left open.
  for (int i = 0; i < 4; ++i) Frame(0.1);
  EXPECT_EQ(Trace(), "");
  Frame(0.1);
  Frame(0.1);
  EXPECT_EQ(Trace(), "wait 2");

  m_Time->SetTimeScale(0.0f);
  Call("Run", "Waits");
  // Drops the "wait 1" of the new start. The five frames below amount to 1.5 s, well past the 0.6
  // s that was enough above, but at scale 0 none of it counts.
  Trace();
  for (int i = 0; i < 5; ++i) Frame(0.3);
  EXPECT_EQ(Trace(), "");  // frozen while the scale stays 0
}

TEST_F(CoroutineTest, EndOfFrameAndFixedStepWaitsResumeInTheirPasses) {
  Call("Run", "EndOfFrame");
  Frame();
  EXPECT_EQ(Trace(), "");
  // Frame leaves this wait pending, as the empty trace above shows, so the test runs the
  // end-of-frame pass itself. The fixed-step wait that follows is handled the same way.
  GetDelayedCallManager().Update(DelayedCallManager::EndOfFrame);
  EXPECT_EQ(Trace(), "end of frame");
  Frame();
  EXPECT_EQ(Trace(), "");
  GetDelayedCallManager().Update(DelayedCallManager::FixedStep);
  EXPECT_EQ(Trace(), "fixed");
}

TEST_F(CoroutineTest, StartFailuresAndPlainMethods) {
  // A method that is no enumerator still runs to its end, hence the "plain" trace, but yields no
  // coroutine to return.
  EXPECT_EQ(Call("Run", "NotYielding"), "null");
  EXPECT_EQ(Trace(), "plain");
  EXPECT_EQ(Call("StartNull"), "NullReferenceException: (null)");
  LogCapture capture;
  EXPECT_EQ(Call("Run", "NoSuchMethod"), "null");
  EXPECT_TRUE(capture.Contains("Coroutine 'NoSuchMethod' couldn't be started!"));
  gameObject->Deactivate();
  EXPECT_EQ(Call("Run", "Forever"), "null");
  EXPECT_TRUE(
      capture.Contains("Coroutine 'Forever' couldn't be started because the the game "
                       "object 'Coroutines' is inactive!"));
}

TEST_F(CoroutineTest, AnExceptionEndsTheCoroutine) {
  Call("Run", "Throws");
  EXPECT_EQ(Trace(), "throw 1");
  // Has to exist before the frame in which the script throws, or the message would be missed. The
  // first step ran inside Call, which accepts no exception.
  LogCapture capture;
  Frame();
  EXPECT_EQ(Trace(), "");
  bool logged = false;
  for (const LogRecord& record : capture.Records())
    logged |= record.message.find("coroutine failed") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_TRUE(behaviour->GetCoroutines().empty());
}

// Both routines run the same endless method, one started by name and one from an enumerator. After
// the stop by name, a single "tick" per frame shows that the second one goes on.
TEST_F(CoroutineTest, StopByNameSparesCoroutinesStartedFromEnumerators) {
  Call("Run", "Forever");
  Call("RunForeverFromEnumerator");
  EXPECT_EQ(Trace(), "tick tick");
  Call("Stop", "Forever");
  Frame();
  EXPECT_EQ(Trace(), "tick");
  behaviour->SetEnabled(false);  // disabling does not pause coroutines
  Frame();
  EXPECT_EQ(Trace(), "tick");
  gameObject->Deactivate();  // deactivating stops them
  Frame();
  EXPECT_EQ(Trace(), "");
  EXPECT_TRUE(behaviour->GetCoroutines().empty());
}

TEST_F(CoroutineTest, RecordsOfFinalizedHandlesAreFreedOnTheMainThread) {
  MonoMethod* collect = mono_class_get_method_from_name(behaviour->GetClass(), "CollectGarbage", 0);
  mono_runtime_invoke(collect, nullptr, nullptr, nullptr);
  // Collecting and processing first clears out handles left from earlier work, so the count taken
  // next is a steady base.
  Coroutine::ProcessFinalizedCoroutines();
  const int before = Coroutine::CountLiveRecords();
  Call("Run", "Forever");
  EXPECT_EQ(Coroutine::CountLiveRecords(), before + 1);
  Call("StopAll");
  // The handle keeps the finished record's memory until it is finalized.
  EXPECT_EQ(Coroutine::CountLiveRecords(), before + 1);
  // The order matters: the handle must be unreachable before the collection can finalize it, and
  // finalized before processing can free its record. Otherwise the count would stay at before + 1.
  Call("DropHandle");
  mono_runtime_invoke(collect, nullptr, nullptr, nullptr);
  Coroutine::ProcessFinalizedCoroutines();
  EXPECT_EQ(Coroutine::CountLiveRecords(), before);
}

}  // namespace
