/*
 * Runs the shared script engine behind the test fixture. The first suite starts the host and binds
 * the native functions that the fixture scripts call; the host then lives until a global
 * environment shuts Mono down after all tests. Around each test, SetUp installs a fresh
 * TimeManager, and TearDown destroys objects, pending delayed calls and trace text so that nothing
 * reaches the next one. The helpers between them create scripted objects, call static script
 * methods and advance frames by hand.
 */
#include "ScriptEngineTestRuntime.h"

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "ScriptEngineStartup.h"
#include "gamecode/BehaviourManager.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "script/SendMessageQueue.h"

namespace {

MonoManager* g_Manager = nullptr;

void DestroyNowCallback(MonoObject* target) {
  // A wrapper whose native object is already gone gives null, and the call then does nothing.
  if (Object* object = ScriptingWrapperToObject(target, 0)) DestroyObjectImmediate(object);
}

void InvokeNativeCallback(MonoObject* target, MonoString* name, float delay, float rate) {
  MonoBehaviour* behaviour =
      static_cast<MonoBehaviour*>(ScriptingWrapperToObject(target, MonoBehaviour::kClassID));
  // The behaviour is used without a further check below, so raising the exception has to leave
  // this function.
  if (behaviour == nullptr) RaiseNullException();
  const std::string text = MonoStringToCpp(name);
  behaviour->InvokeDelayed(text.c_str(), delay, rate);
}

void QueueNativeCallback(MonoString* objectName, MonoString* method, MonoString* message) {
  SendMessageFromNative(MonoStringToCpp(objectName).c_str(), MonoStringToCpp(method).c_str(),
                        MonoStringToCpp(message).c_str());
}

class EngineRuntimeEnvironment : public testing::Environment {
 public:
  void TearDown() override {
    if (g_Manager != nullptr) CleanupMono();
  }
};
// Registered while globals are initialised, before the tests run; the test framework owns the
// environment and deletes it.
const testing::Environment* const g_Environment =
    testing::AddGlobalTestEnvironment(new EngineRuntimeEnvironment);

}  // namespace

void ScriptEngineTest::SetUpTestSuite() {
  (void)g_Environment;
  // Runs once for each suite, but only the first in the process starts the host.
  if (g_Manager != nullptr) return;
  g_Manager = StartScriptEngineForTests();
  mono_add_internal_call("KorvaBehaviourFixtures.Trace::DestroyNow",
                         reinterpret_cast<const void*>(&DestroyNowCallback));
  mono_add_internal_call("KorvaBehaviourFixtures.Trace::QueueNative",
                         reinterpret_cast<const void*>(&QueueNativeCallback));
  mono_add_internal_call("KorvaBehaviourFixtures.Trace::InvokeNative",
                         reinterpret_cast<const void*>(&InvokeNativeCallback));
}

void ScriptEngineTest::SetUp() {
  m_Time = NewObject<TimeManager>();
  SetManagerInContext(kTimeManagerSlot, m_Time);
  m_Time->Update();  // the first frame after a reset
  // Drops text left in the trace, so a test reads only what it caused itself.
  Trace();
}

void ScriptEngineTest::TearDown() {
  // Nothing a test made keeps running into the next one. By instance id: destroying a parent
  // takes its children along.
  std::vector<SInt32> gameObjects;
  Object::FindAllDerivedObjects(Korva::GameObject::kClassID, &gameObjects, false);
  for (SInt32 id : gameObjects)
    if (Object* gameObject = Object::LookupInstanceID(id)) DestroyObjectImmediate(gameObject);
  std::vector<Object*> leftovers;
  // Catches behaviours that did not go with a game object.
  Object::FindObjectsOfType(MonoBehaviour::kClassID, &leftovers, false);
  for (Object* behaviour : leftovers) DestroyObjectNow(behaviour);
  GetDelayedCallManager().ClearAll();
  // Destroying objects can itself run script code that writes to the trace, so it is emptied after
  // the destruction.
  Trace();
  SetManagerInContext(kTimeManagerSlot, nullptr);
  DestroyObjectNow(m_Time);
}

MonoScript* ScriptEngineTest::Script(const char* className) {
  MonoScript* script = NewObject<MonoScript>();
  script->Reset();
  script->SetName(className);
  script->Init(className, "KorvaBehaviourFixtures", "KorvaBehaviourFixtures.dll");
  // The manager learns of the script before it awakes, and the name, namespace and assembly are
  // set before both.
  g_Manager->AddScript(script);
  script->AwakeFromLoad(kAwakeFromLoad);
  return script;
}

MonoBehaviour* ScriptEngineTest::AddScript(const char* className, Korva::GameObject** out) {
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  gameObject->Reset();
  gameObject->SetName(className);
  AddComponent(*gameObject, Transform::kClassID);
  gameObject->Activate();
  // Handed out before the script is added, so the caller has the object even when adding the
  // component fails.
  if (out != nullptr) *out = gameObject;
  std::string error;
  return static_cast<MonoBehaviour*>(
      AddComponent(*gameObject, MonoBehaviour::kClassID, Script(className), &error));
}

// Finds the method by name and argument count, so overloads with equal counts cannot be told
// apart. Objects are passed as they are and values by address. An exception in the script fails
// the test but does not stop it, so the result may be unusable then.
MonoObject* ScriptEngineTest::CallStatic(const char* className, const char* method,
                                         std::initializer_list<void*> arguments) {
  MonoClass* klass = g_Manager->FindClass(className, "KorvaBehaviourFixtures");
  MonoMethod* found =
      mono_class_get_method_from_name(klass, method, static_cast<int>(arguments.size()));
  std::vector<void*> values(arguments);
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(found, nullptr, values.data(), &exception);
  EXPECT_EQ(exception, nullptr) << className << "." << method;
  return result;
}

// The result is cast unchecked, so the script method must return a string.
std::string ScriptEngineTest::CallStaticText(const char* className, const char* method,
                                             std::initializer_list<void*> arguments) {
  return MonoStringToCpp(reinterpret_cast<MonoString*>(CallStatic(className, method, arguments)));
}

std::string ScriptEngineTest::Trace() {
  MonoClass* trace = g_Manager->FindClass("Trace", "KorvaBehaviourFixtures");
  MonoMethod* take = mono_class_get_method_from_name(trace, "Take", 0);
  MonoObject* text = mono_runtime_invoke(take, nullptr, nullptr, nullptr);
  return MonoStringToCpp(reinterpret_cast<MonoString*>(text));
}

void ScriptEngineTest::Frame(double dt) {
  m_Platform.AdvanceTime(dt);
  m_Time->Update();
  DelayedCallManager& delayed = GetDelayedCallManager();
  delayed.Update(DelayedCallManager::FrameStart);
  GetBehaviourManager().Update();
  delayed.Update(DelayedCallManager::AfterUpdate);
  GetLateBehaviourManager().Update();
  // The second AfterUpdate pass comes after the late updates, so calls that became due there need
  // not wait for the next frame.
  delayed.Update(DelayedCallManager::AfterUpdate);
}

void ScriptEngineTest::Destroy(Object* object) { DestroyObjectImmediate(object); }
