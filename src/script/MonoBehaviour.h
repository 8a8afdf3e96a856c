// MonoBehaviour (class 114): the component that carries one instance of a managed script class
// on a scene object (or, for ScriptableObject classes, a free-standing script object). It owns
// the instance, runs the script's callbacks in the engine's order, links itself into the
// behaviour lists by the script's execution order, delivers engine messages and offers calls by
// name, delayed calls and the entry points of coroutines. Main thread only.
#pragma once

#include <string>

#include "baseclasses/Behaviour.h"
#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "gamecode/BehaviourManager.h"
#include "script/MonoScript.h"
#include "script/ScriptFieldTransfer.h"

class MonoBehaviour;
class Coroutine;
class IDList;
struct InputEvent;

// What behaviours ask of the render loop, the GUI manager and the audio kit. Subsystems that
// exist install their parts; a missing part is skipped.
struct ScriptBehaviourServices {
  // Camera image filters of behaviours with OnRenderImage on a scene object with a camera.
  void (*addImageFilter)(Korva::Component& camera, MonoBehaviour& behaviour, bool transformsToLDR,
                         bool opaque) = nullptr;
  void (*removeImageFilter)(Korva::Component& camera, MonoBehaviour& behaviour) = nullptr;
  // The script audio filter of a behaviour with OnAudioFilterRead: made on first need, its DSP
  // bypassed while the behaviour is not added.
  void (*setAudioFilterBypass)(MonoBehaviour& behaviour, bool bypass) = nullptr;
  void (*destroyAudioFilter)(MonoBehaviour& behaviour) = nullptr;
  // The managed collision object of a collision message's native data.
  MonoObject* (*makeManagedCollision)(void* collision) = nullptr;
  // The list the GUI node joins; where the render-object node is linked (the render manager's
  // walk of OnRenderObject).
  List<Behaviour>* guiHandlers = nullptr;
  void (*addRenderObject)(ListNode<Behaviour>& node) = nullptr;
};
void SetScriptBehaviourServices(const ScriptBehaviourServices& services);
const ScriptBehaviourServices& GetScriptBehaviourServices();

class MonoBehaviour : public Behaviour {
  DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour, 114)
 public:
  MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
  ~MonoBehaviour() override;
  // Installs the general message handler of class 114.
  static void InitializeClass();

  // Object and component operations.
  void AwakeFromLoad(int mode) override;
  const char* GetName() const override;  // the scene object's name, else the own name
  void SetName(const char* name) override;
  bool IsScriptBehaviour() const override { return true; }
  UInt32 GetSupportedMessages() override;
  void WillDestroyComponent() override;
  // Before the unused-asset collector unloads a free-standing script object: OnDisable, then
  // OnDisableINTERNAL while the instance lives.
  void WillUnloadScriptableObject();
  void Deactivate(int mode) override;  // stops coroutines unless mode 1 (level-load toggle)

  // The update lists' callbacks: Start first when due, then the cached method.
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void RenderObject();
  void AddToManager() override;
  void RemoveFromManager() override;

  // The script and the instance.
  void SetScript(const PPtr<MonoScript>& script, MonoObject* instance = nullptr);
  MonoScript* GetScript() const { return m_Script.Dereference(); }
  SInt32 GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
  void RebuildMonoInstance(MonoObject* instance = nullptr);
  void ReleaseMonoInstance();
  // The managed instance while it is alive (its native pointer set), else null. A behaviour's
  // wrapper has its native pointer set exactly while it is attached: attaching writes the
  // pointer first, and detaching, the unused-asset collector's weak phase and its restoring
  // change the two together. So the attachment answers alone, and the update lists never read
  // the wrapper's memory, which over thousands of behaviours is their costliest load.
  MonoObject* GetInstance() const { return static_cast<MonoObject*>(GetCachedScriptingObject()); }
  bool IsInstanceAlive() const { return GetInstance() != nullptr; }
  int GetScriptType() const { return m_ScriptType; }
  MonoClass* GetClass() const { return m_Class; }
  bool IsScriptableObject() const {
    return m_ScriptType == kScriptTypeScriptableObjectDerived ||
           m_ScriptType == kScriptTypeEditorScriptableObjectDerived;
  }
  std::string GetScriptClassName() const;      // "" without a script
  std::string GetScriptFullClassName() const;  // "" without a script
  bool IsAwakeCalled() const { return m_DidAwake; }
  bool IsStartCalled() const { return m_DidStart; }
  bool IsDestroying() const { return m_IsDestroying; }
  bool GetUseGUILayout() const { return m_UseGUILayout; }
  void SetUseGUILayout(bool use) { m_UseGUILayout = use; }

  // Callbacks.
  void CallAwakeIfNeeded();
  void CallStartIfNeeded();
  // The cached method of the index, when the scene object is active; exceptions are logged.
  void CallMethodIndex(int index);
  bool HasMethodIndex(int index) const {
    return m_MethodCache != nullptr && (*m_MethodCache)[index] != nullptr;
  }
  MonoMethod* GetCachedMethod(int index) const {
    return m_MethodCache != nullptr ? (*m_MethodCache)[index] : nullptr;
  }
  // One call with argument coercion; a thrown exception goes to *exception when given, else it
  // is logged with the behaviour as context.
  MonoObject* CallMethod(MonoMethod* method, void* fastCall, MonoObject* argument,
                         MonoException** exception = nullptr);
  // The same, starting a coroutine when the result is an enumerator.
  MonoObject* CallMethodAndStartCoroutine(MonoMethod* method, MonoObject* argument);
  // The parameterless instance method of that exact name on the class or its bases.
  bool CallMethodByNameNoArgs(const char* name);
  MonoMethod* FindMethod(const char* name) const;  // the method map's entry

  // Delayed calls by name. InvokeDelayed raises a managed exception for an invalid rate or a
  // delay that is not a number.
  void InvokeDelayed(const char* name, float delay, float repeatRate);
  void CancelInvoke(const char* name);
  bool IsInvoking(const char* name);
  void CancelAllDelayedCalls();

  // Coroutines.
  Coroutine* StartCoroutineManaged(MonoObject* enumerator, MonoMethod* method);
  Coroutine* StartCoroutineByName(const char* name, MonoObject* argument);
  Coroutine* StartCoroutineAuto(MonoObject* enumerator);
  void StopCoroutineByName(const char* name);
  void StopAllCoroutines();
  List<Coroutine>& GetCoroutines() { return m_Coroutines; }

  // Messages.
  static void HandleNotifyMessage(Object* receiver, int messageID, MessageData& data);
  static bool CanHandleNotifyMessage(Object* receiver, int messageID, MessageData& data);

  ListNode<Behaviour>& GetGUINode() { return m_GUINode; }
  // One OnGUI pass for the event: the bracket of GUIUtility around the script's OnGUI. layout:
  // the script uses automatic layout; endLayout and endWindows are EndGUI's flags. Whether the
  // event ended used.
  bool DoGUI(InputEvent& event, bool layout, bool endLayout, bool endWindows, int skinMode);
  // The script's managed control-id list, made on first use and again when its handle no longer
  // holds a bound list.
  MonoObject* GetIDList();
  ListNode<Behaviour>& GetRenderObjectNode() { return m_RenderObjectNode; }

  // The behaviour's own fields, then the fields of its script instance (when it has one). A
  // changed script rebuilds the instance first, so the script fields go into the new one.
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    transfer.Align();
    // Reads of the loading thread make script instances: that thread must be attached.
    ScopedScriptThreadAttach attach;
    if (!attach.Attached()) {
      if constexpr (TransferFunction::IsReading()) SetScriptWithoutInstance(script);
      return;
    }
    if constexpr (TransferFunction::IsReading()) SetScript(script);
    if constexpr (TransferFunction::IsRemapPPtrTransfer()) {
      if (script.GetInstanceID() != m_Script.GetInstanceID()) SetScript(script);
    }
    TransferScriptFields(GetInstance(), m_Class, transfer);
  }

 private:
  void Call(int index);
  void CallUpdateMethod(int index);
  // A thread the runtime refused: the script is remembered, no instance is made.
  void SetScriptWithoutInstance(const PPtr<MonoScript>& script);
  void AddCameraImageFilter(bool add);
  void SetAudioFilterBypass(bool bypass);
  void ReleaseIDList();

  // What every update-list call reads sits right behind the base fields, so that one call
  // touches only the object's first two cache lines.
  bool m_DidAwake = false;
  bool m_DidStart = false;
  bool m_UseGUILayout = true;
  bool m_IsDestroying = false;
  bool m_HasAudioFilter = false;
  int m_ScriptType = kScriptTypeNotInitialized;
  PPtr<MonoScript> m_Script;
  const MonoMethodCache* m_MethodCache = nullptr;
  const UInt32* m_ScriptMessages = nullptr;  // the script's, beside its method cache
  const MonoFastCallCache* m_FastCallCache = nullptr;
  BehaviourListNode m_UpdateNode;
  BehaviourListNode m_FixedUpdateNode;
  BehaviourListNode m_LateUpdateNode;
  MonoClass* m_Class = nullptr;
  const MonoMethodMap* m_Methods = nullptr;
  std::string m_Name;
  List<Coroutine> m_Coroutines;
  ListNode<Behaviour> m_GUINode;
  ListNode<Behaviour> m_RenderObjectNode;
  IDList* m_GUIIDList = nullptr;
  ScriptingGCHandle m_GUIIDListHandle = 0;
};

// The update lists call every script behaviour each frame: their objects share the pool's pages.
template <>
struct PoolsObjectMemory<MonoBehaviour> {
  static constexpr bool value = true;
};
static_assert(sizeof(MonoBehaviour) <= kPooledObjectSlotSize,
              "a script behaviour no longer fits a pooled object slot");
