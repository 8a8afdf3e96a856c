// The scene tests' stand-ins: a script behaviour with a MonoScript asset, a being-destroyed flag
// and per-script callbacks, and a script host whose managed classes, scripts and required types
// are tables. SceneTest installs the host, captures the log and, at the end, destroys every
// game object still alive and checks that nothing else was left behind.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CallTrace.h"
#include "FakeScriptHost.h"
#include "LogCapture.h"
#include "graphics/Transform.h"
#include "scene/ScriptComponentHost.h"

class TestScriptBehaviour;

struct TestClass {
  std::string nameSpace;
  std::string name;
  const TestClass* base = nullptr;
  unsigned attributes = 0;
  bool generic = false;
  std::vector<const TestClass*> required;  // the attribute-required types; may hold null
};

struct TestScript {
  int kind = kScriptKindMonoBehaviour;
  bool editor = false;
  const TestClass* scriptClass = nullptr;
  FakeScript fake;  // its message methods
  std::function<void(TestScriptBehaviour&)> onDisable, onDestroy;
  // Runs when the behaviour is woken by its scene object's activation (its OnEnable).
  std::function<void(TestScriptBehaviour&)> onEnable;
  std::function<void(TestScriptBehaviour&, const std::string&)> onMessage;
};

class TestScriptBehaviour : public FakeMonoBehaviour {
 public:
  static void RegisterClass();
  static void InitializeClass();
  static Object* Produce(MemoryLabel label, ObjectCreationMode mode);

  TestScriptBehaviour(MemoryLabel label, ObjectCreationMode mode)
      : FakeMonoBehaviour(label, mode) {}
  ~TestScriptBehaviour() override;

  // Runs the script's OnEnable on activation.
  void AwakeFromLoad(int mode) override;
  // Runs the script's OnDisable once; then its OnDestroy.
  void Deactivate(int mode) override;
  void WillDestroyComponent() override;

  Object* scriptAsset = nullptr;
  bool beingDestroyed = false;
  bool disabled = false;
  std::string Label() const;  // the script's name, or "?"
};

class TestScriptHost : public ScriptComponentHost {
 public:
  TestScriptHost();
  ~TestScriptHost() override;

  // The managed class of an engine class ("KorvaEngine", its registered name, its base chain).
  TestClass& EngineClass(int classID);
  // A script class deriving from MonoBehaviour unless another base is given.
  TestClass& NewClass(const std::string& name, const std::string& nameSpace = "",
                      const TestClass* base = nullptr);
  // A MonoScript asset named name for the class.
  Object& NewScript(const std::string& name, const TestClass* scriptClass,
                    int kind = kScriptKindMonoBehaviour);
  TestScript& ScriptOf(Object& script);
  void DestroyScripts();

  int GetScriptKind(Object& script) override;
  bool IsEditorScript(Object& script) override;
  ScriptClassHandle GetScriptClass(Object& script) override;
  Object* FindScriptForClass(ScriptClassHandle scriptClass) override;
  Object* FindScriptByClassName(const std::string& className) override;
  std::string GetClassNamespace(ScriptClassHandle scriptClass) override;
  std::string GetClassName(ScriptClassHandle scriptClass) override;
  unsigned GetClassTypeAttributes(ScriptClassHandle scriptClass) override;
  bool IsGenericClass(ScriptClassHandle scriptClass) override;
  bool IsSubclassOf(ScriptClassHandle scriptClass, ScriptClassHandle baseClass) override;
  std::vector<ScriptClassHandle> GetRequiredComponentTypes(ScriptClassHandle scriptClass) override;
  // How many times the required types were asked for (each a reflection query in the engine).
  int requiredTypeQueries = 0;
  ScriptClassHandle GetManagedClassForClassID(int classID) override;
  Object* GetBehaviourScript(Korva::Component& behaviour) override;
  void SetBehaviourScript(Korva::Component& behaviour, Object* script) override;
  ScriptClassHandle GetBehaviourInstanceClass(Korva::Component& behaviour) override;
  bool IsBehaviourBeingDestroyed(Korva::Component& behaviour) override;

 private:
  static const TestClass* Cast(ScriptClassHandle handle) {
    return static_cast<const TestClass*>(handle);
  }
  std::map<int, std::unique_ptr<TestClass>> m_EngineClasses;
  std::deque<TestClass> m_Classes;
  std::vector<Object*> m_ScriptOrder;
  std::map<Object*, TestScript> m_Scripts;
};

class SceneTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new game object made by code, without components.
  Korva::GameObject& NewGameObject(const std::string& name, bool active = true);
  // Class names of the components, in order.
  static std::vector<std::string> ComponentNames(Korva::GameObject& gameObject);
  static Transform& TransformOf(Korva::GameObject& gameObject);
  static bool IsAlive(SInt32 instanceID) { return Object::LookupInstanceID(instanceID) != nullptr; }
  static size_t LiveObjectCount();
  static int ClassID(const char* name) { return Object::StringToClassID(name); }

  TestScriptHost m_Host;
  LogCapture m_Log;

 private:
  size_t m_LiveAtStart = 0;
};
