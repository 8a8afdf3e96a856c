/*
 * Connects script methods to the network layer through a set of installed hooks. Arriving calls
 * and instantiation notices end in UnpackAndInvoke, which fetches a plan for the method, decodes
 * one value per parameter into a per-call arena and invokes the method through Mono. Plans live in
 * a global map keyed by method pointer and must be dropped when those methods are unloaded. View
 * serialization instead lends the script a managed stream that points at the native packer for one
 * call, and the BitStream functions at the end work through that pointer.
 */
#include "script/ScriptNetworkViews.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "baseclasses/GameObject.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "netkit/BitStream.h"
#include "netkit/StringCompressor.h"
#include "network/BitstreamPacker.h"
#include "network/NetworkManager.h"
#include "network/NetworkScriptHooks.h"
#include "network/NetworkView.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"
#include "script/ScriptObjectQueries.h"
#include "script/ScriptingUtilities.h"
#include "strings/StringUtilities.h"

namespace {

constexpr uint32_t kMaxStringCharacters = 4096;
constexpr size_t kArgumentBlockSize = 1024;

// The managed value types are laid out like their native twins.
static_assert(sizeof(NetworkViewID) == 12);
// Scripts receive a pointer to the native struct as their argument, so a changed size or offset
// would make them read the wrong fields.
static_assert(sizeof(NetworkMessageInfo) == 24 && offsetof(NetworkMessageInfo, sender) == 8 &&
              offsetof(NetworkMessageInfo, viewID) == 12);

// The storage of one call's unboxed argument values: 1024-byte blocks handed out in order and
// released together when the call returns; the first block lives with the call itself.
class ArgumentArena {
 public:
  // Rounds the size up to a multiple of 8 so that values stay aligned: a 12-byte view id takes 16
  // bytes. If the current block has too little room, a new one of at least 1024 bytes becomes
  // current and the rest of the old one stays unused. With 1016 bytes used, that view id goes to
  // the start of a new block.
  void* Allocate(size_t size) {
    size = (size + 7) & ~size_t(7);
    if (m_Used + size > m_Capacity) {
      m_Blocks.push_back(std::make_unique<uint8_t[]>(std::max(size, kArgumentBlockSize)));
      m_Current = m_Blocks.back().get();
      m_Capacity = std::max(size, kArgumentBlockSize);
      m_Used = 0;
    }
    void* p = m_Current + m_Used;
    m_Used += size;
    return p;
  }
  template <class T>
  T* New(const T& value) {
    T* p = static_cast<T*>(Allocate(sizeof(T)));
    // Copies raw bytes without running a constructor, and no destructor runs later either, so T
    // must be a type that can be copied bytewise.
    std::memcpy(static_cast<void*>(p), &value, sizeof(T));
    return p;
  }

 private:
  alignas(8) uint8_t m_First[kArgumentBlockSize];
  // Points into the object itself at first, so an arena must not be moved once it exists.
  uint8_t* m_Current = m_First;
  size_t m_Capacity = kArgumentBlockSize;
  size_t m_Used = 0;
  // Owns the later blocks. When this vector grows, the owning pointers move but the blocks do not,
  // so addresses already handed out stay valid.
  std::vector<std::unique_ptr<uint8_t[]>> m_Blocks;
};

// What a method's declaration says about a call, found once per method: the RPC attribute,
// each parameter's kind and whether the result is an enumerator.
enum class ArgumentKind : uint8_t {
  kBool,
  kInt,
  kFloat,
  kString,
  kBytes,
  kViewID,
  kVector3,
  kQuaternion,
  kInfo,
  kUnsupported
};
struct CallPlan {
  bool hasRPCAttribute = false;
  bool returnsEnumerator = false;
  std::vector<ArgumentKind> arguments;
};
// References to the plans survive later insertions, because unordered_map does not move its
// elements. UnpackAndInvoke relies on this when the method it runs causes another plan to be
// added.
std::unordered_map<MonoMethod*, CallPlan> g_CallPlans;

// Without a network manager the message goes straight to the log, and without a view the context
// id is 0.
void ReportWithView(const std::string& message, NetworkView* view) {
  if (NetworkManager* manager = GetNetworkManagerPtr())
    manager->NetworkError(message, view != nullptr ? view->GetInstanceID() : 0);
  else
    LogError(message, view != nullptr ? view->GetInstanceID() : 0);
}

// A null klass matches nothing, so a common class that was not found cannot claim a parameter.
bool IsClass(MonoType* type, MonoClass* klass) {
  return klass != nullptr && mono_class_from_mono_type(type) == klass;
}

// The array kind is tested first, so the element class is asked for only on one-dimensional
// arrays.
bool IsByteArray(MonoType* type) {
  if (mono_type_get_type(type) != MONO_TYPE_SZARRAY) return false;
  MonoClass* array = mono_class_from_mono_type(type);
  return array != nullptr && mono_class_get_element_class(array) == mono_get_byte_class();
}

// Maps a parameter's class to the way it is read. A networkPlayer parameter shares the integer
// case, as it is read as one 32-bit value. A class outside this list is not rejected here;
// UnpackArgument fails when a call reaches that parameter.
ArgumentKind KindOf(MonoType* type) {
  const CommonScriptingClasses& common = GetMonoManager()->GetCommonClasses();
  MonoClass* klass = mono_class_from_mono_type(type);
  if (klass == mono_get_boolean_class()) return ArgumentKind::kBool;
  if (klass == mono_get_int32_class() || IsClass(type, common.networkPlayer))
    return ArgumentKind::kInt;
  if (klass == mono_get_single_class()) return ArgumentKind::kFloat;
  if (klass == mono_get_string_class()) return ArgumentKind::kString;
  if (IsByteArray(type)) return ArgumentKind::kBytes;
  if (IsClass(type, common.networkViewID)) return ArgumentKind::kViewID;
  if (IsClass(type, common.vector3)) return ArgumentKind::kVector3;
  if (IsClass(type, common.quaternion)) return ArgumentKind::kQuaternion;
  if (IsClass(type, common.networkMessageInfo)) return ArgumentKind::kInfo;
  return ArgumentKind::kUnsupported;
}

// Builds the plan on the first request and returns the stored one afterwards. The iterator starts
// as null and Mono advances it. A parameter it cannot deliver is stored as kUnsupported, so the
// number of kinds still equals the parameter count.
const CallPlan& PlanOf(MonoMethod* method) {
  auto found = g_CallPlans.find(method);
  if (found != g_CallPlans.end()) return found->second;
  CallPlan plan;
  MonoManager* mono = GetMonoManager();
  plan.hasRPCAttribute = MethodHasAttribute(method, mono->GetCommonClasses().rpc);
  plan.returnsEnumerator = GetMethodReturnClass(method) == mono->GetCommonClasses().iEnumerator;
  MonoMethodSignature* signature = mono_method_signature(method);
  void* iterator = nullptr;
  for (uint32_t i = 0, n = mono_signature_get_param_count(signature); i < n; ++i) {
    MonoType* type = mono_signature_get_params(signature, &iterator);
    plan.arguments.push_back(type != nullptr ? KindOf(type) : ArgumentKind::kUnsupported);
  }
  return g_CallPlans.emplace(method, std::move(plan)).first->second;
}

// One argument of the kind, or false when the kind is not supported or the read fails.
bool UnpackArgument(ArgumentKind kind, BitstreamPacker& packer, NetKit::BitStream& stream,
                    const NetworkMessageInfo& info, ArgumentArena& arena, void*& argument) {
  // Mono takes value types as pointers to the raw value, so those are copied into the arena, which
  // outlives the invocation. Strings and arrays are passed as the object reference itself.
  switch (kind) {
    case ArgumentKind::kBool: {
      bool value = false;
      packer.Serialize(value);
      argument = arena.New<MonoBoolean>(value ? 1 : 0);
      break;
    }
    case ArgumentKind::kInt: {
      int32_t value = 0;
      packer.Serialize(value);
      argument = arena.New(value);
      break;
    }
    case ArgumentKind::kFloat: {
      float value = 0;
      packer.Serialize(value);
      argument = arena.New(value);
      break;
    }
    case ArgumentKind::kString: {
      std::string text;
      // The decoder reads from the stream and not through the packer, so its failure is returned
      // here rather than left to the packer's error state.
      if (!NetKit::StringCompressor::DecodeString(text, kMaxStringCharacters, stream)) return false;
      argument = MonoStringNewFromCpp(text);
      break;
    }
    case ArgumentKind::kBytes: {
      int32_t length = 0;
      packer.Serialize(length);
      // The length comes from the peer: nothing is made for more bytes than the call holds.
      if (!packer.NoError() || length < 0 ||
          uint64_t(length) * 8 > uint64_t(stream.GetNumberOfUnreadBits()))
        return false;
      // The length has been checked by now: 10 bytes, for example, need 80 unread bits. The
      // product was formed in 64 bits, so a large 32-bit length cannot wrap around and pass.
      MonoArray* bytes =
          mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(length));
      // A length of zero skips the read and hands the script an empty array, not null.
      if (length > 0 && !stream.ReadBytes(mono_array_addr_with_size(bytes, 1, 0), size_t(length)))
        return false;
      argument = bytes;
      break;
    }
    case ArgumentKind::kViewID: {
      NetworkViewID value;
      packer.Serialize(value);
      argument = arena.New(value);
      break;
    }
    case ArgumentKind::kVector3: {
      Vector3f value;
      packer.Serialize(value);
      argument = arena.New(value);
      break;
    }
    case ArgumentKind::kQuaternion: {
      Quaternionf value;
      packer.Serialize(value);
      argument = arena.New(value);
      break;
    }
    case ArgumentKind::kInfo:
      // Takes nothing from the stream, so an info parameter may stand anywhere in the list without
      // shifting the others.
      argument = arena.New(info);
      break;
    case ArgumentKind::kUnsupported:
      return false;
  }
  // A failed packer read is noticed here, after the value was stored. That value goes unused,
  // because the caller then gives up the call.
  return packer.NoError();
}

// A managed BitStream whose native pointer is the packer while the call runs.
MonoClassField* BitStreamPointerField() {
  MonoClass* klass = GetMonoManager()->GetCommonClasses().bitStream;
  return klass != nullptr ? mono_class_get_field_from_name(klass, "m_Ptr") : nullptr;
}

// False means that no method was called: the behaviour is inactive, or its instance, its method or
// the managed stream class is missing. A method that throws is logged and still gives true. The
// component must be a MonoBehaviour, since the cast does not check it.
bool SerializeScript(Korva::Component& component, BitstreamPacker& packer,
                     const NetworkMessageInfo& info, NetworkView& view) {
  auto& behaviour = static_cast<MonoBehaviour&>(component);
  MonoObject* instance = behaviour.GetInstance();
  MonoMethod* method = behaviour.GetCachedMethod(kSerializeNetView);
  MonoManager* mono = GetMonoManager();
  if (!behaviour.IsActive() || instance == nullptr || method == nullptr || mono == nullptr)
    return false;
  MonoClass* streamClass = mono->GetCommonClasses().bitStream;
  MonoClassField* pointer = BitStreamPointerField();
  if (streamClass == nullptr || pointer == nullptr) return false;
  MonoObject* stream = mono_object_new(mono_domain_get(), streamClass);
  mono_runtime_object_init(stream);
  // Mono sets a value-type field from the address of the value, so the packer pointer goes through
  // a local variable.
  void* native = &packer;
  mono_field_set_value(stream, pointer, &native);
  // The script gets the address of a copy, so nothing it does to the info reaches the caller's
  // const original.
  NetworkMessageInfo copy = info;
  void* arguments[2] = {stream, &copy};
  MonoObject* thrown = nullptr;
  mono_runtime_invoke(method, instance, arguments, &thrown);
  if (thrown != nullptr)
    LogMonoException(reinterpret_cast<MonoException*>(thrown), behaviour.GetInstanceID());
  // A stream a script kept must not reach the packer after this call.
  native = nullptr;
  // This also runs when the method threw, because Mono returns the exception in thrown instead of
  // unwinding through this function. A script that uses the stream later then meets the null check
  // in PackerOrRaise.
  mono_field_set_value(stream, pointer, &native);
  (void)view;
  return true;
}

// Notifies the object's own scripts and then goes down through its children. The stream passed on
// is empty, so the method is expected to take NetworkMessageInfo or nothing, which need no data. A
// script without an instance is logged and the walk continues.
void NotifyBehaviours(Korva::GameObject& object, const NetworkMessageInfo& info) {
  for (int i = 0; i < object.GetComponentCount(); ++i) {
    Korva::Component& component = object.GetComponentAtIndex(i);
    if (!Object::IsDerivedFromClassID(component, MonoBehaviour::kClassID)) continue;
    auto& behaviour = static_cast<MonoBehaviour&>(component);
    if (behaviour.GetInstance() == nullptr) {
      LogError(FormatString("Network instantiated object, %s, has a missing script component "
                            "attached",
                            object.GetName()),
               object.GetInstanceID());
      continue;
    }
    if (MonoMethod* method = behaviour.GetCachedMethod(kNetworkInstantiate)) {
      NetKit::BitStream empty;
      UnpackAndInvoke(behaviour, method, empty, info, nullptr);
    }
  }
  if (Transform* transform = object.QueryComponent<Transform>())
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
      if (Korva::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
        NotifyBehaviours(*child, info);
}

void NotifyInstantiated(Korva::GameObject& object, const NetworkMessageInfo& info) {
  NetworkMessageInfo notice = info;
  // Scripts are given a default view id in this notice, whatever the caller's info held.
  notice.viewID = NetworkViewID();
  NotifyBehaviours(object, notice);
}

void RegisterProcedure(const char* name) { NetworkManager::RegisterScriptProcedure(name); }

}  // namespace

bool UnpackAndInvoke(MonoBehaviour& behaviour, MonoMethod* method, NetKit::BitStream& parameters,
                     const NetworkMessageInfo& info, NetworkView* view) {
  const CallPlan& plan = PlanOf(method);
  const size_t count = plan.arguments.size();
  ArgumentArena arena;
  // The pointer table comes from the same arena as the values. The extra slot keeps the request
  // above zero for a method without parameters; with 3 parameters the table takes 4 pointers, or
  // 32 bytes in a 64-bit process.
  void** arguments = static_cast<void**>(arena.Allocate(sizeof(void*) * (count + 1)));
  BitstreamPacker packer(parameters, true);
  bool ok = true;
  // Stops at the first argument that fails. The remaining slots are then never filled, so the
  // method must not be invoked unless ok is still true.
  for (size_t i = 0; i < count && ok; ++i)
    ok = UnpackArgument(plan.arguments[i], packer, parameters, info, arena, arguments[i]);
  MonoObject* instance = behaviour.GetInstance();
  if (!ok || instance == nullptr) {
    ReportWithView(
        FormatString("Failed to invoke arriving RPC method because the parameters "
                     "didn't match the function declaration. '%s' of '%s'.",
                     GetMonoMethodName(method).c_str(), behaviour.GetScriptClassName().c_str()),
        view);
    return false;
  }
  MonoObject* thrown = nullptr;
  MonoObject* result =
      mono_runtime_invoke(method, instance, count > 0 ? arguments : nullptr, &thrown);
  if (thrown != nullptr) {
    LogMonoException(reinterpret_cast<MonoException*>(thrown), behaviour.GetInstanceID());
    return false;
  }
  // The method may have destroyed its own behaviour, so the instance is checked again before a
  // coroutine is started on it. The return type comes from the plan, so other results are dropped.
  if (result != nullptr && plan.returnsEnumerator && behaviour.IsInstanceAlive())
    behaviour.StartCoroutineManaged(result, method);
  return true;
}

// Failures are treated in two ways. If unpacking fails or the method throws, the next script gets
// its turn. If a script could not be loaded, or its method lacks the attribute, the search ends
// there with a report.
void InvokeRPC(Korva::GameObject& object, const std::string& name, NetKit::BitStream& parameters,
               const NetworkMessageInfo& info, NetworkView& view) {
  MonoManager* mono = GetMonoManager();
  if (mono == nullptr) return;
  const uint32_t start = parameters.GetReadOffset();
  // A script may destroy the object: the behaviours are taken first, and each is looked up
  // again before its turn.
  SInt32 inline_[8];
  std::vector<SInt32> more;
  SInt32* behaviours = inline_;
  int count = 0;
  for (int i = 0; i < object.GetComponentCount(); ++i) {
    if (!Object::IsDerivedFromClassID(object.GetComponentClassIDAtIndex(i),
                                      MonoBehaviour::kClassID))
      continue;
    const SInt32 id = object.GetComponentAtIndex(i).GetInstanceID();
    if (count < 8) {
      inline_[count++] = id;
      continue;
    }
    // The ninth script moves the list to the vector. The first eight ids are copied over before
    // it, so component order is kept and the vector holds the whole list.
    if (more.empty()) more.assign(inline_, inline_ + 8);
    more.push_back(id);
    ++count;
  }
  // Taken only after the loop, because the vector's storage can move while it grows.
  if (!more.empty()) behaviours = more.data();
  bool found = false;
  for (int i = 0; i < count; ++i) {
    auto* behaviour = static_cast<MonoBehaviour*>(Object::LookupInstanceID(behaviours[i]));
    if (behaviour == nullptr) continue;
    MonoMethod* method = behaviour->FindMethod(name.c_str());
    if (method == nullptr) {
      // A script with an instance simply has no such method and is passed over. Without an
      // instance nobody can tell whether it had one, so the call is reported as failed.
      if (behaviour->GetInstance() != nullptr) continue;
      ReportWithView(FormatString("RPC call failed because the script couldn't be loaded. The "
                                  "function was '%s'.",
                                  name.c_str()),
                     &view);
      return;
    }
    // Set before the attribute check and the invocation, so the closing message appears only when
    // no script had a method of this name.
    found = true;
    if (!PlanOf(method).hasRPCAttribute) {
      ReportWithView(FormatString("RPC call failed because the function '%s' in '%s' does not "
                                  "have the RPC attribute. You need to add the RPC attribute in "
                                  "front of the function declaration",
                                  name.c_str(), behaviour->GetScriptClassName().c_str()),
                     &view);
      return;
    }
    // An earlier script's failed attempt may have read some of the parameters, so each attempt
    // starts again from the first one.
    parameters.SetReadOffset(start);
    if (UnpackAndInvoke(*behaviour, method, parameters, info, &view)) return;
  }
  if (!found)
    ReportWithView(FormatString("RPC call failed because the function '%s' does not exist in any "
                                "script attached to'%s'",
                                name.c_str(), object.GetName()),
                   &view);
}

// Must not run during an invocation, because UnpackAndInvoke reads its plan again after the method
// returns.
void ForgetNetworkCallPlans() { g_CallPlans.clear(); }

void InstallNetworkScriptHooks() {
  SetRPCRegistrationHook(&RegisterProcedure);
  NetworkScriptHooks hooks;
  hooks.serializeScript = &SerializeScript;
  hooks.invokeRPC = &InvokeRPC;
  hooks.notifyInstantiated = &NotifyInstantiated;
  // Network destruction uses the same function as the object queries, so behaviours are disabled
  // before an immediate destroy.
  hooks.destroyObject = &DestroyObjectFromScript;
  SetNetworkScriptHooks(hooks);
}

// The managed BitStream's serialize calls over the packer its pointer names.
namespace {
// The pointer is null once SerializeScript has finished with the stream. Callers use the result
// without a check, so they depend on the raise not returning.
BitstreamPacker* PackerOrRaise(void* packer) {
  if (packer == nullptr)
    RaiseMonoException("System", "InvalidOperationException",
                       "The bit stream can only be used inside OnSerializeNetworkView");
  return static_cast<BitstreamPacker*>(packer);
}
}  // namespace

// Goes through a native bool in both directions. When writing, the script's value is packed; when
// reading, the unpacked value replaces it and is stored back as exactly 0 or 1.
void BitStream_CUSTOM_Serializeb(void* packer, MonoBoolean* value) {
  bool v = *value != 0;
  PackerOrRaise(packer)->Serialize(v);
  *value = v ? 1 : 0;
}
void BitStream_CUSTOM_Serializei(void* packer, int* value) {
  PackerOrRaise(packer)->Serialize(*reinterpret_cast<int32_t*>(value));
}
void BitStream_CUSTOM_Serializef(void* packer, float* value, float maxDelta) {
  PackerOrRaise(packer)->Serialize(*value, maxDelta);
}
void BitStream_CUSTOM_Serializev(void* packer, Vector3f* value, float maxDelta) {
  PackerOrRaise(packer)->Serialize(*value, maxDelta);
}
void BitStream_CUSTOM_Serializeq(void* packer, Quaternionf* value, float maxDelta) {
  PackerOrRaise(packer)->Serialize(*value, maxDelta);
}
// The script's value is used in place as a native view id, which depends on the 12-byte layout
// asserted near the top.
void BitStream_CUSTOM_Serializen(void* packer, void* value) {
  PackerOrRaise(packer)->Serialize(*static_cast<NetworkViewID*>(value));
}
MonoBoolean BitStream_CUSTOM_IsReading(void* packer) {
  return PackerOrRaise(packer)->IsReading() ? 1 : 0;
}
