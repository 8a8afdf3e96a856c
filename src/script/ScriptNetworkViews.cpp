#include "script/ScriptNetworkViews.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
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
static_assert(sizeof(NetworkMessageInfo) == 24 && offsetof(NetworkMessageInfo, sender) == 8 &&
              offsetof(NetworkMessageInfo, viewID) == 12);

// The storage of one call's unboxed argument values: 1024-byte blocks handed out in order and
// released together when the call returns.
class ArgumentArena {
 public:
  void* Allocate(size_t size) {
    size = (size + 7) & ~size_t(7);
    if (m_Blocks.empty() || m_Used + size > kArgumentBlockSize) {
      m_Blocks.push_back(std::make_unique<uint8_t[]>(std::max(size, kArgumentBlockSize)));
      m_Used = 0;
    }
    void* p = m_Blocks.back().get() + m_Used;
    m_Used += size;
    return p;
  }
  template <class T>
  T* New(const T& value) {
    T* p = static_cast<T*>(Allocate(sizeof(T)));
    std::memcpy(static_cast<void*>(p), &value, sizeof(T));
    return p;
  }

 private:
  std::vector<std::unique_ptr<uint8_t[]>> m_Blocks;
  size_t m_Used = 0;
};

void ReportWithView(const std::string& message, NetworkView* view) {
  if (NetworkManager* manager = GetNetworkManagerPtr())
    manager->NetworkError(message, view != nullptr ? view->GetInstanceID() : 0);
  else
    LogError(message, view != nullptr ? view->GetInstanceID() : 0);
}

bool IsClass(MonoType* type, MonoClass* klass) {
  return klass != nullptr && mono_class_from_mono_type(type) == klass;
}

bool IsByteArray(MonoType* type) {
  if (mono_type_get_type(type) != MONO_TYPE_SZARRAY) return false;
  MonoClass* array = mono_class_from_mono_type(type);
  return array != nullptr && mono_class_get_element_class(array) == mono_get_byte_class();
}

// One argument of the given type, or false when the type is not supported or the read fails.
bool UnpackArgument(MonoType* type, BitstreamPacker& packer, NetKit::BitStream& stream,
                    const NetworkMessageInfo& info, ArgumentArena& arena, void*& argument) {
  const CommonScriptingClasses& common = GetMonoManager()->GetCommonClasses();
  MonoClass* klass = mono_class_from_mono_type(type);
  if (klass == mono_get_boolean_class()) {
    bool value = false;
    packer.Serialize(value);
    argument = arena.New<MonoBoolean>(value ? 1 : 0);
  } else if (klass == mono_get_int32_class() || IsClass(type, common.networkPlayer)) {
    int32_t value = 0;
    packer.Serialize(value);
    argument = arena.New(value);
  } else if (klass == mono_get_single_class()) {
    float value = 0;
    packer.Serialize(value);
    argument = arena.New(value);
  } else if (klass == mono_get_string_class()) {
    std::string text;
    if (!NetKit::StringCompressor::DecodeString(text, kMaxStringCharacters, stream)) return false;
    argument = MonoStringNewFromCpp(text);
  } else if (IsByteArray(type)) {
    int32_t length = 0;
    packer.Serialize(length);
    // The length comes from the peer: nothing is made for more bytes than the call holds.
    if (!packer.NoError() || length < 0 ||
        uint64_t(length) * 8 > uint64_t(stream.GetNumberOfUnreadBits()))
      return false;
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(length));
    if (length > 0 && !stream.ReadBytes(mono_array_addr_with_size(bytes, 1, 0), size_t(length)))
      return false;
    argument = bytes;
  } else if (IsClass(type, common.networkViewID)) {
    NetworkViewID value;
    packer.Serialize(value);
    argument = arena.New(value);
  } else if (IsClass(type, common.vector3)) {
    Vector3f value;
    packer.Serialize(value);
    argument = arena.New(value);
  } else if (IsClass(type, common.quaternion)) {
    Quaternionf value;
    packer.Serialize(value);
    argument = arena.New(value);
  } else if (IsClass(type, common.networkMessageInfo)) {
    argument = arena.New(info);
  } else {
    return false;
  }
  return packer.NoError();
}

// A managed BitStream whose native pointer is the packer while the call runs.
MonoClassField* BitStreamPointerField() {
  MonoClass* klass = GetMonoManager()->GetCommonClasses().bitStream;
  return klass != nullptr ? mono_class_get_field_from_name(klass, "m_Ptr") : nullptr;
}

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
  void* native = &packer;
  mono_field_set_value(stream, pointer, &native);
  NetworkMessageInfo copy = info;
  void* arguments[2] = {stream, &copy};
  MonoObject* thrown = nullptr;
  mono_runtime_invoke(method, instance, arguments, &thrown);
  if (thrown != nullptr)
    LogMonoException(reinterpret_cast<MonoException*>(thrown), behaviour.GetInstanceID());
  // A stream a script kept must not reach the packer after this call.
  native = nullptr;
  mono_field_set_value(stream, pointer, &native);
  (void)view;
  return true;
}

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
  notice.viewID = NetworkViewID();
  NotifyBehaviours(object, notice);
}

void RegisterProcedure(const char* name) { NetworkManager::RegisterScriptProcedure(name); }

}  // namespace

bool UnpackAndInvoke(MonoBehaviour& behaviour, MonoMethod* method, NetKit::BitStream& parameters,
                     const NetworkMessageInfo& info, NetworkView* view) {
  MonoMethodSignature* signature = mono_method_signature(method);
  const uint32_t count = mono_signature_get_param_count(signature);
  ArgumentArena arena;
  std::vector<void*> arguments(count, nullptr);
  BitstreamPacker packer(parameters, true);
  void* iterator = nullptr;
  bool ok = true;
  for (uint32_t i = 0; i < count && ok; ++i) {
    MonoType* type = mono_signature_get_params(signature, &iterator);
    ok = type != nullptr && UnpackArgument(type, packer, parameters, info, arena, arguments[i]);
  }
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
      mono_runtime_invoke(method, instance, count > 0 ? arguments.data() : nullptr, &thrown);
  if (thrown != nullptr) {
    LogMonoException(reinterpret_cast<MonoException*>(thrown), behaviour.GetInstanceID());
    return false;
  }
  MonoManager* mono = GetMonoManager();
  if (result != nullptr && mono != nullptr &&
      GetMethodReturnClass(method) == mono->GetCommonClasses().iEnumerator &&
      behaviour.IsInstanceAlive())
    behaviour.StartCoroutineManaged(result, method);
  return true;
}

void InvokeRPC(Korva::GameObject& object, const std::string& name, NetKit::BitStream& parameters,
               const NetworkMessageInfo& info, NetworkView& view) {
  MonoManager* mono = GetMonoManager();
  if (mono == nullptr) return;
  const uint32_t start = parameters.GetReadOffset();
  // A script may destroy the object: the behaviours are taken first.
  std::vector<PPtr<MonoBehaviour>> behaviours;
  for (int i = 0; i < object.GetComponentCount(); ++i) {
    Korva::Component& component = object.GetComponentAtIndex(i);
    if (Object::IsDerivedFromClassID(component, MonoBehaviour::kClassID))
      behaviours.push_back(static_cast<MonoBehaviour*>(&component));
  }
  bool found = false;
  for (PPtr<MonoBehaviour>& reference : behaviours) {
    MonoBehaviour* behaviour = reference.Dereference();
    if (behaviour == nullptr) continue;
    MonoMethod* method = behaviour->FindMethod(name.c_str());
    if (method == nullptr) {
      if (behaviour->GetInstance() != nullptr) continue;
      ReportWithView(FormatString("RPC call failed because the script couldn't be loaded. The "
                                  "function was '%s'.",
                                  name.c_str()),
                     &view);
      return;
    }
    found = true;
    if (!MethodHasAttribute(method, mono->GetCommonClasses().rpc)) {
      ReportWithView(FormatString("RPC call failed because the function '%s' in '%s' does not "
                                  "have the RPC attribute. You need to add the RPC attribute in "
                                  "front of the function declaration",
                                  name.c_str(), behaviour->GetScriptClassName().c_str()),
                     &view);
      return;
    }
    parameters.SetReadOffset(start);
    if (UnpackAndInvoke(*behaviour, method, parameters, info, &view)) return;
  }
  if (!found)
    ReportWithView(FormatString("RPC call failed because the function '%s' does not exist in any "
                                "script attached to'%s'",
                                name.c_str(), object.GetName()),
                   &view);
}

void InstallNetworkScriptHooks() {
  SetRPCRegistrationHook(&RegisterProcedure);
  NetworkScriptHooks hooks;
  hooks.serializeScript = &SerializeScript;
  hooks.invokeRPC = &InvokeRPC;
  hooks.notifyInstantiated = &NotifyInstantiated;
  hooks.destroyObject = &DestroyObjectFromScript;
  SetNetworkScriptHooks(hooks);
}

// The managed BitStream's serialize calls over the packer its pointer names.
namespace {
BitstreamPacker* PackerOrRaise(void* packer) {
  if (packer == nullptr)
    RaiseMonoException("System", "InvalidOperationException",
                       "The bit stream can only be used inside OnSerializeNetworkView");
  return static_cast<BitstreamPacker*>(packer);
}
}  // namespace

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
void BitStream_CUSTOM_Serializen(void* packer, void* value) {
  PackerOrRaise(packer)->Serialize(*static_cast<NetworkViewID*>(value));
}
MonoBoolean BitStream_CUSTOM_IsReading(void* packer) {
  return PackerOrRaise(packer)->IsReading() ? 1 : 0;
}
