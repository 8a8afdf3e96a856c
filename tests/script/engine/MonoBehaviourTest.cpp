// Script behaviours: instance creation and its warnings, the callback order, the update
// lists, messages, invokes and coroutine starts, with scripts compiled by mcs.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <cmath>
#include <limits>
#include <vector>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "baseclasses/MessageHandler.h"
#include "gamecode/CallDelayed.h"
#include "script/Coroutine.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

class MonoBehaviourTest : public ScriptEngineTest {};

bool HasRecord(const LogCapture& capture, const std::string& text, int mode) {
  for (const LogRecord& record : capture.Records())
    if (record.message == text && record.mode == mode) return true;
  return false;
}

TEST_F(MonoBehaviourTest, AddedAtRunTimeRunsAwakeOnEnableThenStartBeforeTheFirstUpdate) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("Lifecycle", &gameObject);
  ASSERT_NE(behaviour, nullptr);
  ASSERT_TRUE(behaviour->IsInstanceAlive());
  EXPECT_EQ(Trace(), "ctor Awake OnEnable");
  Frame();
  EXPECT_EQ(Trace(), "Start Update LateUpdate");
  Frame();
  EXPECT_EQ(Trace(), "Update LateUpdate");

  behaviour->SetEnabled(false);
  EXPECT_EQ(Trace(), "OnDisable");
  Frame();
  EXPECT_EQ(Trace(), "");
  behaviour->SetEnabled(true);
  EXPECT_EQ(Trace(), "OnEnable");
  Destroy(gameObject);
  EXPECT_EQ(Trace(), "OnDisable OnDestroy");
}

TEST_F(MonoBehaviourTest, LoadedWithALevelDefersAwakeAndStartToTheDelayedCalls) {
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  gameObject->Reset();
  MonoBehaviour* behaviour = NewObject<MonoBehaviour>();
  behaviour->Reset();
  gameObject->AttachComponent(*behaviour);
  behaviour->SetScript(Script("Lifecycle"));
  gameObject->SetActiveFlagRecursively(true);
  Trace();
  behaviour->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_EQ(Trace(), "Awake OnEnable");  // OnEnable asks for Awake first
  GetDelayedCallManager().Update(DelayedCallManager::FrameStart);
  EXPECT_EQ(Trace(), "Start");
  Destroy(gameObject);
}

TEST_F(MonoBehaviourTest, FreeStandingScriptObjectRunsOnEnableBeforeAwake) {
  MonoBehaviour* object = NewObject<MonoBehaviour>();
  object->Reset();
  object->SetScript(Script("FreeObject"));
  EXPECT_TRUE(object->IsScriptableObject());
  Trace();
  object->AwakeFromLoad(kAwakeCreatedAtRuntime);
  EXPECT_EQ(Trace(), "OnEnable Awake");
  object->SetName("free");
  EXPECT_STREQ(object->GetName(), "free");
  DestroyObjectNow(object);
}

TEST_F(MonoBehaviourTest, WarnsAndStaysWithoutInstanceForUnusableScripts) {
  const struct {
    const char* className;
    const char* warning;
  } cases[] = {
      {"NoSuchClass",
       "The class defined in script file named 'NoSuchClass' does not match the file name!"},
      {"NotAScript",
       "The class defined in the script file named 'NotAScript' is not derived from "
       "MonoBehaviour or ScriptableObject!"},
      {"AbstractScript",
       "The class in script file named 'AbstractScript' is abstract. Change "
       "script to be not abstract!"},
  };
  for (const auto& c : cases) {
    MonoBehaviour* behaviour = NewObject<MonoBehaviour>();
    LogCapture capture;
    behaviour->SetScript(Script(c.className));
    EXPECT_FALSE(behaviour->IsInstanceAlive()) << c.className;
    EXPECT_TRUE(HasRecord(capture, c.warning, kLogModeWarning)) << c.className;
    EXPECT_EQ(GetMonoWrapper(behaviour), nullptr) << "handed to scripts as null";
    behaviour->Update();  // every callback is skipped
    DestroyObjectNow(behaviour);
  }
  MonoBehaviour* missing = NewObject<MonoBehaviour>();
  LogCapture capture;
  missing->SetScript(PPtr<MonoScript>());
  EXPECT_TRUE(
      HasRecord(capture, "The referenced script on this Behaviour is missing!", kLogModeWarning));
  DestroyObjectNow(missing);
}

TEST_F(MonoBehaviourTest, ScriptBehaviourIsItsOwnWrapperAndDetachesOnDestroy) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("Invoked", &gameObject);
  MonoObject* instance = behaviour->GetInstance();
  EXPECT_EQ(GetMonoWrapper(behaviour), instance);
  const int id = behaviour->GetInstanceID();
  EXPECT_EQ(GetWrapperInstanceID(instance), id);
  uint32_t handle = mono_gchandle_new(instance, 0);
  Destroy(gameObject);
  MonoObject* kept = mono_gchandle_get_target(handle);
  EXPECT_EQ(GetWrapperNativeObject(kept), nullptr);
  EXPECT_FALSE(CompareBaseObjects(kept, nullptr) == false);  // a destroyed object equals null
  mono_gchandle_free(handle);
}

// A behaviour answers its instance from the attachment alone: through every step that attaches,
// weakens, restores, releases, rebuilds or destroys, the answer is what the wrapper's own native
// pointer says, and an update list calls the behaviour exactly while it is alive.
TEST_F(MonoBehaviourTest, TheInstanceIsAliveExactlyWhileItsWrapperPointsBack) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("Lifecycle", &gameObject);
  Frame();                     // Start has run
  std::vector<uint32_t> kept;  // every wrapper the behaviour had, held past its detaching
  auto keep = [&](MonoObject* wrapper) {
    if (wrapper != nullptr) kept.push_back(mono_gchandle_new(wrapper, 0));
  };
  auto updates = [&] {
    Trace();
    GetBehaviourManager().Update();
    return Trace();
  };
  auto check = [&](const char* step, bool alive) {
    SCOPED_TRACE(step);
    MonoObject* instance = behaviour->GetInstance();
    EXPECT_EQ(instance != nullptr, alive);
    if (instance != nullptr) EXPECT_EQ(GetWrapperNativeObject(instance), behaviour);
    for (uint32_t handle : kept) {
      MonoObject* wrapper = mono_gchandle_get_target(handle);
      if (wrapper != nullptr && wrapper != instance)
        EXPECT_EQ(GetWrapperNativeObject(wrapper), nullptr);  // a detached one is dead
    }
    EXPECT_EQ(updates(), alive ? "Update" : "");
  };
  keep(behaviour->GetInstance());
  check("attached", true);
  Object::SetScriptReferenceWeak(behaviour);
  check("weak phase", false);
  EXPECT_TRUE(Object::RestoreStrongScriptReference(behaviour));
  check("restored", true);
  behaviour->ReleaseMonoInstance();
  check("released", false);
  behaviour->RebuildMonoInstance();
  keep(behaviour->GetInstance());
  check("rebuilt", true);
  const MonoObject* last = behaviour->GetInstance();
  Destroy(gameObject);
  for (uint32_t handle : kept) {
    MonoObject* wrapper = mono_gchandle_get_target(handle);
    if (wrapper == last) EXPECT_EQ(GetWrapperNativeObject(wrapper), nullptr);
    mono_gchandle_free(handle);
  }
}

TEST_F(MonoBehaviourTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  AddScript("Throwing");
  LogCapture capture;
  Frame();
  EXPECT_EQ(Trace(), "LateUpdate");
  bool logged = false;
  for (const LogRecord& record : capture.Records())
    logged |= record.mode == kLogModeScriptException &&
              record.message.find("update failed") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MonoBehaviourTest, DestroyingItselfInOnEnableStopsTheRestOfTheRegistration) {
  List<Behaviour> gui;
  ScriptBehaviourServices services;
  services.guiHandlers = &gui;
  SetScriptBehaviourServices(services);
  MonoBehaviour* behaviour = AddScript("DestroysInOnEnable");
  (void)behaviour;
  EXPECT_EQ(Trace(), "OnEnable");
  EXPECT_TRUE(gui.empty());
  Frame();
  EXPECT_EQ(Trace(), "");
  SetScriptBehaviourServices(ScriptBehaviourServices{});
}

TEST_F(MonoBehaviourTest, CoroutineStartRunsItsFirstStepThenResumesNextFrame) {
  AddScript("CoroutineStart");
  Frame();
  EXPECT_EQ(Trace(), "Start 1");
  Frame();
  EXPECT_EQ(Trace(), "Start 2");
  Frame();
  EXPECT_EQ(Trace(), "");
}

TEST_F(MonoBehaviourTest, CoroutineOfAGenericValueEnumeratorReadsTheObjectCurrent) {
  MonoBehaviour* behaviour = AddScript("Invoked");
  MonoClass* enumerators = GetMonoManager()->FindClass("Enumerators", "KorvaBehaviourFixtures");
  MonoObject* counting = mono_runtime_invoke(
      mono_class_get_method_from_name(enumerators, "Counting", 0), nullptr, nullptr, nullptr);
  MonoMethod* current = FindEnumeratorCurrent(counting);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(
      mono_class_from_mono_type(mono_signature_get_return_type(mono_method_signature(current))),
      mono_get_object_class());
  EXPECT_NE(behaviour->StartCoroutineManaged(counting, nullptr), nullptr);
  EXPECT_EQ(Trace(), "count 1");
  Frame();
  EXPECT_EQ(Trace(), "count 2");
  Frame();
  EXPECT_EQ(Trace(), "count done");
  EXPECT_TRUE(behaviour->GetCoroutines().empty());

  MonoObject* immediate = mono_runtime_invoke(
      mono_class_get_method_from_name(enumerators, "Immediate", 0), nullptr, nullptr, nullptr);
  EXPECT_EQ(behaviour->StartCoroutineManaged(immediate, nullptr), nullptr);
  EXPECT_EQ(Trace(), "immediate");
  EXPECT_TRUE(behaviour->GetCoroutines().empty());
}

TEST_F(MonoBehaviourTest, MessagesReachDisabledBehavioursExceptRenderCallbacks) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("Messages", &gameObject);
  EXPECT_EQ(behaviour->GetSupportedMessages(),
            Korva::kSupportsCollisionEnterExit | Korva::kSupportsWillRenderObject);
  behaviour->SetEnabled(false);
  MessageData collision = MessageData::Pointer(nullptr, kMessageCollisionParameter);
  gameObject->SendMessage(kOnCollisionEnter, collision);
  gameObject->SendMessage(kOnWillRenderObject);
  EXPECT_EQ(Trace(), "OnCollisionEnter null");
  behaviour->SetEnabled(true);
  gameObject->SendMessage(kOnWillRenderObject);
  MessageData paused = MessageData::Bool(true);
  gameObject->SendMessage(kOnApplicationPause, paused);
  // A bool for a parameter declared as System.Object arrives boxed.
  MessageData focused = MessageData::Bool(false);
  gameObject->SendMessage(kOnApplicationFocus, focused);
  EXPECT_EQ(Trace(), "OnWillRenderObject OnApplicationPause True OnApplicationFocus False");

  // A message handler that returns an enumerator runs as a coroutine.
  MessageData level = MessageData::Int(3);
  gameObject->SendMessage(kOnLevelWasLoaded, level);
  EXPECT_EQ(Trace(), "OnLevelWasLoaded 3");
  Frame();
  EXPECT_EQ(Trace(), "OnLevelWasLoaded resumed");
}

TEST_F(MonoBehaviourTest, InvokeChecksTheRepeatRateAndCallsByName) {
  MonoBehaviour* behaviour = AddScript("Invoked");
  behaviour->InvokeDelayed("Ping", 0.05f, 0.0f);
  behaviour->InvokeDelayed("NoSuchMethod", 0.0f, 0.0f);
  EXPECT_TRUE(behaviour->IsInvoking("Ping"));
  LogCapture capture;
  Frame(0.02);
  EXPECT_EQ(Trace(), "");
  Frame(0.04);
  EXPECT_EQ(Trace(), "Ping");
  EXPECT_TRUE(capture.Records().empty()) << "a missing method is ignored silently";
  EXPECT_FALSE(behaviour->IsInvoking("Ping"));

  behaviour->InvokeDelayed("Ping", 0.0f, 0.00002f);  // twice the threshold: repeats
  Frame();
  EXPECT_EQ(Trace().rfind("Ping", 0), 0u);
  EXPECT_TRUE(behaviour->IsInvoking("Ping"));
  behaviour->CancelInvoke("Ping");
  EXPECT_FALSE(behaviour->IsInvoking("Ping"));
  Frame();
  EXPECT_EQ(Trace(), "");
}

// The raising checks run inside a managed call, as scripts reach them.
TEST_F(MonoBehaviourTest, InvokeRaisesForBadRatesAndDelays) {
  MonoBehaviour* behaviour = AddScript("Invoked");
  MonoClass* trace = GetMonoManager()->FindClass("Trace", "KorvaBehaviourFixtures");
  MonoMethod* tryInvoke = mono_class_get_method_from_name(trace, "TryInvoke", 3);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string rateError =
      "KorvaException: Invoke repeat rate has to be larger than 0.00001F)";
  const struct {
    float delay, rate;
    std::string result;
  } cases[] = {
      {0.0f, 0.000005f, rateError},  // half the threshold
      {0.0f, -1.0f, rateError},
      {0.0f, nan, rateError},
      {nan, 0.0f, "KorvaException: Invoke delay has to be a number"},
      {1.0f, 0.0f, ""},
  };
  for (const auto& c : cases) {
    float delay = c.delay, rate = c.rate;
    void* arguments[] = {behaviour->GetInstance(), &delay, &rate};
    MonoObject* result = mono_runtime_invoke(tryInvoke, nullptr, arguments, nullptr);
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(result)), c.result)
        << c.delay << " " << c.rate;
  }
  EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 1u);
}

}  // namespace
