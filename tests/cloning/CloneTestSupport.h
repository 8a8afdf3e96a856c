// The cloning tests' classes: a component with references and a payload, an asset with a
// reference, a script behaviour that notes whether it had its script when its bytes were read,
// and a script host that keeps the script of each behaviour. CloneTest starts the object model
// once, builds scene objects by hand and destroys what a test leaves alive.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "LogCapture.h"
#include "baseclasses/EditorExtension.h"
#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"
#include "scene/ScriptComponentHost.h"

// Who was awoken, in order, and with which mode and hide flags.
struct AwakeRecord {
  SInt32 instanceID;
  int mode;
  int hideFlags;
};
std::vector<AwakeRecord>& AwakeLog();

// A component (in place of ParticleAnimator, class 12) with a value, a text and two references.
class ProbeComponent : public Korva::Component {
  DECLARE_OBJECT_CLASS(ProbeComponent, Korva::Component, 12)
 public:
  ProbeComponent(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
  void AwakeFromLoad(int mode) override;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER(m_Text);
    TRANSFER(m_Target);
    TRANSFER(m_Asset);
  }

  SInt32 m_Value = 0;
  std::string m_Text;
  PPtr<Object> m_Target;
  PPtr<Object> m_Asset;
};

// An asset (in place of AnimationClip, class 74) that refers to another asset.
class ProbeAsset : public NamedObject {
  DECLARE_OBJECT_CLASS(ProbeAsset, NamedObject, 74)
 public:
  ProbeAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
  void AwakeFromLoad(int mode) override;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_Weight);
    TRANSFER(m_Other);
  }

  float m_Weight = 0;
  PPtr<Object> m_Other;
};

// The script behaviour (class 114) with one stored reference.
class ProbeBehaviour : public FakeMonoBehaviour {
 public:
  typedef FakeMonoBehaviour Super;
  static void RegisterClass();
  static Object* Produce(MemoryLabel label, ObjectCreationMode mode);
  ProbeBehaviour(MemoryLabel label, ObjectCreationMode mode) : FakeMonoBehaviour(label, mode) {}
  void AwakeFromLoad(int mode) override;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

  PPtr<Object> m_Field;
  Object* scriptWhenRead = nullptr;  // the host's script for this behaviour when it was read
  bool wasRead = false;
};

class CloneScriptHost : public ScriptComponentHost {
 public:
  std::map<const Object*, Object*> scripts;
  std::vector<std::pair<SInt32, Object*>> setCalls;  // (behaviour id, script)

  int GetScriptKind(Object&) override { return kScriptKindMonoBehaviour; }
  bool IsEditorScript(Object&) override { return false; }
  ScriptClassHandle GetScriptClass(Object&) override { return nullptr; }
  Object* FindScriptForClass(ScriptClassHandle) override { return nullptr; }
  Object* FindScriptByClassName(const std::string&) override { return nullptr; }
  std::string GetClassNamespace(ScriptClassHandle) override { return ""; }
  std::string GetClassName(ScriptClassHandle) override { return ""; }
  unsigned GetClassTypeAttributes(ScriptClassHandle) override { return 0; }
  bool IsGenericClass(ScriptClassHandle) override { return false; }
  bool IsSubclassOf(ScriptClassHandle, ScriptClassHandle) override { return false; }
  std::vector<ScriptClassHandle> GetRequiredComponentTypes(ScriptClassHandle) override {
    return {};
  }
  ScriptClassHandle GetManagedClassForClassID(int) override { return nullptr; }
  Object* GetBehaviourScript(Korva::Component& behaviour) override {
    auto found = scripts.find(&behaviour);
    return found == scripts.end() ? nullptr : found->second;
  }
  void SetBehaviourScript(Korva::Component& behaviour, Object* script) override {
    scripts[&behaviour] = script;
    setCalls.emplace_back(behaviour.GetInstanceID(), script);
  }
  ScriptClassHandle GetBehaviourInstanceClass(Korva::Component&) override { return nullptr; }
  bool IsBehaviourBeingDestroyed(Korva::Component&) override { return false; }
};

CloneScriptHost& GetCloneScriptHost();

class CloneTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A game object with a Transform, parented under parent when given, and active.
  Korva::GameObject& NewSceneObject(const std::string& name, Transform* parent = nullptr);
  template <class T>
  T& Attach(Korva::GameObject& gameObject) {
    T* component = NewObject<T>();
    gameObject.AttachComponent(*component);
    return *component;
  }
  static Transform& TransformOf(Korva::GameObject& gameObject) {
    return *static_cast<Transform*>(gameObject.QueryComponentExact(Transform::kClassID));
  }
  template <class T>
  static T& ComponentOf(Korva::GameObject& gameObject) {
    return *static_cast<T*>(gameObject.QueryComponentExact(T::kClassID));
  }
  static size_t LiveObjectCount();
  // Destroys a hierarchy or an asset now.
  static void Destroy(Object* object);

  LogCapture m_Log;

 private:
  size_t m_LiveAtStart = 0;
};
