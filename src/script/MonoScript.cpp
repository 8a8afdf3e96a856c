/*
 * Binds a script object to its managed class and works out ahead of time which of its methods the
 * engine may call. The names stored in the script are looked up through the manager, and Rebuild
 * then sorts the class into a script kind, maps its instance methods by name and fills two
 * parallel caches, fixed entry points first and engine messages after them. A method whose
 * signature does not fit is logged and its slot stays null. Lookup and checks rely on the
 * manager's common classes, so the assemblies have to be loaded before a script resolves.
 */
#include "script/MonoScript.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "baseclasses/MessageHandler.h"
#include "core/Logging.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// The abstract bit of the .NET type flags. Interfaces and static classes carry it too, so they
// count as abstract here.
constexpr unsigned kAbstractTypeFlag = 0x80;
// These three are the ECMA-335 element type codes that mono_type_get_type returns.
constexpr int kTypeBoolean = 0x02;
constexpr int kTypeInt32 = 0x08;
constexpr int kTypeFloat = 0x0c;
const LogSite kScriptSite = {"Runtime/Mono/MonoScript", 0};

RPCRegistrationHook* g_RPCHook = nullptr;

void LogScriptError(const std::string& message, Object* script) {
  LogAt(kLogModeScriptCompileError, message, kScriptSite,
        script != nullptr ? script->GetInstanceID() : 0);
}

int ParameterCount(MonoMethod* method) {
  return static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
}

// Mono keeps its position in the opaque iterator, which has to start as null; a null type ends the
// walk.
std::vector<MonoType*> ParameterTypes(MonoMethod* method) {
  std::vector<MonoType*> types;
  void* iterator = nullptr;
  while (MonoType* type = mono_signature_get_params(mono_method_signature(method), &iterator))
    types.push_back(type);
  return types;
}

// Tells whether a value of the expected class can be passed to the parameter. System.Object takes
// anything, even when the expected class failed to load; otherwise the parameter must be the
// expected class, one of its bases or an interface it implements.
bool Accepts(MonoClass* parameter, MonoClass* expected) {
  if (parameter == mono_get_object_class()) return true;
  if (expected == nullptr || parameter == nullptr) return false;
  return expected == parameter || mono_class_is_subclass_of(expected, parameter, 1);
}

// The return class is compared exactly, so a method declared to return a type that merely
// implements IEnumerator is not a coroutine.
bool IsCoroutine(MonoMethod* method) {
  MonoManager* manager = GetMonoManager();
  MonoClass* iEnumerator = manager != nullptr ? manager->GetCommonClasses().iEnumerator : nullptr;
  return iEnumerator != nullptr && GetMethodReturnClass(method) == iEnumerator;
}

// The rule decides what happens to a method returning IEnumerator: kPlain logs an error,
// kSkipCoroutine leaves the slot null without a word, kAllowCoroutine stores it. kParameters
// checks the parameter list instead and does not look at the return type.
struct FixedEntry {
  const char* name;
  enum Rule { kPlain, kSkipCoroutine, kAllowCoroutine, kParameters } rule;
};

// The position in this table is the slot in both caches, so the order must match the index
// constants such as kRenderImageFilter. Start and Main are listed twice on purpose: a plain Start
// fills slots 4 and 10, while a coroutine Start fills only slot 10, which lets a caller tell the
// two forms apart.
const FixedEntry kFixedEntries[kMethodCacheFixedCount] = {
    {"Update", FixedEntry::kPlain},
    {"LateUpdate", FixedEntry::kPlain},
    {"FixedUpdate", FixedEntry::kPlain},
    {"Awake", FixedEntry::kPlain},
    {"Start", FixedEntry::kSkipCoroutine},
    {"Main", FixedEntry::kSkipCoroutine},
    {"OnRenderObject", FixedEntry::kPlain},
    {"OnEnable", FixedEntry::kPlain},
    {"OnDisable", FixedEntry::kPlain},
    {"OnDisableINTERNAL", FixedEntry::kPlain},
    {"Start", FixedEntry::kAllowCoroutine},
    {"Main", FixedEntry::kAllowCoroutine},
    {"OnRenderImage", FixedEntry::kParameters},
    {"OnDrawGizmos", FixedEntry::kPlain},
    {"OnGUI", FixedEntry::kPlain},
    {"OnValidate", FixedEntry::kPlain},
    {"OnSerializeNetworkView", FixedEntry::kParameters},
    {"OnNetworkInstantiate", FixedEntry::kParameters},
    {"OnDestroy", FixedEntry::kPlain},
    {"OnAudioFilterRead", FixedEntry::kParameters},
};

// The expected classes of the fixed entries that take parameters.
std::vector<MonoClass*> ExpectedParameters(int index, MonoMethod* method) {
  const CommonScriptingClasses& common = GetMonoManager()->GetCommonClasses();
  switch (index) {
    case kRenderImageFilter:
      return {common.renderTexture, common.renderTexture};
    case kSerializeNetView:
      // The info parameter is optional. Any count other than one gets the two-class list, so a
      // method with three parameters is told that it needs exactly 2.
      if (ParameterCount(method) == 1) return {common.bitStream};
      return {common.bitStream, common.networkMessageInfo};
    case kNetworkInstantiate:
      return {common.networkMessageInfo};
    case kAudioFilterRead:
      return {common.floatArray, mono_get_int32_class()};
    default:
      return {};
  }
}

// The parameter check of an engine message; null when the method is refused (logged).
MonoMethod* CheckMessageMethod(MonoMethod* method, const MessageIdentifier& message,
                               Object* script) {
  const int count = ParameterCount(method);
  // A method may ignore the message's argument, so the parameterless form passes whatever the
  // message carries.
  if (count == 0) return method;
  const std::string prefix = std::string("Script error: ") + message.messageName + "\n";
  const char* const suffix = "The message will be ignored.";
  if (count >= 2) {
    LogScriptError(prefix + "The message must have 0 or 1 parameters.\n" + suffix, script);
    return nullptr;
  }
  const int id = message.parameterClassID;
  if (id == kMessageNoParameter || id == -1) {
    LogScriptError(prefix + "The message may not have any parameters.\n" + suffix, script);
    return nullptr;
  }
  MonoManager* manager = GetMonoManager();
  MonoType* type = ParameterTypes(method)[0];
  MonoClass* parameter = mono_class_from_mono_type(type);
  const int typeCode = mono_type_get_type(type);
  // Ids from 0 up to, but not including, kMessageIntParameter are read as native class ids; the
  // special parameter kinds are compared by equality.
  const bool isNativeID = id >= 0 && id < kMessageIntParameter;
  MonoClass* named = message.scriptParameterName != nullptr
                         ? manager->FindClass(message.scriptParameterName, "KorvaEngine")
                         : nullptr;
  bool accepted = named != nullptr && parameter == named;
  accepted = accepted || parameter == mono_get_object_class();
  // The null test keeps a Collision class that failed to load from matching a parameter class that
  // is null as well.
  accepted =
      accepted || (id == kMessageCollisionParameter &&
                   parameter == manager->GetCommonClasses().collision && parameter != nullptr);
  if (!accepted && isNativeID) {
    // A result of -1 means the managed class stands for no native class, and this test then
    // refuses it.
    const int parameterID = manager->GetClassIDForManagedClass(parameter);
    accepted = parameterID >= 0 && Object::IsDerivedFromClassID(parameterID, id);
  }
  accepted = accepted || id == kMessageControllerHitParameter;
  // The simple types must match exactly, with no conversion: a method taking a float is refused
  // for an int message.
  accepted = accepted || (typeCode == kTypeBoolean && id == kMessageBoolParameter) ||
             (typeCode == kTypeInt32 && id == kMessageIntParameter) ||
             (typeCode == kTypeFloat && id == kMessageFloatParameter);
  if (accepted) return method;
  std::string expected;
  if (id == kMessageCollisionParameter) {
    expected = "Collision";
  } else if (isNativeID) {
    expected = Object::ClassIDToString(id);
  } else if (message.scriptParameterName != nullptr) {
    expected = message.scriptParameterName;
  }
  LogScriptError(prefix + "This message parameter has to be of type: " + expected + "\n" + suffix,
                 script);
  return nullptr;
}

}  // namespace

// The hook is consulted during Rebuild, so scripts resolved before it was set are not reported
// until they are rebuilt.
void SetRPCRegistrationHook(RPCRegistrationHook* hook) { g_RPCHook = hook; }

// Requires the exact parameter count, then stops at the first parameter that does not fit, so a
// bad method logs one error. Unlike the engine message check, it refuses a parameterless method
// unless the expected list is empty.
bool CheckMethodParameters(MonoMethod* method, const std::vector<MonoClass*>& expected,
                           Object* script) {
  const std::string name = mono_method_get_name(method);
  const std::string prefix = "Script error: " + name + ".\n";
  const std::vector<MonoType*> types = ParameterTypes(method);
  if (types.size() != expected.size()) {
    LogScriptError(prefix + "The function must have exactly " + std::to_string(expected.size()) +
                       " parameters.\nThe function will be ignored.",
                   script);
    return false;
  }
  for (size_t i = 0; i < types.size(); ++i) {
    if (Accepts(mono_class_from_mono_type(types[i]), expected[i])) continue;
    std::string names;
    for (size_t j = 0; j < expected.size(); ++j) {
      if (j != 0) names += " and ";
      names += expected[j] != nullptr ? mono_class_get_name(expected[j]) : "";
    }
    LogScriptError(prefix + "The function parameters have to be of type: " + names +
                       ".\nThe function will be ignored.",
                   script);
    return false;
  }
  return true;
}

IMPLEMENT_OBJECT_CLASS(MonoScript, false)

MonoScript::MonoScript(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}

MonoScript::~MonoScript() {
  // Behaviours hold pointers into this script's caches: they give their instances up first.
  std::vector<Object*> behaviours;
  Object::FindObjectsOfType(MonoBehaviour::kClassID, &behaviours, false);
  for (Object* object : behaviours) {
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetScriptInstanceID() != GetInstanceID()) continue;
    // Pending delayed calls are dropped while the instance they belong to still exists.
    behaviour->CancelAllDelayedCalls();
    behaviour->ReleaseMonoInstance();
  }
}

void MonoScript::Init(const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript) {
  m_ClassName = className;
  m_Namespace = nameSpace;
  m_AssemblyName = assemblyName;
  m_IsEditorScript = isEditorScript;
}

void MonoScript::AwakeFromLoad(int mode) {
  TextAsset::AwakeFromLoad(mode);
  // The class lookup goes through the manager, which belongs to the main thread, so after a
  // threaded load the script stays unresolved until ResolveScriptClass is called.
  if ((mode & kAwakeDidLoadThreaded) == 0) ResolveScriptClass();
}

void MonoScript::ResolveScriptClass() {
  MonoManager* manager = GetMonoManager();
  MonoClass* klass = manager != nullptr
                         ? manager->FindClassInAssembly(m_AssemblyName.c_str(), m_Namespace.c_str(),
                                                        m_ClassName.c_str())
                         : nullptr;
  // A missing manager and an unknown class end the same way: a null class clears the caches and
  // marks the script as not found.
  Rebuild(klass);
}

std::string MonoScript::GetScriptFullClassName() const {
  // For example, namespace "Game" and class "Player" give "Game.Player"; without a namespace there
  // is no leading dot.
  return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

MonoMethod* MonoScript::FindMethod(const char* name) const {
  const auto it = m_Methods.find(name);
  return it != m_Methods.end() ? it->second : nullptr;
}

// Everything is cleared first, so a failed rebuild leaves no methods of an earlier class behind,
// and pointers taken into the caches before the call do not stay valid. True is returned only for
// a concrete class derived from MonoBehaviour or ScriptableObject; otherwise m_Class stays null
// and m_ScriptType tells why.
bool MonoScript::Rebuild(MonoClass* klass) {
  m_MethodCache.clear();
  m_FastCallCache.clear();
  m_Methods.clear();
  m_SupportedMessages = 0;
  m_Class = nullptr;
  if (klass == nullptr) {
    m_ScriptType = kScriptTypeClassNotFound;
    return false;
  }
  if (mono_class_get_flags(klass) & kAbstractTypeFlag) {
    m_ScriptType = kScriptTypeClassIsAbstract;
    return false;
  }
  // From here on the manager must exist; only a null or abstract class gets by without it.
  MonoManager* manager = GetMonoManager();
  const CommonScriptingClasses& common = manager->GetCommonClasses();
  if (common.monoBehaviour != nullptr &&
      mono_class_is_subclass_of(klass, common.monoBehaviour, 1)) {
    m_ScriptType = kScriptTypeMonoBehaviourDerived;
  } else if (common.scriptableObject != nullptr &&
             mono_class_is_subclass_of(klass, common.scriptableObject, 1)) {
    m_ScriptType = kScriptTypeScriptableObjectDerived;
  } else {
    m_ScriptType = kScriptTypeNothingDerived;
    return false;
  }
  // The order matters: the method map is collected starting from m_Class, and the cache is filled
  // from the map.
  m_Class = klass;
  BuildMethodMap();
  if (g_RPCHook != nullptr && common.rpc != nullptr) {
    for (const auto& [name, method] : m_Methods) {
      // The map holds inherited methods too, so an RPC declared in a base class is reported for
      // each script class deriving from it.
      if (MethodHasAttribute(method, common.rpc)) g_RPCHook(name.c_str());
    }
  }
  BuildMethodCache();
  return true;
}

// Walks from the class towards its bases and keeps the first method met under a name, so an Update
// in the derived class hides the one in its base. Only one overload per name survives. The walk
// stops before MonoBehaviour itself; a ScriptableObject class never meets that stop and is walked
// up to the root class.
void MonoScript::BuildMethodMap() {
  MonoClass* stop = GetMonoManager()->GetCommonClasses().monoBehaviour;
  for (MonoClass* current = m_Class; current != nullptr && current != stop;
       current = mono_class_get_parent(current)) {
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(current, &iterator)) {
      // Static methods are passed over, so one named like a message neither receives it nor hides
      // an inherited instance method.
      if (!mono_signature_is_instance(mono_method_signature(method))) continue;
      m_Methods.emplace(mono_method_get_name(method), method);  // the derived one stays
    }
  }
}

void MonoScript::BuildMethodCache() {
  MessageHandler& handler = GetMessageHandler();
  const int messageCount = handler.GetMessageCount();
  // Both caches have the same size, so one index serves both. Message ids follow the fixed
  // entries: with 20 of those, message id 3 sits in slot 23.
  m_MethodCache.assign(kMethodCacheFixedCount + messageCount, nullptr);
  m_FastCallCache.assign(m_MethodCache.size(), nullptr);

  for (int index = 0; index < kMethodCacheFixedCount; ++index) {
    const FixedEntry& entry = kFixedEntries[index];
    MonoMethod* method = FindMethod(entry.name);
    if (method == nullptr) continue;
    if (entry.rule == FixedEntry::kParameters) {
      if (!CheckMethodParameters(method, ExpectedParameters(index, method), this)) continue;
    } else {
      if (ParameterCount(method) != 0) {
        LogScriptError(std::string("Script error: ") + entry.name + "() can not take parameters.",
                       this);
        continue;
      }
      if (IsCoroutine(method)) {
        if (entry.rule == FixedEntry::kSkipCoroutine) continue;
        if (entry.rule == FixedEntry::kPlain) {
          LogScriptError(std::string("Script error: ") + entry.name + "() can not be a coroutine.",
                         this);
          continue;
        }
      }
    }
    m_MethodCache[index] = method;
    // Direct calls exist only for the parameterless form the callers use.
    if (ParameterCount(method) == 0) m_FastCallCache[index] = GetFastCallEntry(method);
  }

  for (int id = 0; id < messageCount; ++id) {
    const MessageIdentifier& message = handler.GetMessageRecord(id);
    // A message not meant for scripts keeps its null slot, so the ids of the others still index
    // directly.
    if ((message.options & MessageIdentifier::kSendToScripts) == 0) continue;
    MonoMethod* method = FindMethod(message.messageName);
    if (method == nullptr) continue;
    method = CheckMessageMethod(method, message, this);
    if (method == nullptr) continue;
    m_MethodCache[kMethodCacheFixedCount + id] = method;
    if (ParameterCount(method) == 0)
      m_FastCallCache[kMethodCacheFixedCount + id] = GetFastCallEntry(method);
  }

  // A negative id has no slot of its own and would index into the fixed entries, so it counts as
  // unsupported.
  auto has = [&](const MessageIdentifier& message) {
    return message.messageID >= 0 && m_MethodCache[kMethodCacheFixedCount + message.messageID];
  };
  UInt32 mask = 0;
  // Enter and exit share one bit, so a script with only OnCollisionExit sets it as well.
  if (has(kOnCollisionEnter) || has(kOnCollisionExit)) mask |= Korva::kSupportsCollisionEnterExit;
  if (has(kOnCollisionStay)) mask |= Korva::kSupportsCollisionStay;
  if (has(kOnWillRenderObject)) mask |= Korva::kSupportsWillRenderObject;
  m_SupportedMessages = mask;
}

// Returns the full display name, which includes the version and culture and not just the simple
// name, or an empty string when the image has no assembly. Mono allocates the text, so it is freed
// after the copy.
std::string GetAssemblyDisplayName(MonoClass* klass) {
  MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(klass));
  if (assembly == nullptr) return "";
  char* text = mono_stringify_assembly_name(mono_assembly_get_name(assembly));
  std::string name = text != nullptr ? text : "";
  mono_free(text);
  return name;
}

// Does not check for an existing script of the class; FindScriptByClass answers that. Init has to
// come before AwakeFromLoad, because resolving goes by the stored names and not by the class
// passed in.
MonoScript* CreateMonoScriptForClass(MonoClass* klass) {
  MonoManager* manager = GetMonoManager();
  if (klass == nullptr || manager == nullptr) return nullptr;
  MonoScript* script = NewObject<MonoScript>();
  script->Reset();
  script->Init(mono_class_get_name(klass), mono_class_get_namespace(klass),
               GetAssemblyDisplayName(klass), false);
  manager->AddScript(script);
  script->AwakeFromLoad(4);
  return script;
}

// Compares the bare class name and ignores the namespace, so of two scripts sharing a name the one
// with the lower instance id is returned.
MonoScript* FindScriptByClassName(const std::string& className) {
  MonoManager* manager = GetMonoManager();
  if (manager == nullptr) return nullptr;
  return manager->FindScript(
      [&](MonoScript& script) { return script.GetScriptClassName() == className; });
}

// Unresolved scripts have a null class, so a null argument is turned away first; otherwise it
// would match one of them.
MonoScript* FindScriptByClass(MonoClass* klass) {
  MonoManager* manager = GetMonoManager();
  if (manager == nullptr || klass == nullptr) return nullptr;
  return manager->FindScript([&](MonoScript& script) { return script.GetClass() == klass; });
}
