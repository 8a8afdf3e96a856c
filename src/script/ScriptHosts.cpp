/*
 * Answers the component and resource code's questions about scripts by translating them into Mono
 * runtime calls and calls on MonoScript and MonoBehaviour. Callers hold plain objects and opaque
 * class handles; AsScript, AsBehaviour and AsClass turn these into concrete types before anything
 * else happens. An object of the wrong kind or a null class handle gives a neutral answer such as
 * null, false or an empty string. The two hosts keep no state of their own, and they are reached
 * only after InstallMonoScriptHosts has registered them.
 */
#include "script/ScriptHosts.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <cstring>

#include "resources/ResourceHosts.h"
#include "scene/ScriptComponentHost.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"
#include "script/ScriptingUtilities.h"

namespace {

// Mono's functions take a non-const MonoClass*, so the const of the opaque handle is dropped here.
// Nothing checks the type: the handle must really come from a MonoClass.
MonoClass* AsClass(const void* handle) {
  return static_cast<MonoClass*>(const_cast<void*>(handle));
}

// The class id test must come before the static_cast, which checks nothing itself; callers have to
// handle null for other kinds of object.
MonoScript* AsScript(Object& object) {
  return Object::IsDerivedFromClassID(object, MonoScript::kClassID)
             ? static_cast<MonoScript*>(&object)
             : nullptr;
}

MonoBehaviour* AsBehaviour(Object& object) {
  return Object::IsDerivedFromClassID(object, MonoBehaviour::kClassID)
             ? static_cast<MonoBehaviour*>(&object)
             : nullptr;
}

class MonoComponentHost : public ScriptComponentHost {
 public:
  int GetScriptKind(Object& script) override {
    MonoScript* s = AsScript(script);
    return s != nullptr ? s->GetScriptType() : kScriptKindNotCompiled;
  }
  bool IsEditorScript(Object& script) override {
    MonoScript* s = AsScript(script);
    return s != nullptr && s->IsEditorScript();
  }
  ScriptClassHandle GetScriptClass(Object& script) override {
    MonoScript* s = AsScript(script);
    return s != nullptr ? s->GetClass() : nullptr;
  }
  // A class added by type gets a script object of its own when it has none yet.
  Object* FindScriptForClass(ScriptClassHandle scriptClass) override {
    // Tested first so that a null class never leads to a new script object being created for it.
    if (scriptClass == nullptr) return nullptr;
    if (MonoScript* script = FindScriptByClass(AsClass(scriptClass))) return script;
    return CreateMonoScriptForClass(AsClass(scriptClass));
  }
  Object* FindScriptByClassName(const std::string& className) override {
    // The leading :: selects the free function; without it the member would call itself endlessly.
    return ::FindScriptByClassName(className);
  }
  std::string GetClassNamespace(ScriptClassHandle scriptClass) override {
    return scriptClass != nullptr ? mono_class_get_namespace(AsClass(scriptClass)) : "";
  }
  std::string GetClassName(ScriptClassHandle scriptClass) override {
    return scriptClass != nullptr ? mono_class_get_name(AsClass(scriptClass)) : "";
  }
  unsigned GetClassTypeAttributes(ScriptClassHandle scriptClass) override {
    return scriptClass != nullptr ? mono_class_get_flags(AsClass(scriptClass)) : 0;
  }
  bool IsGenericClass(ScriptClassHandle scriptClass) override {
    if (scriptClass == nullptr) return false;
    MonoClass* klass = AsClass(scriptClass);
    // An instance of a generic type, or a definition (whose metadata name carries the arity).
    constexpr int kGenericInstanceType = 0x15;
    // Both tests are needed: a constructed type such as List<int> is recognised by its type code,
    // while the definition List`1 is recognised by the backtick in its name.
    return mono_type_get_type(mono_class_get_type(klass)) == kGenericInstanceType ||
           std::strchr(mono_class_get_name(klass), '`') != nullptr;
  }
  bool IsSubclassOf(ScriptClassHandle scriptClass, ScriptClassHandle baseClass) override {
    if (scriptClass == nullptr || baseClass == nullptr) return false;
    // A class counts as a subclass of itself here. The final 1 makes Mono consider interfaces too,
    // so baseClass may be an interface that scriptClass implements.
    return scriptClass == baseClass ||
           mono_class_is_subclass_of(AsClass(scriptClass), AsClass(baseClass), 1);
  }
  // Asks a managed method for the required types and converts the returned array of type objects
  // into class handles, keeping its order. No manager, no such method, a null class or a null
  // result all give an empty list.
  std::vector<ScriptClassHandle> GetRequiredComponentTypes(ScriptClassHandle scriptClass) override {
    std::vector<ScriptClassHandle> types;
    MonoManager* manager = GetMonoManager();
    MonoMethod* method =
        manager != nullptr ? manager->GetCommonClasses().getRequiredComponents : nullptr;
    if (method == nullptr || scriptClass == nullptr) return types;
    // The managed method expects a System.Type object, so the class is wrapped as a reflection
    // object in the current domain.
    void* arguments[] = {
        mono_type_get_object(mono_domain_get(), mono_class_get_type(AsClass(scriptClass)))};
    MonoException* exception = nullptr;
    MonoArray* result =
        reinterpret_cast<MonoArray*>(InvokeMonoMethod(method, arguments, &exception));
    if (result == nullptr) return types;
    for (int i = 0; i < GetMonoArrayLength(result); ++i) {
      MonoReflectionType* type = mono_array_get(result, MonoReflectionType*, i);
      types.push_back(GetClassFromTypeObject(type));
    }
    return types;
  }
  ScriptClassHandle GetManagedClassForClassID(int classID) override {
    MonoManager* manager = GetMonoManager();
    return manager != nullptr ? manager->GetManagedClassForClassID(classID) : nullptr;
  }
  Object* GetBehaviourScript(Korva::Component& behaviour) override {
    MonoBehaviour* b = AsBehaviour(behaviour);
    return b != nullptr ? b->GetScript() : nullptr;
  }
  void SetBehaviourScript(Korva::Component& behaviour, Object* script) override {
    MonoBehaviour* b = AsBehaviour(behaviour);
    // A null script, or an object that is not a MonoScript, becomes a null reference, so the
    // behaviour's script is then cleared rather than left as it was.
    MonoScript* s = script != nullptr ? AsScript(*script) : nullptr;
    if (b != nullptr) b->SetScript(PPtr<MonoScript>(s));
  }
  ScriptClassHandle GetBehaviourInstanceClass(Korva::Component& behaviour) override {
    MonoBehaviour* b = AsBehaviour(behaviour);
    // The class is reported only while the managed instance is alive; a behaviour that has a
    // script but no live instance gives null.
    return b != nullptr && b->IsInstanceAlive() ? b->GetClass() : nullptr;
  }
  bool IsBehaviourBeingDestroyed(Korva::Component& behaviour) override {
    MonoBehaviour* b = AsBehaviour(behaviour);
    return b != nullptr && b->IsDestroying();
  }
};

class MonoResourceHost : public ResourceScriptHost {
 public:
  ResourceScriptClass GetScriptObjectClass(Object& object) override {
    // Goes through the object's managed wrapper, so an object that has none yields null instead of
    // a class.
    MonoObject* wrapper = GetMonoWrapper(&object);
    return wrapper != nullptr ? mono_object_get_class(wrapper) : nullptr;
  }
  bool IsAssignableTo(ResourceScriptClass scriptClass, ResourceScriptClass type) override {
    if (scriptClass == nullptr || type == nullptr) return false;
    // Mono takes the target type first and the candidate second, the reverse of this method's
    // parameters; swapping them would ask whether the base fits the derived class.
    return mono_class_is_assignable_from(AsClass(type), AsClass(scriptClass)) != 0;
  }
  void RaiseNullReferenceException(const char* text) override {
    // The text is passed as an argument to "%s" and not as the format, so a percent sign in it is
    // printed as it stands. Null becomes an empty message.
    RaiseNullExceptionWithMessage("%s", text != nullptr ? text : "");
  }
  // Naming the highest generation makes the collection cover the younger ones as well.
  void CollectAllGenerations() override { mono_gc_collect(mono_gc_max_generation()); }
  void RebuildScriptInstance(Object& behaviour) override {
    if (MonoBehaviour* b = AsBehaviour(behaviour)) b->RebuildMonoInstance(nullptr);
  }
  // Returns true for every object; one that is not a MonoBehaviour simply skips the unload call.
  bool ReleaseUnattachedBehaviour(Object& behaviour) override {
    if (MonoBehaviour* b = AsBehaviour(behaviour)) b->WillUnloadScriptableObject();
    return true;
  }
};

// Static lifetime matters because the setters below are given the addresses of these objects.
MonoComponentHost g_ComponentHost;
MonoResourceHost g_ResourceHost;

}  // namespace

// Both hosts are switched together; false registers null for each, so callers of either hook must
// then cope with having no host.
void InstallMonoScriptHosts(bool install) {
  SetScriptComponentHost(install ? &g_ComponentHost : nullptr);
  SetResourceScriptHost(install ? &g_ResourceHost : nullptr);
}
