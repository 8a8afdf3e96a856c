/*
 * Ties a native component to an instance of its script class and runs the script's methods on it.
 * RebuildMonoInstance resolves the script, attaches an instance and borrows the script's method
 * tables; AddToManager reads those tables to join just the update lists the script has methods
 * for. Update passes, delayed calls, messages and GUI passes then enter the script through a
 * direct entry or mono_runtime_invoke. Awake and Start are each guarded by a flag, since several
 * paths can ask for them. Script code may destroy its own behaviour, so the lifecycle code takes
 * the instance ID before a callback and looks it up before going on.
 */
#include "script/MonoBehaviour.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "baseclasses/MessageHandler.h"
#include "core/Logging.h"
#include "gamecode/CallDelayed.h"
#include "imgui/InputEvent.h"
#include "script/Coroutine.h"
#include "script/GUIState.h"
#include "script/ManagedEvent.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

constexpr int kCameraClassID = 20;
constexpr int kDelayedCallMode = 7;      // every regular, fixed-step and frame-start pass
constexpr int kInvokeMode = 3;           // fixed-step and regular passes
constexpr float kAwakeDelay = -1000.0f;  // every deferred Awake before any deferred Start
constexpr float kStartDelay = -10.0f;
const LogSite kBehaviourSite = {"Runtime/Mono/MonoBehaviour", 0};

// Hooks into the rendering, audio, collision and GUI code. A hook may be null, so each use below
// tests it first and skips that feature when it is not set.
ScriptBehaviourServices g_Services;

void LogBehaviourWarning(const std::string& message, Object* context) {
  LogAt(kLogModeWarning, message, kBehaviourSite,
        context != nullptr ? context->GetInstanceID() : 0);
}

void LogBehaviourError(const std::string& message, Object* context) {
  LogAt(kLogModeError, message, kBehaviourSite, context != nullptr ? context->GetInstanceID() : 0);
}

// Whether the behaviour of the id still exists and still has its instance: script callbacks may
// destroy their own behaviour, so every step after one asks by id, never through the pointer.
bool IsStillAlive(SInt32 instanceID, MonoBehaviour* behaviour) {
  // The comparison has to come first: the pointer is followed only after the lookup has shown that
  // it is still the object registered under this ID.
  return Object::LookupInstanceID(instanceID) == behaviour && behaviour->IsInstanceAlive();
}

// May fire after Awake has already run by another path, such as AddToManager; CallAwakeIfNeeded
// checks the flag again, so the late call does nothing.
void DelayedAwake(Object* object, void*) {
  static_cast<MonoBehaviour*>(object)->CallAwakeIfNeeded();
}
void DelayedStart(Object* object, void*) {
  static_cast<MonoBehaviour*>(object)->CallStartIfNeeded();
}

// The user data is the name copied by InvokeDelayed. The result of the call is ignored, so a name
// without a matching method passes silently.
void DelayedInvoke(Object* object, void* userData) {
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
  if (behaviour->IsInstanceAlive()) behaviour->CallMethodByNameNoArgs(static_cast<char*>(userData));
}
void FreeInvokeName(void* userData) { std::free(userData); }
// A null name matches whatever call it is compared with, which lets CancelInvoke and IsInvoking
// work without a name. Otherwise the text is compared, not the address, because each delayed call
// carries its own copy.
bool InvokeNameMatches(void* callUserData, void* name) {
  return name == nullptr ||
         std::strcmp(static_cast<char*>(callUserData), static_cast<char*>(name)) == 0;
}

// Writes straight into the managed object's memory at the offset from the managed layout, without
// entering the script runtime.
void SetWrapperInstanceID(MonoObject* wrapper, int instanceID) {
  *reinterpret_cast<int*>(reinterpret_cast<char*>(wrapper) +
                          GetManagedObjectLayout().instanceIDOffset) = instanceID;
}

// A direct entry takes the instance and the address of an exception slot. The slot has to be null
// before the call, because a non-null value afterwards is read as a thrown exception.
typedef void (*FastCall)(MonoObject* self, MonoException** exception);

}  // namespace

void SetScriptBehaviourServices(const ScriptBehaviourServices& services) { g_Services = services; }
const ScriptBehaviourServices& GetScriptBehaviourServices() { return g_Services; }

IMPLEMENT_OBJECT_CLASS(MonoBehaviour, false)

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode),
      m_UpdateNode(this),
      m_FixedUpdateNode(this),
      m_LateUpdateNode(this),
      m_GUINode(this),
      m_RenderObjectNode(this) {}

MonoBehaviour::~MonoBehaviour() {
  LockObjectCreation();
  ReleaseMonoInstance();
  StopAllCoroutines();
  UnlockObjectCreation();
  if (m_HasAudioFilter && g_Services.destroyAudioFilter != nullptr)
    g_Services.destroyAudioFilter(*this);
  // The nodes are members of this object, so each must leave its list before the memory goes; a
  // list still linking one would walk into a destroyed behaviour.
  m_UpdateNode.RemoveFromList();
  m_FixedUpdateNode.RemoveFromList();
  m_LateUpdateNode.RemoveFromList();
  m_GUINode.RemoveFromList();
  m_RenderObjectNode.RemoveFromList();
  m_Coroutines.clear();
  ReleaseIDList();
}

// One pair of callbacks serves all messages. Which of them a behaviour handles depends on its
// script and not on the native class, so CanHandleNotifyMessage decides for each receiver.
void MonoBehaviour::InitializeClass() {
  RegisterAllMessagesCallback(kClassID, &HandleNotifyMessage, &CanHandleNotifyMessage);
}

// --- Script and instance ------------------------------------------------------------------------

std::string MonoBehaviour::GetScriptClassName() const {
  MonoScript* script = GetScript();
  return script != nullptr ? script->GetScriptClassName() : std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const {
  MonoScript* script = GetScript();
  return script != nullptr ? script->GetScriptFullClassName() : std::string();
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, MonoObject* instance) {
  // Setting the script it already has keeps the current instance, and an instance passed in is
  // then not attached. Only a change of script ID leads to a rebuild.
  if (script.GetInstanceID() == m_Script.GetInstanceID()) {
    if (script.GetInstanceID() == 0)
      LogBehaviourWarning("The referenced script on this Behaviour is missing!", this);
    return;
  }
  m_Script = script;
  // The behaviour leaves the lists while the old method tables are still in place, since
  // RemoveFromManager uses them to find what to undo. It joins again after the rebuild, so that
  // the new script's methods decide the lists.
  const bool added = IsAddedToManager();
  if (added) RemoveFromManager();
  RebuildMonoInstance(instance);
  if (added) AddToManager();
}

void MonoBehaviour::SetScriptWithoutInstance(const PPtr<MonoScript>& script) {
  LogBehaviourWarning(
      "The loading thread could not be attached to the script runtime; the behaviour is loaded "
      "without its script instance.",
      this);
  // Only the reference is stored. No instance is made and the method tables are not touched,
  // unlike in SetScript.
  m_Script = script;
}

void MonoBehaviour::ReleaseMonoInstance() {
  if (GetCachedScriptingObject() != nullptr) {
    // Script code may still hold the wrapper after this, so its instance ID is zeroed before the
    // link is cut; it then no longer names this behaviour.
    if (MonoObject* wrapper = ::GetCachedScriptingObject(this)) SetWrapperInstanceID(wrapper, 0);
    DetachMonoWrapper(this);
  }
  // The tables belong to the MonoScript and are only borrowed here, so the pointers are dropped
  // and nothing is freed.
  m_Class = nullptr;
  m_MethodCache = nullptr;
  m_ScriptMessages = nullptr;
  m_FastCallCache = nullptr;
  m_Methods = nullptr;
  m_ScriptType = kScriptTypeNotInitialized;
}

void MonoBehaviour::RebuildMonoInstance(MonoObject* instance) {
  // Releasing first means that each early return below leaves the behaviour with no class and no
  // method tables, not with those of the previous script.
  ReleaseMonoInstance();
  // The stored ID may resolve to nothing or to an object of another class; both are treated as a
  // missing script, so the cast is made only after the class check.
  Object* resolved = ResolveInstanceIDThreadSafe(m_Script.GetInstanceID());
  MonoScript* script =
      resolved != nullptr && Object::IsDerivedFromClassID(*resolved, MonoScript::kClassID)
          ? static_cast<MonoScript*>(resolved)
          : nullptr;
  if (script == nullptr) {
    LogBehaviourWarning("The referenced script on this Behaviour is missing!", this);
    return;
  }
  // A script read in the same load as its behaviour is awoken only after it: resolve its class
  // now, so the behaviour's stored fields are read into an instance of it.
  if (script->GetScriptType() == kScriptTypeNotInitialized) script->ResolveScriptClass();
  const int type = script->GetScriptType();
  const char* format = nullptr;
  std::string argument = script->GetName();
  switch (type) {
    case kScriptTypeClassNotFound:
      format = "The class defined in script file named '%s' does not match the file name!";
      break;
    case kScriptTypeNothingDerived:
      format =
          "The class defined in the script file named '%s' is not derived from MonoBehaviour "
          "or ScriptableObject!";
      break;
    case kScriptTypeClassIsAbstract:
      format = "The class in script file named '%s' is abstract. Change script to be not abstract!";
      argument = script->GetScriptClassName();
      break;
    case kScriptTypeNotInitialized:
      format = "The class in script file named '%s' is not yet initialized!";
      argument = script->GetScriptClassName();
      break;
    default:
      break;
  }
  // A format set by the switch means that the script has no usable class. The reason is kept in
  // m_ScriptType, but no instance is made. Text beyond 1023 characters is cut off by snprintf.
  if (format != nullptr) {
    char message[1024];
    std::snprintf(message, sizeof message, format, argument.c_str());
    LogBehaviourWarning(message, this);
    m_ScriptType = type;
    return;
  }
  m_ScriptType = type;
  MonoClass* klass = script->GetClass();
  // An instance handed in is only attached; its constructor is not run here. A new one is attached
  // before its constructor runs, so that the constructor already works on an object linked to this
  // behaviour.
  if (instance != nullptr) {
    AttachMonoWrapper(instance, this);
  } else {
    MonoManager* manager = GetMonoManager();
    MonoObject* created = manager != nullptr ? manager->InstantiateScriptingClass(klass) : nullptr;
    if (created == nullptr) {
      LogBehaviourWarning(
          "The script behaviour '" + script->GetScriptClassName() + "' could not be instantiated!",
          this);
      return;
    }
    AttachMonoWrapper(created, this);
    RunDefaultConstructorLogged(created);
  }
  // Filled in last, once there is an attached instance. The pointers lead into the script's own
  // tables, so behaviours with the same script share them and must not change them.
  m_Class = klass;
  m_MethodCache = &script->GetMethodCache();
  m_ScriptMessages = &script->GetSupportedMessages();
  m_FastCallCache = &script->GetFastCallCache();
  m_Methods = &script->GetMethodMap();
}

// --- Object and component operations
// --------------------------------------------------------------

const char* MonoBehaviour::GetName() const {
  // On a game object the behaviour goes by that object's name, and m_Name is used only without
  // one. SetName follows the same split, so naming an attached behaviour renames its whole game
  // object.
  Korva::GameObject* gameObject = const_cast<MonoBehaviour*>(this)->GetGameObjectPtr();
  return gameObject != nullptr ? gameObject->GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name) {
  if (Korva::GameObject* gameObject = GetGameObjectPtr()) {
    gameObject->SetName(name);
  } else {
    m_Name = name != nullptr ? name : "";
  }
}

void MonoBehaviour::AwakeFromLoad(int mode) {
  if (Korva::GameObject* gameObject = GetGameObjectPtr()) gameObject->UpdateSupportedMessages();
  // Taken before the base class call, because the checks after it must not read the ID from a
  // behaviour that may be gone.
  const SInt32 id = GetInstanceID();
  Super::AwakeFromLoad(mode);
  if (!IsStillAlive(id, this)) return;
  Korva::GameObject* gameObject = GetGameObjectPtr();
  if (!m_DidAwake && gameObject != nullptr) {
    if (gameObject->IsActive()) {
      // Created at runtime or activated, the behaviour awakes within this call. Otherwise Awake is
      // queued with a delay of -1000, ahead of a Start queued with -10. An inactive game object
      // gets neither, and m_DidAwake stays false for a later activation.
      if (mode & (kAwakeCreatedAtRuntime | kAwakeActivate)) {
        CallAwakeIfNeeded();
      } else {
        CallDelayed(&DelayedAwake, this, kAwakeDelay, nullptr, 0.0f, nullptr, kDelayedCallMode);
      }
    }
  } else if (!m_DidAwake && IsScriptableObject()) {
    // A scriptable object has no game object to wait for, so it is added and awoken at once. The
    // flag is set before the calls, so that an AwakeFromLoad reached from inside them does not
    // repeat them.
    m_DidAwake = true;
    Call(kAddToManager);
    if (!IsStillAlive(id, this)) return;
    Call(kAwake);
  }
  if (!IsStillAlive(id, this)) return;
  // Validation is left out when the mode contains kAwakeFromLoad, and for a script derived from
  // MonoBehaviour that has no game object. A scriptable object passes the second test without one.
  if ((mode & kAwakeFromLoad) == 0 && HasMethodIndex(kValidateProperties) &&
      !(m_ScriptType == kScriptTypeMonoBehaviourDerived && GetGameObjectPtr() == nullptr)) {
    Call(kValidateProperties);
  }
}

UInt32 MonoBehaviour::GetSupportedMessages() {
  // The script's mask, which it keeps with its method cache.
  if (!IsInstanceAlive() || m_MethodCache == nullptr) return 0;
  // RebuildMonoInstance and ReleaseMonoInstance set and clear this pointer together with
  // m_MethodCache, so the test above covers both.
  return *m_ScriptMessages;
}

void MonoBehaviour::WillDestroyComponent() {
  // Catches a second entry, as when OnDestroy itself destroys the same game object at once. The
  // nested call logs an error and returns, so OnDestroy is not run twice.
  if (m_IsDestroying) {
    LogError(
        "DestroyImmediate should not be called on the same game object when destroying a "
        "MonoBehaviour",
        GetInstanceID());
    return;
  }
  m_IsDestroying = true;
  // A behaviour that never awoke is not told of its destruction either. Past this point a
  // scriptable object first gets its two removal callbacks, and kOnDestroy comes last.
  if (!IsInstanceAlive() || !m_DidAwake) return;
  const SInt32 id = GetInstanceID();
  if (IsScriptableObject()) {
    Call(kRemoveFromManager);
    if (!IsStillAlive(id, this)) return;
    Call(kRemoveFromManagerInternal);
  }
  if (IsStillAlive(id, this)) Call(kOnDestroy);
}

// Runs the same two removal callbacks as WillDestroyComponent but not kOnDestroy, because the
// object is being unloaded and not destroyed. It does not set m_IsDestroying either.
void MonoBehaviour::WillUnloadScriptableObject() {
  if (!IsScriptableObject() || GetScript() == nullptr || !IsInstanceAlive()) return;
  const SInt32 id = GetInstanceID();
  Call(kRemoveFromManager);
  if (IsStillAlive(id, this)) Call(kRemoveFromManagerInternal);
}

void MonoBehaviour::Deactivate(int mode) {
  // Coroutines end with any deactivation except the level-load toggle, through which they are
  // kept.
  if (mode != Korva::kDeprecatedDeactivateToggleForLevelLoad) StopAllCoroutines();
  Super::Deactivate(mode);
}

// --- Update lists
// ----------------------------------------------------------------------------------

// The update lists' slots: Start first when it is still due, then the cached method. Each slot
// has its own copy, so an update-list call makes one call of the engine's before the script's.
__attribute__((always_inline)) inline void MonoBehaviour::CallUpdateMethod(int index) {
  MonoObject* instance = GetInstance();
  if (instance == nullptr) return;
  // On the first update, Start and the update method run in the same pass. Later updates skip this
  // block, since CallStartIfNeeded has set the flag even for a script without a Start method.
  if (!m_DidStart) {
    const SInt32 id = GetInstanceID();
    CallStartIfNeeded();
    if (!IsStillAlive(id, this)) return;
    // Start may have deactivated the game object, so this goes through CallMethodIndex, which asks
    // the game object itself whether it is active.
    CallMethodIndex(index);
    return;
  }
  // The usual case in one place: CallMethodIndex and Call with the instance already at hand.
  if (!HasMethodIndex(index)) return;
  // The component's copy of the flag: over thousands of behaviours whose scene objects lie
  // scattered, the load of each object was most of a call's cost.
  if (!IsGameObjectActive()) return;
  void* fast = (*m_FastCallCache)[index];
  // Without a direct entry the call takes the slower way, through mono_runtime_invoke in Call.
  if (fast == nullptr) {
    Call(index);
    return;
  }
  // Read before the script runs: the method may destroy this behaviour, and the exception report
  // still needs the ID afterwards.
  const SInt32 id = GetInstanceID();
  MonoException* exception = nullptr;
  reinterpret_cast<FastCall>(fast)(instance, &exception);
  if (exception != nullptr) LogMonoException(exception, id);
}

void MonoBehaviour::Update() { CallUpdateMethod(kUpdate); }

void MonoBehaviour::FixedUpdate() { CallUpdateMethod(kFixedUpdate); }

void MonoBehaviour::LateUpdate() { CallUpdateMethod(kLateUpdate); }

void MonoBehaviour::RenderObject() { CallUpdateMethod(kRenderObject); }

void MonoBehaviour::AddToManager() {
  if (!IsInstanceAlive()) return;
  const SInt32 id = GetInstanceID();
  MonoScript* script = GetScript();
  // The script's execution order places the behaviour within the three update lists below; a
  // missing script counts as order 0. Render-object and GUI registration do not use it.
  const int order = script != nullptr ? script->GetExecutionOrder() : 0;
  // Start is queued here, but an update or GUI pass may reach the behaviour sooner and run it
  // first. m_DidStart makes the later of the two do nothing.
  if (HasMethodIndex(kCoroutineMain) || HasMethodIndex(kCoroutineStart))
    CallDelayed(&DelayedStart, this, kStartDelay, nullptr, 0.0f, nullptr, kDelayedCallMode);
  if (HasMethodIndex(kUpdate)) GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
  if (HasMethodIndex(kFixedUpdate))
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
  if (HasMethodIndex(kLateUpdate)) GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
  if (HasMethodIndex(kRenderObject) && g_Services.addRenderObject != nullptr)
    g_Services.addRenderObject(m_RenderObjectNode);

  if (HasMethodIndex(kAddToManager)) {
    // The script must have seen Awake before it hears that it was added, even when its Awake is
    // still waiting in the delayed calls.
    CallAwakeIfNeeded();
    // Awake may have destroyed the behaviour or disabled it; in both cases the remaining
    // registrations must not be made.
    if (!IsStillAlive(id, this) || !GetEnabled()) return;
    Call(kAddToManager);
    if (!IsStillAlive(id, this)) return;
  }
  if (HasMethodIndex(kRenderImageFilter)) AddCameraImageFilter(true);
  if (HasMethodIndex(kGUI) && g_Services.guiHandlers != nullptr)
    g_Services.guiHandlers->push_back(m_GUINode);
  // Creates the audio filter state if the script reads audio and its game object is active, or
  // lifts the bypass of a filter made earlier.
  SetAudioFilterBypass(false);
}

void MonoBehaviour::RemoveFromManager() {
  // The nodes are unlinked before any script code runs, and even when the instance is gone, so no
  // pass can reach the behaviour while it is being removed. Nodes that were never added go through
  // the same calls.
  m_UpdateNode.RemoveFromList();
  m_FixedUpdateNode.RemoveFromList();
  m_LateUpdateNode.RemoveFromList();
  m_GUINode.RemoveFromList();
  m_RenderObjectNode.RemoveFromList();
  if (!IsInstanceAlive()) return;
  const SInt32 id = GetInstanceID();
  if (HasMethodIndex(kRenderImageFilter)) AddCameraImageFilter(false);
  // The removal callbacks are the counterpart of kAddToManager, so a script that has not had its
  // Awake yet is not given them.
  if (m_DidAwake) {
    Call(kRemoveFromManager);
    if (!IsStillAlive(id, this)) return;
    Call(kRemoveFromManagerInternal);
    if (!IsStillAlive(id, this)) return;
  }
  // Withdraws the Start that AddToManager queued. m_DidStart is left as it is, so a behaviour
  // disabled before its Start has it queued again when it is next added.
  if (HasMethodIndex(kCoroutineStart) || HasMethodIndex(kCoroutineMain)) {
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
      manager->CancelCallDelayed(this, &DelayedStart, nullptr, nullptr);
  }
  SetAudioFilterBypass(true);
}

void MonoBehaviour::AddCameraImageFilter(bool add) {
  Korva::GameObject* gameObject = GetGameObjectPtr();
  Korva::Component* camera =
      gameObject != nullptr ? gameObject->QueryComponent(kCameraClassID) : nullptr;
  // An image filter belongs to the camera on the same game object; without a camera there is
  // nothing to add or remove.
  if (camera == nullptr) return;
  if (!add) {
    if (g_Services.removeImageFilter != nullptr) g_Services.removeImageFilter(*camera, *this);
    return;
  }
  if (g_Services.addImageFilter == nullptr) return;
  // AddToManager asks for the filter only after HasMethodIndex(kRenderImageFilter), so this entry
  // is present. The attributes on the method decide the two flags, and an attribute class that was
  // not found counts as not set.
  MonoMethod* method = (*m_MethodCache)[kRenderImageFilter];
  const CommonScriptingClasses& common = GetMonoManager()->GetCommonClasses();
  const bool toLDR = common.imageEffectTransformsToLDR != nullptr &&
                     MethodHasAttribute(method, common.imageEffectTransformsToLDR);
  const bool opaque =
      common.imageEffectOpaque != nullptr && MethodHasAttribute(method, common.imageEffectOpaque);
  g_Services.addImageFilter(*camera, *this, toLDR, opaque);
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass) {
  if (!m_HasAudioFilter) {
    // A filter is made only for an active behaviour that reads audio.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // With no filter yet, a request to bypass has nothing to act on and returns. So disabling a
    // behaviour never creates a filter, while enabling one can.
    if (bypass || !HasMethodIndex(kAudioFilterRead) || gameObject == nullptr ||
        !gameObject->IsActive())
      return;
    m_HasAudioFilter = true;
  }
  if (g_Services.setAudioFilterBypass != nullptr) g_Services.setAudioFilterBypass(*this, bypass);
}

// --- Callbacks
// -------------------------------------------------------------------------------------

void MonoBehaviour::CallAwakeIfNeeded() {
  if (m_DidAwake || !IsInstanceAlive()) return;
  Korva::GameObject* gameObject = GetGameObjectPtr();
  // Returning before the flag is set keeps Awake due: it can still run once the game object
  // becomes active.
  if (gameObject == nullptr || !gameObject->IsActive()) return;
  // Set before the call, so that an Awake which leads back here, for example by enabling its own
  // behaviour, does not run a second time.
  m_DidAwake = true;
  Call(kAwake);
}

void MonoBehaviour::CallStartIfNeeded() {
  if (m_DidStart) return;
  // Set before Start runs and whether or not the script has one. A Start that triggers another
  // pass is therefore not entered again, and later updates take the short path.
  m_DidStart = true;
  const SInt32 id = GetInstanceID();
  // A script with both methods runs kCoroutineMain first, then kCoroutineStart if the behaviour
  // survived. Both go through CallMethodAndStartCoroutine, so a method declared to return
  // IEnumerator carries on as a coroutine.
  if (HasMethodIndex(kCoroutineMain))
    CallMethodAndStartCoroutine((*m_MethodCache)[kCoroutineMain], nullptr);
  if (IsStillAlive(id, this) && HasMethodIndex(kCoroutineStart))
    CallMethodAndStartCoroutine((*m_MethodCache)[kCoroutineStart], nullptr);
}

void MonoBehaviour::CallMethodIndex(int index) {
  if (!HasMethodIndex(index)) return;
  Korva::GameObject* gameObject = GetGameObjectPtr();
  // This is what sets it apart from Call, which has no activity test and so also serves scriptable
  // objects and the callbacks sent during removal and destruction.
  if (gameObject == nullptr || !gameObject->IsActive()) return;
  Call(index);
}

// The cached method without arguments, through its direct entry when it has one.
void MonoBehaviour::Call(int index) {
  if (!HasMethodIndex(index)) return;
  MonoObject* instance = GetInstance();
  if (instance == nullptr) return;
  const SInt32 id = GetInstanceID();
  MonoException* exception = nullptr;
  if (void* fast = (*m_FastCallCache)[index]) {
    reinterpret_cast<FastCall>(fast)(instance, &exception);
  } else {
    MonoObject* thrown = nullptr;
    // With the last argument given, the runtime hands a script exception back here instead of
    // passing it up through native code, so it can be logged like one from a direct entry.
    mono_runtime_invoke((*m_MethodCache)[index], instance, nullptr, &thrown);
    exception = reinterpret_cast<MonoException*>(thrown);
  }
  if (exception != nullptr) LogMonoException(exception, id);
}

MonoObject* MonoBehaviour::CallMethod(MonoMethod* method, void* fastCall, MonoObject* argument,
                                      MonoException** exception) {
  MonoObject* instance = GetInstance();
  if (instance == nullptr || method == nullptr) return nullptr;
  if (exception != nullptr) *exception = nullptr;
  // The direct entry has no place for an argument, so a call with one takes the general path
  // below. A null argument counts as no argument.
  if (fastCall != nullptr && argument == nullptr) {
    typedef MonoObject* (*ObjectFastCall)(MonoObject*, MonoException**);
    MonoException* thrown = nullptr;
    MonoObject* result = reinterpret_cast<ObjectFastCall>(fastCall)(instance, &thrown);
    if (thrown != nullptr) {
      // A caller that passed an exception slot receives the exception and decides what to do with
      // it; otherwise it is logged here. The result is null either way.
      if (exception != nullptr)
        *exception = thrown;
      else
        LogMonoException(thrown, GetInstanceID());
      return nullptr;
    }
    // A method without a managed result leaves the register undefined.
    return GetMethodReturnClass(method) == mono_get_void_class() ? nullptr : result;
  }
  return CallMethodWithArgument(m_Class, instance, method, argument, this);
}

MonoObject* MonoBehaviour::CallMethodAndStartCoroutine(MonoMethod* method, MonoObject* argument) {
  MonoObject* result = CallMethodWithArgument(m_Class, GetInstance(), method, argument, this);
  MonoManager* manager = GetMonoManager();
  // The declared return type has to be IEnumerator itself. A method declared to return object does
  // not start a coroutine, even if the value it returns is an enumerator.
  if (result != nullptr && manager != nullptr &&
      GetMethodReturnClass(method) == manager->GetCommonClasses().iEnumerator &&
      IsInstanceAlive()) {
    StartCoroutineManaged(result, method);
  }
  return result;
}

bool MonoBehaviour::CallMethodByNameNoArgs(const char* name) {
  MonoObject* instance = GetInstance();
  if (instance == nullptr || name == nullptr) return false;
  // The search starts at the script's own class, so a method there is found before one of the same
  // name in a base class.
  for (MonoClass* klass = m_Class; klass != nullptr; klass = mono_class_get_parent(klass)) {
    MonoMethod* method = mono_class_get_method_from_name(klass, name, 0);
    // A static method of that name does not count, and the search goes on with the base class.
    if (method == nullptr || !mono_signature_is_instance(mono_method_signature(method))) continue;
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(method, instance, nullptr, &thrown);
    if (thrown != nullptr)
      LogMonoException(reinterpret_cast<MonoException*>(thrown), GetInstanceID());
    // True means that a method was found and called, even if it threw; the exception has been
    // logged by then.
    return true;
  }
  return false;
}

MonoMethod* MonoBehaviour::FindMethod(const char* name) const {
  if (m_Methods == nullptr || !IsInstanceAlive()) return nullptr;
  const auto it = m_Methods->find(name);
  return it != m_Methods->end() ? it->second : nullptr;
}

// --- Delayed calls
// -----------------------------------------------------------------------------------

void MonoBehaviour::InvokeDelayed(const char* name, float delay, float repeatRate) {
  // Written as a negation so that NaN, for which both comparisons are false, is refused too. A
  // rate of 0 or 0.02 passes, while 0.000005, -1 and 0.00001 itself raise.
  if (!(repeatRate > 0.00001f || repeatRate == 0.0f))
    RaiseKorvaException("Invoke repeat rate has to be larger than 0.00001F)");
  // A delay that is not a number has no place in the due-time order of the delayed calls.
  if (std::isnan(delay)) RaiseKorvaException("Invoke delay has to be a number");
  // The call runs later, when the caller's string may be gone, so it gets its own copy.
  // FreeInvokeName is passed along with it to free that copy.
  char* copy = strdup(name != nullptr ? name : "");
  CallDelayed(&DelayedInvoke, this, delay, copy, repeatRate, &FreeInvokeName, kInvokeMode);
}

void MonoBehaviour::CancelInvoke(const char* name) {
  // Restricted to calls of DelayedInvoke, so a queued Awake or Start of this behaviour is not
  // cancelled here, even when the name is null.
  if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    manager->CancelCallDelayed(this, &DelayedInvoke, &InvokeNameMatches, const_cast<char*>(name));
}

bool MonoBehaviour::IsInvoking(const char* name) {
  DelayedCallManager* manager = GetDelayedCallManagerPtr();
  return manager != nullptr &&
         manager->HasDelayedCall(this, &DelayedInvoke, &InvokeNameMatches, const_cast<char*>(name));
}

void MonoBehaviour::CancelAllDelayedCalls() {
  // Names neither a callback nor a name, only this behaviour, so it is not restricted to calls
  // made by InvokeDelayed.
  if (DelayedCallManager* manager = GetDelayedCallManagerPtr()) manager->CancelAllCallDelayed(this);
}

// --- Messages
// ----------------------------------------------------------------------------------------

bool MonoBehaviour::CanHandleNotifyMessage(Object* receiver, int messageID, MessageData&) {
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
  // Message methods lie in the cache after the fixed entries: message 3 is found at
  // kMethodCacheFixedCount + 3. HandleNotifyMessage uses the same sum, and the two must agree.
  return behaviour->IsInstanceAlive() &&
         behaviour->HasMethodIndex(kMethodCacheFixedCount + messageID);
}

void MonoBehaviour::HandleNotifyMessage(Object* receiver, int messageID, MessageData& data) {
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
  const int index = kMethodCacheFixedCount + messageID;
  MonoObject* instance = behaviour->GetInstance();
  if (instance == nullptr || !behaviour->HasMethodIndex(index)) return;
  const MessageIdentifier& message = GetMessageHandler().GetMessageRecord(messageID);
  // Disabled behaviours still receive messages, apart from those whose options exclude them.
  if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled))
    return;

  MonoMethod* method = (*behaviour->m_MethodCache)[index];
  MonoMethodSignature* signature = mono_method_signature(method);
  void* iterator = nullptr;
  // Only a method with exactly one parameter is given the message's data. One without parameters
  // is still called, and the data is dropped.
  MonoType* parameterType = mono_signature_get_param_count(signature) == 1
                                ? mono_signature_get_params(signature, &iterator)
                                : nullptr;
  MonoClass* parameterClass =
      parameterType != nullptr ? mono_class_from_mono_type(parameterType) : nullptr;
  void* argument = nullptr;
  // The runtime takes value arguments by address, so these variables are declared outside the
  // switch and stay valid until the invoke below.
  int intValue = 0;
  MonoBoolean boolValue = 0;
  float floatValue = 0.0f;
  MonoClass* boxClass = nullptr;
  switch (data.type) {
    case kMessageNoParameter:
      break;
    case kMessageIntParameter:
      intValue = data.GetInt();
      argument = &intValue;
      boxClass = mono_get_int32_class();
      break;
    case kMessageBoolParameter:
      boolValue = data.GetBool() ? 1 : 0;
      argument = &boolValue;
      boxClass = mono_get_boolean_class();
      break;
    case kMessageFloatParameter:
      floatValue = data.GetFloat();
      argument = &floatValue;
      boxClass = mono_get_single_class();
      break;
    case kMessageCollisionParameter:
      argument = g_Services.makeManagedCollision != nullptr
                     ? g_Services.makeManagedCollision(data.GetPointer<void>())
                     : nullptr;
      break;
    case kMessageControllerHitParameter: {
      MonoObject* hit = data.GetPointer<MonoObject>();
      // The hit's class is checked against the declared parameter first, because the runtime would
      // otherwise enter the method with an object of the wrong type. A mismatch is logged and the
      // method is not called.
      if (hit != nullptr && parameterClass != nullptr &&
          !mono_class_is_subclass_of(mono_object_get_class(hit), parameterClass, 0)) {
        LogError(std::string(mono_method_get_name(method)) +
                     " couldn't be called because the expected parameter " +
                     mono_class_get_name(mono_object_get_class(hit)) + " doesn't match " +
                     mono_class_get_name(parameterClass) + ".",
                 behaviour->GetInstanceID());
        return;
      }
      argument = hit;
      break;
    }
    default:
      // The remaining parameter types carry a native object, which reaches the script as its
      // managed wrapper.
      argument = GetMonoWrapper(data.GetPointer<Object>());
      break;
  }
  // A value parameter declared as System.Object takes the value boxed, not its address.
  if (boxClass != nullptr && parameterClass != nullptr && !mono_class_is_valuetype(parameterClass))
    argument = mono_value_box(mono_domain_get(), boxClass, argument);

  void* arguments[] = {argument};
  MonoObject* thrown = nullptr;
  MonoObject* result = mono_runtime_invoke(method, instance,
                                           parameterType != nullptr ? arguments : nullptr, &thrown);
  if (thrown != nullptr) {
    LogMonoException(reinterpret_cast<MonoException*>(thrown), behaviour->GetInstanceID());
    return;
  }
  // A message method can be a coroutine too: under the same conditions as in
  // CallMethodAndStartCoroutine, its enumerator is started on this behaviour.
  MonoManager* manager = GetMonoManager();
  if (result != nullptr && manager != nullptr &&
      GetMethodReturnClass(method) == manager->GetCommonClasses().iEnumerator &&
      behaviour->IsInstanceAlive()) {
    behaviour->StartCoroutineManaged(result, method);
  }
}

// --- The immediate-mode GUI ---------------------------------------------------------------------

namespace {

// The managed list keeps the address of the native IDList in this field. It is looked up by name,
// and null means that the class or the field is missing.
MonoClassField* IDListPointerField(MonoClass* klass) {
  return klass != nullptr ? mono_class_get_field_from_name(klass, "m_Ptr") : nullptr;
}

// A managed list still holding the record; a list the runtime dropped (assemblies reloaded)
// or one whose pointer was cleared is not.
bool IsBoundIDList(MonoObject* list, MonoClassField* pointer, const void* record) {
  if (list == nullptr || pointer == nullptr) return false;
  void* bound = nullptr;
  mono_field_get_value(list, pointer, &bound);
  return bound == record;
}

// Calls a static method of the GUI classes, hence the null instance. False means that it threw:
// the exception is already logged and the result is left unwritten.
bool InvokeGUIMethod(MonoMethod* method, void** arguments, MonoObject** result, int contextID) {
  MonoObject* thrown = nullptr;
  MonoObject* value = mono_runtime_invoke(method, nullptr, arguments, &thrown);
  if (thrown != nullptr) {
    LogMonoException(reinterpret_cast<MonoException*>(thrown), contextID);
    return false;
  }
  if (result != nullptr) *result = value;
  return true;
}

}  // namespace

void MonoBehaviour::ReleaseIDList() {
  if (m_GUIIDListHandle != 0) {
    // Calls through a list the script still holds raise instead of reaching freed memory.
    MonoObject* list = mono_gchandle_get_target(m_GUIIDListHandle);
    MonoManager* manager = GetMonoManager();
    MonoClassField* pointer =
        manager != nullptr ? IDListPointerField(manager->GetCommonClasses().idList) : nullptr;
    if (list != nullptr && pointer != nullptr) {
      void* none = nullptr;
      mono_field_set_value(list, pointer, &none);
    }
    mono_gchandle_free(m_GUIIDListHandle);
    m_GUIIDListHandle = 0;
  }
  // The record is deleted after the managed pointer to it has been cleared and the handle freed.
  // Both members are reset, so a second call finds nothing to do.
  delete m_GUIIDList;
  m_GUIIDList = nullptr;
}

MonoObject* MonoBehaviour::GetIDList() {
  MonoManager* manager = GetMonoManager();
  MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().idList : nullptr;
  MonoClassField* pointer = IDListPointerField(klass);
  if (pointer == nullptr) return nullptr;
  if (m_GUIIDList == nullptr) m_GUIIDList = new IDList();
  if (m_GUIIDListHandle != 0) {
    MonoObject* list = mono_gchandle_get_target(m_GUIIDListHandle);
    // The usual case: the list from an earlier pass still points at this record and is used again.
    // Otherwise its handle is freed and a new list is bound to the same native record.
    if (IsBoundIDList(list, pointer, m_GUIIDList)) return list;
    mono_gchandle_free(m_GUIIDListHandle);
    m_GUIIDListHandle = 0;
    LogBehaviourError(std::string("GUI ID List is invalid. Recreating GUI ID List: ") + GetName() +
                          " class: " + GetScriptFullClassName(),
                      this);
  }
  // Only reports that this object is not the one registered under its ID; the list is made all the
  // same.
  if (Object::LookupInstanceID(GetInstanceID()) != this)
    LogBehaviourError("dynamic_instanceID_cast<MonoBehaviour*> (GetInstanceID()) != this", this);
  MonoObject* list = mono_object_new(mono_domain_get(), klass);
  mono_runtime_object_init(list);  // its focus list
  void* record = m_GUIIDList;
  mono_field_set_value(list, pointer, &record);
  // A strong, unpinned handle: it keeps the list alive between passes, while the collector may
  // still move it. ReleaseIDList frees it.
  m_GUIIDListHandle = mono_gchandle_new(list, 0);
  return list;
}

bool MonoBehaviour::DoGUI(InputEvent& event, bool layout, bool endLayout, bool endWindows,
                          int skinMode) {
  MonoMethod* onGUI = GetCachedMethod(kGUI);
  if (GetInstance() == nullptr || onGUI == nullptr) return false;
  // A GUI pass can come before the first update, so Start is made to run before the first OnGUI
  // here as well.
  CallStartIfNeeded();
  MonoObject* instance = GetInstance();
  MonoManager* manager = GetMonoManager();
  if (instance == nullptr || manager == nullptr) return false;
  const CommonScriptingClasses& common = manager->GetCommonClasses();
  // A pass needs these three methods. endGUIFromException may be missing; a script exception is
  // then simply logged.
  if (common.setBeginGUIArguments == nullptr || common.beginGUI == nullptr ||
      common.endGUI == nullptr)
    return false;
  const int instanceID = GetInstanceID();
  MonoObject* idList = GetIDList();
  MonoObject* managedEvent = NewManagedEvent(event);
  // Held by the runtime's stack while the pass runs; the handle keeps it through collections
  // started from OnGUI all the same.
  const ScriptingGCHandle eventHandle = mono_gchandle_new(managedEvent, 0);
  // Value arguments go in by address and therefore need variables of their own, while the event
  // and the ID list are passed as the objects themselves.
  int skin = skinMode;
  int id = instanceID;
  MonoBoolean useLayout = layout ? 1 : 0;
  void* beginArguments[] = {managedEvent, &skin, &id, &useLayout, idList};
  bool used = false;
  // If either begin step throws, OnGUI and the end step are skipped, the native event keeps its
  // fields and the pass reports the event as unused.
  if (InvokeGUIMethod(common.setBeginGUIArguments, beginArguments, nullptr, instanceID) &&
      InvokeGUIMethod(common.beginGUI, nullptr, nullptr, instanceID)) {
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(onGUI, instance, nullptr, &thrown);
    if (thrown != nullptr) {
      MonoObject* quiet = nullptr;
      void* exceptionArguments[] = {thrown};
      // The GUI code is asked first whether the exception was its own way of leaving OnGUI. If it
      // answers true, the pass counts as finished and the event is copied back; otherwise the
      // exception is logged and the native event stays as it was.
      if (common.endGUIFromException != nullptr &&
          InvokeGUIMethod(common.endGUIFromException, exceptionArguments, &quiet, instanceID) &&
          quiet != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(quiet)) != 0) {
        CopyEventFromManaged(managedEvent, event);
        used = event.type == InputEvent::kUsed;
      } else {
        LogMonoException(reinterpret_cast<MonoException*>(thrown), instanceID);
      }
    } else {
      MonoBoolean doLayout = endLayout ? 1 : 0;
      MonoBoolean doWindows = endWindows ? 1 : 0;
      void* endArguments[] = {&doLayout, &doWindows, idList};
      InvokeGUIMethod(common.endGUI, endArguments, nullptr, instanceID);
      // Brings back what the script did to the event, and must come before the type is read: an
      // event that a control consumed has the type kUsed now, which makes DoGUI return true. This
      // happens even if endGUI threw.
      CopyEventFromManaged(managedEvent, event);
      used = event.type == InputEvent::kUsed;
    }
  }
  mono_gchandle_free(eventHandle);
  return used;
}
