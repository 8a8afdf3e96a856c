/*
 * Puts a scriptable test behaviour in place of the engine's class 114 and answers the script
 * host's queries from in-memory tables. Static initialization starts the object model with these
 * classes. From then on a behaviour reaches its callbacks through its script asset: the asset is
 * the key to a TestScript record in the installed TestScriptHost, and that record holds the
 * functions a test has set. Game objects have to be destroyed before the scripts, because
 * behaviours still read their script while dying; the fixture's teardown keeps that order and then
 * compares live object counts.
 */
#include "SceneTestSupport.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/InstanceIDMap.h"
#include "baseclasses/MessageHandler.h"
#include "core/Log.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"
#include "scene/GameObjectUtility.h"

using Korva::Component;
using Korva::GameObject;

namespace {

constexpr int kMonoBehaviourClassID = 114;
constexpr int kMonoScriptClassID = 115;

// The callbacks of class 114 are swapped, so creating an object by that class ID yields a
// TestScriptBehaviour that tests can steer.
void ReplaceSceneClasses() {
  RegisterInputClasses();
  RegisterGameCodeClasses();
  RegisterGraphicsClasses();
  Object::ReplaceClassCallbacks(kMonoBehaviourClassID, &TestScriptBehaviour::RegisterClass,
                                &TestScriptBehaviour::InitializeClass, nullptr);
}

// Initialized only for its side effect: linking this file into a test binary is enough to start
// the object model, and nothing reads the value.
[[maybe_unused]] const bool g_Environment =
    StartObjectModelForBinary(&ReplaceSceneClasses, &InitializeGameObjectUtility);

// The cast holds only while the installed host is a TestScriptHost; ScriptRecordOf checks for a
// null host before calling this.
TestScriptHost& Host() { return *static_cast<TestScriptHost*>(GetScriptComponentHost()); }

// Gives null for a behaviour without an asset or when no host is installed, and callers then skip
// the callback. An asset the host has no record of makes ScriptOf throw instead.
TestScript* ScriptRecordOf(TestScriptBehaviour& behaviour) {
  if (behaviour.scriptAsset == nullptr || GetScriptComponentHost() == nullptr) return nullptr;
  return &Host().ScriptOf(*behaviour.scriptAsset);
}

// The fake's own handling runs first, so onMessage sees its effects. The callback needs both a
// script instance and a method for this message, and receives the message by name rather than by
// ID.
void HandleTestScriptMessage(Object* receiver, int messageID, MessageData& data) {
  FakeMonoBehaviour::HandleNotifyMessage(receiver, messageID, data);
  auto* behaviour = static_cast<TestScriptBehaviour*>(receiver);
  if (!behaviour->HasScriptInstance() || !behaviour->HasMethod(messageID)) return;
  TestScript* script = ScriptRecordOf(*behaviour);
  if (script != nullptr && script->onMessage)
    script->onMessage(*behaviour, GetMessageHandler().GetMessageName(messageID));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void TestScriptBehaviour::RegisterClass() {
  // Behaviour is registered here only if the lookup finds no class info, since the entry below
  // names it as the base class.
  if (Object::GetClassInfo(Super::GetClassIDStatic()) == nullptr) Behaviour::RegisterClass();
  Object::RegisterClassInfo(kClassID, Behaviour::GetClassIDStatic(), GetClassStringStatic(),
                            static_cast<int>(sizeof(TestScriptBehaviour)), &Produce, false);
}

void TestScriptBehaviour::InitializeClass() {
  RegisterAllMessagesCallback(kClassID, &HandleTestScriptMessage,
                              &FakeMonoBehaviour::CanHandleNotifyMessage);
}

Object* TestScriptBehaviour::Produce(MemoryLabel label, ObjectCreationMode mode) {
  return ObjectProducer<TestScriptBehaviour, false>::Produce(label, mode);
}

// Label reads the script asset's name, so the asset must still exist when the behaviour is freed.
TestScriptBehaviour::~TestScriptBehaviour() { CallTrace::Record("Free " + Label()); }

std::string TestScriptBehaviour::Label() const {
  return scriptAsset != nullptr ? scriptAsset->GetName() : "?";
}

void TestScriptBehaviour::AwakeFromLoad(int mode) {
  FakeMonoBehaviour::AwakeFromLoad(mode);
  // Other kinds of awake, such as a plain load, do not count as enabling; only the activate bit
  // runs onEnable.
  if ((mode & kAwakeActivate) == 0) return;
  if (TestScript* script = ScriptRecordOf(*this))
    if (script->onEnable) script->onEnable(*this);
}

void TestScriptBehaviour::Deactivate(int mode) {
  FakeMonoBehaviour::Deactivate(mode);
  if (disabled) return;
  // Set before the callback, so a Deactivate triggered from inside onDisable returns early instead
  // of running it again.
  disabled = true;
  if (TestScript* script = ScriptRecordOf(*this))
    if (script->onDisable) script->onDisable(*this);
}

// The flag goes up before onDestroy runs. If that callback destroys the same game object again,
// the nested call lands in the first branch, logs the error and leaves the trace with a single
// OnDestroy entry.
void TestScriptBehaviour::WillDestroyComponent() {
  if (beingDestroyed) {
    WriteLogMessage(
        "DestroyImmediate should not be called on the same game object when "
        "destroying a MonoBehaviour",
        0, __FILE__, __LINE__, kLogModeError, GetInstanceID(), 0);
    return;
  }
  beingDestroyed = true;
  CallTrace::Record("OnDestroy " + Label());
  if (TestScript* script = ScriptRecordOf(*this))
    if (script->onDestroy) script->onDestroy(*this);
}

// ---------------------------------------------------------------------------------------------

TestScriptHost::TestScriptHost() { SetScriptComponentHost(this); }

// Scripts go first, while the host is still installed, so anything that asks for it during their
// destruction still finds it.
TestScriptHost::~TestScriptHost() {
  DestroyScripts();
  SetScriptComponentHost(nullptr);
}

TestClass& TestScriptHost::EngineClass(int classID) {
  std::unique_ptr<TestClass>& entry = m_EngineClasses[classID];
  if (entry == nullptr) {
    entry = std::make_unique<TestClass>();
    entry->nameSpace = "KorvaEngine";
    entry->name = Object::ClassIDToString(classID);
    // Recurses up the superclass chain until class ID 0, whose base stays null. The entry
    // reference survives the nested insertions because std::map does not move its elements.
    if (classID != 0) entry->base = &EngineClass(Object::GetSuperClassID(classID));
  }
  return *entry;
}

TestClass& TestScriptHost::NewClass(const std::string& name, const std::string& nameSpace,
                                    const TestClass* base) {
  // A deque keeps references to earlier elements valid when it grows at the end, so tests and base
  // pointers can hold on to a class.
  TestClass& scriptClass = m_Classes.emplace_back();
  scriptClass.name = name;
  scriptClass.nameSpace = nameSpace;
  scriptClass.base = base != nullptr ? base : &EngineClass(kMonoBehaviourClassID);
  return scriptClass;
}

Object& TestScriptHost::NewScript(const std::string& name, const TestClass* scriptClass, int kind) {
  Object* script =
      Object::CreateObjectOfClass(kMonoScriptClassID, 0, kMemBaseObject, kCreateObjectLocked);
  script->SetName(name.c_str());
  TestScript& record = m_Scripts[script];
  record.kind = kind;
  record.scriptClass = scriptClass;
  record.fake.name = name;
  // The record map is ordered by address, which varies between runs; this list keeps creation
  // order, so lookups and destruction are repeatable.
  m_ScriptOrder.push_back(script);
  return *script;
}

// Throws std::out_of_range for an object not made by NewScript, rather than adding an empty
// record.
TestScript& TestScriptHost::ScriptOf(Object& script) { return m_Scripts.at(&script); }

// Both the fixture's teardown and the host's destructor call this; the second call finds the list
// empty and does nothing.
void TestScriptHost::DestroyScripts() {
  for (Object* script : m_ScriptOrder) DestroyObjectNow(script);
  m_ScriptOrder.clear();
  m_Scripts.clear();
}

int TestScriptHost::GetScriptKind(Object& script) { return ScriptOf(script).kind; }
bool TestScriptHost::IsEditorScript(Object& script) { return ScriptOf(script).editor; }
ScriptClassHandle TestScriptHost::GetScriptClass(Object& script) {
  return ScriptOf(script).scriptClass;
}

// If several scripts share a class, the one created first wins.
Object* TestScriptHost::FindScriptForClass(ScriptClassHandle scriptClass) {
  for (Object* script : m_ScriptOrder)
    if (m_Scripts[script].scriptClass == scriptClass) return script;
  return nullptr;
}

// Compares the bare class name and ignores the namespace; scripts without a class are passed over.
Object* TestScriptHost::FindScriptByClassName(const std::string& className) {
  for (Object* script : m_ScriptOrder) {
    const TestClass* scriptClass = m_Scripts[script].scriptClass;
    if (scriptClass != nullptr && scriptClass->name == className) return script;
  }
  return nullptr;
}

std::string TestScriptHost::GetClassNamespace(ScriptClassHandle c) { return Cast(c)->nameSpace; }
std::string TestScriptHost::GetClassName(ScriptClassHandle c) { return Cast(c)->name; }
unsigned TestScriptHost::GetClassTypeAttributes(ScriptClassHandle c) { return Cast(c)->attributes; }
bool TestScriptHost::IsGenericClass(ScriptClassHandle c) { return Cast(c)->generic; }

// The walk starts at the class itself, so a class counts as its own subclass. A null scriptClass
// gives false.
bool TestScriptHost::IsSubclassOf(ScriptClassHandle scriptClass, ScriptClassHandle baseClass) {
  for (const TestClass* walk = Cast(scriptClass); walk != nullptr; walk = walk->base)
    if (walk == baseClass) return true;
  return false;
}

std::vector<ScriptClassHandle> TestScriptHost::GetRequiredComponentTypes(ScriptClassHandle c) {
  ++requiredTypeQueries;
  // Copied element by element to turn class pointers into opaque handles; null entries are passed
  // on as they are.
  return std::vector<ScriptClassHandle>(Cast(c)->required.begin(), Cast(c)->required.end());
}

ScriptClassHandle TestScriptHost::GetManagedClassForClassID(int classID) {
  return Object::GetClassInfo(classID) != nullptr ? &EngineClass(classID) : nullptr;
}

Object* TestScriptHost::GetBehaviourScript(Component& behaviour) {
  return static_cast<TestScriptBehaviour&>(behaviour).scriptAsset;
}

// The asset is stored even when no instance results, so a script of another kind or without a
// class can still be read back. The instance points into the map's record, which keeps its address
// until DestroyScripts clears the map.
void TestScriptHost::SetBehaviourScript(Component& behaviour, Object* script) {
  auto& testBehaviour = static_cast<TestScriptBehaviour&>(behaviour);
  testBehaviour.scriptAsset = script;
  TestScript* record = script != nullptr ? &ScriptOf(*script) : nullptr;
  // Only a compiled MonoBehaviour class gets a script instance.
  bool instance = record != nullptr && record->kind == kScriptKindMonoBehaviour &&
                  record->scriptClass != nullptr;
  testBehaviour.SetScript(instance ? &record->fake : nullptr);
}

ScriptClassHandle TestScriptHost::GetBehaviourInstanceClass(Component& behaviour) {
  auto& testBehaviour = static_cast<TestScriptBehaviour&>(behaviour);
  if (!testBehaviour.HasScriptInstance()) return nullptr;
  // The asset can be dereferenced because SetBehaviourScript gives an instance only together with
  // a script.
  return ScriptOf(*testBehaviour.scriptAsset).scriptClass;
}

bool TestScriptHost::IsBehaviourBeingDestroyed(Component& behaviour) {
  return static_cast<TestScriptBehaviour&>(behaviour).beingDestroyed;
}

// ---------------------------------------------------------------------------------------------

size_t SceneTest::LiveObjectCount() { return Object::GetLiveObjectMap().LiveCount(); }

void SceneTest::SetUp() { m_LiveAtStart = LiveObjectCount(); }

void SceneTest::TearDown() {
  // A test may end with immediate destruction still blocked, which would get in the way of the
  // cleanup below.
  Object::SetImmediateDestroyBlocked(false);
  std::vector<Object*> gameObjects;
  Object::FindObjectsOfType(GameObject::kClassID, &gameObjects, true);
  // Only roots are collected, as destroying a hierarchy takes the children along. IDs are kept
  // instead of pointers: destroying one root may run callbacks that destroy another, and the
  // lookup below then skips it.
  std::vector<SInt32> roots;
  for (Object* object : gameObjects) {
    auto* gameObject = static_cast<GameObject*>(object);
    auto* transform = static_cast<Transform*>(gameObject->QueryComponentExact(4));
    if (transform == nullptr || transform->GetParent() == nullptr)
      roots.push_back(gameObject->GetInstanceID());
  }
  for (SInt32 id : roots)
    if (Object* object = Object::LookupInstanceID(id))
      DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
  m_Host.DestroyScripts();
  EXPECT_EQ(LiveObjectCount(), m_LiveAtStart) << "objects left behind";
}

GameObject& SceneTest::NewGameObject(const std::string& name, bool active) {
  auto* gameObject = NewObject<GameObject>();
  gameObject->SetName(name.c_str());
  if (active) gameObject->Activate();
  return *gameObject;
}

std::vector<std::string> SceneTest::ComponentNames(GameObject& gameObject) {
  std::vector<std::string> names;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    names.push_back(Object::ClassIDToString(gameObject.GetComponentClassIDAtIndex(i)));
  return names;
}

// The object must already have a Transform, since the result is dereferenced unchecked;
// NewGameObject adds none.
Transform& SceneTest::TransformOf(GameObject& gameObject) {
  return *static_cast<Transform*>(gameObject.QueryComponentExact(4));
}
