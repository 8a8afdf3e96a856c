// A C++ stand-in for the script behaviour class (114, "MonoBehaviour") and for the script
// runtime's garbage-collector handles. Each behaviour runs a FakeScript: a table of the script's
// name, execution order, message methods, frame callbacks and required component types. Like a
// script behaviour it joins the update lists its script has callbacks for while it is enabled
// and active (so a script with callbacks needs the game-code classes started), and the GUI
// handler list set with SetGUIHandlerList when its script has onGUI.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "baseclasses/Behaviour.h"
#include "baseclasses/Object.h"
#include "containers/LinkedList.h"
#include "gamecode/BehaviourManager.h"

class FakeMonoBehaviour;

struct FakeScript {
  std::string name;
  int executionOrder = 0;
  std::set<std::string> messageMethods;  // message names the script has a method for
  std::function<void(FakeMonoBehaviour&)> update, fixedUpdate, lateUpdate, onGUI;
  std::vector<int> requiredTypes;  // class ids the script requires on its scene object
  // Runs after a message reached one of the message methods.
  std::function<void(FakeMonoBehaviour&, const std::string& message)> onMessage;
};

class FakeMonoBehaviour : public Behaviour {
 public:
  typedef Behaviour Super;
  static constexpr int kClassID = 114;
  static int GetClassIDStatic() { return 114; }
  static const char* GetClassStringStatic() { return "MonoBehaviour"; }
  int GetClassIDVirtual() const override { return 114; }
  static void RegisterClass();
  static void InitializeClass();  // installs the general message handler
  static Object* Produce(MemoryLabel label, ObjectCreationMode mode);

  FakeMonoBehaviour(MemoryLabel label, ObjectCreationMode mode);

  // The script and its instance; null leaves the behaviour without a script instance.
  void SetScript(const FakeScript* script) { m_Script = script; }
  const FakeScript* GetScript() const { return m_Script; }
  bool HasScriptInstance() const { return m_Script != nullptr; }
  bool HasMethod(int messageID) const;

  bool IsScriptBehaviour() const override { return true; }
  UInt32 GetSupportedMessages() override;
  void AwakeFromLoad(int mode) override;
  void Deactivate(int mode) override;

  // The frame callbacks of the script; nothing when the script has none.
  void CallUpdate();
  void CallFixedUpdate();
  void CallLateUpdate();
  void CallOnGUI();

  // Behaviour: the frame callbacks, and the lists of those the script has.
  void Update() override { CallUpdate(); }
  void FixedUpdate() override { CallFixedUpdate(); }
  void LateUpdate() override { CallLateUpdate(); }
  void AddToManager() override;
  void RemoveFromManager() override;

  // The list that behaviours whose script has onGUI join while enabled (null: none).
  static void SetGUIHandlerList(List<Behaviour>* list);
  ListNode<Behaviour>& GetGUINode() { return m_GUINode; }

  struct Received {
    std::string message;
    MessageData data;
  };
  // Messages that reached a script method, in order.
  const std::vector<Received>& GetReceived() const { return m_Received; }
  void ClearReceived() { m_Received.clear(); }
  const std::vector<int>& GetAwakeModes() const { return m_AwakeModes; }

  // The general handler and its can-handle test.
  static void HandleNotifyMessage(Object* receiver, int messageID, MessageData& data);
  static bool CanHandleNotifyMessage(Object* receiver, int messageID, MessageData& data);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 private:
  const FakeScript* m_Script = nullptr;
  BehaviourListNode m_UpdateNode;
  BehaviourListNode m_FixedUpdateNode;
  BehaviourListNode m_LateUpdateNode;
  ListNode<Behaviour> m_GUINode;
  std::vector<Received> m_Received;
  std::vector<int> m_AwakeModes;
};

namespace Korva {
class GameObject;
}

// A behaviour running the script, added to the scene object as the script host adds one: made,
// reset, attached, awoken as created at run time and active, and the object's supported
// messages brought up to date. The script must outlive the behaviour.
FakeMonoBehaviour& AddFakeScriptBehaviour(Korva::GameObject& gameObject, const FakeScript& script);

// The garbage-collector handle table: strong handles keep their wrapper alive, weak ones give
// null once a collection found the wrapper unreferenced. Installed for its lifetime.
class FakeScriptHost : public ScriptingHandleHost {
 public:
  FakeScriptHost();
  ~FakeScriptHost() override;
  FakeScriptHost(const FakeScriptHost&) = delete;
  FakeScriptHost& operator=(const FakeScriptHost&) = delete;

  // Puts FakeMonoBehaviour in place of the stub for class 114; call before the registry starts.
  static void RegisterClasses();

  struct Wrapper {
    Object* nativeObject;      // the cached native-object pointer
    bool referencedByScripts;  // kept alive by managed code, besides handles
  };
  // A new script wrapper for the object (owned by the host).
  void* NewWrapper(Object* nativeObject);
  Wrapper* GetWrapper(void* wrapper);
  bool IsCollected(void* wrapper) const;
  // A full collection: every wrapper held by no strong handle and not referenced by scripts
  // is collected; weak handles to it give null from then on.
  void CollectGarbage();
  int CountHandles(bool strong) const;

  UInt32 CreateStrongHandle(void* wrapper, bool pinned) override;
  UInt32 CreateWeakHandle(void* wrapper, bool trackResurrection) override;
  void* GetHandleTarget(UInt32 handle) override;
  void FreeHandle(UInt32 handle) override;
  void SetWrapperNativePointer(void* wrapper, Object* object) override;

 private:
  struct Handle {
    void* target;
    bool strong;
  };
  ScriptingHandleHost* m_Previous;
  std::map<UInt32, Handle> m_Handles;
  std::vector<Wrapper*> m_Wrappers;
  std::set<void*> m_Collected;
  UInt32 m_NextHandle = 1;
};
