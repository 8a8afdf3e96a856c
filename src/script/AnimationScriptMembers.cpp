// Animated script members: curves of class 114 name a stored field of a script class (a float
// or a bool, possibly inside a stored value type such as a Vector3). The binding keeps only the
// chain of fields; every write takes the managed instance from its GC handle and the offsets
// from the runtime at that moment, because the collector moves objects between frames.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animation/AnimationBinder.h"
#include "script/AnimationScriptHooks.h"
#include "script/MonoBehaviour.h"
#include "script/MonoScript.h"
#include "script/ScriptFieldPlan.h"

namespace {

// One resolved member of one script class; lives as long as the process (records are few:
// one per animated class and attribute).
struct ScriptMemberRecord {
  MonoClass* klass = nullptr;
  std::vector<MonoClassField*> chain;  // the stored field, then fields inside value types
  UInt32 kind = kBindNone;
};

// Per class and attribute, so a rebind after a destroyed component resolves nothing again.
std::map<std::pair<MonoClass*, std::string>, std::unique_ptr<ScriptMemberRecord>>& Records() {
  static std::map<std::pair<MonoClass*, std::string>, std::unique_ptr<ScriptMemberRecord>> records;
  return records;
}

MonoBehaviour* AsBehaviour(Korva::Component& component) {
  return Object::IsDerivedFromClassID(component, MonoBehaviour::kClassID)
             ? static_cast<MonoBehaviour*>(&component)
             : nullptr;
}

Korva::Component* FindScriptComponent(Korva::GameObject& gameObject, SInt32 scriptID) {
  Object* object = DereferencePPtr(scriptID);
  if (object == nullptr || !Object::IsDerivedFromClassID(*object, MonoScript::kClassID))
    return nullptr;
  MonoClass* wanted = static_cast<MonoScript*>(object)->GetClass();
  if (wanted == nullptr) return nullptr;
  for (Korva::GameObject::ComponentPair& entry : gameObject.GetComponentContainer()) {
    Korva::Component* component = entry.second.Resolve();
    MonoBehaviour* behaviour = component != nullptr ? AsBehaviour(*component) : nullptr;
    if (behaviour == nullptr || behaviour->GetClass() == nullptr) continue;
    MonoClass* klass = behaviour->GetClass();
    if (klass == wanted || mono_class_is_subclass_of(klass, wanted, false)) return behaviour;
  }
  return nullptr;
}

UInt32 KindOfType(MonoType* type) {
  switch (mono_type_get_type(type)) {
    case MONO_TYPE_R4:
      return kBindFloat;
    case MONO_TYPE_BOOLEAN:
      return kBindFloatToBool;
    default:
      return kBindNone;
  }
}

std::unique_ptr<ScriptMemberRecord> Resolve(MonoClass* klass, const std::string& attribute) {
  auto record = std::make_unique<ScriptMemberRecord>();
  record->klass = klass;
  const size_t dot = attribute.find('.');
  const std::string first = attribute.substr(0, dot);
  // Only stored fields animate, as only they are part of the class's stored layout.
  const ScriptFieldPlan* stored = nullptr;
  for (const ScriptFieldPlan& field : GetScriptClassPlan(klass).fields)
    if (field.name == first) stored = &field;
  if (stored == nullptr) return nullptr;
  record->chain.push_back(stored->field);
  MonoType* type = mono_field_get_type(stored->field);
  size_t at = dot;
  while (at != std::string::npos) {
    // Only value types lie inside the instance; a nested class object is another object.
    if (mono_type_get_type(type) != MONO_TYPE_VALUETYPE) return nullptr;
    MonoClass* valueClass = mono_class_from_mono_type(type);
    const size_t next = attribute.find('.', at + 1);
    const std::string name =
        attribute.substr(at + 1, next == std::string::npos ? next : next - at - 1);
    MonoClassField* field = mono_class_get_field_from_name(valueClass, name.c_str());
    if (field == nullptr || (mono_field_get_flags(field) & 0x10 /* static */)) return nullptr;
    record->chain.push_back(field);
    type = mono_field_get_type(field);
    at = next;
  }
  record->kind = KindOfType(type);
  if (record->kind == kBindNone) return nullptr;
  return record;
}

bool ResolveScriptMember(Korva::Component& component, const char* attribute, void** out,
                         UInt32* kind) {
  MonoBehaviour* behaviour = AsBehaviour(component);
  if (behaviour == nullptr || behaviour->GetClass() == nullptr || !behaviour->IsInstanceAlive())
    return false;
  auto key = std::make_pair(behaviour->GetClass(), std::string(attribute));
  auto found = Records().find(key);
  if (found == Records().end()) {
    found = Records().emplace(key, Resolve(behaviour->GetClass(), key.second)).first;
  }
  if (found->second == nullptr) return false;
  *out = found->second.get();
  *kind = found->second->kind;
  return true;
}

void WriteScriptMember(Korva::Component& component, void* recordPointer, UInt32 kind, float value) {
  MonoBehaviour* behaviour = AsBehaviour(component);
  const ScriptMemberRecord& record = *static_cast<const ScriptMemberRecord*>(recordPointer);
  // A behaviour given another script since the binding no longer has these fields.
  if (behaviour == nullptr || behaviour->GetClass() != record.klass) return;
  MonoObject* instance = behaviour->GetInstance();
  if (instance == nullptr) return;
  // Fields of a value type count their offsets from a boxed header that the inline value lacks.
  size_t offset = mono_field_get_offset(record.chain[0]);
  for (size_t i = 1; i < record.chain.size(); ++i)
    offset += mono_field_get_offset(record.chain[i]) - sizeof(MonoObject);
  char* address = reinterpret_cast<char*>(instance) + offset;
  if (kind == kBindFloat)
    *reinterpret_cast<float*>(address) = value;
  else
    *reinterpret_cast<UInt8*>(address) = (value > 0.001f || value < -0.001f) ? 1 : 0;
}

}  // namespace

void InstallAnimationScriptMemberHooks() {
  AnimationBindingHooks hooks = GetAnimationBindingHooks();
  hooks.findScriptComponent = &FindScriptComponent;
  hooks.resolveScriptMember = &ResolveScriptMember;
  hooks.writeScriptMember = &WriteScriptMember;
  SetAnimationBindingHooks(hooks);
}

void ForgetAnimationScriptMembers() {
  // Bindings made before may still point at records until they rebind: keep them alive.
  static std::vector<std::unique_ptr<ScriptMemberRecord>> retired;
  for (auto& entry : Records())
    if (entry.second != nullptr) retired.push_back(std::move(entry.second));
  Records().clear();
}
